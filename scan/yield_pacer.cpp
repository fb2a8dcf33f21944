#include "scan/yield_pacer.h"

#include <utility>

namespace karvo::scan {

YieldPacer::YieldPacer(std::function<void()> yield, std::function<uint32_t()> now_ms,
                       uint32_t interval_ms)
    : yield_(std::move(yield)), now_ms_(std::move(now_ms)), interval_ms_(interval_ms) {}

void YieldPacer::MaybeYield() {
  const uint32_t now = now_ms_ ? now_ms_() : 0;
  // Unsigned difference: right across the clock's wrap.
  if (ran_ && now - last_ < interval_ms_) return;
  ran_ = true;
  last_ = now;
  if (yield_) yield_();
  // A handler that ran long counts from its end.
  if (now_ms_) last_ = now_ms_();
}

}  // namespace karvo::scan
