// A second process for the database manager tests:
//   restore <archive> <data folder> <step>  restores and kills itself right after <step>;
//   semaphore <data folder> <number>        announces a workstation, says "ready", waits.
#include "admin/db_restore.h"
#include "base/data_folder_lock.h"
#include "base/workstation.h"
#include <QCoreApplication>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

namespace {
std::string stopAfter;

void maybeDie(const char *step) {
  if (stopAfter == step) std::raise(SIGKILL);
}
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 5 && args[1] == "restore") {
    stopAfter = args[4].toStdString();
    // As the manager does: the folder is held while the restore runs.
    quenda::DataFolderLock lock;
    if (!lock.acquire(args[3])) return 1;
    try {
      quenda::RestoreDataFolder(args[2], args[3], nullptr, maybeDie);
    } catch (const std::exception &e) {
      std::cout << "failed " << e.what() << std::endl;
      return 1;
    }
    std::cout << "restored" << std::endl;
    return 0;
  }
  if (args.size() >= 4 && args[1] == "semaphore") {
    if (!quenda::CreateSemaphoreFile(args[2], args[3].toUInt())) return 1;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  std::cerr << "usage: db_manager_child restore <archive> <folder> <step> | semaphore <folder> <number>\n";
  return 2;
}
