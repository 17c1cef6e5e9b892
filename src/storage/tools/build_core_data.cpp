// Build step: the installation's template database. A new data folder receives a copy of it
// (with every operations table present and empty), so that the first login meets a real,
// empty users table rather than no database at all.
#include "db/connection.h"
#include "storage/structure_check.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <exception>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    QTextStream(stderr) << "usage: quenda_core_data <structure file> <CoreData folder>\n";
    return 2;
  }
  const QString folder = QDir(args[2]).absolutePath() + "/";
  try {
    QDir().mkpath(folder + "Plant");
    QFile::remove(folder + quenda::db::Connection::databaseFileName());
    if (!quenda::storage::VerifyStructure(folder, args[1], true, "Local")) {
      QTextStream(stderr) << "The template database could not be created in " << folder << "\n";
      return 1;
    }
    // Only the database itself ships: no lock file, no empty backup folder.
    QFile::remove(folder + quenda::db::Connection::lockFileName());
    QDir(folder + "Backup").removeRecursively();
  } catch (const std::exception &e) {
    QTextStream(stderr) << e.what() << "\n";
    return 1;
  }
  return 0;
}
