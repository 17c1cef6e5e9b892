#pragma once
#include <QTimer>
#include <QWidget>

namespace quenda {

// A magnifying glass circling over a stack of papers: shown while the program looks for its
// databases. It only runs while it is visible.
class SearchAnimation : public QWidget {
  Q_OBJECT

public:
  explicit SearchAnimation(QWidget *parent = nullptr);

  QSize sizeHint() const override;
  int frame() const { return frame_; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  QTimer timer_;
  int frame_ = 0;
};

} // namespace quenda
