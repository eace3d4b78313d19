/*
 * Formats a number, adds one blank and records its bits.
 */
#include "trim/shown_number.h"

namespace kesti {

void ShownNumber::form(textrt::Single x, uint32_t bits) {
  length_ = textrt::format_number(x, text_.data());
  text_[length_++] = ' ';
  bits_ = bits;
  formed_ = true;
}

}  // namespace kesti
