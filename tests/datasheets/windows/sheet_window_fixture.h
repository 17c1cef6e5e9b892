#pragma once
#include "datasheets/sheet_fixture.h"
#include "datasheets/windows/frm_test_sheet.h"
#include "widgets/db_control_grid.h"
#include "widgets/db_navigator.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// The data-sheet window on a small plan: an open sheet of surveillance OP-1 with two numeric
// steps, and a surveillance OP-2 without steps. Keys and clicks go in as the user makes them.
class SheetWindow : public SheetFixture {
protected:
  // Closed windows delete themselves later; that must happen while their data module lives.
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SheetFixture::TearDown();
  }

  quenda::TdmOps &withSheets() {
    quenda::TdmOps &dm = openPlant();
    component(dm, "C1", "P-101");
    exam(dm, "E1", "C1");
    exam(dm, "E2", "C1", 1, 2);
    surveillance(dm, "S1", "OP-1", {"E1", "E2"});
    insert(dm.adcPlant, "SURVEILLANCE", {{"SURV_ID", "S2"}, {"Procedure", "OP-2"}, {"Revision_Number", "7B"},
                                         {"Revision_Date", "2011-02-03"}});
    dm.NewTestSheet("S1", QString(), day(40200));
    return dm;
  }

  template <typename T>
  static T *child(QWidget *parent, const char *name) {
    T *w = parent->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  static quenda::widgets::DbControlGrid *grid(quenda::TfrmTestSheet &window) {
    return child<quenda::widgets::DbControlGrid>(&window, "cgTestSheetData");
  }

  static QLineEdit *liveValue(quenda::TfrmTestSheet &window) {
    return grid(window)->panel(grid(window)->currentRow())->findChild<QLineEdit *>("edtTest_MV");
  }

  // Focus changes need the window to be the active one.
  static void activate(QWidget &window) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // An open window on the current sheet, ready for keys.
  quenda::TfrmTestSheet &openWindow(quenda::TdmOps &dm) {
    auto *window = new quenda::TfrmTestSheet(dm);
    window->show();
    activate(*window);
    QApplication::processEvents();
    return *window;
  }

  // Keys as the user types them: each goes to whatever has the focus at that moment, and the
  // window gets on with its work between them.
  static void type(const QString &text) {
    for (const QChar c : text) {
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      QApplication::processEvents();
    }
  }
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QApplication::processEvents();
  }

  // A click where the user sees the widget, delivered through the window as a real one is.
  static void clickOn(QWidget *widget) {
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
    QApplication::processEvents();
  }

  static void clickNav(quenda::TfrmTestSheet &window, quenda::widgets::NavButton button) {
    QTest::mouseClick(child<quenda::widgets::DbNavigator>(&window, "navTestSheetData")->button(button), Qt::LeftButton);
    QApplication::processEvents();
  }

  // What is stored in the steps of a sheet, in step order.
  static QStringList stored(quenda::TdmOps &dm, const QString &field = "Test_MV", int sheetNo = 1) {
    return column(dm, QString("SELECT IFNULL(%1, '') FROM TESTSHEET_DATA WHERE SheetNo = ? ORDER BY SeqNo").arg(field),
                  {sheetNo});
  }
};

