/*
 * The user accounts dialog is a view over admin::UserAccounts. The grid, the name and employee
 * entries, the navigator and the permission inspectors all bind to its dtsUsers source, and the
 * side buttons call its methods through runAction. Each permission panel is built from
 * admin::PermissionPanels: a line with children becomes a group choice, and the panel is sized to
 * show every line without scrolling. State and data changes on the users and defaults sources
 * repaint the edit look and the button states. The window is shown only after OpenUserAdmin
 * succeeds, and done closes the accounts' connection on any way out.
 */
#include "admin/windows/frm_users.h"
#include "admin/windows/admin_commands.h"
#include "admin/user_permission_panels.h"
#include "base/version_text.h"
#include "shell/program_config.h"
#include "shell/data_module.h"
#include "shell/windows/application_title.h"
#include "shell/windows/dlg_password.h"
#include "shell/windows/password_edit.h"
#include "widgets/run_guarded.h"
#include "shell/windows/user_guide.h"
#include "widgets/db_inspector.h"
#include "widgets/field_look.h"
#include "ui_frm_users.h"
#include <QGroupBox>
#include <QHeaderView>
#include <QStyleOptionViewItem>

namespace quenda {

using widgets::NavButton;

namespace {
// Hints stay up long enough to read the longer ones.
constexpr int kHintMilliseconds = 5000;

// Captions double an ampersand meant to show; an inspector line shows its text as it is.
QString lineText(const QString &caption) {
  QString text = caption;
  // replace works on the copy, leaving the caller's text as it was; for example "&&Print" becomes
  // "&Print".
  return text.replace("&&", "&");
}

// Recurses over the permission tree: a line without children becomes a check row, one with
// children a choice row offering the group summary choices.
QList<widgets::InspectorRow> inspectorRows(const QList<admin::PermissionLine> &lines) {
  QList<widgets::InspectorRow> rows;
  for (const admin::PermissionLine &line : lines) {
    widgets::InspectorRow row;
    row.caption = lineText(line.caption);
    row.fieldName = line.fieldName;
    row.children = inspectorRows(line.children);
    if (row.children.isEmpty()) {
      row.kind = widgets::InspectorRow::Kind::Check;
    } else {
      row.kind = widgets::InspectorRow::Kind::Choice;
      row.choices = widgets::groupSummaryChoices();
    }
    rows.append(row);
  }
  return rows;
}
// Sizes a panel to show all its lines and its choice lists in full, without scrolling.
void fitToLines(widgets::DbInspector *inspector) {
  constexpr int kEntryColumnWidth = 110;
  inspector->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  inspector->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QStyleOptionViewItem option;
  option.initFrom(inspector);
  // The height of one plain text row, taken from the delegate for the first row, is the least each
  // line gets.
  const int textHeight =
      inspector->itemDelegate()->sizeHint(option, inspector->model()->index(0, 0)).height();
  // Both frame widths plus 2 pixels, then each row adds the taller of its entry widget and the
  // text height; with frame 1, two text rows of 20 and one entry of 24 that is 2+2+20+20+24 = 68.
  int height = 2 * inspector->frameWidth() + 2;
  for (QTreeWidgetItemIterator it(inspector); *it; ++it) {
    const QWidget *entry = inspector->itemWidget(*it, 1);
    height += entry ? std::max(entry->sizeHint().height(), textHeight) : textHeight;
  }
  inspector->setFixedHeight(height);
  // Width is the caption column plus 110 for the entry column plus both frames.
  inspector->setMinimumWidth(inspector->columnWidth(0) + kEntryColumnWidth + 2 * inspector->frameWidth());
}
} // namespace

TfrmUsers::TfrmUsers(QWidget *parent) : QDialog(parent), ui_(new Ui::TfrmUsers) {
  ui_->setupUi(this);
  setWindowTitle(ApplicationTitle() + " v" + GetVersionText());
  // UserAccounts asks for a password through this dialog, parented to this window.
  accounts_.setPasswordQuestion([this] { return TdlgPassword::ask(this); });

  ui_->grdUsers->setDataSource(&accounts_.dtsUsers);
  widgets::GridColumn name;
  name.fieldName = "USERNAME";
  name.title = "Username";
  ui_->grdUsers->setColumns({name});
  ui_->grdUsers->horizontalHeader()->setStretchLastSection(true);

  // The name is given only through the new-user and duplicate-name prompts.
  ui_->edtUsername->setFieldName("USERNAME");
  ui_->edtUsername->setFieldReadOnly(true);
  ui_->edtUsername->setDataSource(&accounts_.dtsUsers);
  ui_->edtEmployeeNo->setFieldName("EMP_ID");
  ui_->edtEmployeeNo->setDataSource(&accounts_.dtsUsers);
  // Stored passwords are hashes and never shown: the entry takes a new password only.
  MakeUpperCase(ui_->edtPassword);
  // Typed text is passed on only while a user is in edit; the clear in showEditState also fires
  // this signal but is then ignored.
  connect(ui_->edtPassword, &QLineEdit::textChanged, this,
          [this](const QString &text) { if (accounts_.UserEditing()) accounts_.setNewPassword(text); });

  buildPanels();
  buildNavigator();

  // Every side button goes through runAction, so its error is shown and the button states are
  // refreshed afterwards.
  connect(ui_->btnSaveDefault, &QPushButton::clicked, this, [this] { runAction([this] { accounts_.SaveDefaults(); }); });
  connect(ui_->btnSetToDefault, &QPushButton::clicked, this, [this] { runAction([this] { accounts_.AssignDefaults(); }); });
  connect(ui_->btnAllRights, &QPushButton::clicked, this, [this] { runAction([this] { accounts_.GrantAllRights(); }); });
  connect(ui_->btnClearDef, &QPushButton::clicked, this, [this] { runAction([this] { accounts_.ClearDefaults(); }); });
  connect(ui_->btnChangePswd, &QPushButton::clicked, this, [this] { runAction([this] { accounts_.ChangeAdminPassword(); }); });
  connect(ui_->btnHelp, &QPushButton::clicked, this, [this] {
    // Help does nothing until setProgramFolder has given a folder.
    if (!programFolder_.isEmpty()) OpenUserGuide(programFolder_);
  });
  connect(ui_->btnExit, &QPushButton::clicked, this, &QDialog::accept);

  // A state change on either source alters the edit look and the buttons; a data change only the
  // buttons.
  for (db::DataSource *source : {&accounts_.dtsUsers, &accounts_.dtsDefaults}) {
    connect(source, &db::DataSource::stateChanged, this, [this] {
      showEditState();
      updateButtons();
    });
    connect(source, &db::DataSource::dataChanged, this, &TfrmUsers::updateButtons);
  }
  // Set once on every child after the panels are built, so their widgets are included.
  for (QWidget *child : findChildren<QWidget *>()) child->setToolTipDuration(kHintMilliseconds);
  showEditState();
  updateButtons();
}

TfrmUsers::~TfrmUsers() {
  // The connection closes first; accounts_, as a member, is destroyed only after this body, so the
  // widgets are deleted while their tables still exist.
  accounts_.Close();
  // The controls go before the tables they show.
  qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void TfrmUsers::buildPanels() {
  for (const admin::PermissionPanel &panel : admin::PermissionPanels()) {
    widgets::DbInspector *panelInspector = inspector(panel.inspectorName);
    // Only a panel sitting in a group box gets the caption and a fixed height, so the box follows
    // the fitted inspector.
    if (auto *box = qobject_cast<QGroupBox *>(panelInspector->parentWidget())) {
      box->setTitle(panel.caption);
      box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    panelInspector->setDataSource(&accounts_.dtsUsers);
    panelInspector->setRows(inspectorRows(panel.lines));
    // Fitted after setRows, since the sizing walks the rows and their entry widgets.
    fitToLines(panelInspector);
  }
}

void TfrmUsers::buildNavigator() {
  widgets::DbNavigator *nav = ui_->navUsers;
  nav->setDataSource(&accounts_.dtsUsers);
  nav->setVisibleButtons({NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                          NavButton::Cancel, NavButton::Refresh});
  // Runs before each navigator button: Insert, Delete, Edit, Post and Cancel go to UserAccounts
  // and answer true; any other button, such as Refresh, answers false.
  nav->setBeforeAction([this](NavButton button) { return beforeNavigatorAction(button); });
  nav->addButton(
      "SaveBookmark", QStringLiteral("\u2691"), "Save bookmark",
      [this] { savedBookmark_ = accounts_.tblUsers.bookmark(); },
      [](const widgets::NavSituation &s) { return s.active && !s.empty && !s.editing; });
  nav->addButton(
      "RestoreBookmark", QStringLiteral("\u21A9"), "Restore bookmark",
      [this] { accounts_.tblUsers.gotoBookmark(savedBookmark_); },
      [this](const widgets::NavSituation &s) { return s.active && !s.editing && savedBookmark_.isValid(); });
}

bool TfrmUsers::beforeNavigatorAction(NavButton button) {
  switch (button) {
  case NavButton::Insert: accounts_.NewUser(); return true;
  case NavButton::Delete: accounts_.DeleteUser(); return true;
  case NavButton::Edit: accounts_.EditUser(); return true;
  case NavButton::Post: accounts_.PostUser(); return true;
  case NavButton::Cancel: accounts_.CancelUser(); return true;
  default: return false;
  }
}

widgets::DbInspector *TfrmUsers::inspector(const QString &name) const {
  // Searches all descendants by object name; null when no panel has that name.
  return findChild<widgets::DbInspector *>(name);
}

bool TfrmUsers::OpenUserAdmin() {
  // The look and buttons are refreshed whatever the answer, since opening changes the tables'
  // state.
  const bool open = accounts_.OpenUserAdmin();
  showEditState();
  updateButtons();
  return open;
}

void TfrmUsers::done(int result) {
  // Closing here covers Exit, which calls accept, as well as Esc and the title bar.
  accounts_.Close();
  QDialog::done(result);
}

void TfrmUsers::runAction(const std::function<void()> &action) {
  RunGuarded(action);
  updateButtons();
}

void TfrmUsers::updateButtons() {
  // Clear needs saved defaults; Set to Default needs them and an edit; All Rights needs an edit;
  // Save Default needs a shown user not in edit; Change Password needs the defaults table open.
  const bool defaults = accounts_.DefaultsSaved();
  const bool editing = accounts_.UserEditing();
  ui_->btnClearDef->setEnabled(defaults);
  ui_->btnSetToDefault->setEnabled(defaults && editing);
  ui_->btnAllRights->setEnabled(editing);
  ui_->btnSaveDefault->setEnabled(!editing && accounts_.UserDisplayed());
  ui_->btnChangePswd->setEnabled(accounts_.tblDefaults.isActive());
  ui_->navUsers->updateButtons();
}

void TfrmUsers::showEditState() {
  const bool editing = accounts_.UserEditing();
  QLineEdit *password = ui_->edtPassword;
  // While editing, the new password shows as typed; otherwise the entry is masked, read-only and
  // emptied.
  password->setEchoMode(editing ? QLineEdit::Normal : QLineEdit::Password);
  password->setReadOnly(!editing);
  if (!editing) password->clear();
  const widgets::FieldLook look = editing ? widgets::FieldLook::Editing : widgets::FieldLook::ReadOnly;
  QList<QWidget *> controls = {password, ui_->grdUsers};
  for (const admin::PermissionPanel &panel : admin::PermissionPanels()) controls << inspector(panel.inspectorName);
  widgets::applyFieldLook(controls, look);
  // The employee entry keeps the read-only look when it is read-only itself, whatever the edit
  // state.
  widgets::applyFieldLook(ui_->edtEmployeeNo, ui_->edtEmployeeNo->isReadOnly() ? widgets::FieldLook::ReadOnly : look);
  widgets::applyFieldLook(ui_->edtUsername, widgets::FieldLook::ReadOnly);
}

void ExecuteUserAccounts(TdmOps &dm, QWidget *parent) {
  TfrmUsers form(parent);
  form.setDataFolder(dm.DataPath());
  form.setProgramFolder(dm.HomeDir());
  // The factory administration hash is read from the program configuration in the home folder.
  form.accounts().setFactoryAdminHash(ProgramConfig::read(dm.HomeDir()).factoryAdminPasswordHash);
  form.accounts().setKeyboardVerifyDeletes(dm.KeyboardVerifyDeletes);
  // When opening fails the window is never shown; the destructor still closes the accounts.
  if (!form.OpenUserAdmin()) return;
  form.setWindowTitle(form.windowTitle() + " User Account Manager");
  form.exec();
}

} // namespace quenda
