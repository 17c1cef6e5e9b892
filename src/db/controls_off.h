#pragma once
#include <initializer_list>
#include <vector>

namespace quenda::db {

class Dataset;

// Scope guard that keeps datasets' controls quiet: switched off on construction, on again on
// destruction, however the scope ends. While off, a walk or a search moves through the rows
// without every grid and detail following each step; at the end each dataset announces its
// state and record once, so what the window shows is where the dataset really is.
class ControlsOff {
public:
  explicit ControlsOff(std::initializer_list<Dataset *> datasets);
  explicit ControlsOff(std::vector<Dataset *> datasets);
  ~ControlsOff();
  ControlsOff(const ControlsOff &) = delete;
  ControlsOff &operator=(const ControlsOff &) = delete;

private:
  std::vector<Dataset *> datasets_;
};

} // namespace quenda::db
