// When a timer's step over things that rarely change is worth running:
// when something it watches signalled a change, or when its longest
// interval passed since it last ran (what no signal covers: a file behind a
// registry value, a drive that cannot be watched without keeping it busy).
// The first call always runs. Times are millisecond tick counts and may
// wrap around.
#pragma once

#include <cstdint>

namespace karvo {

class RefreshGate {
 public:
  explicit RefreshGate(uint32_t longest_interval_ms) : interval_(longest_interval_ms) {}

  // True when the step is due; it then counts as run at `now`.
  bool Due(bool changed, uint32_t now) {
    if (!ran_ || changed || static_cast<uint32_t>(now - last_) >= interval_) {
      ran_ = true;
      last_ = now;
      return true;
    }
    return false;
  }

 private:
  uint32_t interval_;
  uint32_t last_ = 0;
  bool ran_ = false;
};

}  // namespace karvo
