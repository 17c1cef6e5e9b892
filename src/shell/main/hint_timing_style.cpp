/*
 * Changes only the tooltip wake-up delay of the wrapped style to kHintPauseMs; every other hint
 * goes to the base style unchanged.
 */
#include "shell/main/hint_timing_style.h"

namespace quenda {

int HintTimingStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *returnData) const {
  if (hint == SH_ToolTip_WakeUpDelay) return kHintPauseMs;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace quenda
