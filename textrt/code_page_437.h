// Code page 437, the character set of the board's files and the DOS screen,
// as Unicode. One table serves the live terminal, web pages and data files.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace textrt {

// The UTF-8 glyph a DOS screen shows for each byte: the printable bytes as
// code page 437 has them, the control bytes 1..31 and 127 as their screen
// glyphs (1 is "☺", 27 "←"), and 0 as a blank.
const std::array<std::string, 256>& cp437_glyphs();

// `bytes` as UTF-8, each byte as its glyph.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace textrt
