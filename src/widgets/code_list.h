#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace quenda::widgets {

// A list of choices that show one text and store another: each item is written
// "display text<TAB>stored code" (e.g. "Normal\tN"); an item without a tab stores its own text.
// Stored codes are compared right-trimmed, because text fields give their values back without
// trailing blanks.
class CodeList {
public:
  CodeList() = default;
  explicit CodeList(const QStringList &items);

  int count() const { return static_cast<int>(items_.size()); }
  bool isEmpty() const { return items_.isEmpty(); }
  QString display(int index) const { return items_.at(index).display; }
  QString code(int index) const { return items_.at(index).code; }
  QStringList displays() const;

  // The item storing this code, or -1.
  int indexOfCode(const QString &code) const;
  // The item showing this text (ignoring case), or -1.
  int indexOfDisplay(const QString &display) const;

  // The text shown for a stored code; a code that is not in the list shows as it is, so an
  // unexpected value is visible instead of being hidden behind another choice.
  QString displayForCode(const QString &code) const;

private:
  struct Item {
    QString display;
    QString code;
  };
  QVector<Item> items_;
};

} // namespace quenda::widgets
