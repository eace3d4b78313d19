#include "textrt/number_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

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
