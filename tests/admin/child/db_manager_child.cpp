// A second process for the database manager tests:
//   restore <archive> <data folder> <program folder> <step>
//       restores and kills itself right after <step>;
//   backup <data folder> <archive>
//       backs up and kills itself when it starts writing the archive;
//   semaphore <data folder> <number> [<user>]
//       announces a workstation (with the user logged in), says "ready", waits.
#include "admin/archive_progress.h"
#include "admin/db_backup.h"
#include "admin/db_restore.h"
#include "base/data_folder_lock.h"
#include "base/workstation.h"
#include <QCoreApplication>
#include <QSet>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

namespace {
std::string stopAfter;

void maybeDie(const char *step) {
  if (stopAfter == step) std::raise(SIGKILL);
}

// Dies once the archive is being written: items are reported a second time then.
class DyingProgress : public quenda::ArchiveProgress {
public:
  void itemProgress(const QString &, const QString &name, int) override {
    if (seen_.contains(name)) std::raise(SIGKILL);
    seen_.insert(name);
  }
  void finished() override {}
  bool cancelled() override { return false; }

private:
  QSet<QString> seen_;
};
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 6 && args[1] == "restore") {
    stopAfter = args[5].toStdString();
    // As the manager does: the folder is held while the restore runs.
    quenda::DataFolderLock lock;
    if (!lock.acquire(args[3])) return 1;
    try {
      quenda::RestoreDataFolder(args[2], args[3], args[4], nullptr, maybeDie);
    } catch (const std::exception &e) {
      std::cout << "failed " << e.what() << std::endl;
      return 1;
    }
    std::cout << "restored" << std::endl;
    return 0;
  }
  if (args.size() >= 4 && args[1] == "backup") {
    DyingProgress progress;
    quenda::BackupDataFolder(args[2], args[3], &progress);
    return 0;
  }
  if (args.size() >= 4 && args[1] == "semaphore") {
    if (!quenda::CreateSemaphoreFile(args[2], args[3].toUInt())) return 1;
    if (args.size() >= 5) quenda::SetSemaphoreUser(args[2], args[3].toUInt(), args[4]);
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  std::cerr << "usage: db_manager_child restore <archive> <folder> <program folder> <step> | "
               "backup <folder> <archive> | semaphore <folder> <number> [<user>]\n";
  return 2;
}
