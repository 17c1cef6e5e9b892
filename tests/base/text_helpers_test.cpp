/*
 * Checks padding that never truncates, trimming of spaces only versus all control characters, and
 * turning a label into a file name with spaces replaced by "_" and slashes or backslashes by "-".
 */
#include "base/text_helpers.h"
#include <gtest/gtest.h>

using namespace quenda;

TEST(TextHelpers, PadTrimAndSafeNames) {
  EXPECT_EQ(PadRight("12", '0', 5), "12000");
  EXPECT_EQ(PadRight("123456", '0', 5), "123456");
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\t a \t"), "\t a \t");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimControls("\t\r a b \n"), "a b");
  EXPECT_EQ(TrimControls(" \x01 "), "");
  EXPECT_EQ(SafeFileName("  Unit 1\\2/3 "), "Unit_1-2-3");
}
