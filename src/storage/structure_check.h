#pragma once
#include <QString>
#include <functional>

namespace quenda::storage {

// Receives the status texts of the structure check ("Verifying OPTIONS.ADT...", ...).
using ProgressCallback = std::function<void(const QString &)>;

// Compares every table of the folder's database with the structure file and, with repair,
// creates missing tables, rebuilds index tags and migrates tables whose fields changed,
// keeping a copy of each changed table in the folder's "Backup/" database first.
//
// Triggers and views the engine did not make ("--trigger X is not the program's own") could
// change or delete rows behind every rule, so they make the check fail and a repair removes
// them first. A table counts as changed also when it or its engine-made companions differ
// from what the engine makes of its fields (a view in its place, a missing trigger).
//
// True when every table matched or was repaired. False when a table differs and repair is
// off (the tables after it are not checked), when a table has no name, or when a connection
// cannot be made (the callback then receives "ERROR - Unable to connect to database!").
//
// A repair takes the table exclusively (DbError TableInUse when another user has it open) and
// runs in one transaction, so an interruption leaves the table as it was; a failing repair
// raises its error and leaves the backup copy in place. A repair refused because rows would
// not fit the new fields raises a StorageError naming the table, the record and the field. A broken structure file raises
// "Invalid Structure File" before any table is touched.
bool VerifyStructure(const QString &folder, const QString &structureFile, bool repair,
                     const QString &serverType, const ProgressCallback &progress = {});

} // namespace quenda::storage
