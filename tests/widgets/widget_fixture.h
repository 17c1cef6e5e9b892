#pragma once
#include "base/scripted_prompter.h"
#include "db/connection.h"
#include "db/catalog.h"
#include "db/data_source.h"
#include "db/table.h"
#include "support/temp_dir.h"
#include <gtest/gtest.h>
#include <memory>

// A table of items in a fresh database, open through a data source that edits automatically.
// Items "I01".."Inn" are named "Item n"; status cycles N, A, R.
class WidgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    using namespace quenda::db;
    db.setPath(dir.path());
    db.connectDatabase();
    db.catalog().createTable(
        "ITEMS", {parseFieldSpec("CODE|CHARACTER|6|0"), parseFieldSpec("NAME|CHARACTER|20|0"),
                  parseFieldSpec("STATUS|CHARACTER|1|0"), parseFieldSpec("ACTIVE|LOGICAL|1|0"),
                  parseFieldSpec("FLAG|CHARACTER|2|0"), parseFieldSpec("DUE|DATE|8|0"),
                  parseFieldSpec("COUNT|INTEGER|4|0")});
    db.catalog().createIndex("ITEMS", parseIndexSpec("BYCODE|CODE||[UNIQUE]"));
    table = std::make_unique<Table>(db, "ITEMS");
    table->setIndexName("BYCODE");
    source.setDataset(table.get());
  }

  void addItems(int count) {
    static const char *statuses[] = {"N", "A", "R"};
    db.begin();
    for (int n = 1; n <= count; ++n)
      db.exec("INSERT INTO ITEMS (CODE, NAME, STATUS, ACTIVE, COUNT) VALUES (?, ?, ?, 0, ?)",
              {QString("I%1").arg(n, 2, 10, QChar('0')), QString("Item %1").arg(n),
               statuses[(n - 1) % 3], n});
    db.commit();
  }

  // The stored value of a field of an item, read past every dataset.
  QVariant stored(const QString &code, const QString &field) {
    auto st = db.prepare(QString("SELECT \"%1\" FROM ITEMS WHERE CODE = ?").arg(field));
    st.bind(1, code);
    return st.step() ? st.value(0) : QVariant();
  }

  QString field(const QString &name) { return table->fieldByName(name).asString(); }

  TestDir dir;
  quenda::db::Connection db;
  std::unique_ptr<quenda::db::Table> table;
  quenda::db::DataSource source;
  quenda::ScriptedPrompter prompts;
  quenda::PrompterScope prompterScope{prompts};
};
