#pragma once
#include <QByteArray>
#include <optional>

namespace quenda::plotter {

// A two-letter mnemonic as one number, so commands can be told apart without text.
constexpr quint16 MnemonicCode(const char (&mnemonic)[3]) {
  return quint16(quint16(quint8(mnemonic[0])) << 8 | quint8(mnemonic[1]));
}

// Reads a page of plotter commands the way the plotter does: forgiving, never failing.
// Whatever the text holds, every read consumes at least one byte or reports the end, so a
// loop over a reader always ends.
class CommandReader {
public:
  static constexpr char kLabelTerminator = '\x03';

  // The text ends at its first zero byte.
  explicit CommandReader(const QByteArray &commands);

  bool atEnd() const { return pos_ >= end_; }

  // The next two-letter mnemonic in upper case (as MnemonicCode gives it), or 0 at the end
  // of the text. Letters A to Y are collected, blanks and commas skipped, and anything else
  // drops a half-read mnemonic.
  quint16 mnemonic();

  // The next number, or nothing when the next item is not one (the character that says so
  // is consumed). ".25" and "-.25" read as 0.25 and -0.25; infinite values count as absent.
  // Once a ";" has ended the command, there are no more numbers until the next mnemonic,
  // so a command given fewer numbers than it may take leaves the next command intact.
  std::optional<double> number();

  // Label text up to the terminator (consumed) or the end of the text.
  QByteArray label();

  // The very next character; nothing at the end of the text.
  std::optional<char> character();

private:
  const QByteArray text_;
  qsizetype pos_ = 0;
  qsizetype end_ = 0;
  bool commandEnded_ = false;
};

} // namespace quenda::plotter
