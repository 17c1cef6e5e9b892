#pragma once
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmBanner;
}

namespace quenda {

// The splash window shown while the program starts: the title, who makes it, the version and
// how far the start has come.
class TfrmBanner : public QWidget {
  Q_OBJECT
public:
  explicit TfrmBanner(QWidget *parent = nullptr);
  ~TfrmBanner() override;

  // 0..100; the window is repainted at once, as the start-up gives no event loop a turn.
  void setProgress(int percent);
  int progress() const;
  // Shows the window centred on the screen and paints it.
  void showCentred();


private:
  std::unique_ptr<Ui::TfrmBanner> ui_;
};

} // namespace quenda
