// The on-demand scan's yields as the program runs them. A walk yields at
// every entry and a file's read between its pieces, tens of thousands of
// times in a scan; a pass of the message loop costs a call into the system
// each time (under Wine, tens of microseconds). The pacer lets the message
// loop run at a yield when it last ran `interval_ms` ago or more, so the
// window, STOP SCAN and the timers are served that often and the scan pays
// for a pump only that often.
#pragma once

#include <cstdint>
#include <functional>

namespace karvo::scan {

// The longest the scan goes between two passes of the message loop (the
// window's answer stays well within 100 ms).
inline constexpr uint32_t kYieldIntervalMs = 10;

class YieldPacer {
 public:
  // `yield` runs the message loop once; `now_ms` is a millisecond clock
  // that may wrap around (GetTickCount).
  YieldPacer(std::function<void()> yield, std::function<uint32_t()> now_ms,
             uint32_t interval_ms = kYieldIntervalMs);

  // Runs the message loop when it is due. (Not "Yield": windows.h makes that a macro.)
  void MaybeYield();

 private:
  std::function<void()> yield_;
  std::function<uint32_t()> now_ms_;
  uint32_t interval_ms_;
  bool ran_ = false;
  uint32_t last_ = 0;
};

}  // namespace karvo::scan
