// The bar length: one character per unit started, none below 1 or for a
// unit of 0 or below, and no endless count for huge values or tiny units.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "stats/bar_graph.h"
#include "tests/support/case_names.h"

namespace norvane::testing {
namespace {

struct LengthCase {
  double value;
  double unit;
  uint64_t length;
};

class BarLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(BarLengthTest, IsFloorOfValueLessOneOverUnitPlusOne) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(bar_length(c.value, c.unit), c.length) << c.value << " / " << c.unit;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarLengthTest,
    ::testing::Values(LengthCase{0, 20, 0}, LengthCase{0.5, 20, 0}, LengthCase{1, 20, 1},
                      LengthCase{100, 20, 5}, LengthCase{101, 20, 6}, LengthCase{1101, 40, 28},
                      LengthCase{30, 7.5, 4}, LengthCase{31, 7.5, 5}, LengthCase{10, 0, 0},
                      LengthCase{10, -10, 0}, LengthCase{1, 1e-30, 1},
                      LengthCase{536870912, 20, 26843546},  // 2^29: a Single counter stalls here
                      LengthCase{1e9, 20, 50000000}, LengthCase{16777216, 40, 419431},
                      LengthCase{3.4028234663852886e38, 20, std::numeric_limits<uint64_t>::max()},
                      LengthCase{10, 1e-30, std::numeric_limits<uint64_t>::max()}),
    case_names::by([](const LengthCase& c) { return case_names::fields(c.value, "per", c.unit); }));

}  // namespace
}  // namespace norvane::testing
