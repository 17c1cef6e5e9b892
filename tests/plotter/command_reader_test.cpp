/*
 * Tests CommandReader, which reads a byte buffer one piece at a time: number() gives an optional
 * double, mnemonic() a two-letter code as a quint16 (0 when there is none), label() the text up to
 * \003 or the end, and character() one byte. Each call consumes what it read, plus the character
 * that ended it, so the tests check several calls in sequence on one reader.
 */
#include "plotter/command_reader.h"
#include <gtest/gtest.h>
#include <optional>

using quenda::plotter::CommandReader;
using quenda::plotter::MnemonicCode;

TEST(CommandReader, Numbers) {
  struct Case {
    QByteArray text;
    std::optional<double> expected;
  };
  // Text that fails to parse, overflows a double, or is empty or a bare separator yields nullopt
  // rather than 0.
  const Case cases[] = {
      {".25;", 0.25},
      {"-.25,", -0.25},
      {" , 890.0000000;", 890},
      {"+3 ", 3},
      {"1-2;", std::nullopt},            // not a number: counts as absent
      {QByteArray(400, '9') + ";", std::nullopt}, // beyond any double
      {";", std::nullopt},
      {"A", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case &c : cases) {
    CommandReader reader(c.text);
    EXPECT_EQ(reader.number(), c.expected) << c.text.constData();
  }
}

TEST(CommandReader, NumberEndsAtTheFirstOtherCharacterAndConsumesIt) {
  // The * ends 12 and is consumed, so the next number() reads 34 and the mnemonic after the ; is
  // SP.
  CommandReader reader("12*34;SP");
  EXPECT_EQ(reader.number(), 12);
  EXPECT_EQ(reader.number(), 34);
  EXPECT_EQ(reader.mnemonic(), MnemonicCode("SP"));
  // A letter where a number should be is consumed with it.
  CommandReader letter("PA;XT;");
  EXPECT_EQ(letter.mnemonic(), MnemonicCode("PA"));
  EXPECT_EQ(letter.number(), std::nullopt);
  EXPECT_EQ(letter.mnemonic(), MnemonicCode("XT"));
  // After a ";" the command has ended: asking for more numbers leaves the next command alone.
  CommandReader ended("IP300,400;SC");
  EXPECT_EQ(ended.mnemonic(), MnemonicCode("IP"));
  EXPECT_EQ(ended.number(), 300);
  EXPECT_EQ(ended.number(), 400);
  EXPECT_EQ(ended.number(), std::nullopt);
  EXPECT_EQ(ended.mnemonic(), MnemonicCode("SC"));
}

TEST(CommandReader, Mnemonics) {
  struct Case {
    QByteArray text;
    quint16 expected;
  };
  const Case cases[] = {
      {"pa", MnemonicCode("PA")}, {"P, A", MnemonicCode("PA")}, {"P1AB", MnemonicCode("AB")},
      {"PZAB", MnemonicCode("AB")}, {"\r\nLT;", MnemonicCode("LT")}, {"P", 0}, {"", 0},
      {QByteArray("PA\0SP", 5), MnemonicCode("PA")},
  };
  for (const Case &c : cases) EXPECT_EQ(CommandReader(c.text).mnemonic(), c.expected) << c.text.constData();

  // The NUL byte ends the stream: after PA the next mnemonic() gives 0 and the reader is at its
  // end, so SP is never read.
  CommandReader stream(QByteArray("PA\0SP", 5));
  stream.mnemonic();
  EXPECT_EQ(stream.mnemonic(), 0);
  EXPECT_TRUE(stream.atEnd());
}

TEST(CommandReader, LabelsAndSymbols) {
  // \003 ends a label; after SM, character() reads the single *; the last label has no \003 and
  // runs to the end, where character() gives nullopt.
  CommandReader reader("12.50\003SM*;LBno end");
  EXPECT_EQ(reader.label(), "12.50");
  EXPECT_EQ(reader.mnemonic(), MnemonicCode("SM"));
  EXPECT_EQ(reader.character(), '*');
  EXPECT_EQ(reader.mnemonic(), MnemonicCode("LB"));
  EXPECT_EQ(reader.label(), "no end");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.character(), std::nullopt);
}
