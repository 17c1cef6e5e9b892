#pragma once
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "support/temp_dir.h"
#include <QCoreApplication>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A connected database in a fresh folder.
class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.setPath(dir.path());
    db.connectDatabase();
  }

  // Rows of a one-column query, as text.
  QStringList column(const QString &sql, const QVariantList &params = {}) {
    quenda::db::Statement s = db.prepare(sql);
    s.bindAll(params);
    QStringList values;
    while (s.step()) values << s.value(0).toString();
    return values;
  }

  // The native code of the DbError the action throws; 0 when it throws none.
  static int errorCode(const std::function<void()> &action) {
    try {
      action();
    } catch (const quenda::db::DbError &e) {
      return e.code();
    }
    return 0;
  }

  TestDir dir;
  quenda::db::Connection db;
};

// The helper process of the cross-process tests, killed (SIGKILL) when the test ends.
class ChildProcess {
public:
  // Starts it and waits for its first line ("ready" or "refused <code>").
  QString start(const QStringList &arguments) {
    process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/db_test_child"));
    process_.setArguments(arguments);
    process_.start();
    if (!process_.waitForStarted()) return QStringLiteral("not started");
    return readLine();
  }

  // Its next line of output.
  QString readLine(int timeoutMs = 30000) {
    while (!process_.canReadLine())
      if (!process_.waitForReadyRead(timeoutMs)) return QStringLiteral("no answer");
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

  void send(const QByteArray &line) {
    process_.write(line + '\n');
    process_.waitForBytesWritten();
  }

  void kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }

  ~ChildProcess() { kill(); }

private:
  QProcess process_;
};
