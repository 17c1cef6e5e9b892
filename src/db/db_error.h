#pragma once
#include <QString>
#include <stdexcept>

namespace quenda::db {

// A failure of the database engine: a native code (see error_codes.h) and a readable text.
// what() is "Error <code>: <message>", so a message box showing it names the code, and tests
// such as "the text contains 'Error 7057'" work on the text alone.
class DbError : public std::runtime_error {
public:
  DbError(int code, const QString &message);

  int code() const { return code_; }
  // The text without the "Error <code>: " prefix.
  QString message() const { return message_; }
  QString text() const { return QString::fromUtf8(what()); }

private:
  int code_;
  QString message_;
};

// Thrown by an event handler to stop an action silently: the action is abandoned and no
// message is shown.
class Abort : public std::exception {
public:
  const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace quenda::db
