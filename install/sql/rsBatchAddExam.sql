-- name: Components that can receive an exam
-- param: pRecordType=S
-- param: pExamDefID=S
-- Components in service of the record type that do not carry the definition yet. Rec_No is
-- the component number: the key of the component table's default order.
SELECT co.Component_Number AS Rec_No,
       co.Component_Number AS "Component Number",
       co.System AS "System",
       co.Comp_Type AS "Type"
FROM COMPONENTS co
WHERE co.RECORD_TYPE = :pRecordType
  AND (co.Removed IS NULL OR co.Removed = 0)
  AND NOT EXISTS (SELECT 1 FROM EXAMS ex
                  WHERE ex.COMP_ID = co.COMP_ID AND ex.EXAMDEF_ID = :pExamDefID)
ORDER BY co.Component_Number
