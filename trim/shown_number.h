// The number text of a Single that is written on every pass of the scan
// while its value changes only now and then, as the day counts of the
// status rows do.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textrt/number_text.h"
#include "textrt/single.h"

namespace kesti {

class ShownNumber {
 public:
  // number_text of x (sign, body, one blank), formed again only when x is
  // not the value of the last call. Valid until the next call.
  std::string_view text_of(textrt::Single x) {
    uint32_t bits = std::bit_cast<uint32_t>(x);
    if (!formed_ || bits != bits_) form(x, bits);
    return std::string_view(text_.data(), length_);
  }

 private:
  void form(textrt::Single x, uint32_t bits);

  bool formed_ = false;
  uint32_t bits_ = 0;  // of the value last formed, so that -0 and 0 differ
  std::size_t length_ = 0;
  std::array<char, textrt::kNumberTextMax + 1> text_{};
};

}  // namespace kesti
