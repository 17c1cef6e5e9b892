/*
 * Holds the plant/unit dialog's choice (code, name, unit index) and derives from it the plant
 * folder and whether it exists. After each change it re-derives these and then calls the changed
 * hook. The constructor seeds the choice from the session's plant, makes PLANT_CODE read-only and
 * takes the data module's PlantOnStateChange hook, which the destructor clears. The register
 * actions work on tblPlant after a rights check. Scope guards open the code field, allow plant
 * inserts or lift the table filter only for the span of one insertPlant call.
 */
#include "admin/plant_selection.h"
#include "admin/plant_code.h"
#include "base/prompter.h"
#include "base/prompts.h"
#include "db/field.h"
#include "shell/data_module.h"
#include "shell/try_edit.h"
#include <QDir>
#include <QFileInfo>

namespace quenda {

namespace {

// The plant code is fixed once a plant exists: it names the plant's folders. Only a new
// record gets one written, and only for that moment.
class PlantCodeWritable {
public:
  explicit PlantCodeWritable(db::Dataset &plants) : field_(plants.findField("PLANT_CODE")) {
    if (field_) field_->setReadOnly(false);
  }
  ~PlantCodeWritable() {
    if (field_) field_->setReadOnly(true);
  }

private:
  db::Field *field_;
};

class AllowInsert {
public:
  explicit AllowInsert(TdmOps &dm) : dm_(dm) { dm_.AllowPlantInsert = true; }
  ~AllowInsert() { dm_.AllowPlantInsert = false; }

private:
  TdmOps &dm_;
};

class FilterOff {
public:
  explicit FilterOff(db::Table &table) : table_(table), was_(table.isFiltered()) {
    if (was_) table_.setFiltered(false);
  }
  ~FilterOff() {
    if (was_) table_.setFiltered(true);
  }

private:
  db::Table &table_;
  bool was_;
};

} // namespace

PlantSelection::PlantSelection(TdmOps &dm) : dm_(dm) {
  // A session code of "~" leaves code_ empty, so no folder is derived.
  if (dm_.PlantCode() != "~") code_ = dm_.PlantCode();
  bool isNumber = false;
  const int unit = dm_.PlantUnit().toInt(&isNumber);
  // A unit text that is not a number or is outside 0..4 falls back to 1: "7" gives 1, "0" gives 0
  // ("(All)").
  unit_ = isNumber && unit >= 0 && unit < unitItems().size() ? unit : 1;
  name_ = dm_.PlantName();
  if (db::Field *code = dm_.tblPlant.findField("PLANT_CODE")) code->setReadOnly(true);
  dm_.PlantOnStateChange = [this] { plantStateChanged(); };
  refreshFolder();
}

PlantSelection::~PlantSelection() { dm_.PlantOnStateChange = nullptr; }

QStringList PlantSelection::unitItems() { return {"(All)", "1", "2", "3", "4"}; }

void PlantSelection::refreshFolder() {
  folder_ = code_.isEmpty() ? QString() : dm_.BuildPlantPath(code_, unitText());
  exists_ = !folder_.isEmpty() && QFileInfo(folder_).isDir();
}

void PlantSelection::notify() const {
  if (changed) changed();
}

void PlantSelection::plantStateChanged() {
  db::Table &plants = dm_.tblPlant;
  // The name is taken only when the table is back in browse on the chosen plant's record, as after
  // a rename was posted.
  if (plants.state() == db::DatasetState::Browse && !plants.isEmpty() && !code_.isEmpty() &&
      plants.fieldByName("PLANT_CODE").asString() == code_)
    name_ = plants.fieldByName("PLANT_NAME").asString();
  notify();
}

void PlantSelection::choosePlant() {
  db::Table &plants = dm_.tblPlant;
  if (!plants.isActive() || plants.isEmpty()) return;
  code_ = plants.fieldByName("PLANT_CODE").asString();
  name_ = plants.fieldByName("PLANT_NAME").asString();
  refreshFolder();
  notify();
}

void PlantSelection::setUnit(int index) {
  // Choosing the current unit again changes nothing and sends no notice.
  if (index < 0 || index >= unitItems().size() || index == unit_) return;
  unit_ = index;
  refreshFolder();
  notify();
}

bool PlantSelection::createFolder() {
  // With no plant chosen, or a folder already there, it returns without asking.
  if (!makeFolderEnabled()) return exists_;
  if (!ConfirmYesNo(QString("Create new folder for Plant %1, Unit %2?").arg(code_, unitText())))
    return false;
  if (!QDir().mkpath(folder_))
    ErrorBox(QString("Unable to create folder [%1].").arg(QDir::toNativeSeparators(folder_)));
  // The folder is checked on disk again, so exists_ shows the real result whether mkpath worked or
  // not.
  refreshFolder();
  notify();
  return exists_;
}

// Unit indices are one digit, so left(1) keeps the whole unit text.
void PlantSelection::accept() { dm_.SetPlant(code_, unitText().left(1), name_); }

bool PlantSelection::insertPlant() {
  if (!dm_.HasRight(gpPLIns)) return false;
  const std::optional<QString> entry =
      prompter().input("Add New Plant", "Enter a unique 3-character plant code", QString());
  if (!entry) return false;
  const QString code = NormalisePlantCode(*entry);
  // NormalisePlantCode returns long entries whole, so a five-character entry is refused here.
  if (code.size() > kPlantCodeLength) {
    ErrorBox(QString("Plant Code [%1] is longer than %2 characters.").arg(code).arg(kPlantCodeLength));
    return false;
  }

  db::Table &plants = dm_.tblPlant;
  {
    // With the filter off, a code hidden by the current filter still counts as taken; the filter
    // comes back at the end of this block, before any append.
    FilterOff unfiltered(plants);
    if (plants.findKey({code})) {
      ErrorBox("Plant Code [" + code + "] is already assigned.");
      return false;
    }
    // A deleted plant keeps its labels until the table is packed: bring it back rather than
    // starting again.
    if (const std::optional<db::Bookmark> deleted = plants.findDeletedKey({code})) {
      // A recall ends the insert: no new record is appended.
      plants.recall(*deleted);
      return true;
    }
  }

  // Both guards end with the function, so after it returns the new record is still being inserted,
  // while the code field is read-only again and further inserts are not allowed.
  AllowInsert allowed(dm_);
  PlantCodeWritable writable(plants);
  plants.append();
  plants.fieldByName("PLANT_CODE").setValue(code);
  plants.fieldByName("PLANT_NAME").setValue("Unnamed plant [" + code + "]");
  return true;
}

bool PlantSelection::deletePlant() {
  db::Table &plants = dm_.tblPlant;
  if (!dm_.HasRight(gpPLDel)) return false;
  if (plants.state() != db::DatasetState::Browse || plants.isEmpty()) return false;
  if (!ConfirmErase("the selected plant record", false, false, dm_.KeyboardVerifyDeletes))
    return false;
  const QString code = plants.fieldByName("PLANT_CODE").asString();
  if (!TryDelete(plants, 2, true)) return false;
  // Cleared only once the record is really gone, so a locked record stays chosen.
  if (!code_.isEmpty() && code == code_) {
    code_.clear();
    name_.clear();
    refreshFolder();
    notify();
  }
  return true;
}

bool PlantSelection::editPlant() {
  db::Table &plants = dm_.tblPlant;
  if (!dm_.HasRight(gpPLMod)) return false;
  // Deleting and renaming start only from browse on an existing record, never from within another
  // edit.
  if (plants.state() != db::DatasetState::Browse || plants.isEmpty()) return false;
  if (!TryEdit(plants, 2, true)) return false;
  dm_.SetStickyTag(plants, true);
  return true;
}

void PlantSelection::beforePost() { dm_.SetStickyTag(dm_.tblPlant, false); }

bool PlantSelection::confirmCancel() {
  if (!ConfirmCancelChanges()) return false;
  dm_.SetStickyTag(dm_.tblPlant, false);
  return true;
}

} // namespace quenda
