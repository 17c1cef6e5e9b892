/*
 * Checks that the short date format starts as mm/dd/yyyy, and that ApplyDateFormat changes the
 * shared format and separator used by FormatShortDate and FormatDate.
 */
#include "base/date_format.h"
#include <gtest/gtest.h>

using namespace quenda;

TEST(DateFormat, ShortFormatAndSeparator) {
  const QDate date(2009, 3, 7);
  EXPECT_EQ(ShortDateFormat(), "mm/dd/yyyy");
  EXPECT_EQ(FormatShortDate(date), "03/07/2009");

  ApplyDateFormat("yyyy-mm-dd");
  EXPECT_EQ(DateSeparator(), "-");
  EXPECT_EQ(FormatShortDate(date), "2009-03-07");
  EXPECT_EQ(FormatDate(date, "d/m/yy"), "7-3-09");  // "/" stands for the separator

  ApplyDateFormat("dd.MM.yyyy");
  EXPECT_EQ(DateSeparator(), "/");
  EXPECT_EQ(FormatShortDate(date), "07.03.2009");
  EXPECT_EQ(FormatDate(date, "dddd d mmmm yyyy 'at' mmm"), "Saturday 7 March 2009 at Mar");
  EXPECT_EQ(FormatShortDate(QDate()), "");

  // The applied format is shared state, so the default that the first assertions expect is put
  // back for later tests.
  ApplyDateFormat("mm/dd/yyyy");
}
