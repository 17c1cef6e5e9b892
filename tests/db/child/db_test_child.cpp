// A second process for the cross-process tests: it takes a lock or starts a transaction,
// says "ready" on stdout and then waits on stdin until the test kills it. "increment" is one
// workstation of the counter test: after "ready" it waits for a line, then adds 1 to the
// counters through a dataset, count times, and says "done <conflicts>".
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/record_locks.h"
#include "db/table.h"
#include "db/transaction.h"
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

using namespace quenda::db;

namespace {

void waitForever() {
  std::string line;
  while (std::getline(std::cin, line)) {
  }
}

void say(const std::string &text) {
  std::cout << text << std::endl;
}

void addOne(Table &counters, int row) {
  counters.first();
  counters.moveBy(row);
  counters.edit();
  Field &n = counters.fieldByName("N");
  n.setValue(n.asInteger() + 1);
  counters.post();
}

// One increment touches one counter; inside a transaction it adds 1 to two neighbouring
// counters, all or nothing. A record lock (also a busy database) undoes the try and counts
// as a conflict; any other failure ends the process with "error <code> <text>".
int increment(Connection &connection, const QString &table, int count, bool inTransaction) {
  Table counters(connection, table);
  counters.open();
  const int rows = counters.recordCount();
  say("ready");
  std::string line;
  std::getline(std::cin, line);
  int conflicts = 0;
  for (int done = 0; done < count;) {
    try {
      std::optional<Transaction> transaction;
      if (inTransaction) transaction.emplace(connection);
      addOne(counters, done % rows);
      if (transaction) {
        addOne(counters, (done + 1) % rows);
        transaction->commit();
      }
      ++done;
    } catch (const DbError &error) {
      if (error.code() != ErrorCode::RecordLocked) {
        say("error " + std::to_string(error.code()) + " " + error.text().toStdString());
        return 1;
      }
      counters.cancel();
      ++conflicts;
      QThread::usleep(QRandomGenerator::global()->bounded(1000, 10000));  // a user trying again
    }
  }
  say("done " + std::to_string(conflicts));
  waitForever();
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::cerr << "usage: db_test_child insert|lock|open|increment <folder> <table> [arg...]\n";
    return 2;
  }
  const QString command = args[1];
  Connection connection;
  connection.setPath(args[2]);
  const QString table = args[3];
  static const int owner = 0;
  try {
    connection.connectDatabase();
    if (command == QLatin1String("insert")) {
      // Enough rows to spill the page cache into the file before the commit that never comes.
      connection.begin();
      Statement insert = connection.prepare(QStringLiteral("INSERT INTO %1 (NAME) VALUES (?)").arg(quoteIdentifier(table)));
      const int count = args.value(4, QStringLiteral("1000")).toInt();
      for (int i = 0; i < count; ++i) {
        insert.bind(1, QStringLiteral("row %1 ").arg(i).repeated(8));
        insert.exec();
      }
    } else if (command == QLatin1String("increment")) {
      return increment(connection, table, args.value(4).toInt(), args.value(5) == QLatin1String("transaction"));
    } else if (command == QLatin1String("lock")) {
      connection.locks().lockRow(table, args.value(4).toLongLong(), &owner);
    } else if (command == QLatin1String("open")) {
      connection.locks().openTable(table, args.value(4) == QLatin1String("exclusive"), &owner);
    } else {
      std::cerr << "unknown command\n";
      return 2;
    }
  } catch (const DbError &error) {
    say("refused " + std::to_string(error.code()));
    waitForever();
    return 1;
  }
  say("ready");
  waitForever();
  return 0;
}
