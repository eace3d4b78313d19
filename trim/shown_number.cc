#include "trim/shown_number.h"

#include <cstring>

namespace kesti {

std::string_view ShownNumber::text_of(textrt::Single x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  if (!formed_ || bits != bits_) {
    length_ = textrt::format_number(x, text_.data());
    text_[length_++] = ' ';
    bits_ = bits;
    formed_ = true;
  }
  return std::string_view(text_.data(), length_);
}

}  // namespace kesti
