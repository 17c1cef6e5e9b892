#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

namespace quenda {

// Keeps one running copy of the program per user. The first copy listens on a local socket;
// a later copy finds it there, asks it to come to the front and then ends without opening
// any database.
class SingleInstance : public QObject {
  Q_OBJECT
public:
  // socketName: a full path (tests) or a plain name placed in the user's runtime folder.
  explicit SingleInstance(QString socketName, QObject *parent = nullptr);
  ~SingleInstance() override;

  // True when this is the first copy (it listens from now on); false after the running copy
  // has been asked to show itself.
  bool claim();

  // The socket name of the program for the current user.
  static QString defaultSocketName();

signals:
  // Another copy was started: the running one should bring its window to the front.
  void raiseRequested();

private:
  bool askRunningCopy();
  void readRequests();

  QString socketName_;
  QLocalServer *server_ = nullptr;
};

} // namespace quenda
