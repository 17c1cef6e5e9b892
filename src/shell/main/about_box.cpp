/*
 * A non-modal about dialog that frees itself when closed. The constructor sets the fixed title and
 * wiring once. refresh() reads the data module afresh each time it runs, for the version, company,
 * folders, server and revisions, so an open box can be brought up to date by calling refresh again
 * rather than building a new one.
 */
#include "shell/main/about_box.h"
#include "base/version_text.h"
#include "shell/data_module.h"
#include "shell/windows/application_title.h"
#include "shell/windows/fixed_dialog.h"
#include "ui_about_box.h"
#include <QApplication>

namespace quenda {

TfrmAbout::TfrmAbout(TdmOps &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), ui_(std::make_unique<Ui::TfrmAbout>()) {
  ui_->setupUi(this);
  // Closing the box destroys the object, so whoever holds a pointer to it must not use that
  // pointer after the box has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  const QString title = ApplicationTitle();
  setWindowTitle("About " + title);
  MakeFixedDialog(*this);
  ui_->lblTitle->setText(title);
  connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::close);
  refresh();
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::refresh() {
  // Paths are shown as stored: folder names are case-sensitive here, so a lower-cased path
  // could name another folder.
  const bool connected = dm_.OpsConnected();
  ui_->lblVersion->setText(GetVersionText());
  ui_->lblCompany->setText(dm_.Options().companyName.trimmed());
  ui_->lblSessionDir->setText(dm_.PrivateDir());
  // The server name is asked for only while the operations database is connected; otherwise a
  // fixed text stands in its place.
  ui_->lblServerName->setText(connected ? dm_.adcOps.serverName() : QString("(not connected)"));
  ui_->lblProgramDir->setText(dm_.HomeDir());
  ui_->lblDataPath->setText(dm_.DataPath());
  ui_->lblOpsVersion->setText(QString::number(dm_.OpsRevision()));
  // The plant path depends on PlantConnected, but both revisions are always shown as numbers,
  // whatever state they are in.
  ui_->lblPlantPath->setText(dm_.PlantConnected() ? dm_.PlantPath() : QString("(plant not selected)"));
  ui_->lblPlantVersion->setText(QString::number(dm_.PlantRevision()));
}

} // namespace quenda
