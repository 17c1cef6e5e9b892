#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>

namespace quenda {

// A number that identifies this user on this machine and stays the same from run to run:
// the FNV-1a hash of the machine id (or, without one, the host name) and the user name.
quint32 WorkstationNumber();
// The same number for a given machine id and user name.
quint32 WorkstationNumberOf(const QByteArray &machineId, const QString &userName);

// Every running workstation keeps a semaphore file in the data folder, so maintenance that
// needs the folder to itself can tell whether anyone else is in. Each process of a workstation
// (the program, a batch tool) keeps its own: folder + number + "-" + process id + ".~~~". The
// file names the machine, the user, the program and, once logged in, the program's user.

// True when any semaphore file exists in the folder.
bool AnyUserConnected(const QString &folder);
// Creates this process's file unless it exists; false only when it cannot be created.
bool CreateSemaphoreFile(const QString &folder, quint32 workstation = WorkstationNumber());
// Names the user logged in (empty: nobody) in this process's file, when it holds one.
void SetSemaphoreUser(const QString &folder, quint32 workstation, const QString &user);
// Removes this process's file when it exists.
void DeleteSemaphoreFile(const QString &folder, quint32 workstation = WorkstationNumber());
// The semaphore file's full path for a process (this one unless given).
QString SemaphoreFilePath(const QString &folder, quint32 workstation, qint64 process = -1);

// When the options lock marker "CDF.TXT" exists in the folder, gives its file date and true.
bool ReadOptionsLockDate(const QString &folder, QDate &date);

} // namespace quenda
