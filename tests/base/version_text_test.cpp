/*
 * Checks that the version text is the major number, a dot, then the minor and patch numbers
 * written together, so 1, 2 and 3 give "1.23".
 */
#include "base/version_text.h"
#include "quenda_version.h"
#include <gtest/gtest.h>

TEST(VersionText, JoinsMinorAndReleaseDigits) {
  const QString expected = QString::number(QUENDA_VERSION_MAJOR) + "." +
                           QString::number(QUENDA_VERSION_MINOR) + QString::number(QUENDA_VERSION_PATCH);
  EXPECT_EQ(quenda::GetVersionText(), expected);
}
