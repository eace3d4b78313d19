// The one number type of both programs and its arithmetic rules.
//
// Every variable is a 32-bit Single. Expressions are evaluated in double and
// rounded to Single (nearest, ties to even) when stored; `store` is that
// rounding, with the overflow check a store makes.
#pragma once

#include <cstdint>

namespace textrt {

using Single = float;

// Rounds a double expression to Single as a store does. Raises 6 (Overflow)
// when the value is beyond the Single range (or not a number).
Single store(double value);

// a / b as a statement evaluates it: 11 (Division by zero) for a non-zero a
// over 0, 6 (Overflow) for 0 / 0 or a quotient beyond the Single range.
double divide(double a, double b);

// The greatest whole number not above x, as a Single (-2.5 gives -3).
Single floor_value(double x);

// A whole-number argument (count, position, row, colour, ...): x rounded to
// the nearest integer, ties to even. Raises 6 outside -32768..32767.
int16_t whole_number(double x);

}  // namespace textrt
