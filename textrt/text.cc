/*
 * Cuts, searches and joins byte strings. Counts and positions arrive as doubles, pass through
 * whole_number and are checked for range before they become string offsets, so a bad argument
 * raises an error instead of reaching the string.
 */
#include "textrt/text.h"

#include <algorithm>
#include <cstring>

#include "textrt/error.h"
#include "textrt/single.h"

namespace textrt {

namespace {

// A count argument: a whole number that may not be negative.
std::size_t count_argument(double n) {
  int16_t count = whole_number(n);
  // Must come before the cast, which would turn -1 into a huge count.
  if (count < 0) raise_error(kIllegalFunctionCall);
  return static_cast<std::size_t>(count);
}

}  // namespace

int16_t text_length(std::string_view t) { return static_cast<int16_t>(t.size()); }

Text text_left(std::string_view t, double n) {
  std::size_t count = count_argument(n);
  return Text(t.substr(0, count));
}

Text text_right(std::string_view t, double n) {
  // Without the limit, the subtraction below would wrap around for a count above the length.
  std::size_t count = std::min(count_argument(n), t.size());
  return Text(t.substr(t.size() - count));
}

Text text_mid(std::string_view t, double start, double n) {
  int16_t from = whole_number(start);
  int16_t count = whole_number(n);
  if (from < 1 || count < 0) raise_error(kIllegalFunctionCall);
  // For "abcdef", start 3 and n 2 give offset 2 and the text "cd".
  std::size_t offset = static_cast<std::size_t>(from) - 1;
  if (offset >= t.size()) return Text();
  return Text(t.substr(offset, static_cast<std::size_t>(count)));
}

int16_t text_find(std::string_view t, std::string_view p) {
  if (t.empty()) return 0;
  if (p.empty()) return 1;
  // Each place of the first byte, then the rest compared in place: the
  // texts looked for are a few bytes long.
  const char* const begin = t.data();
  // With 10 bytes in t and 3 in p, the last start is offset 7. Stopping there keeps at[k] inside
  // t.
  const char* const last = begin + (t.size() - std::min(p.size(), t.size()));  // the last start
  for (const char* at = begin; p.size() <= t.size() && at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, p[0], static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return 0;
    std::size_t k = 1;
    while (k < p.size() && at[k] == p[k]) ++k;
    if (k == p.size()) return static_cast<int16_t>(at - begin + 1);
  }
  return 0;
}

Text text_join(std::string_view a, std::string_view b) {
  // Checked before anything is allocated; a result of exactly kMaxTextLength bytes is still
  // allowed.
  if (a.size() + b.size() > kMaxTextLength) raise_error(kIllegalFunctionCall);
  Text joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

bool text_equal(std::string_view a, std::string_view b) { return a == b; }

Text char_text(double n) {
  int16_t code = whole_number(n);
  if (code < 0 || code > 255) raise_error(kIllegalFunctionCall);
  return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

}  // namespace textrt
