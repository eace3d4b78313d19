#include "stats/call_lines.h"

#include <array>
#include <string_view>

#include "textrt/code_page_437.h"

namespace norvane {

namespace {

// A literal appended without a look at its length.
template <std::size_t N>
void put(std::string& out, const char (&literal)[N]) {
  out.append(literal, N - 1);
}

// Bytes a JSON string can hold as they are: printable ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int b = 32; b < 127; ++b) plain[b] = b != '"' && b != '\\';
  return plain;
}();

// A JSON string of code page 437 bytes: each printable byte as its glyph in
// UTF-8, a control byte as its \u escape, so none reaches a reader raw. Runs
// of plain bytes are appended at once.
void put_text(std::string& out, std::string_view bytes) {
  static const std::array<std::string, 256>& glyphs = textrt::cp437_glyphs();
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t run = i;
    while (run < bytes.size() && kPlain[static_cast<unsigned char>(bytes[run])]) ++run;
    out.append(bytes.data() + i, run - i);
    if (run == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[run]);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 32) {
      put(out, "\\u00");
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += glyphs[b];
    }
    i = run + 1;
  }
  out += '"';
}

void put_number(std::string& out, int64_t n) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  const bool negative = n < 0;
  uint64_t v = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

void put_bool(std::string& out, bool b) {
  if (b) {
    put(out, "true");
  } else {
    put(out, "false");
  }
}

// -1 stands for a value the log does not give.
void put_number_or_null(std::string& out, int64_t n) {
  if (n < 0) {
    put(out, "null");
  } else {
    put_number(out, n);
  }
}

void put_text_or_null(std::string& out, std::string_view t) {
  if (t.empty()) {
    put(out, "null");
  } else {
    put_text(out, t);
  }
}

}  // namespace

void append_call_json(const CallRecord& c, std::string& out) {
  put(out, "{\"node\":");
  put_number(out, c.node);
  put(out, ",\"date\":");
  put_text(out, c.date);
  put(out, ",\"time\":");
  put_text(out, c.time);
  put(out, ",\"name\":");
  put_text(out, c.name);
  put(out, ",\"city\":");
  put_text_or_null(out, c.city);
  put(out, ",\"speed\":");
  put_text(out, c.speed);
  put(out, ",\"graphics\":");
  if (c.graphics < 0) {
    put(out, "null");
  } else {
    put_bool(out, c.graphics == 1);
  }
  put(out, ",\"minutes\":");
  put_number_or_null(out, c.minutes);
  put(out, ",\"downloads\":");
  put_number(out, c.downloads);
  put(out, ",\"uploads\":");
  put_number(out, c.uploads);
  put(out, ",\"doors\":[");
  for (std::size_t i = 0; i < c.doors.size(); ++i) {
    if (i > 0) out += ',';
    put_text(out, c.doors[i].name);
  }
  put(out, "],\"door_minutes\":[");
  for (std::size_t i = 0; i < c.doors.size(); ++i) {
    if (i > 0) out += ',';
    put_number_or_null(out, c.doors[i].minutes);
  }
  put(out, "],\"files\":[");
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    const FileTransfer& f = c.files[i];
    if (i > 0) out += ',';
    if (f.direction == 'U') {
      put(out, "{\"direction\":\"upload\",\"name\":");
    } else {
      put(out, "{\"direction\":\"download\",\"name\":");
    }
    put_text(out, f.name);
    put(out, ",\"protocol\":");
    put_text_or_null(out, f.protocol == 0 ? std::string_view() : std::string_view(&f.protocol, 1));
    put(out, ",\"cps\":");
    put_number_or_null(out, f.cps);
    put(out, ",\"completed\":");
    put_bool(out, f.completed);
    out += '}';
  }
  put(out, "],\"messages\":");
  put_number(out, c.messages);
  put(out, ",\"comments\":");
  put_number(out, c.comments);
  put(out, ",\"bulletins\":");
  put_number(out, c.bulletins);
  put(out, ",\"paged\":");
  put_bool(out, c.paged);
  put(out, ",\"chat\":");
  put_bool(out, c.chat);
  put(out, ",\"new_user\":");
  put_bool(out, c.new_user);
  put(out, ",\"abnormal_logoff\":");
  put_bool(out, c.ending != CallEnding::Normal);
  switch (c.ending) {
    case CallEnding::Normal:
      put(out, ",\"ending\":\"normal\"");
      break;
    case CallEnding::Abnormal:
      put(out, ",\"ending\":\"abnormal\"");
      break;
    case CallEnding::NotClosed:
      put(out, ",\"ending\":\"not_closed\"");
      break;
  }
  put(out, ",\"end_date\":");
  put_text_or_null(out, c.end_date);
  put(out, ",\"end_time\":");
  put_text_or_null(out, c.end_time);
  put(out, "}\n");
}

}  // namespace norvane
