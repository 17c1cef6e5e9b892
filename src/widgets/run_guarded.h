#pragma once
#include <functional>

namespace quenda {

// Runs a command started from a window: an error it raises is shown and the window stays
// usable; Abort stops it silently, as whoever raised it has already said why. True when the
// command ran to its end.
bool RunGuarded(const std::function<void()> &command);

} // namespace quenda
