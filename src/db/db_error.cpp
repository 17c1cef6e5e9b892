/*
 * Builds a DbError whose what() text joins the numeric code and message.
 */
#include "db/db_error.h"

namespace quenda::db {

DbError::DbError(int code, const QString &message)
    : std::runtime_error(QStringLiteral("Error %1: %2").arg(code).arg(message).toStdString()),
      code_(code), message_(message) {}

} // namespace quenda::db
