#include "shell/main/input_activity_filter.h"
#include <QEvent>

namespace quenda {

InputActivityFilter::InputActivityFilter(std::function<void()> onInput, QObject *parent)
    : QObject(parent), onInput_(std::move(onInput)) {}

bool InputActivityFilter::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::MouseMove:
  case QEvent::MouseButtonPress:
    if (onInput_) onInput_();
    break;
  case QEvent::ToolTip:
    if (!hints_) return true;
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

} // namespace quenda
