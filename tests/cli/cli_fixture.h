/*
 * Gives each CLI test a temporary root holding a copy of the built program folder and its own
 * state, data and configuration homes. It also keeps a map of environment values the tool reads
 * instead of the real environment. run wraps two string-backed streams in a CliContext, calls
 * RunCli in the same process and returns the exit code with all printed text. preparePlant must
 * come before runInPlant, since it creates the data folder, the ADMIN account and the plant those
 * options name.
 */
#pragma once
#include "cli/cli_context.h"
#include "support/temp_dir.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <gtest/gtest.h>

// Runs the batch tool in-process on a copy of the built program folder, with a private state,
// data and configuration home, and records what it printed.
class CliFixture : public ::testing::Test {
protected:
  struct Result {
    int code = -1;
    QString out, err;
  };

  void SetUp() override {
    home = root.path() + "program/";
    copyProgramFolder(home);
    // Pointing the XDG homes into the root puts anything the tool places through those directories
    // under the test's temporary folder.
    qputenv("XDG_STATE_HOME", (root.path() + "state").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "config").toUtf8());
    data = root.path() + "data/";
    env["QUENDA_ADMIN_PASSWORD"] = "SYSADMIN";
  }

  Result run(const QStringList &args) {
    Result result;
    QTextStream out(&result.out), err(&result.err);
    // The env lambda looks names up in the fixture's map, so a variable missing from env reads as
    // an empty string whatever the process environment holds.
    quenda::cli::CliContext context{
        .programDir = home,
        .out = out,
        .err = err,
        .env = [this](const char *name) { return env.value(QString::fromLatin1(name)); },
        .readSecret = {},
        .progress = false,
    };
    result.code = quenda::cli::RunCli(args, context);
    // Flushing moves buffered text into result.out and result.err before they are returned.
    out.flush();
    err.flush();
    return result;
  }

  // Runs on the test's data folder, logged in as the administrator, in plant TST unit 1.
  Result runInPlant(QStringList args) {
    args << "--data" << data << "--user" << "ADMIN" << "--plant" << "TST" << "--unit" << "1";
    return run(args);
  }

  // A data folder with an account ADMIN holding every right, and plant TST unit 1.
  void preparePlant() {
    ASSERT_EQ(run({"init", "--data", data}).code, 0);
    const Result user = run({"user", "add", "ADMIN", "--rights", "all", "--data", data});
    ASSERT_EQ(user.code, 0) << user.err.toStdString();
    // The trimmed text `user add` printed becomes QUENDA_PASSWORD, which the later commands that
    // log in as ADMIN receive through env.
    env["QUENDA_PASSWORD"] = user.out.trimmed();
    const Result plant = run({"plant", "add", "TST", "1", "Test plant", "--data", data, "--user", "ADMIN"});
    ASSERT_EQ(plant.code, 0) << plant.err.toStdString();
  }

  QString writeFile(const QString &name, const QString &text) {
    const QString path = root.path() + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }

  static QString readFile(const QString &path) {
    QFile f(path);
    // An absent or unreadable file yields an empty string, so a content check on it fails instead
    // of throwing.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
  }

  static void copyProgramFolder(const QString &target) {
    const QString source = QStringLiteral(QUENDA_TEST_BINARY_DIR "/bin/");
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      // The path below source, e.g. a file at source + "plugins/x.so" gives "plugins/x.so", so
      // names can be matched and the tree rebuilt under target.
      const QString relative = file.mid(source.size());
      if (relative == "quenda" || relative == "quenda-cli" || relative == "ads.ini" || relative.startsWith("docs/") ||
          relative.endsWith(".lck"))
        continue;
      const QString destination = target + relative;
      // QFile::copy does not create folders, so each destination's parent is made first.
      QDir().mkpath(QFileInfo(destination).absolutePath());
      QFile::copy(file, destination);
    }
  }

  // TestDir owns the temporary root; home, data and every file from writeFile lie inside it.
  TestDir root;
  QString home;
  QString data;
  QMap<QString, QString> env;
};
