#pragma once
#include "admin/plant_selection.h"
#include <QDialog>
#include <memory>

namespace Ui {
class TdlgSelPlant;
}

namespace quenda {

class TdmOps;

// The plant/unit selection dialog: the register of plants over the data module's plant table,
// the plant and unit chosen as the session's, and the creation of that plant/unit's folder.
// OK needs the chosen folder to exist; it hands the choice to the data module.
class TdlgSelPlant : public QDialog {
  Q_OBJECT

public:
  explicit TdlgSelPlant(TdmOps &dm, QWidget *parent = nullptr);
  ~TdlgSelPlant() override;

  // The dialog while one is shown, else null (the inactivity logout closes it).
  static TdlgSelPlant *openInstance();

  PlantSelection &selection() { return selection_; }

  // Double-click in the list: the current plant becomes the chosen one.
  void chooseCurrentPlant();
  // The OK button: the choice becomes the session's and the dialog closes.
  void okClicked();
  // Closes the dialog for the inactivity logout; a plant record being edited is posted.
  Q_INVOKABLE void closeForLogout();

  void done(int result) override;

private:
  void showSelection();
  void showTableState();
  bool beforeNavigatorAction(int button);

  TdmOps &dm_;
  std::unique_ptr<Ui::TdlgSelPlant> ui_;
  PlantSelection selection_;
  bool previousAutoEdit_ = true;
};

} // namespace quenda
