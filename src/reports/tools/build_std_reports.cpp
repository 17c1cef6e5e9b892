// Build step: puts the standard reports of install/reports into the template database that new
// data folders are given (CoreData), so a fresh installation has its reports.
#include "db/connection.h"
#include "reports/rules/std_report_file.h"
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <exception>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    QTextStream(stderr) << "usage: quenda_std_reports <reports folder> <CoreData folder>\n";
    return 2;
  }
  try {
    QList<quenda::reports::StdReportFile> reports;
    const QDir source(args[1]);
    for (const QString &name : source.entryList({"*.xml"}, QDir::Files, QDir::Name))
      reports << quenda::reports::ReadStdReportFile(source.filePath(name));
    quenda::db::Connection ops;
    ops.setPath(QDir(args[2]).absolutePath() + "/");
    ops.connectDatabase();
    quenda::reports::StoreStdReports(ops, reports);
    ops.disconnectDatabase();
    // Only the database ships, not the lock file the connection made.
    QFile::remove(QDir(args[2]).filePath(quenda::db::Connection::lockFileName()));
  } catch (const std::exception &e) {
    QTextStream(stderr) << e.what() << "\n";
    return 1;
  }
  return 0;
}
