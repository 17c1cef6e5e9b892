#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace quenda::reports {

// Makes a function callable by name from report expressions (and filters of report data).
// evaluate gets the argument values (QString, qlonglong, double, bool, QDate, QDateTime or
// null) and throws std::invalid_argument for arguments it cannot use; the report then stops
// with a message naming the item. Registering a name again replaces the function.
void registerReportFunction(const QString &name, int minArgs, int maxArgs,
                            std::function<QVariant(const QVariantList &args)> evaluate);

} // namespace quenda::reports
