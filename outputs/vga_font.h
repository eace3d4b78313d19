// The code page 437 glyphs of the web pages: libansilove's IBM PC font, the
// one --png draws with, as a WOFF font of 8x16 cells (tools/vga-font/make-font
// makes outputs/vga_font.cc).
#pragma once

namespace norvane {

// The font as base64, for a data: URL.
extern const char kVgaFontWoffBase64[];

}  // namespace norvane
