#pragma once
#include <QLabel>

namespace quenda {

// A status bar field: text that does not fit is shortened in the middle, so that both the
// start of a long data path and its connection state at the end stay readable. The whole
// text shows as the field's hint.
class StatusLabel : public QLabel {
  Q_OBJECT
public:
  explicit StatusLabel(QWidget *parent = nullptr);

  void setStatusText(const QString &text);
  QString statusText() const { return full_; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void elide();
  QString full_;
};

} // namespace quenda
