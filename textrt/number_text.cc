#include "textrt/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "textrt/error.h"

namespace textrt {

namespace {

constexpr uint32_t kSevenDigits = 10000000;      // 10^7
constexpr float kExactWholeLimit = 16777216.0f;  // 2^24

// The exact decimal expansion of any finite float has at most 112 significant
// digits, so this many after the first makes the printed digits exact.
constexpr int kExactPrecision = 120;

// Writes the body of a non-zero magnitude whose first eight significant
// digits are `eight` (10^7 <= eight < 10^8), the first one standing at the
// power of ten `lead`. Returns the end of the written body.
char* write_body(uint32_t eight, int lead, char* out) {
  uint32_t kept = eight / 10 + (eight % 10 >= 5 ? 1 : 0);  // half up on the 8th digit
  if (kept == kSevenDigits) {
    kept /= 10;
    ++lead;
  }
  int k = 7;
  while (kept % 10 == 0) {
    kept /= 10;
    --k;
  }
  char digits[7];
  for (int i = k - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }
  int e = lead - (k - 1);  // power of ten of the last kept digit
  int p = e + k;           // digits before the decimal point
  if (e >= -7 && p <= 7) {
    if (p >= k) {
      for (int i = 0; i < k; ++i) *out++ = digits[i];
      for (int i = k; i < p; ++i) *out++ = '0';
    } else if (p > 0) {
      for (int i = 0; i < p; ++i) *out++ = digits[i];
      *out++ = '.';
      for (int i = p; i < k; ++i) *out++ = digits[i];
    } else {
      *out++ = '.';
      for (int i = 0; i < -p; ++i) *out++ = '0';
      for (int i = 0; i < k; ++i) *out++ = digits[i];
    }
    return out;
  }
  *out++ = digits[0];
  if (k > 1) {
    *out++ = '.';
    for (int i = 1; i < k; ++i) *out++ = digits[i];
  }
  int exponent = p - 1;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  exponent = std::abs(exponent);
  *out++ = static_cast<char>('0' + exponent / 10);  // a Single's exponent has two digits
  *out++ = static_cast<char>('0' + exponent % 10);
  return out;
}

// "00" to "99", for writing whole numbers two digits at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The body of a whole number 1 <= n < 2^24, from its own digits: below 10^7
// they are the body as they stand.
char* write_whole(uint32_t n, char* out) {
  if (n >= kSevenDigits) return write_body(n, 7, out);
  // The digit count: one, and one more for each power of ten n reaches,
  // compared side by side rather than a power at a time.
  int k = 1 + (n >= 10) + (n >= 100) + (n >= 1000) + (n >= 10000) + (n >= 100000) + (n >= 1000000);
  char* end = out + k;
  for (; n >= 10; n /= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (n % 100)], 2);
  }
  if (end > out) *--end = static_cast<char>('0' + n);
  return out + k;
}

// The first eight significant digits of `scientific` ("d.ddd...de[+-]xx" with
// `precision` digits after the point) and the power of ten of the first.
void leading_digits(const char* scientific, const char* end, int precision, uint32_t& eight,
                    int& lead) {
  eight = static_cast<uint32_t>(scientific[0] - '0');
  for (int i = 2; i < 9; ++i) eight = eight * 10 + static_cast<uint32_t>(scientific[i] - '0');
  const char* mark = scientific + 2 + precision;  // the 'e'
  lead = 0;
  std::from_chars(mark[1] == '+' ? mark + 2 : mark + 1, end, lead);
}

// Digits 8 to 17 of a correctly rounded seventeen-digit form: only at
// "5000000000" (or "4999999999") can the exact value lie on the other side of
// the half that rounds the seventh digit.
bool near_a_tie(const char* scientific) {
  const char* tail = scientific + 8;  // the eighth digit
  char rest = tail[0] == '5' ? '0' : tail[0] == '4' ? '9' : 'x';
  for (int i = 1; i < 10; ++i) {
    if (tail[i] != rest) return false;
  }
  return true;
}

// Any other finite non-zero magnitude. Seventeen significant digits decide
// the first eight, unless they stand near a tie; then the exact decimal
// expansion does.
char* write_general(float magnitude, char* out) {
  constexpr int kNearPrecision = 16;
  char near[kNearPrecision + 16];
  auto result = std::to_chars(near, near + sizeof near, static_cast<double>(magnitude),
                              std::chars_format::scientific, kNearPrecision);
  uint32_t eight = 0;
  int lead = 0;
  if (!near_a_tie(near)) {
    leading_digits(near, result.ptr, kNearPrecision, eight, lead);
    return write_body(eight, lead, out);
  }
  char exact[kExactPrecision + 16];
  result = std::to_chars(exact, exact + sizeof exact, static_cast<double>(magnitude),
                         std::chars_format::scientific, kExactPrecision);
  leading_digits(exact, result.ptr, kExactPrecision, eight, lead);
  return write_body(eight, lead, out);
}

// Reads the characters of a number, skipping blanks, tabs, CR and LF wherever
// they stand. `peek` is 0 at the end of the text.
class NumberReader {
 public:
  explicit NumberReader(std::string_view t) : t_(t) {}

  char peek() {
    while (at_ < t_.size() && is_ignored(t_[at_])) ++at_;
    return at_ < t_.size() ? t_[at_] : '\0';
  }
  void skip() { ++at_; }
  bool take(char upper) {
    char c = peek();
    if (c != upper && c != upper + ('a' - 'A')) return false;
    skip();
    return true;
  }

 private:
  static bool is_ignored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  std::string_view t_;
  std::size_t at_ = 0;
};

int digit_value(char c, int base) {
  int value = -1;
  if (is_digit(c)) value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// "&H..." base 16, "&O..." or "&..." base 8, after the "&".
Single parse_radix(NumberReader& in) {
  int base = in.take('H') ? 16 : 8;
  if (base == 8) in.take('O');
  double value = 0;
  for (int d; (d = digit_value(in.peek(), base)) >= 0; in.skip()) value = value * base + d;
  return store(value);
}

// Enough significant digits for a correctly rounded double; any further
// non-zero digit only breaks a tie and is kept as one more digit.
constexpr int kMaxMantissaDigits = 800;
constexpr int kExponentLimit = 100000;

// Digit strings of up to 15 digits and powers of ten up to 10^22 are exact
// doubles, so one multiplication or division of them rounds as correctly as
// the conversion of the whole text does.
constexpr int kExactDigits = 15;
constexpr int kExactPowerOfTen = 22;
constexpr auto kPowersOfTen = [] {
  std::array<double, kExactPowerOfTen + 1> powers{};
  double power = 1;
  for (double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

Single parse_decimal(NumberReader& in) {
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.skip();
  }
  // mantissa holds the significant digits M, the value is M * 10^scale.
  char mantissa[kMaxMantissaDigits + 2];
  int length = 0;
  int scale = 0;
  bool any_digit = false;
  bool dropped = false;
  bool after_point = false;
  for (char c = in.peek();; c = in.peek()) {
    if (c == '.' && !after_point) {
      after_point = true;
    } else if (is_digit(c)) {
      any_digit = true;
      if (length == 0 && c == '0') {
        if (after_point) --scale;
      } else if (length < kMaxMantissaDigits) {
        mantissa[length++] = c;
        if (after_point) --scale;
      } else {
        if (!after_point) ++scale;
        dropped = dropped || c != '0';
      }
    } else {
      break;
    }
    in.skip();
  }
  if (!any_digit) return 0;
  if (in.take('E') || in.take('D')) {
    bool negative_exponent = false;
    if (in.peek() == '+' || in.peek() == '-') {
      negative_exponent = in.peek() == '-';
      in.skip();
    }
    int exponent = 0;
    for (; is_digit(in.peek()); in.skip()) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (in.peek() - '0');
    }
    scale += negative_exponent ? -exponent : exponent;
  }
  if (length == 0) return 0;
  if (dropped) {
    mantissa[length++] = '1';
    --scale;
  }
  // Far beyond either end of the double range; the digit count cannot save it.
  if (scale + length > 400) raise_error(kOverflow);
  if (scale + length < -400) return 0;
  if (length <= kExactDigits && scale >= -kExactPowerOfTen && scale <= kExactPowerOfTen) {
    double whole = 0;
    for (int i = 0; i < length; ++i) whole = whole * 10 + (mantissa[i] - '0');
    double power = kPowersOfTen[std::abs(scale)];
    double exact = scale >= 0 ? whole * power : whole / power;
    return store(negative ? -exact : exact);
  }
  double value = 0;
  char text[kMaxMantissaDigits + 16];
  std::size_t used = 0;
  for (int i = 0; i < length; ++i) text[used++] = mantissa[i];
  text[used++] = 'e';
  used = static_cast<std::size_t>(std::to_chars(text + used, text + sizeof text, scale).ptr - text);
  auto result = std::from_chars(text, text + used, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (scale + length > 0) raise_error(kOverflow);
    return 0;
  }
  return store(negative ? -value : value);
}

// 10^0 to 10^19, exact as integers.
constexpr auto kWholePowers = [] {
  std::array<uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// A magnitude that is whole after scaling by 10^k for some k up to 12 (12.5,
// .25, 1.677722E+07): its exact decimal value is n * 10^-k with n an integer
// below 2^63, whose digits give the first eight. A float is s * 2^e with s
// odd; for e < 0 it has exactly -e decimals, and n = s * 5^-e. Returns
// nullptr when the magnitude has no such form.
char* write_scaled_whole(float magnitude, char* out) {
  constexpr int kMostScale = 12;
  uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 23 & 0xff);
  uint64_t n = bits & 0x7fffff;
  if (biased != 0) n |= 0x800000;  // the implicit leading bit
  int e = (biased == 0 ? 1 : biased) - 150;
  const int zeros = std::countr_zero(n);
  n >>= zeros;
  e += zeros;
  int k = 0;
  if (e >= 0) {
    if (e > 63 - static_cast<int>(std::bit_width(n))) return nullptr;
    n <<= e;
  } else {
    k = -e;
    if (k > kMostScale) return nullptr;
    for (int i = 0; i < k; ++i) n *= 5;
  }
  int digits = 1;
  while (digits < 20 && n >= kWholePowers[static_cast<std::size_t>(digits)]) ++digits;
  const uint64_t eight = digits <= 8 ? n * kWholePowers[static_cast<std::size_t>(8 - digits)]
                                     : n / kWholePowers[static_cast<std::size_t>(digits - 8)];
  return write_body(static_cast<uint32_t>(eight), digits - 1 - k, out);
}

// A magnitude below 2^24 with a fraction, from 2^-40 up: its exact value is
// s / 2^z with s below 2^24 and z at most 63, so s * 10^q / 2^z, for the q
// that puts the first digit at 10^7, is exact in 128 bits and its whole part
// holds the first eight digits. Returns nullptr for any other magnitude.
#if defined(__SIZEOF_INT128__)
char* write_binary_fraction(float magnitude, char* out) {
  uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 23 & 0xff);
  uint32_t s = bits & 0x7fffff;
  if (biased != 0) s |= 0x800000;  // the implicit leading bit
  const int e = (biased == 0 ? 1 : biased) - 150;
  if (s == 0 || e >= 0) return nullptr;
  const int top = static_cast<int>(std::bit_width(s)) - 1 + e;  // 2^top <= magnitude < 2^(top+1)
  if (top < -40 || top >= 24) return nullptr;
  // floor(top * log10 2) within one, less one: the power of ten of the first
  // digit or up to two below it, so that n has eight to ten digits.
  const int lead_below = ((top * 1233) >> 12) - 1;
  int q = 7 - lead_below;                        // 1 to 21
  __extension__ typedef unsigned __int128 Wide;  // GCC and clang on 64-bit machines
  const Wide power = q <= 19
                         ? Wide{kWholePowers[static_cast<std::size_t>(q)]}
                         : Wide{kWholePowers[19]} * kWholePowers[static_cast<std::size_t>(q - 19)];
  uint64_t n = static_cast<uint64_t>((Wide{s} * power) >> -e);
  while (n >= 10 * uint64_t{kSevenDigits}) {
    n /= 10;  // the floor of a floor is the floor of the whole quotient
    --q;
  }
  return write_body(static_cast<uint32_t>(n), 7 - q, out);
}
#else
char* write_binary_fraction(float, char*) { return nullptr; }  // no 128-bit integers here
#endif

// The sign, and the body by one of the paths; `general` leaves out the
// scaled-whole and binary-fraction paths.
std::size_t format_with(Single x, char* out, bool general) {
  char* end = out;
  *end++ = std::signbit(x) && x != 0 ? '-' : ' ';
  float magnitude = std::fabs(x);
  if (magnitude == 0) {
    *end++ = '0';
  } else if (!std::isfinite(magnitude)) {
    // Never stored (a store raises Overflow); shown rather than misread.
    for (const char* c = std::isnan(magnitude) ? "NAN" : "INF"; *c != 0; ++c) *end++ = *c;
  } else if (magnitude < kExactWholeLimit &&
             static_cast<float>(static_cast<uint32_t>(magnitude)) == magnitude) {
    end = write_whole(static_cast<uint32_t>(magnitude), end);
  } else if (char* scaled = general ? nullptr : write_scaled_whole(magnitude, end)) {
    end = scaled;
  } else if (char* fraction = general ? nullptr : write_binary_fraction(magnitude, end)) {
    end = fraction;
  } else {
    end = write_general(magnitude, end);
  }
  return static_cast<std::size_t>(end - out);
}

}  // namespace

std::size_t format_number(Single x, char* out) { return format_with(x, out, false); }

std::size_t format_number_general(Single x, char* out) { return format_with(x, out, true); }

Text number_string(Single x) { return Text(NumberChars(x, NumberChars::kString).view()); }

Text number_text(Single x) { return Text(NumberChars(x, NumberChars::kText).view()); }

Text integer_string(int32_t n) {
  char buffer[16];
  char* end = buffer + sizeof buffer;
  char* begin = end;
  int64_t magnitude = std::abs(static_cast<int64_t>(n));
  do {
    *--begin = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *--begin = n < 0 ? '-' : ' ';
  return Text(begin, static_cast<std::size_t>(end - begin));
}

namespace {

// Blanks and digits alone, up to a byte that neither goes on a number nor is
// skipped in one, as the log's counts, minutes and rates are: the whole
// number of their digits, exact below 10^7. False for any other text, which
// the reader takes.
bool parse_blanks_and_digits(std::string_view t, Single& value) {
  uint32_t n = 0;
  int digits = 0;
  for (char c : t) {
    if (is_digit(c)) {
      if (++digits > 7) return false;
      n = n * 10 + static_cast<uint32_t>(c - '0');
    } else if (c != ' ') {
      // A byte that may go on or start a number, or that the reader skips.
      constexpr std::string_view kOthers = ".EeDd&+-\t\r\n";
      if (kOthers.find(c) != std::string_view::npos) return false;
      break;
    }
  }
  value = static_cast<Single>(n);
  return true;
}

}  // namespace

Single parse_number(std::string_view t) {
  Single value;
  if (parse_blanks_and_digits(t, value)) return value;
  return parse_number_general(t);
}

Single parse_number_general(std::string_view t) {
  NumberReader in(t);
  if (in.peek() == '&') {
    in.skip();
    return parse_radix(in);
  }
  return parse_decimal(in);
}

std::string_view CountText::text_of(Single x) {
  constexpr Single kMostCounted = 9999999;  // the last of seven digits
  constexpr Single kLongestStep = 9999;
  if (shows(x)) return std::string_view(chars_, length_);
  if (counting_ && x == value_ + 1 && x <= kMostCounted) {
    // " 123 ": the digits before the trailing blank, carried from the last.
    std::size_t k = length_ - 2;
    while (k > 0 && chars_[k] == '9') chars_[k--] = '0';
    if (k > 0) {
      ++chars_[k];
    } else {
      // All nines: one digit more, a 1 after the sign.
      chars_[length_ - 1] = '0';
      chars_[length_++] = ' ';
      chars_[1] = '1';
    }
    value_ = x;
    return std::string_view(chars_, length_);
  }
  if (counting_ && x > value_ && x <= kMostCounted && x - value_ <= kLongestStep &&
      x == std::floor(x)) {
    // A longer step added into the digits, carried from the last; a carry
    // past the first digit formats anew.
    auto step = static_cast<uint32_t>(x - value_);
    std::size_t k = length_ - 2;
    while (step != 0 && k > 0) {
      uint32_t digit = static_cast<uint32_t>(chars_[k] - '0') + step % 10;
      step /= 10;
      if (digit >= 10) {
        digit -= 10;
        ++step;
      }
      chars_[k--] = static_cast<char>('0' + digit);
    }
    if (step == 0) {
      value_ = x;
      return std::string_view(chars_, length_);
    }
  }
  length_ = format_number(x, chars_);
  chars_[length_++] = ' ';
  counting_ = !std::signbit(x) && x <= kMostCounted && x == std::floor(x);
  value_ = x;
  return std::string_view(chars_, length_);
}

}  // namespace textrt
