#pragma once
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "shell/shell_fixture.h"
#include "shell/windows/install_qt_ui.h"
#include "widgets/record_edit.h"
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>

// A data folder with one user, logged in, and the plant/unit "ABC" unit 1 open: the state in
// which the plan windows are used.
class PlanFixture : public ShellFixture {
protected:
  quenda::TdmOps &plantOpen(const QList<int> &rights = allPlanRights()) {
    quenda::TdmOps &dm = preparedModule(rights);
    connect(dm);
    addPlant(dm, "ABC", "Alpha Station");
    dm.SetPlant("ABC", "1", "Alpha Station");
    prompter.answer(quenda::MsgButton::Yes);  // create the plant/unit folder
    dm.OpenPlantDatabase();
    EXPECT_TRUE(dm.PlantConnected());
    quenda::setDmOps(&dm);
    quenda::installRecordEditRetry();
    prompter.clear();
    return dm;
  }

  void TearDown() override {
    modalTimer_.stop();
    quenda::widgets::setRecordEditStarter({});
    quenda::setDmOps(nullptr);
    ShellFixture::TearDown();
  }

  static QList<int> allPlanRights() {
    QList<int> rights;
    for (int r = quenda::itCOOpn; r <= quenda::edEDDel; ++r) rights << r;
    return rights;
  }

  // Rows written straight into a plant table, as another workstation (or an import) would.
  static void insertRows(quenda::db::Connection &connection, const QString &table,
                         const QList<QVariantMap> &rows) {
    quenda::db::Table t(connection, table);
    t.open();
    for (const QVariantMap &row : rows) {
      t.append();
      for (auto it = row.begin(); it != row.end(); ++it) t.fieldByName(it.key()).setValue(it.value());
      t.post();
    }
    t.close();
  }

  static QVariantMap pump(const QString &id, const QString &number) {
    return {{"COMP_ID", id}, {"RECORD_TYPE", "P"}, {"Component_Number", number}, {"Removed", false}};
  }

  // An exam definition straight into the operations table; numeric ones carry an upper
  // required limit of 1.2 times the reference.
  static QString addDefinition(quenda::TdmOps &dm, const QString &key, const QString &type, const QString &code,
                               const QString &name, int testType = 1) {
    dm.adcOps.exec("INSERT INTO EXAMDEFINITION (EXAMDEF_ID, RECORD_TYPE, EXAM_CODE, Exam_Name, Test_Type, "
                   "Reference_Type, UR_Flag, UR_Multiplier, UR_Constant, TF_Count, TF_DM, Units) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, 1.2, 0, 3, 'M', 'gpm')",
                   {key, type, code, name, testType, testType == 1 ? 1 : 0, testType == 1});
    if (dm.tblExamDefinition.isActive()) dm.tblExamDefinition.refresh();
    return key;
  }

  // Makes a shown window the active one: its keys act only then.
  static void activate(QWidget &window) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Every menu of the bar and every item of its menus has an access key its neighbours do
  // not share; the items of the menus named in `built` come from data and are not checked.
  static void expectAccessKeys(const QMenuBar &bar, const QStringList &built = {}) {
    const auto keyOf = [](const QAction *a) { return QKeySequence::mnemonic(a->text()).toString(); };
    QSet<QString> titles;
    for (const QAction *title : bar.actions()) {
      EXPECT_FALSE(keyOf(title).isEmpty() || titles.contains(keyOf(title))) << title->text().toStdString();
      titles.insert(keyOf(title));
      if (!title->menu() || built.contains(title->menu()->objectName())) continue;
      QSet<QString> keys;
      for (const QAction *item : title->menu()->actions()) {
        if (item->isSeparator()) continue;
        EXPECT_FALSE(keyOf(item).isEmpty() || keys.contains(keyOf(item))) << item->text().toStdString();
        keys.insert(keyOf(item));
      }
    }
  }

  // Runs act on the next modal dialog of type D once it shows (the dialog's own event loop
  // drives it).
  template <class D>
  void whenModal(std::function<void(D &)> act) {
    modalTimer_.disconnect();
    modalTimer_.setInterval(5);
    QObject::connect(&modalTimer_, &QTimer::timeout, [this, act] {
      if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
        modalTimer_.stop();
        act(*dialog);
      }
    });
    modalTimer_.start();
  }

private:
  QTimer modalTimer_;
};
