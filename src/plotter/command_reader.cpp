/*
 * Tokenises plotter command text for the page renderer. mnemonic() finds the next two-letter
 * command, and number(), label() and character() then read its arguments from the same position.
 * commandEnded_ carries a ";" seen by number() across calls, so later number() calls return
 * nothing until mnemonic() clears it.
 */
#include "plotter/command_reader.h"
#include <charconv>
#include <cmath>
#include <string>

namespace quenda::plotter {

namespace {

// ASCII only; the command text is treated as plain bytes.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNumberChar(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }

} // namespace

CommandReader::CommandReader(const QByteArray &commands) : text_(commands) {
  // Bytes after the first zero byte are ignored; with no zero byte the whole array is read.
  const qsizetype zero = commands.indexOf('\0');
  end_ = zero < 0 ? commands.size() : zero;
}

quint16 CommandReader::mnemonic() {
  commandEnded_ = false;
  char first = 0;
  while (pos_ < end_) {
    const char c = upper(text_[pos_++]);
    // Blanks and commas between the two letters are skipped, so "p u" gives PU; a digit or a Z
    // drops a half-read letter, so in "P1U" the P is lost and U starts a new mnemonic.
    if (c >= 'A' && c <= 'Y') {
      if (first) return quint16(quint16(quint8(first)) << 8 | quint8(c));
      first = c;
    } else if (c != ' ' && c != ',') {
      first = 0;
    }
  }
  return 0;
}

std::optional<double> CommandReader::number() {
  if (commandEnded_) return std::nullopt;
  while (pos_ < end_ && (text_[pos_] == ' ' || text_[pos_] == ',')) ++pos_;
  if (pos_ >= end_) return std::nullopt;
  const char first = text_[pos_];
  if (first == ';' || isLetter(first)) {
    ++pos_;
    commandEnded_ = first == ';';
    return std::nullopt;
  }
  std::string digits;
  while (pos_ < end_) {
    const char c = text_[pos_++];
    if (!isNumberChar(c)) {
      commandEnded_ = c == ';';
      break;
    }
    // The plotter accepts ".25" and "+3"; the conversion below wants "0.25" and "3".
    if (c == '+' && digits.empty()) continue;
    // A leading zero is added before a bare point, so ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (c == '.' && (digits.empty() || digits == "-")) digits += '0';
    digits += c;
  }
  // std::from_chars ignores the locale and only takes "." as the decimal point, matching plotter
  // text.
  double value = 0;
  const char *begin = digits.data(), *end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  // The whole text must be the number: "1-2" is not one.
  if (digits.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

QByteArray CommandReader::label() {
  const qsizetype start = pos_;
  while (pos_ < end_ && text_[pos_] != kLabelTerminator) ++pos_;
  const QByteArray text = text_.mid(start, pos_ - start);
  // The terminator is consumed but is not part of the returned text.
  if (pos_ < end_) ++pos_;
  return text;
}

std::optional<char> CommandReader::character() {
  if (pos_ >= end_) return std::nullopt;
  return text_[pos_++];
}

} // namespace quenda::plotter
