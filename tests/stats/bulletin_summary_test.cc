// The transfer and node summary: the rate classes in number_string form and
// the node section's cases.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/stats/bulletin_test_board.h"
#include "tests/support/case_names.h"

namespace norvane::testing {
namespace {

// Checks the transfer and node summary by setting rates and node counts in run_ and comparing the
// whole output with text put together from RateLines, a node section and the footer. The plain and
// ANSI tests share these builders and differ only in the start bytes and colour set passed in. The
// parameterised test keeps the rates fixed and varies the node counts, to show when the node
// section shrinks or disappears.
const std::string kIndent(23, ' ');

class SummaryTest : public BulletinBoard {
 protected:
  // The 2400 class is not set, so its lines show that a class without transfers is still written,
  // with 0. The 12.5 shows that a fraction is kept.
  void SetRates() {
    RateStats& r = run_.transfers.rates;
    r[kRate1200] = {.max = 12.5f, .average = 12};
    r[kRate9600] = {.max = 1150, .average = 1000};
    r[kRate14400] = {.max = 1877, .average = 1750};
  }

  // Lines 1 to 16, the rates above with the 2400 class left at 0.
  static std::string RateLines(const std::string& start, const Colours& c) {
    // The colour is written once per class, on its max line, and the avg line carries it on. Avg
    // lines end in a blank and max lines do not.
    return start + kCrLf +                                                //
           kIndent + c.cyan + "- Zmodem/Puma Status -" + kCrLf +          //
           kIndent + " " + kCrLf +                                        //
           kIndent + c.red + " 1200 Baud- 12.5 cps max" + kCrLf +         //
           kIndent + " 1200 Baud- 12 cps avg " + kCrLf + " " + kCrLf +    //
           kIndent + c.white + " 2400 Baud- 0 cps max" + kCrLf +          //
           kIndent + " 2400 Baud- 0 cps avg " + kCrLf + " " + kCrLf +     //
           kIndent + c.yellow + " 9600 Baud- 1150 cps max" + kCrLf +      //
           kIndent + " 9600 Baud- 1000 cps avg " + kCrLf + " " + kCrLf +  //
           kIndent + c.green + "14400 Baud- 1877 cps max" + kCrLf +       //
           kIndent + "14400 Baud- 1750 cps avg " + kCrLf + " " + kCrLf + " " + kCrLf;
  }

  // Writes all three nodes whatever their counts, so it fits only cases where node 1 and node 3
  // both have calls.
  static std::string NodeLines(const Colours& c, int n1, int n2, int n3) {
    return kIndent + c.cyan + "- Calls by the Nodes -" + kCrLf + " " + kCrLf +  //
           kIndent + c.red + "   Node #1-  " + std::to_string(n1) + kCrLf +     //
           kIndent + c.yellow + "   Node #2-  " + std::to_string(n2) + kCrLf +  //
           kIndent + c.green + "   Node #3-  " + std::to_string(n3) + kCrLf;
  }
};

TEST_F(SummaryTest, PlainCopy) {
  SetRates();
  run_.totals.node_calls = {5, 0, 2};
  EXPECT_EQ(
      write_plain(TransferSummary),
      RateLines("\f", kPlainColours) + NodeLines(kPlainColours, 5, 0, 2) + footer(kPlainColours));
}

TEST_F(SummaryTest, AnsiCopy) {
  SetRates();
  run_.totals.node_calls = {5, 0, 2};
  EXPECT_EQ(write_ansi(TransferSummary), RateLines(kAnsiStart, kAnsiColours) +
                                             NodeLines(kAnsiColours, 5, 0, 2) +
                                             footer(kAnsiColours));
}

struct NodeCase {
  std::array<Single, 3> calls;
  std::string section;  // plain lines after line 16
};

class NodeSectionTest : public SummaryTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(NodeSectionTest, ShowsNodesUpToTheLastThatCounts) {
  SetRates();
  run_.totals.node_calls = GetParam().calls;
  EXPECT_EQ(write_plain(TransferSummary),
            RateLines("\f", kPlainColours) + GetParam().section + footer(kPlainColours));
}

// Built from kIndent, so it must stay below it: these strings are initialised in the order they
// are defined.
const std::string kHead = kIndent + "- Calls by the Nodes -" + kCrLf + " " + kCrLf;

// In {5, 0, 2} node 2 is listed with 0 because node 3 has calls, while {3, 4, 0} stops at node 2.
// With 0 for node 1 the whole section goes, even in {0, 4, 4}.
INSTANTIATE_TEST_SUITE_P(
    NodeCounts, NodeSectionTest,
    ::testing::Values(NodeCase{{5, 0, 0}, kHead + kIndent + "   Node #1-  5" + kCrLf},
                      NodeCase{{5, 0, 2},
                               kHead + kIndent + "   Node #1-  5" + kCrLf + kIndent +
                                   "   Node #2-  0" + kCrLf + kIndent + "   Node #3-  2" + kCrLf},
                      NodeCase{{3, 4, 0},
                               kHead + kIndent + "   Node #1-  3" + kCrLf + kIndent +
                                   "   Node #2-  4" + kCrLf},
                      NodeCase{{0, 4, 4}, ""}, NodeCase{{0, 0, 0}, ""}),
    case_names::by([](const NodeCase& c) {
      return case_names::fields(c.calls[0], c.calls[1], c.calls[2]);
    }));

}  // namespace
}  // namespace norvane::testing
