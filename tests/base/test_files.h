#pragma once
// Reading and writing whole files in tests.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace testfiles {

// The file's bytes; empty when it cannot be read.
inline std::string fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

inline void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

} // namespace testfiles
