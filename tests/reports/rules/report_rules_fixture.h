/*
 * Gives each test an operations database and a plant database, built in a fresh temporary
 * directory from the structure files in the source tree, and connects ops and plant to them.
 * Subclasses call ReportRulesTest::SetUp first, then use addDefinition to write STDREPORTS rows
 * directly. PrintTo lets gtest print QString values as quoted text in failures.
 */
#pragma once
#include "db/connection.h"
#include "db/table.h"
#include "storage/structure_check.h"
#include "support/temp_dir.h"
#include <QDir>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace quenda::reports::test {

// An operations database and a plant database built from the shipped structure files.
class ReportRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    opsPath = dir.path() + "ops/";
    plantPath = dir.path() + "plant/";
    QDir().mkpath(opsPath);
    QDir().mkpath(plantPath);
    // VerifyStructure is asked to create the tables in the empty folder; a failed assertion ends
    // SetUp before any connection is made.
    ASSERT_TRUE(storage::VerifyStructure(opsPath, source("install/Quenda.ads"), true, "Local"));
    ASSERT_TRUE(storage::VerifyStructure(plantPath, source("install/QuendaPlant.ads"), true, "Local"));
    ops.setPath(opsPath);
    ops.connectDatabase();
    plant.setPath(plantPath);
    plant.connectDatabase();
  }
  static QString source(const QString &relative) { return QStringLiteral(QUENDA_TEST_SOURCE_DIR "/") + relative; }

  // A definition row written directly (the insert guard is the data module's).
  int addDefinition(const QString &group, const QVariantMap &values) {
    db::Table t(ops, "STDREPORTS.ADT");
    t.open();
    t.append();
    t.fieldByName("ReportGroup").setValue(group);
    for (auto it = values.begin(); it != values.end(); ++it) t.fieldByName(it.key()).setValue(it.value());
    t.post();
    // RecID is read after post, so the id assigned on insert is what callers get.
    const int recId = t.fieldByName("RecID").asInteger();
    t.close();
    return recId;
  }

  TestDir dir;
  QString opsPath, plantPath;
  db::Connection ops, plant;
};

} // namespace quenda::reports::test
