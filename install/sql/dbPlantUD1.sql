-- name: Plant/unit database to revision 1
-- Gives the state flags left empty by earlier data a definite value, so that filters on them
-- (components in service, exams not archived, open sheets) see every row. Safe to run again.
UPDATE COMPONENTS SET Removed = 0 WHERE Removed IS NULL;
UPDATE EXAMS SET Archived = 0 WHERE Archived IS NULL;
UPDATE TESTSHEET SET Logged = 0 WHERE Logged IS NULL;
