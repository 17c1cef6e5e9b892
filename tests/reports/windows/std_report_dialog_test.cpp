/*
 * Tests the standard report dialog, its template list, the maintenance editor, the Test SQL window
 * and the report menus against a prepared module. The fixture's start() grants the given rights,
 * connects, inserts three exam definitions and adds two STDREPORTS rows in kGroup: a locked one
 * with a readable layout and one whose layout cannot be read. Their RecIDs are kept in first and
 * second. The tests either drive a dialog directly or let a timer answer a modal window that a
 * blocking call opens, then check the prompter's recorded messages and the stored rows.
 */
#include "reports/engine/report_error.h"
#include "reports/engine/template_xml.h"
#include "reports/windows/filter_panels.h"
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollArea>
#include <QEvent>
#include <QPushButton>
#include "reports/rules/report_definitions.h"
#include "reports/windows/dlg_rpt_templates.h"
#include "reports/windows/dlg_std_report.h"
#include "reports/windows/dlg_test_sql.h"
#include "reports/windows/report_commands.h"
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include "reports/windows/dlg_rpt_tbl_edit.h"
#include "shell/shell_fixture.h"
#include "shell/windows/frm_working.h"
#include "widgets/db_navigator.h"
#include <QFile>
#include <QProcess>

namespace quenda::reports {
namespace {

// Every definition the fixture adds gets this report group, and the dialogs are pointed at it with
// SelectReportGroup, so only these rows are listed.
const QString kGroup = QStringLiteral("rgTestGroup");

// A minimal layout with a title band holding the heading "Exam definitions" and a detail band
// holding one EXAM_CODE field from the Master pipeline. The PDF test looks for the heading, and
// the save and clone tests compare loaded templates with it.
ReportTemplate definitionList() {
  ReportTemplate t;
  Band title;
  title.type = BandType::Title;
  ReportItem heading;
  heading.type = "Text";
  heading.name = "Heading";
  heading.rect = QRectF(0, 0, 100, 8);
  heading.props = {{"text", "Exam definitions"}};
  title.items = {heading};
  Band detail;
  detail.type = BandType::Detail;
  ReportItem code;
  code.type = "Field";
  code.name = "Code";
  code.rect = QRectF(0, 0, 40, 6);
  code.props = {{"field", "EXAM_CODE"}, {"pipeline", "Master"}};
  detail.items = {code};
  t.bands = {title, detail};
  return t;
}

class StdReportDialog : public ShellFixture {
protected:
  // Grants the rights before connecting, then inserts FLOW, PRES and VIB with their lower-case
  // names, so an unfiltered report has three rows.
  TdmOps &start(const QList<int> &rights) {
    TdmOps &dm = preparedModule(rights);
    connect(dm);
    for (const char *code : {"FLOW", "PRES", "VIB"})
      dm.adcOps.exec("insert into EXAMDEFINITION (EXAMDEF_ID, RECORD_TYPE, EXAM_CODE, Exam_Name) values (?, 'P', ?, ?)",
                     {code, code, QString(code).toLower()});
    // Only seq 1 is locked, so first cannot be deleted. second's bytes are not a layout, which
    // drives the unreadable-layout paths.
    first = addDefinition(dm, 1, "Definition List", saveTemplate(definitionList()));
    second = addDefinition(dm, 2, "Broken", QByteArray("<not a layout"));
    return dm;
  }
  // Appends a definition whose RecNo is "R" plus seq and whose MenuSeq is seq; seq 3 gives "R3" at
  // menu position 3. The SQL's %orderby_expr% is filled from OrderBy. Master filter 1 is on
  // EXAM_CODE, and its key SQL lists the exam codes. Modified gets a fixed early stamp so the
  // tests can see it replaced. Returns the RecID the table gave the posted row.
  int addDefinition(TdmOps &dm, int seq, const QString &name, const QByteArray &layout) {
    db::Table t(dm.adcOps, "STDREPORTS.ADT");
    t.open();
    t.append();
    t.fieldByName("RecNo").setValue(QString("R%1").arg(seq));
    t.fieldByName("ReportGroup").setValue(kGroup);
    t.fieldByName("MenuSeq").setValue(seq);
    t.fieldByName("MenuName").setValue(name);
    t.fieldByName("Description").setValue(name + " report");
    t.fieldByName("Title").setValue(name);
    t.fieldByName("SQL_DB").setValue("C");
    t.fieldByName("SQL").setValue("select EXAM_CODE, Exam_Name from EXAMDEFINITION\norder by %orderby_expr%");
    t.fieldByName("OrderBy").setValue("EXAM_CODE");
    t.fieldByName("MF1_Flg").setValue(true);
    t.fieldByName("MF1_Field").setValue("EXAM_CODE");
    t.fieldByName("MF1_Label").setValue("Exam");
    t.fieldByName("MF1_SQL_DB").setValue("C");
    t.fieldByName("MF1_KeySQL").setValue("select EXAM_CODE as KeyVal, Exam_Name as Description from EXAMDEFINITION");
    t.fieldByName("Locked").setValue(seq == 1);
    t.fieldByName("Modified").setValue(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    t.fieldByName("Template").setValue(layout);
    t.post();
    return t.fieldByName("RecID").asInteger();
  }
  // Extracts the PDF's text with the external pdftotext tool, writing to standard output, and
  // blocks until it ends or Qt's default wait elapses.
  static QString pdfText(const QString &pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  // RecIDs of the two fixture definitions, set by start().
  int first = 0, second = 0;
};

TEST_F(StdReportDialog, RunsTheChosenReportWithItsKeyFilterToPdf) {
  TdmOps &dm = start({itRPRun});
  TdlgStdReport dialog(dm);
  // Nothing has enabled the template button yet; only an opener sets it.
  EXPECT_FALSE(dialog.TemplateButtonEnabled);
  dialog.SelectReportGroup(kGroup);
  // The key filter is preset before the report is chosen, so the run uses PRES alone.
  dialog.PresetKeyFilter("PRES");
  dialog.SelectReport(first);
  // Names come in MenuSeq order, 1 then 2.
  EXPECT_EQ(dialog.ReportNames(), (QStringList{"Definition List", "Broken"}));
  // The master filter panel shows because the definition sets MF1_Flg.
  EXPECT_TRUE(dialog.panel("pnlMF1")->isVisibleTo(&dialog));
  // Set to keep a picture of the dialog for a look after the run.
  if (const QString keep = qEnvironmentVariable("QUENDA_REPORT_PDF_DIR"); !keep.isEmpty()) {
    dialog.show();
    dialog.grab().save(keep + "/report-dialog.png");
  }
  const QString pdf = root.path() + "list.pdf";
  // The run must contain the heading and PRES but not FLOW, which proves the key filter reached
  // the SQL.
  ASSERT_TRUE(dialog.RunReportToFile(pdf));
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Exam definitions"));
  EXPECT_TRUE(text.contains("PRES"));
  EXPECT_FALSE(text.contains("FLOW"));

  // A key no row has: the message, no preview.
  dialog.PresetKeyFilter("NONE");
  // RunReport, unlike RunReportToFile, opens a preview window when there are rows.
  dialog.RunReport();
  EXPECT_EQ(prompter.texts().last(), "There are no records to print.");
  EXPECT_EQ(dialog.Preview(), nullptr);
  // An empty key removes the filter, so all three rows print and a preview is made.
  dialog.PresetKeyFilter("");
  dialog.RunReport();
  ASSERT_NE(dialog.Preview(), nullptr);
  // A QPointer turns null when its widget is destroyed, which lets the test see the preview
  // deleted.
  QPointer<QWidget> preview = dialog.Preview();
  dialog.CloseForShutdown();
  // The preview's deletion is deferred, so posted DeferredDelete events must be flushed before the
  // check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(preview.isNull());
}

TEST_F(StdReportDialog, PreviewFromTheOpenDialogTakesInputAndFillsTheScreen) {
  TdmOps &dm = start({itRPRun});
  TdlgStdReport dialog(dm);
  dialog.SelectReportGroup(kGroup);
  dialog.SelectReport(first);
  // open() starts the dialog window-modal without blocking, so the test keeps control.
  dialog.open();  // modal, as the Reports menu shows it
  dialog.RunReport();
  ReportPreviewWindow *preview = dialog.Preview();
  ASSERT_NE(preview, nullptr);
  // Lets the preview window become the active modal widget before it is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), preview);
  // Filling the screen is allowed a 10-pixel margin. For a 1920-wide available area, any width of
  // 1910 or more passes.
  EXPECT_GE(preview->width(), preview->screen()->availableGeometry().width() - 10);
  // At page width the page takes the width the view has.
  const auto *view = preview->findChild<QScrollArea *>("scrPages")->viewport();
  // Checks the page fills more than three quarters of the viewport's width.
  EXPECT_GT(preview->findChild<QWidget *>("pnlPage")->width(), view->width() * 3 / 4);
  dialog.CloseForShutdown();
}

TEST_F(StdReportDialog, UnreadableLayoutIsReportedAndNeverOverwritten) {
  // glRPMod is the right that allows saving templates, so a refusal here comes only from the
  // unreadable layout.
  TdmOps &dm = start({itRPRun, glRPMod});
  TdlgStdReport dialog(dm);
  dialog.SelectReportGroup(kGroup);
  dialog.SelectReport(second);
  // The message appears as soon as the report is selected, before any run.
  EXPECT_TRUE(prompter.texts().last().contains("cannot be read"));
  EXPECT_FALSE(dialog.LoadedLayout().readable);
  // A layout that cannot be read cannot be run either.
  EXPECT_THROW(dialog.RunReport(), ReportError);
  // Even a valid template is refused when the loaded one was unreadable, so the stored bytes are
  // never replaced.
  EXPECT_EQ(dialog.SaveTemplate(dialog.LoadedLayout(), definitionList()), TemplateSave::Unreadable);
  // Re-reads the row so the comparison is against what the database holds.
  dm.tblReportTemplates.refresh();
  EXPECT_EQ(dm.tblReportTemplates.fieldByName("Template").value().toByteArray(), QByteArray("<not a layout"));
}

TEST_F(StdReportDialog, SecondWorkstationSavingTheSameLayoutIsTold) {
  TdmOps &dm = start({itRPRun, glRPMod});
  TdlgStdReport dialog(dm);
  dialog.SelectReportGroup(kGroup);
  dialog.SelectReport(first);
  // A snapshot of the layout as loaded. SaveTemplate compares the stored row with it to notice
  // writes made since.
  const LoadedTemplate mine = dialog.LoadedLayout();
  ReportTemplate edited = mine.report;
  edited.bands[0].items[0].props["text"] = "Mine";
  // Saving the layout unchanged is reported as Unchanged.
  EXPECT_EQ(dialog.SaveTemplate(mine, mine.report), TemplateSave::Unchanged);

  // Another workstation saves its layout first.
  db::Connection other;
  // A second connection on the same data path stands in for another workstation writing the row.
  other.setPath(dm.DataPath());
  other.connectDatabase();
  ReportTemplate theirs = mine.report;
  theirs.bands[0].items[0].props["text"] = "Theirs";
  other.exec("update STDREPORTS set Template = ? where RecID = ?", {saveTemplate(theirs), first});

  // The stored layout no longer matches mine, so the save is refused, the user is told, and the
  // table is not left in edit mode.
  EXPECT_EQ(dialog.SaveTemplate(mine, edited), TemplateSave::ChangedElsewhere);
  EXPECT_TRUE(prompter.texts().last().contains("another workstation"));
  EXPECT_FALSE(dm.tblReportTemplates.isEditing());
  dm.tblReportTemplates.refresh();
  // The other workstation's layout is what remains stored.
  EXPECT_EQ(loadTemplate(dm.tblReportTemplates.fieldByName("Template").value().toByteArray()), theirs);

  // Loaded afresh, the same edit is saved.
  dialog.CurrentReport();
  EXPECT_EQ(dialog.SaveTemplate(dialog.LoadedLayout(), edited), TemplateSave::Saved);
  EXPECT_TRUE(dm.ReportsChanged);
}

// Whether "Edit Templates..." is enabled in the report dialog a window's report command opens
// (the data sheet's "Customize..." when customize is set) on the test's first definition.
std::optional<bool> editTemplatesEnabled(TdmOps &dm, const QString &group, bool customize = false) {
  // Leaves only R1 and moves it into the group under test, so the opened dialog has exactly one
  // definition.
  dm.adcOps.exec("delete from STDREPORTS where RecNo <> 'R1'");
  dm.adcOps.exec("update STDREPORTS set ReportGroup = ?", {group});
  // Stays empty if the dialog never became visible while the timer ran.
  std::optional<bool> enabled;
  // OpenStdReport and CustomizeDataSheet run the dialog modally and block. This timer fires inside
  // that loop, reads the button, and rejects the dialog so the call returns.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    TdlgStdReport *dialog = TdlgStdReport::current();
    if (!dialog || !dialog->isVisible()) return;
    enabled = dialog->findChild<QPushButton *>("btnEditTemplates")->isEnabled();
    dialog->reject();
  });
  timer.start(10);
  // customize takes the data sheet's Customize path instead of the report command for the group.
  if (customize) CustomizeDataSheet(dm, nullptr, 1);
  else OpenStdReport(dm, nullptr, group, -1);
  return enabled;
}

// "Edit Templates..." is offered only to users who may modify reports, whichever window's
// reports they run (the run right alone opened a template list that then refused them).
TEST_F(StdReportDialog, EditTemplatesNotForThoseWhoOnlyRunReports) {
  // Holds the run right for each of the three windows but not glRPMod.
  TdmOps &dm = start({itRPRun, sdRPRun, tsRPRun});
  for (const QString &group : {rgPlan, rgSurveillance, rgTestSheet})
    EXPECT_EQ(editTemplatesEnabled(dm, group), false) << group.toStdString();
  EXPECT_EQ(editTemplatesEnabled(dm, rgTestSheet, true), false);
}

TEST_F(StdReportDialog, EditTemplatesForThoseWhoMayModifyReports) {
  // Adding glRPMod is the only difference from the previous test.
  TdmOps &dm = start({itRPRun, sdRPRun, tsRPRun, glRPMod});
  for (const QString &group : {rgPlan, rgSurveillance, rgTestSheet})
    EXPECT_EQ(editTemplatesEnabled(dm, group), true) << group.toStdString();
  EXPECT_EQ(editTemplatesEnabled(dm, rgTestSheet, true), true);
}

// The maintenance editor offers no Insert: a definition is never made there.
TEST_F(StdReportDialog, MaintenanceEditorHasNoInsert) {
  TdmOps &dm = start({itRPRun, glRPMod});
  // Opens the editor on R1.
  TdlgRptTblEdit editor(dm, "R1");
  const auto *navigator = editor.findChild<widgets::DbNavigator *>();
  ASSERT_NE(navigator, nullptr);
  // Delete stays offered; only Insert is hidden.
  EXPECT_FALSE(navigator->isButtonVisible(widgets::NavButton::Insert));
  EXPECT_TRUE(navigator->isButtonVisible(widgets::NavButton::Delete));
}

TEST_F(StdReportDialog, TemplateListNeedsTheTemplateRight) {
  TdmOps &dm = start({itRPRun});
  TdlgStdReport dialog(dm);
  dialog.SelectReportGroup(kGroup);
  // Forcing the flag enables the button even without glRPMod, so the list's own check is what gets
  // tested.
  dialog.TemplateButtonEnabled = true;  // set by its opener: the list still checks the right
  dialog.show();
  auto *button = dialog.findChild<QPushButton *>("btnEditTemplates");
  ASSERT_TRUE(button->isEnabled());
  // The click is refused with message [2002], and no list is created.
  button->click();
  EXPECT_EQ(dialog.TemplateList(), nullptr);
  EXPECT_TRUE(prompter.texts().last().startsWith("[2002]"));

  // A list built directly must refuse New and Delete as well.
  TdlgRptTemplates list(dm, &dialog);
  const int rows = dm.tblReportTemplates.recordCount();
  EXPECT_FALSE(list.NewReport());
  dm.tblReportTemplates.locate("RecID", second);
  // Deleting the unlocked second is refused too, so the row count stays the same.
  list.DeleteReport();
  EXPECT_EQ(dm.tblReportTemplates.recordCount(), rows);
}

TEST_F(StdReportDialog, CloneGetsItsOwnIdentityAndLockedReportsStay) {
  TdmOps &dm = start({itRPRun, glRPMod});
  TdlgStdReport dialog(dm);
  dialog.SelectReportGroup(kGroup);
  TdlgRptTemplates list(dm, &dialog);
  db::Table &t = dm.tblReportTemplates;
  // first is the locked definition.
  ASSERT_TRUE(t.locate("RecID", first));
  list.DeleteReport();
  EXPECT_EQ(prompter.texts().last(), "The selected Report is locked and cannot be deleted.");

  // Answers are used in order: an OK, then two text inputs; the second input becomes the
  // Description.
  prompter.answer(MsgButton::Ok);
  prompter.answerInput(QString("Copy of Definition List"));
  prompter.answerInput(QString("My list"));
  // The clone copies the current row, first, under a new RecID and RecNo.
  ASSERT_TRUE(list.NewReport());
  EXPECT_NE(t.fieldByName("RecID").asInteger(), first);
  EXPECT_NE(t.fieldByName("RecNo").asString(), "R1");
  // The clone goes one past the highest MenuSeq in the group: after 1 and 2 comes 3.
  EXPECT_EQ(t.fieldByName("MenuSeq").asInteger(), 3);
  EXPECT_FALSE(t.fieldByName("Locked").asBoolean());
  // The clone is unlocked and restamped later than the fixture's stamp.
  EXPECT_GT(t.fieldByName("Modified").value().toDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
  EXPECT_EQ(t.fieldByName("Description").asString(), "My list");
  EXPECT_EQ(t.fieldByName("SQL").asString().left(15), "select EXAM_COD");
  EXPECT_EQ(loadTemplate(t.fieldByName("Template").value().toByteArray()), definitionList());
  // Inserting is allowed only while a clone is made and is switched off again afterwards.
  EXPECT_FALSE(dm.AllowReportInsert);

  // A cancelled clone adds nothing.
  const int rows = t.recordCount();
  prompter.answer(MsgButton::Ok);
  // A nullopt input is a cancelled prompt.
  prompter.answerInput(std::nullopt);
  EXPECT_FALSE(list.NewReport());
  EXPECT_EQ(t.recordCount(), rows);
  // Inserting without a clone is refused silently.
  EXPECT_ANY_THROW(t.append());
  EXPECT_EQ(t.recordCount(), rows);
}

TEST_F(StdReportDialog, TestSqlRunsOnlyReadingStatements) {
  // Test SQL is reached with the template right alone, without any run right.
  TdmOps &dm = start({glRPMod});
  ReportConnection c;
  c.open(dm.DataPath());
  // The window gets its own report connection. A trailing semicolon and newline after a single
  // statement are accepted.
  TdlgTestSQL window(c.connection(), "select EXAM_CODE from EXAMDEFINITION;\n");
  window.RunQuery();
  EXPECT_EQ(window.status(), "SUCCESS!");
  // All three exam definitions are returned.
  EXPECT_EQ(window.resultRows(), 3);
  // Each is refused: a write, a read of the user accounts table, a syntax error, and a second
  // statement after a semicolon.
  for (const char *sql : {"delete from EXAMDEFINITION", "select * from QUENDAPS", "selec 1",
                          "select 1; delete from EXAMDEFINITION"}) {
    window.setSqlText(sql);
    window.RunQuery();
    EXPECT_NE(window.status(), "SUCCESS!") << sql;
    EXPECT_EQ(window.resultRows(), 0);
  }
  EXPECT_EQ(dm.adcOps.prepare("select count(*) from EXAMDEFINITION").step(), true);
}

TEST_F(StdReportDialog, AQueryRunningOverASecondShowsTheWorkingWindowWhichCancelsIt) {
  TdmOps &dm = start({itRPRun});
  // A recursive query with no end condition never finishes. Turning off MF1 removes the key filter
  // from the run.
  dm.adcOps.exec("update STDREPORTS set SQL = ?, MF1_Flg = ? where RecID = ?",
                 {"with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) as EXAM_CODE from n",
                  false, first});
  TdlgStdReport dialog(dm);
  dialog.SelectReportGroup(kGroup);
  dialog.SelectReport(first);
  QTimer press;  // the user presses the working window's button once it shows
  QObject::connect(&press, &QTimer::timeout, [] {
    if (TfrmWorking *working = CurrentWorkingWindow()) working->findChild<QPushButton *>("btnAbort")->click();
  });
  // Fires every 20 ms. Until a working window exists, the lambda does nothing.
  press.start(20);
  try {
    // RunReport blocks while the query runs. The abort press must make it throw.
    dialog.RunReport();
    ADD_FAILURE() << "the endless query ended";
  } catch (const ReportError &e) {
    EXPECT_EQ(e.message(), "The report was cancelled.");
  }
  // After the cancel, the working window is gone and no preview was left behind.
  EXPECT_EQ(CurrentWorkingWindow(), nullptr);
  EXPECT_EQ(dialog.Preview(), nullptr);
}

// Answers the Test SQL window the editor opens: runs the text given and leaves with the button.
void answerTestSql(const QString &sql, const char *button, QString *status) {
  // A zero-delay shot runs once the modal window's event loop starts. A failed ASSERT returns only
  // from the lambda. The result is written through status because the lambda captures by value.
  QTimer::singleShot(0, [=] {
    auto *window = qobject_cast<TdlgTestSQL *>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->setSqlText(sql);
    window->RunQuery();
    *status = window->status();
    window->findChild<QPushButton *>(button)->click();
  });
}

TEST_F(StdReportDialog, MaintenanceEditorShowsEveryGroupAndStoresTestedSql) {
  TdmOps &dm = start({itRPRun, glRPMod});
  {
    // This row is in another group. The block closes its table before the editor opens.
    db::Table other(dm.adcOps, "STDREPORTS.ADT");
    other.open();
    other.append();
    other.fieldByName("RecNo").setValue("OTHER");
    other.fieldByName("ReportGroup").setValue("rgOther");
    other.post();
  }
  // The module is filtered to kGroup, yet the editor must still show the row from rgOther.
  dm.FilterReportGroup(kGroup);
  TdlgRptTblEdit editor(dm, "R2");
  db::Table &t = editor.table();
  EXPECT_EQ(t.fieldByName("RecID").asInteger(), second);
  EXPECT_TRUE(t.locate("RecNo", "OTHER"));  // not only the group of the dialog
  ASSERT_TRUE(t.locate("RecNo", "R2"));

  // The master page's database lists its tables, never the user accounts.
  EXPECT_EQ(editor.pageSqlColumn(), "SQL");
  const QStringList tables = editor.tableNames();
  EXPECT_TRUE(tables.contains("EXAMDEFINITION", Qt::CaseInsensitive));
  // The user accounts table must not appear under any case.
  EXPECT_FALSE(tables.filter("QUENDAPS", Qt::CaseInsensitive).size());
  auto *lstTables = editor.findChild<QListWidget *>("lstTables");
  auto *lstFields = editor.findChild<QListWidget *>("lstFields");
  // Selecting a table fills lstFields with its columns.
  lstTables->setCurrentRow(int(tables.indexOf(QRegularExpression("EXAMDEFINITION", QRegularExpression::CaseInsensitiveOption))));
  EXPECT_FALSE(lstFields->findItems("EXAM_CODE", Qt::MatchFixedString).isEmpty());
  // A table that cannot be read shows no fields and no message.
  const qsizetype messages = prompter.texts().size();
  // Selecting a table that does not exist clears the field list and adds no message.
  lstTables->addItem("NO_SUCH_TABLE");
  lstTables->setCurrentRow(lstTables->count() - 1);
  EXPECT_EQ(lstFields->count(), 0);
  EXPECT_EQ(prompter.texts().size(), messages);

  // Test SQL: a discarded text leaves the definition as it was, a saved one is posted.
  const QString stored = t.fieldByName("SQL").asString();
  QString status;
  answerTestSql("select EXAM_CODE from EXAMDEFINITION", "btnDiscardChanges", &status);
  editor.TestSQL();
  EXPECT_EQ(status, "SUCCESS!");
  EXPECT_EQ(t.fieldByName("SQL").asString(), stored);
  // Cleared so that only the save below can set the flag again.
  dm.ReportsChanged = false;
  answerTestSql("select EXAM_CODE, Exam_Name from EXAMDEFINITION where EXAM_CODE <> 'VIB'", "btnSaveChanges", &status);
  editor.TestSQL();
  // The saved text is posted, not left pending, and it marks the reports as changed.
  EXPECT_FALSE(t.isEditing());
  EXPECT_TRUE(dm.ReportsChanged);
  // Reads the row through a new statement so the check sees what was posted.
  db::Statement q = dm.adcOps.prepare("select SQL from STDREPORTS where RecNo = 'R2'");
  ASSERT_TRUE(q.step());
  EXPECT_TRUE(q.value(0).toString().endsWith("<> 'VIB'"));

  // Every definition of every group gets the new stamp.
  editor.SetAllModifiedStamps();
  // No row of any group may keep a stamp older than the cutoff, which the fixture's stamps are.
  db::Statement old = dm.adcOps.prepare("select count(*) from STDREPORTS where Modified < '2021'");
  ASSERT_TRUE(old.step());
  EXPECT_EQ(old.value(0).toInt(), 0);
}

TEST_F(StdReportDialog, MaintenanceEditorTestSqlNeedsTheTemplateRight) {
  // Only the run right is given, so Test SQL is refused with [2002].
  TdmOps &dm = start({itRPRun});
  TdlgRptTblEdit editor(dm, "R1");
  editor.TestSQL();  // no window opens: nothing answers it
  EXPECT_TRUE(prompter.texts().last().startsWith("[2002]"));
}

TEST_F(StdReportDialog, ReportsMenusFollowTheDefinitionsAndTheRunRight) {
  // No rights are given, so running a report from the menu is refused.
  TdmOps &dm = start({});
  QMenu menu;
  // One action is installed for each definition of the group: two here.
  InstallReportMenu(dm, menu, kGroup, nullptr);
  ASSERT_EQ(menu.actions().size(), 2);
  // The menu stays enabled without the run right; the refusal comes when an action is run.
  EXPECT_TRUE(menu.isEnabled());
  menu.actions().first()->trigger();  // no right to run reports
  EXPECT_TRUE(prompter.texts().last().startsWith("[2002]"));

  // An empty layout is enough here, since only the menu entry is checked.
  addDefinition(dm, 3, "Third", QByteArray());
  // Rebuilding updates the existing menu in place, adding an entry named after MenuName with "..."
  // appended.
  RebuildAllReportMenus(dm);
  EXPECT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions().last()->text(), "Third...");
}

} // namespace
} // namespace quenda::reports
