// The progress bar's step after each examined item: back to 0 once it has
// reached 99, otherwise forward by 100 divided by the counted items
// (fractions add up). An empty folder or drive counts no items; the step is
// then taken as for one item, so no division by zero is made.
#pragma once

#include <cstdint>

namespace karvo::scan {

double ProgressAfterStep(double value, int64_t counted_items);

}  // namespace karvo::scan
