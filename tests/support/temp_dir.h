#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh folder for one test, removed afterwards. path() ends with a separator,
// as every stored folder path in the program does.
class TestDir {
public:
  TestDir();
  QString path() const;
  QString file(const QString &name) const { return path() + name; }

private:
  QTemporaryDir dir_;
};
