/*
 * Checks the operations on texts: length, parts, search, joining, comparison and one-byte texts. A
 * text is a run of bytes with a length, so NUL and high bytes count like others, and places are
 * numbered from 1. Numeric arguments arrive as doubles and are first rounded to a whole number,
 * ties to even. A result outside sixteen bits raises kOverflow; one that fits but is out of range
 * for the call raises kIllegalFunctionCall.
 */
#include "textrt/text.h"

#include <gtest/gtest.h>

#include "tests/support/draws.h"
#include "textrt/error.h"

namespace textrt::testing {
namespace {

using namespace std::string_literals;

TEST(TextLengthTest, CountsEveryByte) {
  EXPECT_EQ(text_length(""), 0);
  EXPECT_EQ(text_length("ABC"), 3);
  // The s suffix keeps the bytes after the NUL; a plain literal would be cut off there and count
  // 1.
  EXPECT_EQ(text_length("A\0B\xFF"s), 4);
  EXPECT_EQ(text_length(Text(kMaxTextLength, 'x')), 32767);
}

TEST(TextLeftRightTest, Results) {
  struct Case {
    const char* t;
    double n;
    const char* left;
    const char* right;
  };
  // 1.5 rounds to 2 and 0.5 to 0, both ties going to the even number.
  const Case cases[] = {
      {"ABC", 5, "ABC", "ABC"},     {"ABC", 3, "ABC", "ABC"}, {"ABC", 2, "AB", "BC"},
      {"ABC", 0, "", ""},           {"", 4, "", ""},          {"ABC", 1.5, "AB", "BC"},
      {"ABC", 0.5, "", ""},         {"ABC", -0.5, "", ""},  // -0.5 is the whole number 0
      {"ABC", 32767, "ABC", "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_left(c.t, c.n), c.left) << c.t << " " << c.n;
    EXPECT_EQ(text_right(c.t, c.n), c.right) << c.t << " " << c.n;
  }
}

TEST(TextLeftRightTest, Failures) {
  struct Case {
    double n;
    int error;
  };
  // -0.6 rounds to -1 and is refused, unlike -0.5. -32768 still fits sixteen bits, so it is an
  // illegal count, not an overflow; 32767.5 rounds to 32768, which no longer fits.
  const Case cases[] = {
      {-1, kIllegalFunctionCall}, {-0.6, kIllegalFunctionCall}, {-32768, kIllegalFunctionCall},
      {70000, kOverflow},         {-70000, kOverflow},          {32767.5, kOverflow}};
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { text_left("ABC", c.n); }), c.error) << c.n;
    EXPECT_EQ(error_of([&] { text_right("ABC", c.n); }), c.error) << c.n;
  }
}

TEST(TextMidTest, Results) {
  struct Case {
    const char* t;
    double start;
    double n;
    const char* expected;
  };
  // A start past the end gives an empty text, not an error. Start 3.5 with count 1.5 is taken as 4
  // and 2, hence DE.
  const Case cases[] = {
      {"ABCDEF", 3, 2, "CD"},
      {"ABCDEF", 5, 9, "EF"},
      {"ABC", 4, 1, ""},
      {"ABC", 2, 0, ""},
      {"ABC", 1, 3, "ABC"},
      {"ABC", 3, 1, "C"},
      {"ABC", 32767, 5, ""},
      {"", 1, 1, ""},
      {"ABCDEF", 2.5, 1, "B"},
      {"ABCDEF", 3.5, 1.5, "DE"},
      {"ABCDEF", 1, 32767, "ABCDEF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_mid(c.t, c.start, c.n), c.expected) << c.t << " " << c.start << " " << c.n;
  }
}

TEST(TextMidTest, Failures) {
  struct Case {
    double start;
    double n;
    int error;
  };
  const Case cases[] = {
      {0, 1, kIllegalFunctionCall},   {-1, 1, kIllegalFunctionCall},
      {0.5, 1, kIllegalFunctionCall},  // rounds to 0
      {2, -1, kIllegalFunctionCall},  {0, -1, kIllegalFunctionCall},
      {70000, 1, kOverflow},          {1, 70000, kOverflow},
      {0, 70000, kOverflow},  // the conversion fails before the range check
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { text_mid("ABCDEF", c.start, c.n); }), c.error)
        << c.start << " " << c.n;
  }
}

TEST(TextFindTest, FirstOccurrence) {
  struct Case {
    const char* t;
    const char* p;
    int expected;
  };
  // An empty pattern is found at 1, except in an empty text, which gives 0. For AAB in AAAB the
  // match begun at 1 breaks at the third byte, and the one at 2 overlaps bytes already compared.
  const Case cases[] = {
      {"ABCABC", "CA", 3}, {"ABC", "X", 0}, {"AB", "ABC", 0},     {"", "", 0},
      {"AB", "", 1},       {"abc", "B", 0}, {"ABCABC", "ABC", 1}, {"ABCABC", "BC", 2},
      {"XXAB", "AB", 3},   {"", "A", 0},    {"AAAB", "AAB", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_find(c.t, c.p), c.expected) << "\"" << c.p << "\" in \"" << c.t << "\"";
  }
}

TEST(TextFindTest, BytesAreNotSpecial) {
  EXPECT_EQ(text_find("A\0B\xCD"s, "\0B"s), 2);
  EXPECT_EQ(text_find("\x80\x81\x82", "\x82"), 3);
}

// The first place of a text is the one a plain search finds, on texts of a
// few bytes that repeat and overlap, NUL and high bytes among them.
TEST(TextFindTest, FindsWhatAPlainSearchFinds) {
  const std::string alphabet = std::string("AAB\x80 ") + '\0';
  test_support::Draws draws(5);
  for (int n = 0; n < 30000; ++n) {
    const std::string t = draws.text(alphabet, 12);
    const std::string p = draws.text(alphabet, 4);
    const std::size_t at = t.find(p);
    // find gives 0 for an empty pattern even in an empty text, which would become 1 here, so an
    // empty t is handled apart.
    const int expected = t.empty() || at == std::string::npos ? 0 : static_cast<int>(at) + 1;
    ASSERT_EQ(text_find(t, p), expected) << "[" << p << "] in [" << t << "]";
  }
}

TEST(TextJoinTest, JoinsUpToTheLimit) {
  EXPECT_EQ(text_join("AB", "CD"), "ABCD");
  EXPECT_EQ(text_join("", ""), "");
  EXPECT_EQ(text_join("A\0"s, "\xFF"), "A\0\xFF"s);
  Text half(16383, 'a');
  Text joined = text_join(half, Text(16384, 'b'));
  EXPECT_EQ(joined.size(), 32767u);
  EXPECT_EQ(joined.substr(16382, 2), "ab");
  EXPECT_EQ(half.size(), 16383u);
}

TEST(TextJoinTest, BeyondTheLimitFails) {
  EXPECT_EQ(error_of([] { text_join(Text(32767, 'a'), "b"); }), kIllegalFunctionCall);
  // 16384 + 16384 is 32768, one byte over the limit.
  EXPECT_EQ(error_of([] { text_join(Text(16384, 'a'), Text(16384, 'b')); }), kIllegalFunctionCall);
}

TEST(TextEqualTest, SameLengthAndBytes) {
  struct Case {
    Text a;
    Text b;
    bool expected;
  };
  // No blanks are padded on before comparing, and bytes after a NUL still count.
  const Case cases[] = {
      {"ABC", "ABC", true},      {"ABC", "ABC ", false}, {"", "", true},
      {"abc", "ABC", false},     {"ABC", "ABD", false},  {"A\0B"s, "A\0B"s, true},
      {"A\0B"s, "A\0C"s, false}, {"A"s, "A\0"s, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_equal(c.a, c.b), c.expected) << c.a << " | " << c.b;
  }
}

TEST(CharTextTest, OneByteOfTheCode) {
  EXPECT_EQ(char_text(0), "\0"s);
  EXPECT_EQ(char_text(65), "A");
  EXPECT_EQ(char_text(65.5), "B");  // rounds to 66
  EXPECT_EQ(char_text(176), "\xB0");
  EXPECT_EQ(char_text(255), "\xFF");
}

TEST(CharTextTest, Failures) {
  struct Case {
    double n;
    int error;
  };
  // 255.5 is a tie that goes to the even 256, one above the highest code. -40000 does not fit
  // sixteen bits, so it overflows where -1 is an illegal call.
  const Case cases[] = {
      {256, kIllegalFunctionCall}, {-1, kIllegalFunctionCall}, {255.5, kIllegalFunctionCall},
      {70000, kOverflow},          {-40000, kOverflow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { char_text(c.n); }), c.error) << c.n;
  }
}

}  // namespace
}  // namespace textrt::testing
