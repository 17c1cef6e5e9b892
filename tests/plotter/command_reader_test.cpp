#include "plotter/command_reader.h"
#include <gtest/gtest.h>
#include <optional>

using quenda::plotter::CommandReader;

TEST(CommandReader, Numbers) {
  struct Case {
    QByteArray text;
    std::optional<double> expected;
  };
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
  CommandReader reader("12*34;SP");
  EXPECT_EQ(reader.number(), 12);
  EXPECT_EQ(reader.number(), 34);
  EXPECT_EQ(reader.mnemonic(), "SP");
  // A letter where a number should be is consumed with it.
  CommandReader letter("PA;XT;");
  EXPECT_EQ(letter.mnemonic(), "PA");
  EXPECT_EQ(letter.number(), std::nullopt);
  EXPECT_EQ(letter.mnemonic(), "XT");
  // After a ";" the command has ended: asking for more numbers leaves the next command alone.
  CommandReader ended("IP300,400;SC");
  EXPECT_EQ(ended.mnemonic(), "IP");
  EXPECT_EQ(ended.number(), 300);
  EXPECT_EQ(ended.number(), 400);
  EXPECT_EQ(ended.number(), std::nullopt);
  EXPECT_EQ(ended.mnemonic(), "SC");
}

TEST(CommandReader, Mnemonics) {
  struct Case {
    QByteArray text;
    QByteArray expected;
  };
  const Case cases[] = {
      {"pa", "PA"}, {"P, A", "PA"}, {"P1AB", "AB"}, {"PZAB", "AB"}, {"\r\nLT;", "LT"}, {"P", ""}, {"", ""},
      {QByteArray("PA\0SP", 5), "PA"},
  };
  for (const Case &c : cases) EXPECT_EQ(CommandReader(c.text).mnemonic(), c.expected) << c.text.constData();

  CommandReader stream(QByteArray("PA\0SP", 5));
  stream.mnemonic();
  EXPECT_EQ(stream.mnemonic(), "");
  EXPECT_TRUE(stream.atEnd());
}

TEST(CommandReader, LabelsAndSymbols) {
  CommandReader reader("12.50\003SM*;LBno end");
  EXPECT_EQ(reader.label(), "12.50");
  EXPECT_EQ(reader.mnemonic(), "SM");
  EXPECT_EQ(reader.character(), '*');
  EXPECT_EQ(reader.mnemonic(), "LB");
  EXPECT_EQ(reader.label(), "no end");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.character(), std::nullopt);
}
