-- name: Plot of the tests picked in the selector
-- param: pSessionID1=I
-- param: pPlotNo1=I
-- param: pExamID=S
-- param: pSessionID2=I
-- param: pPlotNo2=I
-- param: pSessionID3=I
-- param: pSessionID4=I
-- param: pSurvID=S
-- The points are the exam's tests listed in the session's record list.
INSERT INTO T_PLOTS (SessionID, PlotNo, EXAM_ID, COMP_ID, EXAMDEF_ID)
SELECT :pSessionID1, :pPlotNo1, ex.EXAM_ID, ex.COMP_ID, ex.EXAMDEF_ID
FROM EXAMS ex
WHERE ex.EXAM_ID = :pExamID;

INSERT INTO T_PLOTPOINTS
  (SessionID, PlotNo, SeqNo, Test_Date, Measured_Value, UR_Limit, UA_Limit, LA_Limit, LR_Limit)
SELECT :pSessionID2, :pPlotNo2, ROW_NUMBER() OVER (ORDER BY h.Test_Date, h.REC_ID),
       h.Test_Date, h.Measured_Value, h.UR_Limit, h.UA_Limit, h.LA_Limit, h.LR_Limit
FROM HISTORY h
WHERE h.EXAM_ID = :pExamID
  AND h.REC_ID IN (SELECT rl.Rec_No FROM T_RECORDLIST rl WHERE rl.SessionID = :pSessionID3);

UPDATE T_PLOTS SET SURV_ID = NULLIF(:pSurvID, '')
WHERE SessionID = :pSessionID4 AND PlotNo = :pPlotNo1;
