#include "stats/run_outputs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scan_board.h"

namespace norvane::testing {
namespace {

// The specified results of a run: its exit status, the final screen, and
// every file of the board folder with its bytes.
struct RunResult {
  int status;
  std::string screen;
  std::map<std::string, std::string> files;
  bool operator==(const RunResult&) const = default;
};

class RunOutputsTest : public BoardTest {
 protected:
  // The board's files in the test's folder `folder`.
  void write_board(const std::string& folder, const std::string& node1) {
    write_lines(folder + "/CFG.TXT", config_lines(node1, "NONE", "NONE"));
    write_lines(folder + "/DOORS.LST", {"LORD,x", "MAIL,x"});
    write_lines(folder + "/NODE1.LOG",
                {
                    "09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN",
                    "      Opened Door (LORD) at 12:40",
                    "      (D) GAME.ZIP  Completed using Z (B)  T/E=1  CPS=228",
                    "      Minutes Used: 21",
                });
  }

  // Runs the command line in a fresh copy of the board folder "BOARD", the
  // copy "RUN" its working folder, and returns what the run left there; the
  // outputs go to ../OUT.
  RunResult run_board(std::vector<std::string> arguments) {
    std::filesystem::remove_all(at("RUN"));
    std::filesystem::copy(at("BOARD"), at("RUN"), std::filesystem::copy_options::recursive);
    run_folder_ = "RUN";
    shown_.clear();
    RunResult result{run_command(std::move(arguments)), shown_, {}};
    run_folder_.clear();
    for (const auto& entry : std::filesystem::directory_iterator(at("RUN"))) {
      result.files[entry.path().filename().string()] = read(entry.path().string());
    }
    return result;
  }

  // The board written into BOARD, and a run of it without options.
  RunResult board_and_plain_run(const std::string& node1 = "NODE1.LOG") {
    std::filesystem::create_directory(at("BOARD"));
    write_board("BOARD", node1);
    return run_board({"CFG.TXT"});
  }

  // Every file below the test's folder `dir` with its bytes, a link as "-> "
  // and its target, a folder as "<folder>": to show what an output changed.
  std::map<std::string, std::string> snapshot(const std::string& dir) const;
};

namespace fs = std::filesystem;

std::map<std::string, std::string> RunOutputsTest::snapshot(const std::string& folder) const {
  const fs::path dir = at(folder);
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    if (e.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      files[name] = "<folder>";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

struct OutputCase {
  const char* name;
  std::vector<std::string> options;
  int status;           // of the run with these options
  const char* message;  // the start of its message, "" for none
};

class OutputOptionTest : public RunOutputsTest, public ::testing::WithParamInterface<OutputCase> {};

// Every option leaves the specified outputs as a run without options makes
// them; an output that cannot be written is told after the complete run and
// gives exit status 4.
TEST_P(OutputOptionTest, LeavesTheRunsOwnOutputsAsTheyAre) {
  const OutputCase& c = GetParam();
  const RunResult plain = board_and_plain_run();
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(plain.files.size(), 12u);  // 4 inputs, DOORS.ERR, 8 bulletins
  EXPECT_EQ(messages_, "");
  std::filesystem::create_directory(at("OUT"));
  write("OUT/A FILE", "x");

  std::vector<std::string> arguments = c.options;
  arguments.push_back("CFG.TXT");
  const RunResult with_options = run_board(arguments);
  EXPECT_EQ(with_options.status, c.status);
  EXPECT_EQ(with_options.screen, plain.screen);
  EXPECT_EQ(with_options.files, plain.files);
  EXPECT_TRUE(messages_.starts_with(c.message)) << messages_;
  EXPECT_EQ(messages_.empty(), std::string(c.message).empty()) << messages_;
  EXPECT_EQ(messages_.find('\n'), messages_.empty() ? std::string::npos : messages_.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOptionTest,
    ::testing::Values(
        OutputCase{"Json", {"--json", "../OUT/S.JSON"}, 0, ""},
        OutputCase{"Html", {"--html", "../OUT/WEB"}, 0, ""},
        OutputCase{"Png", {"--png", "../OUT/PICS"}, 0, ""},
        OutputCase{"AllThree",
                   {"--png", "../OUT/WEB", "--json", "../OUT/S.JSON", "--html", "../OUT/WEB"},
                   0,
                   ""},
        OutputCase{"JsonInAMissingFolder",
                   {"--json", "../OUT/NO/S.JSON"},
                   4,
                   "norvane: --json ../OUT/NO/S.JSON: "},
        OutputCase{"JsonOntoAFolder", {"--json", "../OUT"}, 4, "norvane: --json ../OUT: "},
        OutputCase{"HtmlUnderAFile",
                   {"--html", "../OUT/A FILE/WEB"},
                   4,
                   "norvane: --html ../OUT/A FILE/WEB: "},
        OutputCase{"PngUnderAFile",
                   {"--png", "../OUT/A FILE/PICS"},
                   4,
                   "norvane: --png ../OUT/A FILE/PICS: "}),
    [](const auto& test) { return std::string(test.param.name); });

// --html makes a page of each bulletin the run wrote, plain and ANSI, --png
// a picture of each ANSI one, named after it; the index lists the pages
// with the run's date, and the set's list names what the set wrote.
TEST_F(RunOutputsTest, CopiesAreMadeOfEachAnsiBulletinWritten) {
  board_and_plain_run();
  const RunResult run = run_board({"--html", "../OUT/WEB", "--png", "../OUT/WEB", "CFG.TXT"});
  ASSERT_EQ(run.status, 0) << messages_;
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(at("OUT/WEB"))) {
    made.push_back(entry.path().filename().string());
  }
  std::sort(made.begin(), made.end());
  const std::vector<std::string> set = {"B1.ANS.html", "B1.ANS.png",  "B1.TXT.html", "B2.ANS.html",
                                        "B2.ANS.png",  "B2.TXT.html", "B3.ANS.html", "B3.ANS.png",
                                        "B3.TXT.html", "B4.ANS.html", "B4.ANS.png",  "B4.TXT.html",
                                        "index.html"};
  std::vector<std::string> with_list = set;
  with_list.insert(with_list.begin(), ".norvane-set");
  EXPECT_EQ(made, with_list);
  std::string list;
  for (const std::string& name : set) list += name + "\n";
  EXPECT_EQ(read("OUT/WEB/.norvane-set"), list);
  const std::string index = read("OUT/WEB/index.html");
  for (const char* page : {"B1.ANS.html", "B2.ANS.html", "B3.ANS.html", "B4.ANS.html",
                           "B1.TXT.html", "B2.TXT.html", "B3.TXT.html", "B4.TXT.html"}) {
    EXPECT_NE(index.find(page), std::string::npos) << page;
  }
  EXPECT_NE(index.find("12-21-1993"), std::string::npos);
  EXPECT_EQ(read("OUT/WEB/B1.ANS.png").substr(1, 3), "PNG");
}

// The JSON never replaces a file the run read: the configuration, the door
// list or a log, by whatever name it is given. It is caught before any
// output is written: status 2.
TEST_F(RunOutputsTest, JsonNeverReplacesAnInput) {
  const RunResult plain = board_and_plain_run();
  for (const char* input : {"CFG.TXT", "DOORS.LST", "NODE1.LOG", "../RUN/NODE1.LOG"}) {
    const RunResult with_json = run_board({"--json", input, "CFG.TXT"});
    EXPECT_EQ(with_json.status, 2) << input;
    EXPECT_EQ(with_json.files, plain.files) << input;
    EXPECT_EQ(messages_, std::string("norvane: --json ") + input +
                             ": a file this run reads or writes; no output written\n");
  }
}

TEST_F(RunOutputsTest, JsonThatCannotBeWrittenLeavesNoTemporaryFile) {
  board_and_plain_run();
  std::filesystem::create_directories(at("OUT/S.JSON"));
  EXPECT_EQ(run_board({"--json", "../OUT/S.JSON", "CFG.TXT"}).status, 4);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(at("OUT"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"S.JSON"});
  EXPECT_TRUE(std::filesystem::is_empty(at("OUT/S.JSON")));
}

// The folders on the way to an output are made where missing, each through
// the run's host; one that cannot be made stops that output, nothing of it
// is written and the status is 4.
TEST_F(RunOutputsTest, FoldersOnTheWayAreMadeWhereMissing) {
  board_and_plain_run();
  std::filesystem::create_directory(at("OUT"));
  const std::vector<std::string> html = {"--html", "../OUT/NEW/DEEP/WEB", "CFG.TXT"};
  std::vector<std::string> made;
  file_fault_ = [&](test_support::FileStep step, const std::string& path) {
    // Not the files made inside the fresh folder.
    if (step == test_support::FileStep::Create && path.find(".part") == std::string::npos) {
      made.push_back(path);
    }
    return 0;
  };
  ASSERT_EQ(run_board(html).status, 0) << messages_;
  // The two missing folders, then the set's fresh folder beside its place.
  EXPECT_EQ(made,
            (std::vector<std::string>{"../OUT/NEW", "../OUT/NEW/DEEP", "../OUT/NEW/DEEP/WEB"}));
  EXPECT_TRUE(exists("OUT/NEW/DEEP/WEB/index.html"));

  std::filesystem::remove_all(at("OUT/NEW"));
  file_fault_ = [](test_support::FileStep step, const std::string& path) {
    return step == test_support::FileStep::Create && path == "../OUT/NEW/DEEP" ? EACCES : 0;
  };
  EXPECT_EQ(run_board(html).status, 4);
  EXPECT_TRUE(messages_.starts_with("norvane: --html ../OUT/NEW/DEEP/WEB: ")) << messages_;
  EXPECT_NE(messages_.find(std::strerror(EACCES)), std::string::npos) << messages_;
  EXPECT_EQ(snapshot("OUT"), (std::map<std::string, std::string>{{"NEW", "<folder>"}}));
}

// A run on a host whose working folder is another copy of the board reads
// and writes there alone: the same outputs, byte for byte, as the run in
// RUN, and nothing beside its folder.
TEST_F(RunOutputsTest, EveryOutputIsInTheHostsWorkingFolder) {
  const std::vector<std::string> all = {"--json",     "../OUT/S.JSON",  "--html",
                                        "../OUT/WEB", "--png",          "../OUT/PICS",
                                        "--calls",    "../OUT/C.JSONL", "CFG.TXT"};
  board_and_plain_run();
  std::filesystem::create_directory(at("OUT"));
  const RunResult here = run_board(all);
  ASSERT_EQ(here.status, 0) << messages_;
  std::filesystem::create_directories(at("THERE/OUT"));
  std::filesystem::copy(at("BOARD"), at("THERE/RUN"), std::filesystem::copy_options::recursive);
  // Everything but THERE, before and after.
  auto outside_there = [this] {
    auto files = snapshot(".");
    std::erase_if(files, [](const auto& file) {
      return file.first == "THERE" || file.first.starts_with("THERE/");
    });
    return files;
  };
  const auto outside_before = outside_there();

  textrt::RuntimeOptions o = options(all);
  o.host = std::make_shared<textrt::PosixHost>(at("THERE/RUN").string());
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* messages = open_memstream(&bytes, &size);
  ASSERT_NE(messages, nullptr);
  shown_.clear();
  const int status = run_command_line(std::move(o), messages);
  std::fclose(messages);
  const std::string told(bytes, size);
  std::free(bytes);
  EXPECT_EQ(status, 0) << told;

  EXPECT_EQ(shown_, here.screen);
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(at("THERE/RUN"))) {
    files[entry.path().filename().string()] = read(entry.path().string());
  }
  EXPECT_EQ(files, here.files);
  EXPECT_EQ(snapshot("THERE/OUT"), snapshot("OUT"));
  EXPECT_EQ(outside_there(), outside_before);
}

// A run that stopped at its 40th error, or with the fatal report, keeps its
// status; the failed output is still told.
TEST_F(RunOutputsTest, StoppedRunKeepsItsStatus) {
  const RunResult aborted = board_and_plain_run("MISSING.LOG");
  ASSERT_EQ(aborted.status, 1);
  // Neither can be made under a file.
  RunResult with_options =
      run_board({"--json", "CFG.TXT/S.JSON", "--html", "CFG.TXT/WEB", "CFG.TXT"});
  EXPECT_EQ(with_options, aborted);
  // The pages first, the JSON last.
  EXPECT_TRUE(messages_.starts_with("norvane: --html CFG.TXT/WEB: ")) << messages_;
  EXPECT_NE(messages_.find("\nnorvane: --json CFG.TXT/S.JSON: "), std::string::npos) << messages_;

  std::filesystem::remove(at("BOARD/DOORS.LST"));
  const RunResult fatal = run_board({"CFG.TXT"});
  ASSERT_EQ(fatal.status, 2);
  with_options = run_board({"--json", "CFG.TXT/S.JSON", "CFG.TXT"});
  EXPECT_EQ(with_options, fatal);
  EXPECT_TRUE(messages_.starts_with("norvane: --json CFG.TXT/S.JSON: ")) << messages_;
}

// Each option aimed at a file the run read or wrote, by its name, by a link
// or through a page's or picture's name, or two options at one file: the run
// is as without options, nothing of any option is written, status 2.
TEST_F(RunOutputsTest, OutputAimedAtAFileOfTheRunWritesNothing) {
  const std::string refused = ": a file this run reads or writes; no output written\n";
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string message;
    void (*prepare)(const fs::path& folder);  // in the test's folder, above the run's, before it
  } cases[] = {
      {"DOORS.ERR", {"--json", "DOORS.ERR"}, "norvane: --json DOORS.ERR" + refused, nullptr},
      {"a plain bulletin", {"--json", "B1.TXT"}, "norvane: --json B1.TXT" + refused, nullptr},
      {"an ANSI bulletin", {"--json", "B4.ANS"}, "norvane: --json B4.ANS" + refused, nullptr},
      {"the JSON through a link at its name",
       {"--json", "../OUT/S.JSON"},
       "norvane: --json ../OUT/S.JSON" + refused,
       [](const fs::path& folder) {
         fs::create_symlink("../RUN/NODE1.LOG", folder / "OUT/S.JSON");
       }},
      {"a page through a link at its name",
       {"--html", "../OUT/WEB", "--png", "../OUT/PICS"},
       "norvane: --html ../OUT/WEB: ../OUT/WEB/B2.ANS.html" + refused,
       [](const fs::path& folder) {
         fs::create_directory(folder / "OUT/WEB");
         fs::create_symlink("../../RUN/CFG.TXT", folder / "OUT/WEB/B2.ANS.html");
       }},
      {"the JSON where a page goes",
       {"--html", "../OUT/WEB", "--json", "../OUT/WEB/index.html"},
       "norvane: --json ../OUT/WEB/index.html: also written by --html ../OUT/WEB: "
       "../OUT/WEB/index.html; no output written\n",
       nullptr},
  };
  const RunResult plain = board_and_plain_run();
  for (const auto& c : cases) {
    fs::remove_all(at("OUT"));
    fs::create_directory(at("OUT"));
    if (c.prepare) c.prepare(at("."));
    const auto out_before = snapshot("OUT");
    std::vector<std::string> arguments = c.options;
    arguments.push_back("CFG.TXT");
    const RunResult with_options = run_board(arguments);
    EXPECT_EQ(with_options.status, 2) << c.name;
    EXPECT_EQ(with_options.files, plain.files) << c.name;
    EXPECT_EQ(with_options.screen, plain.screen) << c.name;
    EXPECT_EQ(messages_, c.message) << c.name;
    EXPECT_EQ(snapshot("OUT"), out_before) << c.name;
  }
}

// A picture whose name is the name of a log (letter case aside, as DOS names
// go) is refused before anything is written.
TEST_F(RunOutputsTest, PictureNamedAsALogIsRefused) {
  fs::create_directory(at("BOARD"));
  std::vector<std::string> config = config_lines("B2.PNG", "NONE", "NONE");
  config[9] = "B2";  // the ANSI hour graph: its picture is B2.png
  write_lines("BOARD/CFG.TXT", config);
  write_lines("BOARD/DOORS.LST", {"LORD,x"});
  write_lines("BOARD/B2.png", {"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN"});
  const RunResult plain = run_board({"CFG.TXT"});
  ASSERT_EQ(plain.status, 0);
  const RunResult with_png = run_board({"--png", ".", "CFG.TXT"});
  EXPECT_EQ(with_png.status, 2);
  EXPECT_EQ(with_png.files, plain.files);
  EXPECT_EQ(messages_,
            "norvane: --png .: ./B2.png: a file this run reads or writes; no output written\n");
}

// A file of the run found at an output's name only when it is put in place
// (put there while the output was written) stays as it is: status 4.
TEST_F(RunOutputsTest, FileOfTheRunFoundWhenWritingIsLeftAndGivesFour) {
  const RunResult plain = board_and_plain_run();
  fs::create_directory(at("OUT"));
  file_fault_ = [this](test_support::FileStep step, const std::string& path) {
    if (step == test_support::FileStep::Write && path == "../OUT/S.JSON") {
      fs::create_hard_link(at("RUN/NODE1.LOG"), at("RUN/" + path));  // names in the run's folder
    }
    return 0;
  };
  const RunResult with_json = run_board({"--json", "../OUT/S.JSON", "CFG.TXT"});
  EXPECT_EQ(with_json.status, 4);
  EXPECT_EQ(with_json.files, plain.files);
  EXPECT_EQ(messages_,
            "norvane: --json ../OUT/S.JSON: a file this run reads or writes, left as it is\n");
  EXPECT_EQ(snapshot("OUT"),
            (std::map<std::string, std::string>{{"S.JSON", plain.files.at("NODE1.LOG")}}));
}

// Links planted where the outputs' part files used to go and at their final
// names: no link is followed, every target stays byte for byte, every final
// name gets a file of its own; what is not the set's is carried over.
TEST_F(RunOutputsTest, PlantedLinksAreNeverFollowed) {
  board_and_plain_run();
  fs::create_directories(at("OUT/WEB"));
  const std::string victim = "a file of someone else\r\n";
  write("VICTIM", victim);
  const std::vector<std::string> links = {"OUT/S.JSON.part",          "OUT/S.JSON",
                                          "OUT/WEB/B1.ANS.html.part", "OUT/WEB/B1.ANS.html",
                                          "OUT/WEB/index.html.part",  "OUT/WEB/index.html",
                                          "OUT/WEB/B3.ANS.png.part",  "OUT/WEB/B3.ANS.png"};
  for (const std::string& link : links) {
    fs::create_symlink(at("VICTIM"), at(link));
  }
  const RunResult run = run_board(
      {"--json", "../OUT/S.JSON", "--html", "../OUT/WEB", "--png", "../OUT/WEB", "CFG.TXT"});
  EXPECT_EQ(run.status, 0) << messages_;
  EXPECT_EQ(read("VICTIM"), victim);
  for (const std::string& link : links) {
    EXPECT_EQ(fs::is_symlink(at(link)), link.ends_with(".part")) << link;
  }
  EXPECT_TRUE(read("OUT/S.JSON").starts_with("{")) << read("OUT/S.JSON");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : snapshot("OUT/WEB")) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       ".norvane-set", "B1.ANS.html", "B1.ANS.html.part", "B1.ANS.png",
                       "B1.TXT.html", "B2.ANS.html", "B2.ANS.png", "B2.TXT.html", "B3.ANS.html",
                       "B3.ANS.png", "B3.ANS.png.part", "B3.TXT.html", "B4.ANS.html", "B4.ANS.png",
                       "B4.TXT.html", "index.html", "index.html.part"}));
}

// A failure at each create, write, flush and rename of the pages, the
// pictures and the JSON. The pages and pictures are one set: a failure
// anywhere in it before it is put in place leaves both folders as the
// previous night had them, with no fresh folder left; the JSON is still
// written and says that neither was. A failure of the JSON leaves it as it
// was and the new set in place. The status is 4 each time.
TEST_F(RunOutputsTest, FailureAtEveryStepKeepsThePreviousNightWhole) {
  const std::vector<std::string> all = {"--json", "../OUT/S.JSON", "--html", "../OUT/WEB",
                                        "--png",  "../OUT/PICS",   "CFG.TXT"};
  board_and_plain_run();
  ASSERT_EQ(run_board(all).status, 0);
  const auto previous = snapshot("OUT");
  // The next night has a call more.
  write("BOARD/NODE1.LOG",
        read("BOARD/NODE1.LOG") +
            crlf_lines({"09-07-93 (08:15) (1) JOE DOE (9600) (G) X", "      Minutes Used: 4"}));
  std::vector<std::pair<test_support::FileStep, std::string>> steps;
  file_fault_ = [&](test_support::FileStep step, const std::string& path) {
    steps.emplace_back(step, path);
    return 0;
  };
  ASSERT_EQ(run_board(all).status, 0);
  const auto next = snapshot("OUT");
  // Two folders made; 4 pictures, 8 pages and the index; each folder's list
  // and its swap; the JSON.
  ASSERT_EQ(steps.size(), 2u + 4u * (4 + 9) + 2 * (4 + 1) + 4);
  ASSERT_NE(previous, next);
  EXPECT_NE(next.at("S.JSON").find("\"written\": true"), std::string::npos);

  auto part_of = [](const std::map<std::string, std::string>& files, const std::string& folder) {
    std::map<std::string, std::string> part;
    for (const auto& [name, bytes] : files) {
      if (name.starts_with(folder + "/")) part[name] = bytes;
    }
    return part;
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const auto& [failing_step, failing_path] = steps[k];
    fs::remove_all(at("OUT"));
    fs::create_directories(at("OUT"));
    for (const auto& [name, bytes] : previous) {
      if (bytes == "<folder>") {
        fs::create_directories(at("OUT/" + name));
      } else {
        write("OUT/" + name, bytes);
      }
    }
    std::size_t seen = 0;
    file_fault_ = [&, k](test_support::FileStep, const std::string&) {
      return seen++ == k ? EIO : 0;
    };
    const RunResult failed = run_board(all);
    const std::string where = std::to_string(k) + " " + failing_path;
    EXPECT_EQ(failed.status, 4) << where;
    const bool in_json = failing_path == "../OUT/S.JSON";
    const bool in_pictures = failing_path.starts_with("../OUT/PICS");
    const std::string output = in_json       ? "../OUT/S.JSON"
                               : in_pictures ? "../OUT/PICS"
                                             : "../OUT/WEB";
    EXPECT_NE(messages_.find(output), std::string::npos) << where << messages_;
    EXPECT_NE(messages_.find(std::strerror(EIO)), std::string::npos) << where << messages_;

    const auto now = snapshot("OUT");
    for (const auto& [name, bytes] : now) {
      EXPECT_FALSE(name.ends_with(".part")) << where << " left " << name;
    }
    if (in_json) {
      EXPECT_EQ(now, ([&] {
                  auto expected = next;
                  expected["S.JSON"] = previous.at("S.JSON");
                  return expected;
                }()))
          << where;
      continue;
    }
    // The pictures are put in place first: a failed swap of the pages'
    // folder comes after them.
    const bool pictures_in_place =
        failing_step == test_support::FileStep::Rename && failing_path == "../OUT/WEB";
    EXPECT_TRUE(part_of(now, "PICS") == part_of(pictures_in_place ? next : previous, "PICS"))
        << where;
    EXPECT_TRUE(part_of(now, "WEB") == part_of(previous, "WEB")) << where;
    const std::string json = now.at("S.JSON");
    EXPECT_NE(json.find("\"exit_status\": 0"), std::string::npos) << where;
    const std::size_t pictures = json.find("\"option\": \"--png\"");
    const std::size_t pages = json.find("\"option\": \"--html\"");
    ASSERT_NE(pictures, std::string::npos) << json;
    ASSERT_NE(pages, std::string::npos) << json;
    EXPECT_EQ(json.find("\"written\": true", pictures) < pages, pictures_in_place) << where;
    EXPECT_EQ(json.find("\"written\": true", pages), std::string::npos) << where;
  }
}

// The copies are made of the ANSI bulletins whose files the run opened: the
// host file each configured name resolves to, and the name's last part.
TEST_F(RunOutputsTest, AnsiBulletinsAreThoseTheRunWrote) {
  std::vector<std::string> config = config_lines("NODE1.LOG", "NONE", "NONE");
  config[7] = "SUB\\b1.ans";       // a folder that exists in other letter case
  config[11] = "MISSING\\B3.ANS";  // no such folder: nothing is written
  write_lines("CFG.TXT", config);
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("NODE1.LOG", {"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN"});
  std::filesystem::create_directory(at("sub"));
  ASSERT_EQ(run_in_process(), 0);
  ASSERT_TRUE(exists("sub/b1.ans"));

  const std::vector<AnsiBulletin> bulletins = ansi_bulletins_written(run());
  ASSERT_EQ(bulletins.size(), 2u);  // no transfer: kind 4 is not written
  EXPECT_EQ(bulletins[0].host_path, "sub/b1.ans");
  EXPECT_EQ(bulletins[0].name, "b1.ans");
  EXPECT_EQ(bulletins[1].host_path, "B2.ANS");
  EXPECT_EQ(bulletins[1].name, "B2.ANS");
}

}  // namespace
}  // namespace norvane::testing
