// Whole runs over a one-node fixture board: which bulletin files a run
// writes, and the listing and summary it writes from the scanned counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stats/run_driver.h"
#include "tests/stats/bulletin_test_board.h"
#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"

namespace norvane::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kBulletinNames = {"LIST.TXT", "HOUR.TXT", "DOOR.TXT", "XFER.TXT",
                                                 "LIST.ANS", "HOUR.ANS", "DOOR.ANS", "XFER.ANS"};

// NOXFER.LOG: a 2400 call (21 minutes, a bulletin, the door LORD) and a
// 14400E call (10 minutes, a message, an abnormal logoff). XFER.LOG adds a
// download at 228 cps to the first call.
class BulletinRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("norvane-bulletin-run");
    for (const auto& entry :
         fs::directory_iterator(fs::path(TEST_SOURCE_DIR) / "stats/fixtures/bulletins")) {
      fs::copy_file(entry.path(), scratch_->path() / entry.path().filename());
    }
  }
  void TearDown() override { scratch_.reset(); }

  int Run(const std::string& config) {
    // The run's names are taken in the scratch folder, its host's working
    // folder.
    textrt::RuntimeOptions o = test_support::quiet_options(
        {config}, std::make_shared<textrt::PosixHost>(scratch_->path().string()));
    o.clock = std::make_shared<textrt::FixedClock>(textrt::ClockReading{2026, 12, 22, 10, 0, 0, 0});
    o.output = [this](std::string_view bytes) { screen_.append(bytes); };
    return run_norvane(o);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(scratch_->path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The test's files, by names in its folder.
  fs::path in_folder(const std::string& name) const { return scratch_->path() / name; }

  // The plain listing of the fixture board; `downloads` is its one count
  // that differs between the two logs.
  static std::string PlainListing(const std::string& downloads_row) {
    const std::string bar = bars(1);
    return "\f STATISTICS FROM 12-14-26 TO 12-22-26" + kCrLf +
           " Hundreds -->         1    2    3    4    5    6    7    8    9    10   11   12" +
           kCrLf + std::string(17, '_') + "|" + std::string(60, '_') + kCrLf + "Total Calls      " +
           bar + " 2 " + kCrLf +                          //
           "Average Mins/Call" + bar + " 15 " + kCrLf +   //
           "300 Baud Calls    0 " + kCrLf +               //
           "1200 Baud Calls   0 " + kCrLf +               //
           "2400 Baud Calls  " + bar + " 1 " + kCrLf +    //
           "9600+ Baud Calls " + bar + " 1 " + kCrLf +    //
           " " + kCrLf +                                  //
           "Messages Left    " + bar + " 1 " + kCrLf +    //
           "Live Doors Run   " + bar + " 1 " + kCrLf +    //
           "Sysop Paged       0 " + kCrLf +               //
           "Ansi Selected    " + bar + " 2 " + kCrLf +    //
           "Bulletins Read   " + bar + " 1 " + kCrLf +    //
           " " + kCrLf +                                  //
           "Downloads        " + downloads_row + kCrLf +  //
           "Uploads           0 " + kCrLf +               //
           "Abnormal Logoffs " + bar + " 1 " + kCrLf +    //
           "Comments Left     0 " + kCrLf +               //
           "New Users         0 " + kCrLf +               //
           "Node Chat Entered 0 " + kCrLf +               //
           " Statistics by Norvane V1.00" + kCrLf;
  }

  std::optional<test_support::ScratchFolder> scratch_;
  std::string screen_;
};

TEST_F(BulletinRunTest, WithoutTransfersSixFilesAndTheSummaryIsLeftAlone) {
  std::ofstream(in_folder("XFER.TXT"), std::ios::binary) << "old summary";
  ASSERT_EQ(Run("NOXFER.CFG"), 0);
  for (const std::string& name : kBulletinNames) {
    if (name.starts_with("XFER")) continue;
    EXPECT_TRUE(fs::exists(in_folder(name))) << name;
  }
  EXPECT_EQ(Read("XFER.TXT"), "old summary");
  EXPECT_FALSE(fs::exists(in_folder("XFER.ANS")));
  EXPECT_EQ(Read("LIST.TXT"), PlainListing(" 0 "));
  // The ANSI door graph is the last file: its one row's dot follows the name.
  EXPECT_NE(screen_.find("\nWriting DOOR.ANS    .\n"), std::string::npos) << screen_;
}

TEST_F(BulletinRunTest, WithATransferAllEightFiles) {
  ASSERT_EQ(Run("XFER.CFG"), 0);
  for (const std::string& name : kBulletinNames) EXPECT_TRUE(fs::exists(in_folder(name))) << name;
  EXPECT_EQ(Read("LIST.TXT"), PlainListing(bars(1) + " 1 "));
  const std::string indent(23, ' ');
  EXPECT_EQ(Read("XFER.TXT"),
            "\f" + kCrLf + indent + "- Zmodem/Puma Status -" + kCrLf + indent + " " + kCrLf +
                indent + " 1200 Baud- 0 cps max" + kCrLf + indent + " 1200 Baud- 0 cps avg " +
                kCrLf + " " + kCrLf + indent + " 2400 Baud- 228 cps max" + kCrLf + indent +
                " 2400 Baud- 228 cps avg " + kCrLf + " " + kCrLf + indent +
                " 9600 Baud- 0 cps max" + kCrLf + indent + " 9600 Baud- 0 cps avg " + kCrLf + " " +
                kCrLf + indent + "14400 Baud- 0 cps max" + kCrLf + indent +
                "14400 Baud- 0 cps avg " + kCrLf + " " + kCrLf + " " + kCrLf + indent +
                "- Calls by the Nodes -" + kCrLf + " " + kCrLf + indent + "   Node #1-  2" + kCrLf +
                " Statistics by Norvane V1.00" + kCrLf);
  const std::string ansi = Read("XFER.ANS");
  EXPECT_EQ(ansi.substr(0, kAnsiStart.size() + 2), kAnsiStart + kCrLf);
  EXPECT_NE(screen_.find("\nWriting XFER.ANS\n"), std::string::npos) << screen_;
}

// Every write to a bulletin that could not be opened fails again; the trap
// logs each one and the 40th ends the run before any other bulletin.
TEST_F(BulletinRunTest, UnwritableListingAbortsAtTheFortiethFailure) {
  ASSERT_EQ(Run("UNWRITABLE.CFG"), kExitAborted);
  for (const std::string& name : kBulletinNames) EXPECT_FALSE(fs::exists(in_folder(name))) << name;
  // The scan leaves log_line at the last node's entry, "NONE" for node 3.
  const std::string last_line = "NONE";
  std::string expected = "LORD" + kCrLf + "*********************** ERRORS BELOW ****************" +
                         kCrLf + "ERROR: 76 " + last_line + kCrLf;
  for (int i = 0; i < 39; ++i) expected += "ERROR: 52 " + last_line + kCrLf;
  EXPECT_EQ(Read("DOORS.ERR"), expected);
}

}  // namespace
}  // namespace norvane::testing
