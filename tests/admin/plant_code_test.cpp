#include "admin/plant_code.h"
#include <gtest/gtest.h>

using quenda::NormalisePlantCode;

TEST(PlantCode, EntriesBecomeFolderSafeThreeCharacterCodes) {
  const struct {
    const char *entry;
    const char *code;
  } cases[] = {
      {" a b", "A_B"},      // surrounding blanks go, inner blanks become "_"
      {"x", "X__"},         // short codes are filled up
      {"c\\d", "C-D"},      // path separators cannot be part of a folder name
      {"e/f", "E-F"},
      {"\t g\n", "G__"},    // control characters at either end go as well
      {"  ", "___"},
      {"abcd", "ABCD"},     // too long: left whole for the caller to refuse
  };
  for (const auto &c : cases) EXPECT_EQ(NormalisePlantCode(c.entry), c.code) << c.entry;
}
