#include "stats/call_lines.h"

#include <array>
#include <string_view>

#include "textrt/code_page_437.h"

namespace norvane {

namespace {

// A JSON string of code page 437 bytes: each printable byte as its glyph in
// UTF-8, a control byte as its \u escape, so none reaches a reader raw.
void put_text(std::string& out, std::string_view bytes) {
  static const std::array<std::string, 256>& glyphs = textrt::cp437_glyphs();
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char b : bytes) {
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 32) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else if (b < 128 && b != 127) {
      out += static_cast<char>(b);
    } else {
      out += glyphs[b];
    }
  }
  out += '"';
}

void put_key(std::string& out, std::string_view key) {
  out += ',';
  out += '"';
  out += key;
  out += "\":";
}

void put_number(std::string& out, int64_t n) { out += std::to_string(n); }

void put_bool(std::string& out, bool b) { out += b ? "true" : "false"; }

// -1 stands for a value the log does not give.
void put_number_or_null(std::string& out, int64_t n) {
  if (n < 0) {
    out += "null";
  } else {
    put_number(out, n);
  }
}

void put_text_or_null(std::string& out, std::string_view t) {
  if (t.empty()) {
    out += "null";
  } else {
    put_text(out, t);
  }
}

constexpr const char* kEndings[] = {"normal", "abnormal", "not_closed"};

}  // namespace

void append_call_json(const CallRecord& c, std::string& out) {
  out += "{\"node\":";
  put_number(out, c.node);
  put_key(out, "date");
  put_text(out, c.date);
  put_key(out, "time");
  put_text(out, c.time);
  put_key(out, "name");
  put_text(out, c.name);
  put_key(out, "city");
  put_text_or_null(out, c.city);
  put_key(out, "speed");
  put_text(out, c.speed);
  put_key(out, "graphics");
  if (c.graphics < 0) {
    out += "null";
  } else {
    put_bool(out, c.graphics == 1);
  }
  put_key(out, "minutes");
  put_number_or_null(out, c.minutes);
  put_key(out, "downloads");
  put_number(out, c.downloads);
  put_key(out, "uploads");
  put_number(out, c.uploads);
  put_key(out, "doors");
  out += '[';
  for (std::size_t i = 0; i < c.doors.size(); ++i) {
    if (i > 0) out += ',';
    put_text(out, c.doors[i].name);
  }
  out += ']';
  put_key(out, "door_minutes");
  out += '[';
  for (std::size_t i = 0; i < c.doors.size(); ++i) {
    if (i > 0) out += ',';
    put_number_or_null(out, c.doors[i].minutes);
  }
  out += ']';
  put_key(out, "files");
  out += '[';
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    const FileTransfer& f = c.files[i];
    if (i > 0) out += ',';
    out += "{\"direction\":";
    out += f.direction == 'U' ? "\"upload\"" : "\"download\"";
    put_key(out, "name");
    put_text(out, f.name);
    put_key(out, "protocol");
    put_text_or_null(out, f.protocol == 0 ? std::string_view() : std::string_view(&f.protocol, 1));
    put_key(out, "cps");
    put_number_or_null(out, f.cps);
    put_key(out, "completed");
    put_bool(out, f.completed);
    out += '}';
  }
  out += ']';
  put_key(out, "messages");
  put_number(out, c.messages);
  put_key(out, "comments");
  put_number(out, c.comments);
  put_key(out, "bulletins");
  put_number(out, c.bulletins);
  put_key(out, "paged");
  put_bool(out, c.paged);
  put_key(out, "chat");
  put_bool(out, c.chat);
  put_key(out, "new_user");
  put_bool(out, c.new_user);
  put_key(out, "abnormal_logoff");
  put_bool(out, c.ending != CallEnding::Normal);
  put_key(out, "ending");
  out += '"';
  out += kEndings[static_cast<int>(c.ending)];
  out += '"';
  put_key(out, "end_date");
  put_text_or_null(out, c.end_date);
  put_key(out, "end_time");
  put_text_or_null(out, c.end_time);
  out += "}\n";
}

}  // namespace norvane
