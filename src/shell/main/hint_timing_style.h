#pragma once
#include <QProxyStyle>

namespace quenda {

// The platform style with the program's hint timing: a hint appears once the mouse has rested
// on a control for a second, so that passing over the toolbar does not flash hints.
class HintTimingStyle : public QProxyStyle {
  Q_OBJECT
public:
  static constexpr int kHintPauseMs = 1000;

  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace quenda
