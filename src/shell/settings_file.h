#pragma once
#include <QString>

namespace quenda {

// Single integer settings of a file whose name is fixed by others ("DB.ini" in the data
// folder): read and written under exactly that name, unlike the workstation settings store,
// which names its own file.
int ReadIniInteger(const QString &path, const QString &section, const QString &key, int defaultValue);
void WriteIniInteger(const QString &path, const QString &section, const QString &key, int value);

} // namespace quenda
