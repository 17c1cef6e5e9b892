-- name: Operations database to revision 1
-- Gives the account flags left empty by earlier data a definite value. Safe to run again.
UPDATE QUENDAPS SET ADMIN = 0 WHERE ADMIN IS NULL;
UPDATE QUENDAPS_D SET DefSet = 0 WHERE DefSet IS NULL;
