// The printed forms of numbers and the reading of numbers from text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textrt/single.h"
#include "textrt/text.h"

namespace textrt {

// Longest `number_text` form: sign, 7 digits, point, "E+38", blank.
inline constexpr std::size_t kNumberTextMax = 16;

// The sign character (blank or "-") and the number body: at most seven
// significant digits, rounded half up from the exact decimal value, in the
// plain form or the exponent form ("1.234568E+07", ".25", "-.5").
Text number_string(Single x);

// `number_string` followed by one blank: the form every print of a Single takes.
Text number_text(Single x);

// Writes `number_string` of x to out (at least kNumberTextMax bytes) and
// returns its length; no allocation. Whole numbers below 2^24 take a fast path,
// numbers whole after scaling by a power of ten up to 10^12 an integer one, and
// other fractions from 2^-40 up one in 128-bit integers.
std::size_t format_number(Single x, char* out);
// The same through the general path alone (the exact decimal expansion), which
// the faster paths are tested against.
std::size_t format_number_general(Single x, char* out);

// A Single's printed form formed in place, without allocation, to be written
// as an item: number_string of x, or number_text with its trailing blank.
class NumberChars {
 public:
  enum Form { kString, kText };
  NumberChars() : NumberChars(0, kString) {}
  NumberChars(Single x, Form form) : length_(format_number(x, chars_)) {
    if (form == kText) chars_[length_++] = ' ';
  }
  std::string_view view() const { return std::string_view(chars_, length_); }
  operator std::string_view() const { return view(); }

 private:
  char chars_[kNumberTextMax + 1];
  std::size_t length_;
};

// The number_text form of a count that mostly goes up by a little, such as
// the lines read or the minutes: a whole number up to 9,999,999 up to 9,999
// above the last is counted up in its digits; any other value is formatted
// anew.
class CountText {
 public:
  std::string_view text_of(Single x);
  // Whether text_of(x) is the text it last gave: x has the bits of the last
  // value, and so its text.
  bool shows(Single x) const {
    return length_ != 0 && std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(value_);
  }

 private:
  Single value_ = 0;       // the value chars_ shows
  bool counting_ = false;  // value_ is a whole number from 0 to 9,999,999
  char chars_[kNumberTextMax + 1] = {};
  std::size_t length_ = 0;
};

// The sign character and the decimal digits of n (" 53", "-32768").
Text integer_string(int32_t n);

// The number at the start of t, 0 when there is none. Blanks, tabs, CR and LF
// are ignored anywhere in it; "&H" / "&O" / "&" read base 16 / 8. Raises 6
// when the value is beyond the Single range.
Single parse_number(std::string_view t);
// The same through the reader alone, which the fast path for blanks and
// digits is tested against.
Single parse_number_general(std::string_view t);

}  // namespace textrt
