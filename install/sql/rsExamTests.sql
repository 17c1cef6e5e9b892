-- name: Tests of an exam, newest first
-- param: pExamID=S
SELECT h.REC_ID AS Rec_No,
       h.Test_Date AS "Test Date",
       h.Measured_Value AS "Value",
       h.Status AS "Status",
       CASE WHEN h.Reference_Test = 1 THEN 'BL' ELSE '' END AS "Baseline",
       h.Procedure AS "Procedure"
FROM HISTORY h
WHERE h.EXAM_ID = :pExamID
ORDER BY h.Test_Date DESC, h.REC_ID DESC
