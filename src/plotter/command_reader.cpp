#include "plotter/command_reader.h"
#include <cmath>

namespace quenda::plotter {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNumberChar(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }

} // namespace

CommandReader::CommandReader(const QByteArray &commands) : text_(commands) {
  const qsizetype zero = commands.indexOf('\0');
  end_ = zero < 0 ? commands.size() : zero;
}

QByteArray CommandReader::mnemonic() {
  commandEnded_ = false;
  QByteArray collected;
  while (pos_ < end_) {
    const char c = upper(text_[pos_++]);
    if (c >= 'A' && c <= 'Y') {
      collected += c;
      if (collected.size() == 2) return collected;
    } else if (c != ' ' && c != ',') {
      collected.clear();
    }
  }
  return {};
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
  QByteArray digits;
  while (pos_ < end_) {
    const char c = text_[pos_++];
    if (!isNumberChar(c)) {
      commandEnded_ = c == ';';
      break;
    }
    // The plotter accepts ".25"; the conversion below wants "0.25".
    if (c == '.' && (digits.isEmpty() || digits == "-")) digits += '0';
    digits += c;
  }
  bool ok = false;
  const double value = digits.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QByteArray CommandReader::label() {
  const qsizetype start = pos_;
  while (pos_ < end_ && text_[pos_] != kLabelTerminator) ++pos_;
  const QByteArray text = text_.mid(start, pos_ - start);
  if (pos_ < end_) ++pos_;
  return text;
}

std::optional<char> CommandReader::character() {
  if (pos_ >= end_) return std::nullopt;
  return text_[pos_++];
}

} // namespace quenda::plotter
