#include "db/controls_off.h"
#include "db/dataset.h"

namespace quenda::db {

ControlsOff::ControlsOff(std::initializer_list<Dataset *> datasets)
    : ControlsOff(std::vector<Dataset *>(datasets)) {}

ControlsOff::ControlsOff(std::vector<Dataset *> datasets) : datasets_(std::move(datasets)) {
  for (Dataset *dataset : datasets_) dataset->disableControls();
}

ControlsOff::~ControlsOff() {
  for (auto it = datasets_.rbegin(); it != datasets_.rend(); ++it) {
    // Turning on announces the record, and a detail reads its rows then. When that read fails
    // (another workstation holds the database) the detail reads again on its master's next
    // move; the failure must not leave the other datasets silent, nor replace the error this
    // scope may be unwinding from.
    try {
      (*it)->enableControls();
    } catch (...) {
    }
  }
}

} // namespace quenda::db
