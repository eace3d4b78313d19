#include "stats/call_lines.h"

#include <array>
#include <cstring>
#include <string_view>

#include "textrt/code_page_437.h"

namespace norvane {

namespace {

// Bytes a JSON string can hold as they are: printable ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int b = 32; b < 127; ++b) plain[b] = b != '"' && b != '\\';
  return plain;
}();

// The most bytes one byte of text becomes: "\u001f".
constexpr std::size_t kMostPerByte = 6;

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

  // A JSON string of code page 437 bytes: each printable byte as its glyph
  // in UTF-8, a control byte as its \u escape, so none reaches a reader raw.
  void text(std::string_view bytes) {
    static const std::array<std::string, 256>& glyphs = textrt::cp437_glyphs();
    constexpr char kHex[] = "0123456789abcdef";
    put('"');
    for (unsigned char b : bytes) {
      if (kPlain[b]) {
        put(static_cast<char>(b));
      } else if (b == '"' || b == '\\') {
        put('\\');
        put(static_cast<char>(b));
      } else if (b < 32) {
        put("\\u00");
        put(kHex[b >> 4]);
        put(kHex[b & 15]);
      } else {
        const std::string& glyph = glyphs[b];
        std::memcpy(p_, glyph.data(), glyph.size());
        p_ += glyph.size();
      }
    }
    put('"');
  }

  void number(int64_t n) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* q = end;
    const bool negative = n < 0;
    uint64_t v = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    do {
      *--q = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (negative) *--q = '-';
    const auto length = static_cast<std::size_t>(end - q);
    std::memcpy(p_, q, length);
    p_ += length;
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

// Room for a text: its quotes and each byte at its longest.
std::size_t text_room(std::string_view t) { return 2 + kMostPerByte * t.size(); }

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
