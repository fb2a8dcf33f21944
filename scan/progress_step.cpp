/*
 * Advances the progress value once per examined item, wrapping to 0 at 99 and treating zero items
 * as one.
 */
#include "scan/progress_step.h"

namespace karvo::scan {

double ProgressAfterStep(double value, int64_t counted_items) {
  if (value >= 99) return 0;
  const int64_t divisor = counted_items > 0 ? counted_items : 1;
  return value + 100.0 / static_cast<double>(divisor);
}

}  // namespace karvo::scan
