#pragma once
#include <QString>
#include <stdexcept>

namespace quenda::reports {

// A template that cannot be read or a report that cannot be run; the text is for the user and
// names the item or band at fault.
class ReportError : public std::runtime_error {
public:
  explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

private:
  QString message_;
};

} // namespace quenda::reports
