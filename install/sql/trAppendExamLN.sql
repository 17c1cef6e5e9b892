-- name: Plot of the last tests of an exam
-- param: pSessionID1=I
-- param: pPlotNo1=I
-- param: pExamID=S
-- param: pSessionID2=I
-- param: pPlotNo2=I
-- param: pExamID2=S
-- param: pSessionID3=I
-- param: pSurvID=S
-- The text is a format string: its one percent-d becomes the number of tests to plot, so it
-- holds no other percent sign.
INSERT INTO T_PLOTS (SessionID, PlotNo, EXAM_ID, COMP_ID, EXAMDEF_ID)
SELECT :pSessionID1, :pPlotNo1, ex.EXAM_ID, ex.COMP_ID, ex.EXAMDEF_ID
FROM EXAMS ex
WHERE ex.EXAM_ID = :pExamID;

INSERT INTO T_PLOTPOINTS
  (SessionID, PlotNo, SeqNo, Test_Date, Measured_Value, UR_Limit, UA_Limit, LA_Limit, LR_Limit)
SELECT :pSessionID2, :pPlotNo2, ROW_NUMBER() OVER (ORDER BY t.Test_Date, t.REC_ID),
       t.Test_Date, t.Measured_Value, t.UR_Limit, t.UA_Limit, t.LA_Limit, t.LR_Limit
FROM (SELECT h.REC_ID, h.Test_Date, h.Measured_Value, h.UR_Limit, h.UA_Limit, h.LA_Limit, h.LR_Limit
      FROM HISTORY h
      WHERE h.EXAM_ID = :pExamID2
      ORDER BY h.Test_Date DESC, h.REC_ID DESC
      LIMIT %d) t;

UPDATE T_PLOTS SET SURV_ID = NULLIF(:pSurvID, '')
WHERE SessionID = :pSessionID3 AND PlotNo = :pPlotNo1;
