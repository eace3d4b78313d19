// Texts: byte strings of 0..32767 bytes of code page 437, never translated.
//
// A Text is a value; every operation returns a new text and leaves its
// arguments unchanged. Whole-number arguments are doubles converted with
// `whole_number` (single.h), so a Single can be passed as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textrt {

using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

int16_t text_length(std::string_view t);

// The first n bytes; all of t when n >= length. Raises 5 when n < 0.
Text text_left(std::string_view t, double n);

// The last n bytes; all of t when n >= length. Raises 5 when n < 0.
Text text_right(std::string_view t, double n);

// At most n bytes from 1-based position start; empty when start > length.
// Raises 5 when start < 1 or n < 0.
Text text_mid(std::string_view t, double start, double n);

// 1-based position of the first p in t; 0 when p does not occur; 0 when t is
// empty (even for an empty p); 1 when p is empty and t is not.
int16_t text_find(std::string_view t, std::string_view p);

// a followed by b. Raises 5 when the result would exceed 32767 bytes.
Text text_join(std::string_view a, std::string_view b);

bool text_equal(std::string_view a, std::string_view b);

// Byte classes of names and numbers: a..z folded to A..Z, the one letter case
// of DOS names (every other byte as it is), and the digits 0 to 9.
inline char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The one-byte text of code n. Raises 5 outside 0..255.
Text char_text(double n);

}  // namespace textrt
