-- name: Exams a surveillance step can perform
-- The exams in service (not archived, component not removed).
SELECT ex.EXAM_ID AS Rec_No,
       CASE co.RECORD_TYPE WHEN 'P' THEN 'Pump' WHEN 'V' THEN 'Valve' ELSE '?' END AS "Type",
       co.Component_Number AS "Component Number",
       ex.EXAM_CODE AS "Exam"
FROM EXAMS ex
JOIN COMPONENTS co ON co.COMP_ID = ex.COMP_ID
WHERE (ex.Archived IS NULL OR ex.Archived = 0)
  AND (co.Removed IS NULL OR co.Removed = 0)
ORDER BY co.Component_Number, ex.SeqNo
