/*
 * Makes a uniquely named temporary folder, and path() adds the trailing separator.
 */
#include "support/temp_dir.h"
#include <QDir>

TestDir::TestDir() : dir_(QDir::tempPath() + "/quenda-test-XXXXXX") {}

QString TestDir::path() const { return dir_.path() + "/"; }
