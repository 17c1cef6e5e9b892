#pragma once
#include "reports/engine/page.h"
#include <QWidget>

namespace quenda::reports {

// Shows one laid-out page at a scale, with an optional marked rectangle (a search hit).
class PageView : public QWidget {
  Q_OBJECT
public:
  explicit PageView(QWidget *parent = nullptr);

  void setReport(const LaidOutReport *report);
  void setPage(int page);
  int page() const { return page_; }
  // Screen pixels per millimetre.
  void setScale(double pxPerMm);
  double scale() const { return scale_; }
  void setMark(const QRectF &mm) {
    mark_ = mm;
    update();
  }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  const LaidOutReport *report_ = nullptr;
  int page_ = 0;
  double scale_ = 96 / 25.4;
  QRectF mark_;
};

} // namespace quenda::reports
