#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace quenda {

// The settings store of a window or of the data module: single values read and written
// straight through to an INI file, and a declared list of the owner's properties (placement,
// sizes, check marks) restored when the window opens and saved when it closes.
//
// The owner is the QObject parent. Each item line names a component, a property and where
// the value lives: "component;property;default;section;key;unused;restoreOnly", e.g.
// "frmMain;Top;0;frmMain;Top;1;0". The component is the owner itself (by its objectName) or
// any descendant with that objectName, compared without regard to case.
//
// File errors raise IniFileError; every read opens the file anew, every write saves it at once.
class TIniOut : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
  Q_PROPERTY(QStringList Items READ Items WRITE setItems)
  Q_PROPERTY(TRegistryRoot RegistryRoot READ RegistryRoot WRITE setRegistryRoot)

public:
  // Kept so declared settings carry over unchanged; the store only ever uses its file.
  enum TRegistryRoot { CLASSES_ROOT, CURRENT_USER, LOCAL_MACHINE, USERS, CURRENT_CONFIG };
  Q_ENUM(TRegistryRoot)

  explicit TIniOut(QObject *owner = nullptr);

  QString FileName() const { return fileName_; }
  // Replaces the extension by ".INI" and upper-cases the file's name. The folder is kept as
  // given: on a case-sensitive file system an upper-cased folder would be another folder.
  void setFileName(const QString &path);
  QStringList Items() const { return items_; }
  void setItems(const QStringList &items) { items_ = items; }
  TRegistryRoot RegistryRoot() const { return registryRoot_; }
  void setRegistryRoot(TRegistryRoot root) { registryRoot_ = root; }

  QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
  void WriteString(const QString &section, const QString &key, const QString &value);
  // The default when the key is missing or does not hold a whole number.
  int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
  void WriteInteger(const QString &section, const QString &key, int value);
  // True when the stored value is a number other than 0; the default when it is no number.
  bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
  void WriteBool(const QString &section, const QString &key, bool value);
  // The default when the key is missing or does not hold a number.
  double ReadFloat(const QString &section, const QString &key, double defaultValue) const;
  void WriteFloat(const QString &section, const QString &key, double value);

  // Apply the stored values to the owner's properties / store them, as Items declares.
  // Without a FileName both show an error box and do nothing.
  void RestoreItems();
  void SaveItems();

private:
  bool checkFileName() const;

  QString fileName_;
  QStringList items_;
  TRegistryRoot registryRoot_ = CURRENT_USER;
};

} // namespace quenda
