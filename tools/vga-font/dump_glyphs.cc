// Prints the 256 glyphs that libansilove draws for code page 437 (its
// IBM PC 80x25 font, 8x16 cells), one line each: the byte, the Unicode code
// point the screen shows for it, and sixteen rows of eight pixels as hex.
// Built and run by tools/vga-font/make-font.
#include <ansilove.h>
#include <png.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "textrt/code_page_437.h"

namespace {

// The first code point of a UTF-8 text.
unsigned code_point(const std::string& utf8) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (b(0) < 0x80) return b(0);
  if (b(0) < 0xe0) return (b(0) & 0x1fu) << 6 | (b(1) & 0x3fu);
  return (b(0) & 0x0fu) << 12 | (b(1) & 0x3fu) << 6 | (b(2) & 0x3fu);
}

}  // namespace

int main() {
  // 256 cells in libansilove's binary form (glyph, attribute), bright white
  // on black, 80 to a row.
  constexpr int kColumns = 80;
  constexpr int kRows = 4;
  const std::size_t size = kColumns * kRows * 2;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return 1;
  auto* cells = static_cast<unsigned char*>(map);
  for (int i = 0; i < kColumns * kRows; ++i) {
    cells[2 * i] = static_cast<unsigned char>(i < 256 ? i : ' ');
    cells[2 * i + 1] = 0x0f;
  }
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) return 1;
  ctx.buffer = cells;
  ctx.maplen = size;
  ctx.length = size;
  options.columns = kColumns;
  options.bits = 8;
  options.font = ANSILOVE_FONT_CP437;
  if (ansilove_binary(&ctx, &options) != 0) {
    std::fprintf(stderr, "libansilove: %s\n", ansilove_error(&ctx));
    return 1;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, ctx.png.buffer, ctx.png.length)) return 1;
  png.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return 1;
  if (png.width != kColumns * 8) return 1;
  const auto& glyphs = textrt::cp437_glyphs();
  for (int g = 0; g < 256; ++g) {
    const int x0 = g % kColumns * 8;
    const int y0 = g / kColumns * 16;
    std::printf("%02x %04x ", g, code_point(glyphs[static_cast<std::size_t>(g)]));
    for (int y = 0; y < 16; ++y) {
      unsigned row = 0;
      for (int x = 0; x < 8; ++x) {
        row = row << 1 | (pixels[static_cast<std::size_t>(y0 + y) * png.width + x0 + x] > 127);
      }
      std::printf("%02x", row);
    }
    std::printf("\n");
  }
  ansilove_clean(&ctx);
  return 0;
}
