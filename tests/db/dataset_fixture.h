#pragma once
#include "db/data_source.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/table.h"
#include "db/transaction.h"
#include "engine_fixture.h"

// A small plant database: components (unique component number, indexes by number, system
// and key) and their exams (by component and sequence).
class DatasetTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    using quenda::db::parseFieldSpec;
    using quenda::db::parseIndexSpec;
    auto &catalog = db.catalog();
    catalog.createTable("COMPONENTS.adt",
                        {parseFieldSpec("COMP_ID|CHARACTER|15|0"), parseFieldSpec("RECORD_TYPE|CHARACTER|1|0"),
                         parseFieldSpec("Component_Number|CHARACTER|20|0"), parseFieldSpec("System|CHARACTER|10|0"),
                         parseFieldSpec("REMOVED|LOGICAL|1|0"), parseFieldSpec("Rating|NUMERIC|20|4"),
                         parseFieldSpec("Installed|DATE|8|0")});
    catalog.createIndex("COMPONENTS", parseIndexSpec("PRIMARY|COMP_ID||[UNIQUE]"));
    catalog.createIndex("COMPONENTS", parseIndexSpec("ByCompNo|Component_Number||[UNIQUE]"));
    catalog.createIndex("COMPONENTS", parseIndexSpec("BySystem|System;Component_Number||[]"));
    catalog.createTable("EXAMS.adt", {parseFieldSpec("EXAM_ID|CHARACTER|15|0"), parseFieldSpec("COMP_ID|CHARACTER|15|0"),
                                      parseFieldSpec("SeqNo|INTEGER|4|0"), parseFieldSpec("EXAM_CODE|CHARACTER|10|0")});
    catalog.createIndex("EXAMS", parseIndexSpec("BYSEQNO|COMP_ID;SeqNo||[]"));
  }

  // Adds components "C1".."Cn": key Kn, type P for odd n, system S(n mod 3) (none for n mod 3 = 0).
  void addComponents(int count) {
    quenda::db::Transaction transaction(db);
    for (int n = 1; n <= count; ++n)
      db.exec("INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, System, REMOVED) VALUES (?, ?, ?, ?, 0)",
              {QString("K%1").arg(n), n % 2 ? "P" : "V", QString("C%1").arg(n, 4, 10, QChar('0')),
               n % 3 ? QVariant(QString("S%1").arg(n % 3)) : QVariant()});
    transaction.commit();
  }

  void addExam(const QString &comp, int seq, const QString &code) {
    db.exec("INSERT INTO EXAMS (EXAM_ID, COMP_ID, SeqNo, EXAM_CODE) VALUES (?, ?, ?, ?)",
            {comp + QString::number(seq), comp, seq, code});
  }

  // The values of one field over the whole view, from first to last.
  static QStringList walk(quenda::db::Dataset &dataset, const QString &field) {
    QStringList values;
    for (dataset.first(); !dataset.eof(); dataset.next()) values << dataset.fieldByName(field).asString();
    return values;
  }
};
