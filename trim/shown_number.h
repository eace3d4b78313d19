// The number text of a Single that is written on every pass of the scan
// while its value changes only now and then, as the day counts of the
// status rows do.
#pragma once

#include <bit>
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
    if (!formed_ || bits != bits_) {
      text_ = textrt::NumberChars(x, textrt::NumberChars::kText);
      bits_ = bits;
      formed_ = true;
    }
    return text_.view();
  }

 private:
  bool formed_ = false;
  uint32_t bits_ = 0;  // of the value last formed, so that -0 and 0 differ
  textrt::NumberChars text_{0, textrt::NumberChars::kText};
};

}  // namespace kesti
