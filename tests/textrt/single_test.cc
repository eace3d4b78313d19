/*
 * Checks how double results are narrowed to the Single and whole-number ranges. A quotient from
 * divide stays a double, and store or floor_value takes it as it is, so narrowing to float happens
 * once, at the end. Failing calls run in a lambda handed to error_of, and the code it returns is
 * compared with the expected one.
 */
#include "textrt/single.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "textrt/error.h"
#include "textrt/number_text.h"

namespace textrt::testing {
namespace {

constexpr float kLargestSingle = std::numeric_limits<float>::max();

TEST(StoreTest, RoundsToNearestSingleTiesToEven) {
  EXPECT_EQ(store(0.1), 0.1f);
  EXPECT_EQ(store(200.0 / 3.0), 66.66666412353515625f);
  EXPECT_EQ(store(16777217.0), 16777216.0f);  // tie between 2^24 and 2^24 + 2: even
  EXPECT_EQ(store(16777219.0), 16777220.0f);  // tie between 2^24 + 2 and 2^24 + 4: even
  EXPECT_EQ(store(-16777217.0), -16777216.0f);
  EXPECT_EQ(store(kLargestSingle), kLargestSingle);
  // Just under half a last place above the largest Single still rounds down to it.
  EXPECT_EQ(store(0x1.fffffefffffffp127), kLargestSingle);
}

TEST(StoreTest, BeyondTheSingleRangeOverflows) {
  // NaN lies on neither side of a limit, since every ordered comparison with it is false, yet it
  // must raise the same error.
  const double values[] = {
      0x1.ffffffp127,  // the largest Single plus half a place rounds up: infinity
      -0x1.ffffffp127,
      1e39,
      -1e39,
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
  };
  for (double value : values) {
    EXPECT_EQ(error_of([&] { store(value); }), kOverflow) << value;
  }
}

TEST(StoreTest, CounterAtTwoToTheTwentyFourStopsGrowing) {
  Single counter = 16777215;
  // The literal 1.0 makes the sum a double. On the second addition 16777217 is therefore exact
  // until store rounds that tie back to the even 16777216.
  counter = store(counter + 1.0);
  EXPECT_EQ(counter, 16777216.0f);
  counter = store(counter + 1.0);
  EXPECT_EQ(counter, 16777216.0f);
  EXPECT_EQ(number_text(counter), " 1.677722E+07 ");
}

TEST(DivideTest, Quotients) {
  EXPECT_EQ(divide(7, 2), 3.5);
  EXPECT_EQ(divide(-7, 2), -3.5);
  EXPECT_EQ(divide(0, 5), 0.0);
  EXPECT_EQ(store(divide(200, 3)), 66.66666412353515625f);
}

TEST(DivideTest, Failures) {
  struct Case {
    double a;
    double b;
    int error;
  };
  // Zero over zero counts as overflow, not as division by zero. 1e38 / 1e-38 is about 1e76, which
  // a double holds but a Single does not, so divide itself must keep to the Single range.
  const Case cases[] = {
      {5, 0, kDivisionByZero}, {-5, 0, kDivisionByZero}, {0.5, 0, kDivisionByZero},
      {0, 0, kOverflow},       {1e38, 1e-38, kOverflow}, {-3e38, 0.5, kOverflow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { divide(c.a, c.b); }), c.error) << c.a << " / " << c.b;
  }
}

TEST(FloorValueTest, GreatestWholeNumberNotAbove) {
  EXPECT_EQ(floor_value(divide(7, 2)), 3.0f);
  // -3.5 goes down to -4, where cutting off the fraction would give -3.
  EXPECT_EQ(floor_value(divide(-7, 2)), -4.0f);
  EXPECT_EQ(floor_value(divide(6, 3)), 2.0f);
  EXPECT_EQ(floor_value(divide(0, 5)), 0.0f);
  EXPECT_EQ(floor_value(-2.5), -3.0f);
  EXPECT_EQ(floor_value(2.9), 2.0f);
  EXPECT_EQ(floor_value(-0.1), -1.0f);
  // The floor is taken of the unrounded quotient: 16777215.5 would store as 16777216.
  EXPECT_EQ(floor_value(divide(33554431, 2)), 16777215.0f);
}

TEST(WholeNumberTest, RoundsToNearestTiesToEven) {
  struct Case {
    double value;
    int expected;
  };
  const Case cases[] = {
      {2.5, 2},       {3.5, 4},         {-0.5, 0},          {0.5, 0},         {1.5, 2}, {-2.5, -2},
      {-3.5, -4},     {4.4999, 4},      {4.5001, 5},        {-4.6, -5},       {0, 0},   {7, 7},
      {32767, 32767}, {-32768, -32768}, {-32768.5, -32768}, {32766.5, 32766},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whole_number(c.value), c.expected) << c.value;
  }
}

TEST(WholeNumberTest, OutsideSixteenBitsOverflows) {
  // The range applies to the rounded number: -32768.51 becomes -32769 and fails, though -32768.5
  // ties to the even -32768 and passes.
  const double values[] = {
      70000,     32768, -32769,
      32767.5,  // 32767.5 rounds to 32768
      -32768.51, 1e10,  std::numeric_limits<double>::quiet_NaN(),
  };
  for (double value : values) {
    EXPECT_EQ(error_of([&] { whole_number(value); }), kOverflow) << value;
  }
}

}  // namespace
}  // namespace textrt::testing
