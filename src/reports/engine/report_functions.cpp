/*
 * Wraps a function and its argument count range into a spec and registers it with the shared
 * expression function registry under its upper-cased name.
 */
#include "reports/engine/report_functions.h"
#include "db/expr/function_registry.h"

namespace quenda::reports {

void registerReportFunction(const QString &name, int minArgs, int maxArgs,
                            std::function<QVariant(const QVariantList &args)> evaluate) {
  db::expr::FunctionSpec spec;
  spec.name = name.toUpper();
  spec.minArgs = minArgs;
  spec.maxArgs = maxArgs;
  spec.evaluate = std::move(evaluate);
  db::expr::registerFunction(std::move(spec));
}

} // namespace quenda::reports
