/*
 * Opens the report's own connections to the folders it is given. It then builds the preparation
 * over them, with a connection lookup that refuses closed databases, the OPTIONS table when the
 * operations database is open, and the plant names among the Globals.
 */
#include "reports/rules/report_run.h"
#include "reports/engine/report_error.h"

namespace quenda::reports {

ReportFolders ReportFolders::of(const db::Connection &ops, const db::Connection &plant, const db::Connection &session) {
  const auto folder = [](const db::Connection &c) { return c.isConnected() ? c.path() : QString(); };
  return {folder(ops), folder(plant), folder(session)};
}

ReportRun::ReportRun(const ReportFolders &folders, const QString &plantName, const QString &unitName,
                     std::function<void(bool on)> working, std::function<bool(qint64 runningMs)> cancelled) {
  if (!folders.ops.isEmpty()) ops.open(folders.ops);
  // The plant connection also attaches the operations folder, so plant report SQL can reach it as
  // ops.
  if (!folders.plant.isEmpty()) plant.open(folders.plant, folders.ops);
  if (!folders.session.isEmpty()) session.open(folders.session);
  if (ops.isOpen()) {
    options = std::make_unique<db::Table>(ops.connection(), "OPTIONS.ADT");
    options->open();
  }
  prep = std::make_unique<ReportPreparation>(ReportEnvironment{
      [this](ReportDb db) -> db::Connection & {
        // Codes other than Plant and Session go to the operations connection, and a closed one
        // throws rather than handing out a disconnected connection.
        ReportConnection &c = db == ReportDb::Plant ? plant : db == ReportDb::Session ? session : ops;
        if (!c.isOpen()) throw ReportError(db == ReportDb::Plant ? "No plant/unit is open." : "The database is not open.");
        return c.connection();
      },
      options.get(), std::move(working), std::move(cancelled)});
  QVariantMap &g = prep->globals;
  g["InitialPageNo"] = 1;
  g["PlantUnit"] = unitName;
  g["PlantName"] = plantName;
  // For plant North and unit 2 this is "North -- 2".
  g["PlantUnitName"] = plantName + " -- " + unitName;
}

} // namespace quenda::reports
