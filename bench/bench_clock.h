// Timing for the Windows benchmarks that drive the program from outside:
// a millisecond clock of the performance counter and a percentile of a set
// of timings.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace karvo::test {

inline double NowMs() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The value at fraction `p` (0.5 the median) of `v`, which is not empty.
inline double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

}  // namespace karvo::test
