#pragma once
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace quenda::cli {

// The words and options of one call: "--name value", "--name=value", "-o FILE" and flags.
struct CommandLine {
  QStringList words;             // command words and their arguments, in order
  QMap<QString, QString> values; // option name (without dashes) -> value
  QSet<QString> flags;

  bool has(const QString &flag) const { return flags.contains(flag); }
  std::optional<QString> value(const QString &name) const {
    auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional(*it);
  }
  QString valueOr(const QString &name, const QString &fallback) const { return values.value(name, fallback); }
};

// Options that take a value and options that stand alone; anything else starting with "-" is
// refused (CliFailure with kUsage), as is a value option without its value.
CommandLine ParseCommandLine(const QStringList &args);

// Every option given is among allowed (the common ones always are); otherwise kUsage.
void RequireOptions(const CommandLine &line, const QSet<QString> &allowed);

} // namespace quenda::cli
