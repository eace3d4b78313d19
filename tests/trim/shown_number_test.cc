// The number texts of the status rows, formed again only when a value changes.
#include "trim/shown_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesti::testing {
namespace {

TEST(ShownNumberTest, EachValueShowsItsOwnNumberTextAfterAnyOther) {
  struct Case {
    float value;
    std::string text;
  };
  const std::vector<Case> cases = {{12784, " 12784 "}, {12784, " 12784 "}, {-31, "-31 "},
                                   {0, " 0 "},         {0.25f, " .25 "},   {12784, " 12784 "},
                                   {1e7f, " 1E+07 "},  {2, " 2 "}};
  ShownNumber shown;
  for (const Case& c : cases) EXPECT_EQ(shown.text_of(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kesti::testing
