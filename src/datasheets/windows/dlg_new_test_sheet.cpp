/*
 * A dialog that collects what a new data sheet needs: a surveillance chosen from a combo box
 * filled from the plant database, an optional test date typed as text, and remarks common to all
 * steps. It also holds a table of the surveillances, kept on the chosen one, whose revision number
 * and date can be corrected through a navigator. Each change of surveillance and each way out of
 * the dialog first posts a pending revision edit. A failed post leaves the dialog open as it is.
 * The caller reads surveillanceKey, testDate and remarks after acceptance.
 */
#include "datasheets/windows/dlg_new_test_sheet.h"
#include "base/date_format.h"
#include "base/prompts.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/query.h"
#include "shell/data_module.h"
#include "widgets/db_date_edit.h"
#include "widgets/db_edit.h"
#include "widgets/db_navigator.h"
#include "widgets/field_look.h"
#include "widgets/run_guarded.h"
#include "widgets/value_text.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quenda {

namespace {
// Shown when Edit meets a surveillance record held by another workstation.
constexpr char kLockedText[] = "Record is locked by another user. Try again later.";
} // namespace

TdlgNewTestSheet::TdlgNewTestSheet(TdmOps &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), surveillance_(dm.adcPlant, "SURVEILLANCE.ADT"), source_(&surveillance_),
      cbxSurveillance_(new QComboBox), edtTestDate_(new QLineEdit), edtRemarks_(new QPlainTextEdit),
      edtRevisionNumber_(new widgets::DbEdit), edtRevisionDate_(new widgets::DbDateEdit),
      navRevision_(new widgets::DbNavigator) {
  setWindowTitle("Append Data Sheet");
  setObjectName("dlgNewTestSheet");
  cbxSurveillance_->setObjectName("cbxSurveillance");
  edtTestDate_->setObjectName("edtTestDate");
  edtRemarks_->setObjectName("edtRemarks");
  edtRevisionNumber_->setObjectName("edtRevision_Number");
  edtRevisionDate_->setObjectName("edtRevision_Date");
  navRevision_->setObjectName("navRevision");

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Create new Data Sheet for Surveillance..."));
  layout->addWidget(cbxSurveillance_);
  widgets::applyFieldLook(cbxSurveillance_, widgets::FieldLook::Browsing);
  auto *form = new QFormLayout;
  // Typed like every date entry of the program; left empty, the steps start without a date.
  edtTestDate_->setPlaceholderText(ShortDateFormat());
  edtTestDate_->setMaxLength(20);
  form->addRow("Test Date", edtTestDate_);
  layout->addLayout(form);
  layout->addWidget(new QLabel("Remarks common to all steps... (optional)"));
  edtRemarks_->setFixedHeight(60);
  layout->addWidget(edtRemarks_);
  auto *revision = new QHBoxLayout;
  revision->addWidget(new QLabel("Revision"));
  revision->addWidget(edtRevisionNumber_);
  revision->addWidget(edtRevisionDate_);
  revision->addWidget(navRevision_);
  layout->addLayout(revision);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgNewTestSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TdlgNewTestSheet::reject);
  // At least 420 pixels wide, with the layout's height; the user cannot resize the dialog.
  setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

  // The revision may be corrected: edited only through the navigator, stamped when posted.
  surveillance_.setIndexName("PRIMARY");
  // Every posted revision is stamped with who changed it.
  surveillance_.beforePost = [this](db::Dataset &d) { dm_.SetModifiedBy(d); };
  source_.setAutoEdit(false);
  edtRevisionNumber_->setDataSource(&source_);
  edtRevisionNumber_->setFieldName("Revision_Number");
  edtRevisionDate_->setDataSource(&source_);
  edtRevisionDate_->setFieldName("Revision_Date");
  navRevision_->setDataSource(&source_);
  // Only Edit, Post and Cancel are shown; moving to another surveillance is left to the combo box.
  navRevision_->setVisibleButtons({widgets::NavButton::Edit, widgets::NavButton::Post, widgets::NavButton::Cancel});
  // Post and Cancel act as on any navigator; Edit gives a locked record the lock text and other
  // failures the engine's text.
  navRevision_->setBeforeAction([this](widgets::NavButton button) {
    if (button != widgets::NavButton::Edit) return false;
    try {
      surveillance_.edit();
    } catch (const db::DbError &e) {
      ErrorBox(e.code() == db::ErrorCode::RecordLocked ? QString(kLockedText) : e.message());
    }
    return false;
  });
  // The revision fields change their look whenever the dataset enters or leaves edit state.
  connect(&source_, &db::DataSource::stateChanged, this, &TdlgNewTestSheet::showRevisionLook);

  RunGuarded([this] {
    db::Query list(dm_.adcPlant);
    list.setSql("select * from Surveillance order by \"procedure\"");
    list.open();
    // Each item shows the trimmed procedure and carries the trimmed SURV_ID as its data, which
    // surveillanceKey returns.
    for (list.first(); !list.eof(); list.next())
      cbxSurveillance_->addItem(list.fieldByName("Procedure").asString().trimmed(),
                                list.fieldByName("SURV_ID").asString().trimmed());
    surveillance_.open();
  });
  // Adding the first item already made it current before this connection, so setting index 0 emits
  // nothing; the direct call below positions the table on the first surveillance.
  connect(cbxSurveillance_, &QComboBox::currentIndexChanged, this, [this] { chooseSurveillance(); });
  if (cbxSurveillance_->count() > 0) cbxSurveillance_->setCurrentIndex(0);
  chooseSurveillance();
  showRevisionLook();
}

TdlgNewTestSheet::~TdlgNewTestSheet() = default;

QString TdlgNewTestSheet::surveillanceKey() const { return cbxSurveillance_->currentData().toString(); }

// Parsed again from the text on each call; it only holds a meaning after checkTestDate has
// accepted the entry.
QDate TdlgNewTestSheet::testDate() const { return widgets::parseDateEntry(edtTestDate_->text()).date; }

bool TdlgNewTestSheet::checkTestDate() {
  if (widgets::parseDateEntry(edtTestDate_->text()).valid) return true;
  ErrorBox(widgets::invalidDateMessage(edtTestDate_->text()));
  // The refused text is selected, so the next typing replaces it.
  edtTestDate_->setFocus();
  edtTestDate_->selectAll();
  return false;
}

QString TdlgNewTestSheet::remarks() const { return edtRemarks_->toPlainText(); }

void TdlgNewTestSheet::chooseSurveillance() {
  // A pending revision edit is posted before the table moves; when the post fails, the table is
  // not moved.
  if (!postRevision()) return;
  RunGuarded([this] {
    // The search uses the PRIMARY index set in the constructor. It is skipped while the table is
    // closed or no surveillance is chosen.
    if (surveillance_.isActive() && !surveillanceKey().isEmpty()) surveillance_.findKey({surveillanceKey()});
  });
}

void TdlgNewTestSheet::showRevisionLook() {
  // The fields look editable only while the surveillance record is in edit state.
  widgets::applyFieldLook({edtRevisionNumber_, edtRevisionDate_},
                          widgets::lookForEditing(surveillance_.isEditing()));
}

// False when posting fails, so each caller stays where it is.
bool TdlgNewTestSheet::postRevision() { return RunGuarded([this] { dm_.PostAndClearTag(surveillance_); }); }

void TdlgNewTestSheet::accept() {
  if (!postRevision()) return;
  // Posting comes first, so no revision edit is left pending. With no surveillance chosen the
  // dialog stays open without a message; a bad date is reported.
  if (surveillanceKey().isEmpty() || !checkTestDate()) return;
  QDialog::accept();
}

void TdlgNewTestSheet::reject() {
  // Cancel still posts a pending revision instead of discarding it.
  if (!postRevision()) return;
  QDialog::reject();
}

void TdlgNewTestSheet::closeForLogout() {
  // At logout the pending revision goes to PostPending, and the dialog closes as rejected without
  // the check in postRevision.
  dm_.PostPending(surveillance_);
  QDialog::reject();
}

} // namespace quenda
