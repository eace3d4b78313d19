// The number conventions over arbitrary input, each checked against a plain
// model of its rule. The first byte chooses the operation:
//   0: parse_number of the rest (blanks, tabs, CR and LF ignored anywhere;
//      sign, digits with one point, an E or D exponent; decimal to double,
//      then to Single; 6 beyond the Single range);
//   1: number_string, number_text and format_number of a Single from 4 bytes
//      (seven digits rounded half up from the exact decimal value);
//   2: integer_string of a 32-bit integer;
//   3: whole_number of a double from 8 bytes (nearest, ties to even, 6
//      outside the 16-bit range);
//   4: divide of two Singles (11 for x/0, 6 for 0/0 and beyond the range).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "textrt/number_text.h"
#include "textrt/single.h"

namespace {

using textrt::Single;

template <class T>
T take(const uint8_t* data, size_t size) {
  T value{};
  std::memcpy(&value, data, std::min(size, sizeof value));
  return value;
}

using textrt::error_of;

bool ignored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The text a number reading takes in, in the form strtod reads, or nullopt
// for the "&" forms, which get only the general checks.
std::optional<std::string> number_shape(std::string_view t) {
  std::string s;
  for (char c : t)
    if (!ignored(c)) s.push_back(c);
  if (!s.empty() && s[0] == '&') return std::nullopt;
  std::string shape;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) shape.push_back(s[i++]);
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (digit(s[i])) {
      digits = true;
      shape.push_back(s[i]);
    } else if (s[i] == '.' && !point) {
      point = true;
      shape.push_back('.');
    } else {
      break;
    }
  }
  if (!digits) return std::string("0");
  if (i < s.size() && s[i] != 0 && std::strchr("EeDd", s[i])) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    size_t first = j;
    while (j < s.size() && digit(s[j])) exponent.push_back(s[j++]);
    if (j > first) shape += exponent;
  }
  return shape;
}

void check_parse(std::string_view t) {
  Single got = 0;
  int error = error_of([&] { got = textrt::parse_number(t); });
  std::optional<std::string> shape = number_shape(t);
  if (!shape) {
    FUZZ_CHECK(error == 0 || error == 6, "parse_number of an & form raised %d", error);
    return;
  }
  double value = std::strtod(shape->c_str(), nullptr);
  float expected = static_cast<float>(value);
  if (std::isinf(expected)) {
    FUZZ_CHECK(error == 6, "parse_number of %s gave %g, not error 6", shape->c_str(),
               static_cast<double>(got));
    return;
  }
  FUZZ_CHECK(error == 0, "parse_number of %s raised %d", shape->c_str(), error);
  if (std::fabs(value) < FLT_MIN) {  // denormals are free; the value is tiny either way
    FUZZ_CHECK(std::fabs(got) < FLT_MIN, "parse_number of %s gave %g", shape->c_str(),
               static_cast<double>(got));
    return;
  }
  FUZZ_CHECK(got == expected, "parse_number of %s gave %.9g, expected %.9g", shape->c_str(),
             static_cast<double>(got), static_cast<double>(expected));
}

// number_string by the rule: sign, then seven digits of the exact decimal
// value rounded half up on the eighth, trailing zeros dropped, plain form
// when e >= -7 and p <= 7, else d.dddE+xx.
std::string model_number_string(float x) {
  std::string out = std::signbit(x) && x != 0 ? "-" : " ";
  if (x == 0) return out + "0";
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%.150e", std::fabs(static_cast<double>(x)));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (digit(*p)) digits.push_back(*p);
  int exponent = std::atoi(p + 1);  // power of ten of the first digit
  std::string kept = digits.substr(0, 7);
  if (digits[7] >= '5') {
    int i = 6;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) {
      kept = "1000000";
      ++exponent;
    } else {
      ++kept[i];
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  int k = static_cast<int>(kept.size());
  int e = exponent - (k - 1);
  int before = e + k;
  if (e >= -7 && before <= 7) {
    if (before >= k) return out + kept + std::string(before - k, '0');
    if (before > 0) return out + kept.substr(0, before) + "." + kept.substr(before);
    return out + "." + std::string(-before, '0') + kept;
  }
  out += kept.substr(0, 1);
  if (k > 1) out += "." + kept.substr(1);
  int shown = before - 1;
  char tail[8];
  std::snprintf(tail, sizeof tail, "E%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
  return out + tail;
}

void check_number_forms(float x) {
  if (!std::isfinite(x)) return;
  std::string expected = model_number_string(x);
  textrt::Text got = textrt::number_string(x);
  FUZZ_CHECK(got == expected, "number_string of %.9g is '%s', expected '%s'",
             static_cast<double>(x), got.c_str(), expected.c_str());
  FUZZ_CHECK(textrt::number_text(x) == expected + " ", "number_text of %.9g",
             static_cast<double>(x));
  char buffer[textrt::kNumberTextMax + 8];
  std::memset(buffer, '#', sizeof buffer);
  size_t length = textrt::format_number(x, buffer);
  FUZZ_CHECK(std::string(buffer, length) == expected, "format_number of %.9g",
             static_cast<double>(x));
  FUZZ_CHECK(length < textrt::kNumberTextMax, "format_number wrote %zu bytes", length);
}

void check_integer_string(int32_t n) {
  std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : n);
  std::string expected = (n < 0 ? "-" : " ") + digits;
  FUZZ_CHECK(textrt::integer_string(n) == expected, "integer_string of %d", n);
}

void check_whole_number(double x) {
  int16_t got = 0;
  int error = error_of([&] { got = textrt::whole_number(x); });
  if (std::isnan(x)) return;
  double rounded = std::nearbyint(x);
  if (rounded < -32768 || rounded > 32767) {
    FUZZ_CHECK(error == 6, "whole_number of %.17g gave %d, not error 6", x, got);
    return;
  }
  FUZZ_CHECK(error == 0, "whole_number of %.17g raised %d", x, error);
  FUZZ_CHECK(got == rounded, "whole_number of %.17g gave %d", x, got);
}

void check_divide(float a, float b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  double got = 0;
  int error = error_of([&] { got = textrt::divide(a, b); });
  if (b == 0) {
    FUZZ_CHECK(error == (a != 0 ? 11 : 6), "%g / 0 raised %d", static_cast<double>(a), error);
    return;
  }
  double q = static_cast<double>(a) / static_cast<double>(b);
  if (std::isinf(static_cast<float>(q))) {
    FUZZ_CHECK(error == 6, "%g / %g raised %d, not 6", static_cast<double>(a),
               static_cast<double>(b), error);
    return;
  }
  FUZZ_CHECK(error == 0 && got == q, "%g / %g", static_cast<double>(a), static_cast<double>(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* rest = data + 1;
  size_t left = size - 1;
  switch (data[0] % 5) {
    case 0:
      check_parse(std::string_view(reinterpret_cast<const char*>(rest), left));
      break;
    case 1:
      check_number_forms(take<float>(rest, left));
      break;
    case 2:
      check_integer_string(take<int32_t>(rest, left));
      break;
    case 3:
      check_whole_number(take<double>(rest, left));
      break;
    case 4:
      check_divide(take<float>(rest, left),
                   take<float>(rest + std::min<size_t>(left, 4), left > 4 ? left - 4 : 0));
      break;
  }
  return 0;
}
