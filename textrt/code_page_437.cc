/*
 * Builds a table of 256 UTF-8 glyphs at the first call and converts text by looking up each byte
 * in it. Control bytes take fixed glyphs, 32 to 126 stand for themselves, and iconv supplies 128
 * to 255.
 */
#include "textrt/code_page_437.h"

#include <iconv.h>

namespace textrt {

namespace {

// The glyphs of the control bytes, which iconv passes on as control codes.
constexpr std::array<const char*, 32> kControlGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

std::array<std::string, 256> make_glyphs() {
  std::array<std::string, 256> glyphs;
  iconv_t cd = iconv_open("UTF-8", "CP437");
  for (int b = 0; b < 256; ++b) {
    if (b < 32) {
      glyphs[b] = kControlGlyphs[b];
      continue;
    }
    if (b == 127) {
      glyphs[b] = "⌂";
      continue;
    }
    // Without a converter the upper bytes all become '?', so no entry is left empty.
    if (b < 127 || cd == reinterpret_cast<iconv_t>(-1)) {
      glyphs[b].assign(1, b < 127 ? static_cast<char>(b) : '?');
      continue;
    }
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* in_p = in;
    char* out_p = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    // Puts the converter back in its initial state, so each byte converts on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1)) {
      glyphs[b].assign(1, '?');
    } else {
      glyphs[b].assign(out, static_cast<std::size_t>(out_p - out));
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return glyphs;
}

}  // namespace

const std::array<std::string, 256>& cp437_glyphs() {
  static const std::array<std::string, 256> glyphs = make_glyphs();
  return glyphs;
}

std::string cp437_to_utf8(std::string_view bytes) {
  const auto& glyphs = cp437_glyphs();
  std::string utf8;
  utf8.reserve(bytes.size());
  // A plain char may be signed: byte 0x80 would then be index -128, outside the table.
  for (char c : bytes) utf8 += glyphs[static_cast<unsigned char>(c)];
  return utf8;
}

}  // namespace textrt
