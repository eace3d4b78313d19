#include "textrt/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/draws.h"
#include "textrt/error.h"

namespace textrt::testing {
namespace {

struct FormCase {
  Single value;
  const char* string;
  const char* text;
};

TEST(NumberFormsTest, TableOfForms) {
  const FormCase cases[] = {
      {0, " 0", " 0 "},
      {5, " 5", " 5 "},
      {-3, "-3", "-3 "},
      {12.5f, " 12.5", " 12.5 "},
      {0.25f, " .25", " .25 "},
      {-0.5f, "-.5", "-.5 "},
      {100, " 100", " 100 "},
      {1234567, " 1234567", " 1234567 "},
      {9999999, " 9999999", " 9999999 "},
      {10000000, " 1E+07", " 1E+07 "},
      {12345678, " 1.234568E+07", " 1.234568E+07 "},
      {1e20f, " 1E+20", " 1E+20 "},
      {0.1f, " .1", " .1 "},
      {1234.5678f, " 1234.568", " 1234.568 "},
      {store(200.0 / 3.0), " 66.66666", " 66.66666 "},
      {0.0000001f, " .0000001", " .0000001 "},
      {0.0000012f, " .0000012", " .0000012 "},
      {0.00000012f, " 1.2E-07", " 1.2E-07 "},
      {0.00000001f, " 1E-08", " 1E-08 "},
      {1234567.5f, " 1234568", " 1234568 "},
      {std::numeric_limits<float>::max(), " 3.402823E+38", " 3.402823E+38 "},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(number_string(c.value), c.string) << c.text;
    EXPECT_EQ(number_text(c.value), c.text) << c.text;
  }
}

// Ties on the eighth digit of the exact value go away from zero, never to even.
TEST(NumberFormsTest, EighthDigitRoundsHalfUp) {
  const FormCase cases[] = {
      {1234566.5f, " 1234567", " 1234567 "},         {-1234567.5f, "-1234568", "-1234568 "},
      {1234.5625f, " 1234.563", " 1234.563 "},  // exactly 1234.5625
      {-1234.5625f, "-1234.563", "-1234.563 "},      {12345665, " 1.234567E+07", " 1.234567E+07 "},
      {12345675, " 1.234568E+07", " 1.234568E+07 "}, {12345674, " 1.234567E+07", " 1.234567E+07 "},
      {16777215, " 1.677722E+07", " 1.677722E+07 "}, {10000004, " 1E+07", " 1E+07 "},
      {10000005, " 1.000001E+07", " 1.000001E+07 "},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(number_string(c.value), c.string) << c.text;
    EXPECT_EQ(number_text(c.value), c.text) << c.text;
  }
}

TEST(NumberFormsTest, PlainAndExponentBoundaries) {
  const FormCase cases[] = {
      {-0.0f, " 0", " 0 "},
      {0.5f, " .5", " .5 "},
      {1.5f, " 1.5", " 1.5 "},
      {-12345, "-12345", "-12345 "},
      {1000000, " 1000000", " 1000000 "},
      {-10000000, "-1E+07", "-1E+07 "},
      {20000000, " 2E+07", " 2E+07 "},
      {123456792, " 1.234568E+08", " 1.234568E+08 "},  // 123456789 is stored as this
      // 1E-14 is stored as 9.99999982451670044...E-15: the carry makes it 1E-14.
      {1e-14f, " 1E-14", " 1E-14 "},
      // The Single below it, 9.99999897748375...E-15.
      {0x1.6849b6p-47f, " 9.999999E-15", " 9.999999E-15 "},
      {0.000001f, " .000001", " .000001 "},  // 9.99999997475242707...E-07
      {0.0000005f, " .0000005", " .0000005 "},
      {0.00000005f, " 5E-08", " 5E-08 "},
      {1.5e-7f, " 1.5E-07", " 1.5E-07 "},
      {-2.5e-10f, "-2.5E-10", "-2.5E-10 "},
      {1e10f, " 1E+10", " 1E+10 "},
      {0.0625f, " .0625", " .0625 "},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(number_string(c.value), c.string) << c.text;
    EXPECT_EQ(number_text(c.value), c.text) << c.text;
  }
}

TEST(FormatNumberTest, WritesOnlyTheForm) {
  char buffer[kNumberTextMax + 4];
  std::memset(buffer, '#', sizeof buffer);
  std::size_t length = format_number(-12345678, buffer);
  EXPECT_EQ(std::string(buffer, length), "-1.234568E+07");
  EXPECT_EQ(buffer[length], '#');
  std::memset(buffer, '#', sizeof buffer);
  length = format_number(42, buffer);
  EXPECT_EQ(std::string(buffer, length), " 42");
  EXPECT_EQ(buffer[length], '#');
}

TEST(IntegerStringTest, SignAndDigits) {
  struct Case {
    int32_t n;
    const char* expected;
  };
  const Case cases[] = {
      {53, " 53"},
      {0, " 0"},
      {-1, "-1"},
      {-32768, "-32768"},
      {32767, " 32767"},
      {100000, " 100000"},
      {2147483647, " 2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_string(c.n), c.expected) << c.n;
  }
}

TEST(ParseNumberTest, Values) {
  struct Case {
    std::string t;
    Single expected;
  };
  const Case cases[] = {
      {"", 0},
      {"   42", 42},
      {"4 2", 42},
      {"12:30", 12},
      {"-3.5", -3.5f},
      {".5", 0.5f},
      {"1E3", 1000},
      {"1e3", 1000},
      {"abc", 0},
      {" 0023", 23},
      {"+7", 7},
      {"- 5", -5},
      {"5 cps", 5},
      {"12ab", 12},
      {"-", 0},
      {".", 0},
      {"   ", 0},
      {"\t\r\n7\r\n", 7},
      {"1.2.3", 1.2f},
      {"1D2", 100},
      {"1d+2", 100},
      {"25E-2", 0.25f},
      {"1 E 2", 100},
      {"1E", 1},
      {"1E+", 1},
      {"2Ex", 2},
      {"0.1", 0.1f},
      {"1234.5678", 1234.5678f},
      {"16777217", 16777216},  // nearest Single, tie to even
      {"3.4028235E+38", std::numeric_limits<float>::max()},
      {"1E-50", 0},
      {"0.000", 0},
      {"&HFF", 255},
      {"&hff", 255},
      {"&H 1f", 31},
      {"&O17", 15},
      {"&17", 15},
      {"&19", 1},  // 9 is no octal digit
      {"&H", 0},
      {"&HG", 0},
      {"-&H10", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_number(c.t), c.expected) << "\"" << c.t << "\"";
  }
}

TEST(ParseNumberTest, ManyDigits) {
  // 900 ones then E-899: 1.111... to far beyond double precision, i.e. 10/9.
  std::string ones(900, '1');
  EXPECT_EQ(parse_number(ones + "E-899"), store(10.0 / 9.0));
  // Leading zeros after the point only move the point.
  EXPECT_EQ(parse_number("." + std::string(399, '0') + "5E400"), 5);
  EXPECT_EQ(parse_number(std::string(30, '0') + "7"), 7);
}

// The fast path for blanks and digits reads what the reader reads, on texts
// of the bytes a number is made of and the bytes that stop one or are
// skipped in one, with the sign of zero kept apart.
TEST(ParseNumberTest, FastPathReadsWhatTheReaderReads) {
  const std::string alphabet = std::string("0123456789     .EeDd&Hh+-\t\r\n:xA,)(") + '\0';
  test_support::Draws draws(99);
  std::vector<std::string> texts = {"",         " ",       "0",      "9999999", "10000000",
                                    "12345678", "0000001", "  15  ", "1 2 3",   "120 ",
                                    "12:30",    "5x",      "-0",     "7-"};
  for (int n = 0; n < 50000; ++n) texts.push_back(draws.text(alphabet, 9));
  for (const std::string& t : texts) {
    Single fast = 0;
    Single reader = 0;
    const int fast_error = error_of([&] { fast = parse_number(t); });
    const int reader_error = error_of([&] { reader = parse_number_general(t); });
    ASSERT_EQ(fast_error, reader_error) << "[" << t << "]";
    ASSERT_EQ(fast, reader) << "[" << t << "]";
    ASSERT_EQ(std::signbit(fast), std::signbit(reader)) << "[" << t << "]";
  }
}

TEST(ParseNumberTest, BeyondTheSingleRangeOverflows) {
  const std::string texts[] = {
      "1E39",
      "-1E39",
      "3.5E38",
      "1E400",
      "1D99999999",
      std::string(40, '9'),
      "&H" + std::string(33, 'F'),
  };
  for (const std::string& t : texts) {
    EXPECT_EQ(error_of([&] { parse_number(t); }), kOverflow) << t;
  }
  EXPECT_EQ(error_of([] { parse_number("1E-400"); }), 0);
}

}  // namespace
}  // namespace textrt::testing

namespace textrt::testing {
namespace {

std::string formed(std::size_t (*form)(Single, char*), Single x) {
  char buffer[kNumberTextMax];
  return std::string(buffer, form(x, buffer));
}

// The integer paths give the general path's text for every value they take:
// decimals of up to five digits at every scale, halves and quarters, powers
// of two and of ten, quotients of small counts (a rate's or a call's
// average), neighbours of values just above and below a half, the ends of the
// ranges, and random bit patterns.
TEST(FormatNumberTest, FastPathsMatchTheGeneralPath) {
  std::vector<Single> values;
  for (int n = 0; n < 100000; n += 1 + n / 1000) {
    for (double scale = 1; scale <= 1e14; scale *= 10) {
      values.push_back(static_cast<Single>(n / scale));
      values.push_back(static_cast<Single>(n * scale));
    }
    const auto f = static_cast<Single>(n);
    values.push_back(f + 0.5f);
    values.push_back(f + 0.25f);
    values.push_back(f / 1024.0f);
  }
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  for (int total = 1; total < 3000; total += 7) {
    for (int count = 1; count < 400; count += 3) {
      values.push_back(static_cast<Single>(total) / static_cast<Single>(count));
    }
  }
  for (double half : {1.0000005, 2.5000005, 12.345675, 0.12345675, 1.2345675e-9, 9.9999995e5}) {
    const auto near = static_cast<Single>(half);
    values.push_back(near);
    values.push_back(std::nextafter(near, 0.0f));
    values.push_back(std::nextafter(near, 1e30f));
  }
  for (Single v : {16777215.0f, 16777216.0f, 16777218.0f, 9999999.0f, 10000000.0f, 99999995.0f,
                   FLT_MAX, FLT_MIN, 9.223372e18f, 9.2233725e18f, 1.0e19f, 0.1f, 1.0e-7f}) {
    values.push_back(v);
  }
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1664525u + 1013904223u;
    Single v;
    std::memcpy(&v, &state, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  for (Single v : values) {
    for (Single x : {v, -v}) {
      ASSERT_EQ(formed(format_number, x), formed(format_number_general, x)) << std::hexfloat << x;
    }
  }
}

// Counted up or set anew, a count's text is always its number_text form.
TEST(CountTextTest, CountedTextIsTheNumberText) {
  CountText count;
  auto check = [&](Single x) { ASSERT_EQ(std::string(count.text_of(x)), number_text(x)) << x; };
  for (Single x = 0; x < 2000; x += 1) check(x);
  for (Single start : {9.0f, 99.0f, 999998.0f, 9999990.0f, 16777190.0f}) {
    for (int k = 0; k < 20; ++k) check(start + static_cast<Single>(k));
  }
  // Jumps, falls, fractions, negatives and the start again.
  for (Single x : {5.0f, 4.0f, 5.0f, 6.5f, 7.5f, 8.0f, 9.0f, -1.0f, 0.0f, 1.0f, -0.0f, 1.0f, 1e10f,
                   1e10f + 1, 0.0f, 1.0f}) {
    check(x);
  }
  // Steps of a few minutes, now and then of thousands, over every power of
  // ten and past the last counted; steps too long to count up.
  for (Single x : {9990.0f, 10001.0f, 20000.0f, 29999.0f, 9999990.0f, 10000005.0f, 99.0f, 10098.0f,
                   9.0f, 10008.0f}) {
    check(x);
  }
  test_support::Draws draws(3);
  Single total = 0;
  for (int n = 0; n < 30000; ++n) {
    total += static_cast<Single>(draws.below(n % 7 == 0 ? 12000 : 60));
    check(total);
  }
}

}  // namespace
}  // namespace textrt::testing
