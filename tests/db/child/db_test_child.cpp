// A second process for the cross-process tests: it takes a lock or starts a transaction,
// says "ready" on stdout and then waits on stdin until the test kills it.
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/record_locks.h"
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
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

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::cerr << "usage: db_test_child insert|lock|open <folder> <table> [arg]\n";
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
