#include "textrt/single.h"

#include <cmath>

#include "textrt/error.h"

namespace textrt {

namespace {

// Doubles of this magnitude or more round to infinity as a Single: the largest
// Single plus half its last place (the tie goes up, its significand is odd).
constexpr double kSingleOverflow = 0x1.ffffffp127;

bool beyond_single(double value) { return !(std::fabs(value) < kSingleOverflow); }

}  // namespace

Single store(double value) {
  if (beyond_single(value)) raise_error(kOverflow);
  return static_cast<Single>(value);
}

double divide(double a, double b) {
  if (b == 0) raise_error(a != 0 ? kDivisionByZero : kOverflow);
  double quotient = a / b;
  if (beyond_single(quotient)) raise_error(kOverflow);
  return quotient;
}

Single floor_value(double x) { return store(std::floor(x)); }

int16_t whole_number(double x) {
  // Rows, columns and file numbers are whole already: nothing to round.
  if (x >= -32768 && x <= 32767) {
    const int16_t whole = static_cast<int16_t>(x);
    if (whole == x) return whole;
  }
  if (std::isnan(x)) raise_error(kOverflow);
  double rounded = std::nearbyint(x);  // default rounding: nearest, ties to even
  if (rounded < -32768 || rounded > 32767) raise_error(kOverflow);
  return static_cast<int16_t>(rounded);
}

}  // namespace textrt
