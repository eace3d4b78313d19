#include "stats/call_lines.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textrt/code_page_437.h"

namespace norvane {

namespace {

// The most bytes one byte of text becomes: "\u001f".
constexpr std::size_t kMostPerByte = 6;

// What each byte of code page 437 text becomes inside a JSON string: a
// printable byte its glyph in UTF-8, the quote and the backslash escaped, a
// control byte its \u escape, so none reaches a reader raw. Each entry is
// copied whole and the cursor moved by its length.
struct JsonByte {
  char bytes[8];
  std::size_t length;
};

const std::array<JsonByte, 256>& json_bytes() {
  static const std::array<JsonByte, 256> table = [] {
    const std::array<std::string, 256>& glyphs = textrt::cp437_glyphs();
    constexpr char kHex[] = "0123456789abcdef";
    std::array<JsonByte, 256> t{};
    for (int b = 0; b < 256; ++b) {
      std::string form;
      if (b == '"' || b == '\\') {
        form = {'\\', static_cast<char>(b)};
      } else if (b >= 32 && b < 127) {
        form = std::string(1, static_cast<char>(b));
      } else if (b < 32) {
        form = std::string("\\u00") + kHex[b >> 4] + kHex[b & 15];
      } else {
        form = glyphs[static_cast<std::size_t>(b)];
      }
      std::memcpy(t[static_cast<std::size_t>(b)].bytes, form.data(), form.size());
      t[static_cast<std::size_t>(b)].length = form.size();
    }
    return t;
  }();
  return table;
}

// Whether all eight bytes of `word` are printable ASCII other than the quote
// and the backslash: JSON holds them as they are.
bool all_plain(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = 0x8080808080808080;
  const auto has_zero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const uint64_t below_blank = (word - kOnes * 0x20) & ~word & kHigh;
  return ((word & kHigh) | below_blank | has_zero(word ^ (kOnes * '"')) |
          has_zero(word ^ (kOnes * '\\')) | has_zero(word ^ (kOnes * 0x7f))) == 0;
}

// Writes into room that call_json_bound has made sure of.
class Cursor {
 public:
  explicit Cursor(char* at) : p_(at) {}
  char* end() const { return p_; }

  template <std::size_t N>
  void put(const char (&literal)[N]) {
    std::memcpy(p_, literal, N - 1);
    p_ += N - 1;
  }
  void put(char c) { *p_++ = c; }

  void byte(const std::array<JsonByte, 256>& table, char c) {
    const JsonByte& j = table[static_cast<unsigned char>(c)];
    std::memcpy(p_, j.bytes, sizeof j.bytes);
    p_ += j.length;
  }

  // A JSON string of code page 437 bytes (json_bytes). Each byte's entry is
  // copied whole: its unused bytes land in room the bound keeps after every
  // text, and what follows overwrites them.
  void text(std::string_view bytes) {
    static const std::array<JsonByte, 256>& table = json_bytes();
    put('"');
    const char* b = bytes.data();
    const char* const end = b + bytes.size();
    // Eight plain bytes at a time, as they are; any other word byte by byte.
    for (uint64_t word; end - b >= 8; b += 8) {
      std::memcpy(&word, b, 8);
      if (all_plain(word)) {
        std::memcpy(p_, &word, 8);
        p_ += 8;
      } else {
        for (int k = 0; k < 8; ++k) byte(table, b[k]);
      }
    }
    for (; b < end; ++b) byte(table, *b);
    put('"');
  }

  void number(int64_t n) {
    if (n >= 0 && n < 100) {
      // Most counts of a call: one or two digits.
      if (n >= 10) *p_++ = static_cast<char>('0' + n / 10);
      *p_++ = static_cast<char>('0' + n % 10);
      return;
    }
    const std::to_chars_result r = std::to_chars(p_, p_ + 24, n);
    p_ = r.ptr;
  }

  void boolean(bool b) {
    if (b) {
      put("true");
    } else {
      put("false");
    }
  }

  // -1 stands for a value the log does not give.
  void number_or_null(int64_t n) {
    if (n < 0) {
      put("null");
    } else {
      number(n);
    }
  }

  void text_or_null(std::string_view t) {
    if (t.empty()) {
      put("null");
    } else {
      text(t);
    }
  }

 private:
  char* p_;
};

// Room for a text: its quotes, each byte at its longest, and the rest of
// the last byte's entry.
std::size_t text_room(std::string_view t) {
  return 2 + kMostPerByte * t.size() + sizeof(JsonByte::bytes);
}

}  // namespace

std::size_t call_json_bound(const CallRecord& c) {
  // The keys, the numbers (20 digits each at most) and the literals of the
  // object come well within 1024 bytes; a door within 64 and a file within
  // 160 beside their texts.
  std::size_t room = 1024 + text_room(c.date) + text_room(c.time) + text_room(c.name) +
                     text_room(c.city) + text_room(c.speed) + text_room(c.end_date) +
                     text_room(c.end_time);
  for (const DoorVisit& d : c.doors) room += 64 + text_room(d.name);
  for (const FileTransfer& f : c.files) room += 160 + text_room(f.name);
  return room;
}

char* write_call_json(const CallRecord& c, char* at) {
  Cursor out(at);
  out.put("{\"node\":");
  out.number(c.node);
  out.put(",\"date\":");
  out.text(c.date);
  out.put(",\"time\":");
  out.text(c.time);
  out.put(",\"name\":");
  out.text(c.name);
  out.put(",\"city\":");
  out.text_or_null(c.city);
  out.put(",\"speed\":");
  out.text(c.speed);
  out.put(",\"graphics\":");
  if (c.graphics < 0) {
    out.put("null");
  } else {
    out.boolean(c.graphics == 1);
  }
  out.put(",\"minutes\":");
  out.number_or_null(c.minutes);
  out.put(",\"downloads\":");
  out.number(c.downloads);
  out.put(",\"uploads\":");
  out.number(c.uploads);
  out.put(",\"doors\":[");
  for (std::size_t i = 0; i < c.doors.size(); ++i) {
    if (i > 0) out.put(',');
    out.text(c.doors[i].name);
  }
  out.put("],\"door_minutes\":[");
  for (std::size_t i = 0; i < c.doors.size(); ++i) {
    if (i > 0) out.put(',');
    out.number_or_null(c.doors[i].minutes);
  }
  out.put("],\"files\":[");
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    const FileTransfer& f = c.files[i];
    if (i > 0) out.put(',');
    if (f.direction == 'U') {
      out.put("{\"direction\":\"upload\",\"name\":");
    } else {
      out.put("{\"direction\":\"download\",\"name\":");
    }
    out.text(f.name);
    out.put(",\"protocol\":");
    out.text_or_null(f.protocol == 0 ? std::string_view() : std::string_view(&f.protocol, 1));
    out.put(",\"cps\":");
    out.number_or_null(f.cps);
    out.put(",\"completed\":");
    out.boolean(f.completed);
    out.put('}');
  }
  out.put("],\"messages\":");
  out.number(c.messages);
  out.put(",\"comments\":");
  out.number(c.comments);
  out.put(",\"bulletins\":");
  out.number(c.bulletins);
  out.put(",\"paged\":");
  out.boolean(c.paged);
  out.put(",\"chat\":");
  out.boolean(c.chat);
  out.put(",\"new_user\":");
  out.boolean(c.new_user);
  out.put(",\"abnormal_logoff\":");
  out.boolean(c.ending != CallEnding::Normal);
  switch (c.ending) {
    case CallEnding::Normal:
      out.put(",\"ending\":\"normal\"");
      break;
    case CallEnding::Abnormal:
      out.put(",\"ending\":\"abnormal\"");
      break;
    case CallEnding::NotClosed:
      out.put(",\"ending\":\"not_closed\"");
      break;
  }
  out.put(",\"end_date\":");
  out.text_or_null(c.end_date);
  out.put(",\"end_time\":");
  out.text_or_null(c.end_time);
  out.put("}\n");
  return out.end();
}

void append_call_json(const CallRecord& call, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + call_json_bound(call));
  char* const end = write_call_json(call, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace norvane
