#pragma once
#include <QCoreApplication>
#include <QString>
#include <ostream>

// The source tree's install/ folder: from QUENDA_SOURCE_DIR (set by ctest), else next to the
// build folder the test binary runs from.
inline QString installDir() {
  const QString source = qEnvironmentVariable("QUENDA_SOURCE_DIR");
  if (!source.isEmpty())
    return source + QStringLiteral("/install/");
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../../install/");
}

// Readable failure messages for texts and text lists.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
