/*
 * Tests the text form of field and index definitions. parseFieldSpec and parseIndexSpec turn a
 * pipe-separated line into a FieldDef or IndexDef, and fieldSpec and indexSpec write it back. A
 * round trip must reproduce the text exactly, a leading FIELD or INDEX word is accepted, and
 * malformed text raises DbError.
 */
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/field_def.h"
#include <gtest/gtest.h>

using namespace quenda::db;

TEST(FieldSpec, EveryTypeRoundTripsThroughItsText) {
  // There is one spec per field type. The written form must match character for character, so the
  // upper-case type name and the trailing semicolon are part of the canonical text.
  const QStringList specs = {
      "IDLEPOST|LOGICAL|1|0;",     "P_GPM|NUMERIC|5|1;",        "MODIFIED|DATE|4|0;",
      "CONAME|CHARACTER|60|0;",    "SQL|MEMO|9|0;",             "Template|BINARY|9|0;",
      "Notes|VARCHAR|100|0;",      "Day|COMPACTDATE|4|0;",      "Value|DOUBLE|8|2;",
      "DBIDLEMINS|INTEGER|4|0;",   "MenuSeq|SHORTINT|2|0;",     "At|TIME|4|0;",
      "Modified|TIMESTAMP|8|0;",   "RecID|AUTOINC|4|0;",        "Key|RAW|16|0;",
      "Cost|CURDOUBLE|8|4;",       "Price|MONEY|8|4;"};
  for (const QString &spec : specs) {
    SCOPED_TRACE(spec.toStdString());
    EXPECT_EQ(fieldSpec(parseFieldSpec(spec)), spec);
    // The leading FIELD word is accepted and does not appear in what is written back.
    EXPECT_EQ(fieldSpec(parseFieldSpec("FIELD " + spec)), spec);
  }
  // A lower-case type name and a missing semicolon are still accepted.
  EXPECT_EQ(parseFieldSpec("X|character|10|0"), (FieldDef{"X", FieldType::Character, 10, 0}));
}

TEST(FieldSpec, MalformedTextIsRefused) {
  // The cases are an unknown type name, a width that is not a number, only three parts, and an
  // empty name. Each must throw InvalidDefinition, and returning normally fails the test.
  for (const char *bad : {"X|TEXT|10|0;", "X|CHARACTER|ten|0;", "X|CHARACTER|10;", "|CHARACTER|10|0;"}) {
    SCOPED_TRACE(bad);
    try {
      parseFieldSpec(bad);
      FAIL() << "accepted";
    } catch (const DbError &e) {
      EXPECT_EQ(e.code(), ErrorCode::InvalidDefinition);
    }
  }
}

TEST(IndexSpec, RoundTripsWithOptionsInFixedOrder) {
  // The parts are tag, key expressions separated by semicolons, an optional filter expression, and
  // bracketed options. The options are written in alphabetical order.
  const QStringList specs = {"BYUSERNAME|USERNAME||[UNIQUE]",
                             "BYGROUP|ReportGroup;MenuSeq||[]",
                             "BYDATE|EXAM_ID;DESCEND(TestDate)|!ARCHIVED|[COMPOUND,CUSTOM,DESCENDING,UNIQUE]",
                             "BYNAME|UPPER(NAME)|Record_Type=\"P\" .AND. x|[COMPOUND]"};
  for (const QString &spec : specs) {
    SCOPED_TRACE(spec.toStdString());
    EXPECT_EQ(indexSpec(parseIndexSpec(spec)), spec);
    EXPECT_EQ(indexSpec(parseIndexSpec("INDEX " + spec)), spec);
  }
  // Options written in another order or case come back in the fixed order.
  const IndexDef index = parseIndexSpec("T|A||[unique,Compound]");
  EXPECT_TRUE(index.unique && index.compound && !index.custom && !index.descending);
  EXPECT_EQ(indexSpec(index), "T|A||[COMPOUND,UNIQUE]");
}

TEST(IndexSpec, MalformedTextIsRefused) {
  // The cases are a missing filter part, options without brackets, an unknown option, and an empty
  // tag.
  for (const char *bad : {"T|A|[UNIQUE]", "T|A||UNIQUE", "T|A||[SPARSE]", "|A||[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parseIndexSpec(bad), DbError);
  }
}
