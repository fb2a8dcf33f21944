// A flag set for the length of a scope: it holds `during` from the
// scope's start (unless left as it is) and `after` once the scope is left,
// whichever way it is left (a return, an exception).
//
//   ScopedFlag busy(busy_);                          // true, then false
//   ScopedFlag finished(done_, std::nullopt, true);  // as it is, then true
#pragma once

#include <optional>

namespace karvo {

class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag, std::optional<bool> during = true, bool after = false)
      : flag_(flag), after_(after) {
    if (during) flag_ = *during;
  }
  ~ScopedFlag() { flag_ = after_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
  bool after_;
};

}  // namespace karvo
