/*
 * Keeps the whole status text and shows a middle-shortened copy of it, redone each time the label
 * is resized.
 */
#include "shell/main/status_label.h"

namespace quenda {

StatusLabel::StatusLabel(QWidget *parent) : QLabel(parent) {}

void StatusLabel::setStatusText(const QString &text) {
  full_ = text;
  setToolTip(text);
  elide();
}

void StatusLabel::resizeEvent(QResizeEvent *event) {
  QLabel::resizeEvent(event);
  elide();
}

void StatusLabel::elide() {
  // Until layout gives the label any width, the whole text is shown.
  const int room = contentsRect().width() - 2 * margin() - 4;
  setText(room > 0 ? fontMetrics().elidedText(full_, Qt::ElideMiddle, room) : full_);
}

} // namespace quenda
