// Row 24 while bulletins are written: the file name, then one dot per row.
#include <gtest/gtest.h>

#include <string>

#include "tests/stats/bulletin_test_board.h"

namespace norvane::testing {
namespace {

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

using ProgressTest = BulletinBoard;

TEST_F(ProgressTest, DotsFollowTheNameFromColumn21) {
  write_plain(Listing, "BUL1.TXT");
  EXPECT_EQ(rt_.console().row_bytes(24), padded("Writing BUL1.TXT    " + std::string(17, '.')));
  EXPECT_EQ(rt_.console().row(), 24);
  EXPECT_EQ(rt_.console().column(), 38);

  write_plain(HourGraph, "HOURS.TXT");
  EXPECT_EQ(rt_.console().row_bytes(24), padded("Writing HOURS.TXT   " + std::string(24, '.')));
}

TEST_F(ProgressTest, DoorGraphWithoutDoorsShowsNoDot) {
  write_plain(DoorGraph, "DOORS.TXT");
  EXPECT_EQ(rt_.console().row_bytes(24), padded("Writing DOORS.TXT"));
  EXPECT_EQ(rt_.console().column(), 21);
}

// "Writing " and a 29-character name end at column 37, leaving room for the
// 43 blanks; one character more sends them to a fresh row, which scrolls.
TEST_F(ProgressTest, LongNamePushesTheBlanksOntoAScrolledRow) {
  const std::string fits = "ABCDEFGHIJKLMNOPQRSTUVWXY.TXT";
  ASSERT_EQ(fits.size(), 29u);
  write_plain(TransferSummary, fits);
  EXPECT_EQ(rt_.console().row_bytes(24).substr(0, 37), "Writing " + fits);

  const std::string wraps = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT";
  ASSERT_EQ(wraps.size(), 30u);
  write_plain(TransferSummary, wraps);
  EXPECT_EQ(rt_.console().row_bytes(23), padded("Writing " + wraps));
  EXPECT_EQ(rt_.console().row_bytes(24), padded(""));
  EXPECT_EQ(rt_.console().row(), 24);
  EXPECT_EQ(rt_.console().column(), 21);
}

}  // namespace
}  // namespace norvane::testing
