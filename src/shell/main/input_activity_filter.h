#pragma once
#include <QObject>
#include <functional>

namespace quenda {

// Watches every event of the application: a key press or mouse movement anywhere in the
// program counts as the user being present, and popup hints are suppressed while they are
// switched off. Installed on the application by the main window.
class InputActivityFilter : public QObject {
  Q_OBJECT
public:
  static constexpr int kHintHideMs = 10000;

  explicit InputActivityFilter(std::function<void()> onInput, QObject *parent = nullptr);

  void setHintsEnabled(bool on) { hints_ = on; }
  bool hintsEnabled() const { return hints_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  std::function<void()> onInput_;
  bool hints_ = true;
};

} // namespace quenda
