#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace quenda {

class TdmOps;

// What the plant/unit selection dialog decides, without its widgets: the plant and unit the
// user has chosen, the folder of that plant/unit, and the register of plants (add, rename,
// delete) under the user's rights. OK hands the choice to the data module; until then the
// session's selection stays as it was.
//
// While it exists it receives the plant table's state changes (the data module forwards
// them), so that a renamed chosen plant shows its new name.
class PlantSelection {
public:
  explicit PlantSelection(TdmOps &dm);
  ~PlantSelection();
  PlantSelection(const PlantSelection &) = delete;
  PlantSelection &operator=(const PlantSelection &) = delete;

  // The unit choices; the unit text of a choice is its index, so "(All)" is unit "0".
  static QStringList unitItems();

  QString chosenCode() const { return code_; }
  QString chosenName() const { return name_; }
  int chosenUnit() const { return unit_; }
  QString unitText() const { return QString::number(unit_); }
  // The chosen plant/unit's folder; empty while no plant is chosen.
  QString plantFolder() const { return folder_; }
  bool folderExists() const { return exists_; }
  // OK needs an existing folder; Create Folder a chosen plant whose folder is missing.
  bool okEnabled() const { return exists_; }
  bool makeFolderEnabled() const { return !folder_.isEmpty() && !exists_; }

  // Chooses the plant table's current record (a double-click in the list).
  void choosePlant();
  // Chooses a unit by its index in unitItems().
  void setUnit(int index);
  // Asks, then creates the chosen plant/unit's folder. True when it exists afterwards.
  bool createFolder();
  // OK: the choice becomes the session's plant/unit.
  void accept();

  // The register of plants, as the navigator's buttons do it. Each checks its right first.
  // Asks for a new plant code and adds the plant (or recalls a deleted one with that code).
  // True when a record was added or recalled.
  bool insertPlant();
  // Asks, then deletes the current plant record. Its folder and database stay on disk.
  bool deletePlant();
  // Puts the current plant record into edit state for renaming.
  bool editPlant();
  // Before the navigator posts: the record is no longer edited one after the other.
  void beforePost();
  // Asks whether to throw the changes away; true when the navigator may cancel.
  bool confirmCancel();

  // The window's hook: the choice, the folder or the plant table's state changed.
  std::function<void()> changed;

private:
  void refreshFolder();
  void plantStateChanged();
  void notify() const;

  TdmOps &dm_;
  QString code_;
  QString name_;
  int unit_ = 1;
  QString folder_;
  bool exists_ = false;
};

} // namespace quenda
