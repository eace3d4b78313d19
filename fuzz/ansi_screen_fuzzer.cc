// The screen interpreter of the bulletin copies over arbitrary bytes, as a
// door list can put any bytes into a bulletin. Promises: it ends without a
// fault; the screen never passes its row limit and holds only the sixteen
// colours; bytes without any control code or "@" fill the rows in order, 80
// to a row.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "outputs/ansi_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const norvane::AnsiScreen screen = norvane::interpret_ansi(bytes);
  if (screen.rows.size() > static_cast<std::size_t>(norvane::kMaxScreenRows)) __builtin_trap();
  for (const norvane::ScreenRow& row : screen.rows) {
    for (const norvane::ScreenCell& cell : row) {
      if (cell.colours.fg > 7 || cell.colours.bg > 7) __builtin_trap();
    }
    (void)norvane::row_text(row);
  }
  if (bytes.find_first_of("\r\n\x1b@") != std::string_view::npos) return 0;
  const std::size_t columns = norvane::kScreenColumns;
  if (size > columns * norvane::kMaxScreenRows) return 0;
  if (screen.rows.size() != (size + columns - 1) / columns) __builtin_trap();
  for (std::size_t i = 0; i < size; ++i) {
    if (screen.rows[i / columns][i % columns].glyph != data[i]) __builtin_trap();
  }
  return 0;
}
