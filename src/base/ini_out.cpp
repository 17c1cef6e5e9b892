/*
 * Implements the settings store on top of IniFile and the property-text conversions. Each
 * single-value call loads the file anew and reads or sets one value; a write saves the file at
 * once. The typed reads all go through ReadString and fall back to the caller's default when the
 * text does not parse. RestoreItems and SaveItems turn each item line into an Item, find the
 * component and property, and convert with textToProperty or propertyToText. Each of them loads
 * the file once, and SaveItems writes it once at the end.
 */
#include "base/ini_out.h"
#include "base/text_helpers.h"
#include "base/ini_file.h"
#include "base/ini_property_text.h"
#include "base/prompter.h"
#include <QLocale>
#include <optional>

namespace quenda {

namespace {

// One parsed item line. The fields come in the order of the line's first five fields, while
// restoreOnly comes from the seventh.
struct Item {
  QString component, property, defaultValue, section, key;
  bool restoreOnly = false;
};


// Returns nullopt for a line whose component, property, section and key are all empty, such as a
// blank line. A line with an empty default still yields an item.
std::optional<Item> parseItem(const QString &line) {
  QStringList f = line.split(u';');
  // Padding to seven fields lets a short line such as "frmMain;Top" be indexed safely. The missing
  // fields read as empty, so restoreOnly is false.
  while (f.size() < 7)
    f << QString();
  for (QString &field : f)
    field = TrimControls(field);  // hand-edited item lists may hold tabs
  // Only the exact text "1" marks an item restore-only. The sixth field is never read.
  Item item{f[0], f[1], f[2], f[3], f[4], f[6] == QLatin1String("1")};
  if (item.component.isEmpty() && item.property.isEmpty() && item.section.isEmpty() &&
      item.key.isEmpty())
    return std::nullopt;
  return item;
}

} // namespace

TIniOut::TIniOut(QObject *owner) : QObject(owner) {}

// An empty path clears the name, so RestoreItems and SaveItems will then refuse to run.
void TIniOut::setFileName(const QString &path) {
  if (path.isEmpty()) {
    fileName_.clear();
    return;
  }
  // With no slash, lastIndexOf gives -1, so the folder is empty and the whole path is the name.
  // For example, "cfg/frmMain.dat" becomes "cfg/FRMMAIN.INI" and "settings" becomes
  // "SETTINGS.INI".
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = path.left(slash + 1);
  QString name = path.mid(slash + 1);
  // The dot is looked for only in the file's name, so a dot in a folder name is never cut.
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot >= 0)
    name.truncate(dot);
  fileName_ = folder + (name + QStringLiteral(".INI")).toUpper();
}

QString TIniOut::ReadString(const QString &section, const QString &key,
                            const QString &defaultValue) const {
  // A missing file reads as empty and yields the default. A file that exists but cannot be read
  // raises IniFileError.
  return IniFile::load(fileName_).value(section, key).value_or(defaultValue);
}

void TIniOut::WriteString(const QString &section, const QString &key, const QString &value) {
  // The file is loaded before the write so that every other key, comment and line already in it is
  // kept.
  IniFile ini = IniFile::load(fileName_);
  ini.setValue(section, key, value);
  ini.save(fileName_);
}

int TIniOut::ReadInteger(const QString &section, const QString &key, int defaultValue) const {
  bool ok = false;
  // The default string is passed as empty so that a missing key also fails toInt. Text such as
  // "abc" or "1.5" gives the default as well.
  const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

void TIniOut::WriteInteger(const QString &section, const QString &key, int value) {
  WriteString(section, key, QString::number(value));
}

bool TIniOut::ReadBool(const QString &section, const QString &key, bool defaultValue) const {
  // The default goes in as 1 or 0, so a missing or non-numeric value keeps it. Text like "true" is
  // not a number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniOut::WriteBool(const QString &section, const QString &key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniOut::ReadFloat(const QString &section, const QString &key, double defaultValue) const {
  bool ok = false;
  // The C locale reads "1.5" the same whatever the user's locale is, matching what WriteFloat
  // writes.
  const double value = QLocale::c().toDouble(ReadString(section, key, QString()).trimmed(), &ok);
  return ok ? value : defaultValue;
}

void TIniOut::WriteFloat(const QString &section, const QString &key, double value) {
  // The shortest form that reads back to the same double, e.g. 0.1 is written as "0.1".
  WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool TIniOut::checkFileName() const {
  if (!fileName_.isEmpty())
    return true;
  // A blocking error box; the callers then return without touching any file.
  prompter().message(QStringLiteral("IniOut Property Manager"),
                     QStringLiteral("No INI Filename Specified."), MsgIcon::Error, MsgButton::Ok);
  return false;
}

void TIniOut::RestoreItems() {
  if (!checkFileName())
    return;
  // All items are read from this one snapshot of the file.
  const IniFile ini = IniFile::load(fileName_);
  for (const QString &line : items_) {
    const auto item = parseItem(line);
    // An unparsable line, or one naming a component or property that no longer exists, is skipped
    // rather than stopping the restore. Restore-only items are restored like any other.
    QObject *component = item ? findComponent(parent(), item->component) : nullptr;
    if (!component)
      continue;
    const QMetaProperty property = findProperty(component, item->property);
    if (!property.isValid())
      continue;
    try {
      // A key that is missing from the file applies the item's default text.
      textToProperty(component, property, ini.value(item->section, item->key).value_or(item->defaultValue),
                     parent());
    } catch (const PropertyTextError &) {
      // A value that no longer fits (hand-edited, or from an older version) keeps the
      // property as it is; the window's other settings are still restored.
    }
  }
}

void TIniOut::SaveItems() {
  if (!checkFileName())
    return;
  // Loading first keeps keys that no item names. The file is written only once, after every item.
  IniFile ini = IniFile::load(fileName_);
  for (const QString &line : items_) {
    const auto item = parseItem(line);
    // Restore-only items are never written back, so their stored values stay as they are.
    if (!item || item->restoreOnly)
      continue;
    const QObject *component = findComponent(parent(), item->component);
    const QMetaProperty property = component ? findProperty(component, item->property) : QMetaProperty();
    if (!property.isValid())
      continue;
    try {
      ini.setValue(item->section, item->key, propertyToText(component, property));
    } catch (const IniFileError &) {
      // A value the file cannot hold (a line break in a text) is left out; the rest is saved.
    } catch (const PropertyTextError &) {
      // Likewise a value that would not read back as it was (a list line holding "|").
    }
  }
  // Only reached when every item has been handled or skipped. An IniFileError from loading or
  // saving still propagates to the caller.
  ini.save(fileName_);
}

} // namespace quenda
