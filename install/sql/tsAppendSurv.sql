-- name: Data sheet lines from a surveillance
-- param: pSheetNo=I
-- param: pSurvID=S
-- One line per step of the surveillance, in step order, carrying the exam's flags, limits,
-- reference, status and its latest test. Steps of archived exams are left out; a step
-- without an exam still gets its line, so the sheet follows the written procedure.
INSERT INTO TESTSHEET_DATA
  (SheetNo, SURV_ID, SeqNo, Step_Number, EXAM_ID, COMP_ID, EXAMDEF_ID, EXAM_CODE, Test_Type,
   UR_Flag, UA_Flag, LA_Flag, LR_Flag, UR_Limit, UA_Limit, LA_Limit, LR_Limit,
   Reference_Date, Reference_Value, Current_Status, LastTest_Date, LastTest_Value)
SELECT :pSheetNo, ss.SURV_ID, ss.SeqNo, ss.Step_Number, ex.EXAM_ID, ex.COMP_ID, ex.EXAMDEF_ID,
       ex.EXAM_CODE, ex.Test_Type,
       ex.UR_Flag, ex.UA_Flag, ex.LA_Flag, ex.LR_Flag,
       ex.UR_Limit, ex.UA_Limit, ex.LA_Limit, ex.LR_Limit,
       ex.Reference_Date, ex.Reference_Value, ex.Status,
       (SELECT h.Test_Date FROM HISTORY h WHERE h.EXAM_ID = ex.EXAM_ID
        ORDER BY h.Test_Date DESC, h.REC_ID DESC LIMIT 1),
       (SELECT h.Measured_Value FROM HISTORY h WHERE h.EXAM_ID = ex.EXAM_ID
        ORDER BY h.Test_Date DESC, h.REC_ID DESC LIMIT 1)
FROM SURVEILLANCE_STEPS ss
LEFT JOIN EXAMS ex ON ex.EXAM_ID = ss.EXAM_ID
WHERE ss.SURV_ID = :pSurvID
  AND (ex.Archived IS NULL OR ex.Archived = 0)
ORDER BY ss.SeqNo
