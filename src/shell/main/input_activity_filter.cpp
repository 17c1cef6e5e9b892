/*
 * An event filter that reports key presses, mouse moves and button presses to the onInput callback
 * without consuming them. It also takes over tooltip events: while hints are off they are
 * swallowed, and otherwise a widget's own tooltip is shown for kHintHideMs.
 */
#include "shell/main/input_activity_filter.h"
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace quenda {

InputActivityFilter::InputActivityFilter(std::function<void()> onInput, QObject *parent)
    : QObject(parent), onInput_(std::move(onInput)) {}

bool InputActivityFilter::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::MouseMove:
  case QEvent::MouseButtonPress:
    // Input events are only noticed here, never consumed: they still go on to their target through
    // the base filter.
    if (onInput_) onInput_();
    break;
  case QEvent::ToolTip: {
    // Returning true eats the tooltip event, so with hints switched off no hint appears at all.
    if (!hints_) return true;
    // A hint stays up long enough to be read, then goes by itself.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && !widget->toolTip().isEmpty()) {
      QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), widget->toolTip(), widget, {},
                         kHintHideMs);
      return true;
    }
    // A widget with no tooltip text falls through to normal handling.
    break;
  }
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

} // namespace quenda
