-- name: Numeric exams of a component
-- param: pCompID=S
SELECT ex.EXAM_ID AS Rec_No,
       ex.EXAM_CODE AS "Exam",
       ex.Status AS "Status",
       ex.LastTest_Date AS "Last Test",
       ex.NextTestDue AS "Next Due"
FROM EXAMS ex
WHERE ex.COMP_ID = :pCompID
  AND ex.Test_Type = 1
ORDER BY ex.SeqNo
