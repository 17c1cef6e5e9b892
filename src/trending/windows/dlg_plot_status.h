#pragma once
#include <QDialog>
#include <functional>

class QLabel;

namespace quenda {

// The small note shown while plots are built or printed. While a print job runs, Esc cancels
// it; at other times Esc does nothing (the note closes itself when the work is done).
class TdlgPlotStatus : public QDialog {
  Q_OBJECT

public:
  static constexpr char kMessage[] = "Press ESC to cancel";

  explicit TdlgPlotStatus(const QString &caption, QWidget *parent = nullptr);
  ~TdlgPlotStatus() override;

  // What Esc does; empty while no print job runs.
  void setOnEscape(std::function<void()> onEscape) { onEscape_ = std::move(onEscape); }

  // The note on screen at the moment, or null.
  static TdlgPlotStatus *openInstance();

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QLabel *StatMsg_ = nullptr;
  std::function<void()> onEscape_;
};

} // namespace quenda
