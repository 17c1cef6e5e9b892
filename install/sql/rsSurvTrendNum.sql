-- name: Surveillances with numeric exams to plot
-- The surveillances with at least one step whose exam is numeric (test type 1).
SELECT su.SURV_ID AS Rec_No,
       su.Procedure AS "Surveillance No",
       su.Name AS "Name",
       su.Revision_Number AS "Revision"
FROM SURVEILLANCE su
WHERE EXISTS (SELECT 1 FROM SURVEILLANCE_STEPS ss
              JOIN EXAMS ex ON ex.EXAM_ID = ss.EXAM_ID
              WHERE ss.SURV_ID = su.SURV_ID AND ex.Test_Type = 1)
ORDER BY su.Procedure
