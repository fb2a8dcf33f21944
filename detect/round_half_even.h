// Rounding to the nearest whole number, halves to the even neighbour, as the
// heuristics' positions and number conversions round.
#pragma once

#include <cmath>

namespace karvo {

inline double RoundHalfEven(double x) {
  const double floor = std::floor(x);
  const double rest = x - floor;
  if (rest > 0.5) return floor + 1;
  if (rest < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace karvo
