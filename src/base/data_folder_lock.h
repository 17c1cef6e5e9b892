#pragma once
#include <QString>
#include <QStringList>

namespace quenda {

// Maintenance holds a data folder for itself through "DM.TXT": the file keeps every
// workstation from connecting, and a byte lock on it (an open-file-description lock, shared
// with other machines through the file server and dropped when the process dies) tells a live
// holder from a file left behind by a killed one.
//
// Workstations announce themselves before they test for the lock, and the holder takes the
// lock before it looks for workstations, so one of the two always sees the other.
class DataFolderLock {
public:
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock &) = delete;
  DataFolderLock &operator=(const DataFolderLock &) = delete;

  // Creates and locks folder + "DM.TXT". False when another process holds it or the file
  // cannot be made. A "DM.TXT" the administrator put there stays after release; one this
  // program left behind when it was killed is taken over and removed at release.
  bool acquire(const QString &folder);
  // The locked file now lives in another folder (its folder was renamed).
  void moved(const QString &folder) { folder_ = folder; }
  void release();
  bool held() const { return fd_ >= 0; }

private:
  QString folder_;
  int fd_ = -1;
  bool removeAtRelease_ = false;
};

// True while a live process holds the folder's "DM.TXT" lock.
bool DataFolderLocked(const QString &folder);

// Puts right what a killed maintenance run left in the folder: an interrupted folder swap is
// finished (see folder_swap.h) and a "DM.TXT" it made is removed. Nothing happens while a live
// process holds the folder. The connect sequence calls this before it uses the folder.
void RecoverInterruptedMaintenance(const QString &folder);

// The workstations that are really connected to the folder: every semaphore file whose
// creator still holds its lock, except the given workstation's own. Files left behind by
// workstations that are gone are removed. Each entry names the workstation as its file says
// (host and user), or by its number for a file without that.
QStringList ConnectedWorkstations(const QString &folder, quint32 ownWorkstation);

} // namespace quenda
