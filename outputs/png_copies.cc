// The pictures: each ANSI bulletin rendered by libansilove in its code page
// 437 font, 80 columns of 8x16 cells.
#include <sys/mman.h>

#include <cstring>

#include "outputs/ansi_screen.h"
#include "outputs/ansilove_library.h"
#include "outputs/bulletin_copies.h"
#include "outputs/output_files.h"

namespace norvane {

namespace {

// The bytes libansilove is given: the bulletin's, with the board's macros
// left out (libansilove would draw them as text) and every colour sequence
// rewritten as one that sets the whole state from a reset. libansilove adds
// 8 to the foreground for each "1" it reads while bold is already on, so
// "ESC [31;40;1m" after a bold white would come out dark red; a terminal
// shows bright red.
std::string renderer_input(std::string_view bulletin) {
  std::string out;
  out.reserve(bulletin.size());
  CellColours colours;
  AnsiReader reader(bulletin);
  AnsiItem item;
  while (reader.next(item)) {
    if (item.kind == AnsiItem::BoardMacro) continue;
    if (item.kind == AnsiItem::Sequence && item.final_byte == 'm') {
      apply_colour_sequence(item, colours);
      out += "\x1b[0;" + std::to_string(30 + colours.fg) + ';' + std::to_string(40 + colours.bg) +
             (colours.bold ? ";1m" : "m");
      continue;
    }
    out += item.bytes;
  }
  return out;
}

// Renders `input` to PNG bytes in `png`; an empty text or libansilove's
// reason. One drawing at a time: libansilove reads the parameters of a
// colour sequence with strtok, whose place is one for the whole process, so
// two drawings on two threads garble each other.
std::string render_png(const std::string& input, std::string& png) {
  if (input.empty()) return "nothing to draw";
  std::string unavailable;
  const Ansilove* ansilove = load_ansilove(&unavailable);
  if (ansilove == nullptr) return unavailable;
  // libansilove takes its input as a mapping of its own and unmaps it when
  // cleaned up, so the bytes go into an anonymous mapping.
  void* map =
      ::mmap(nullptr, input.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return std::strerror(errno);
  std::memcpy(map, input.data(), input.size());

  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove->init(&ctx, &options) != 0) {
    ::munmap(map, input.size());
    return "cannot start libansilove";
  }
  ctx.buffer = static_cast<std::uint8_t*>(map);
  ctx.maplen = input.size();
  ctx.length = input.size();
  options.columns = kScreenColumns;
  options.bits = 8;
  options.font = ANSILOVE_FONT_CP437;

  std::string error;
  if (ansilove->ansi(&ctx, &options) != 0) {
    error = ansilove->error(&ctx);
  } else {
    png.assign(reinterpret_cast<const char*>(ctx.png.buffer),
               static_cast<std::size_t>(ctx.png.length));
  }
  ansilove->clean(&ctx);
  return error;
}

}  // namespace

std::string write_png_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                             const textrt::FileMaker& files) {
  textrt::PendingFiles pending(files);
  const std::string error =
      write_copies(pending, bulletins, dir, ".png",
                   [](const AnsiBulletin&, const std::string&, const std::string& bytes,
                      std::string& png) { return render_png(renderer_input(bytes), png); });
  return error.empty() ? put_pending_in_place(pending) : error;
}

}  // namespace norvane
