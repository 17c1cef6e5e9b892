// Build step: stores the SQL script sources of install/sql in the program folder's script table.
#include "storage/script_table.h"
#include <QCoreApplication>
#include <QTextStream>
#include <exception>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    QTextStream(stderr) << "usage: quenda_script_table <script source folder> <program folder>\n";
    return 2;
  }
  try {
    const int count = quenda::storage::buildScriptTable(args[1], args[2]);
    QTextStream(stdout) << "Stored " << count << " SQL scripts in " << args[2] << "\n";
  } catch (const std::exception &e) {
    QTextStream(stderr) << e.what() << "\n";
    return 1;
  }
  return 0;
}
