// The manual pages of norvane and kesti list every run-time error with the
// message the programs report for it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/case_names.h"
#include "textrt/error.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The DIAGNOSTICS section of a page: from its heading to the next one.
std::string diagnostics_section(const std::string& page) {
  std::size_t start = page.find("\n.SH DIAGNOSTICS\n");
  if (start == std::string::npos) return {};
  std::size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A number at `pos` of `text`, or -1 when no digit stands there.
int number_at(const std::string& text, std::size_t& pos) {
  std::size_t begin = pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos == begin ? -1 : std::stoi(text.substr(begin, pos - begin));
}

// Numbers and messages as the page lists them: entries ".B 53 File not found"
// and, in running text, 7 "Out of memory" (possibly broken over two lines).
std::multimap<int, std::string> listed_errors(const std::string& section) {
  std::multimap<int, std::string> listed;
  std::istringstream lines(section);
  std::string line, running;
  while (std::getline(lines, line)) {
    std::size_t pos = 3;
    int number = -1;
    if (line.starts_with(".B ") && (number = number_at(line, pos)) >= 0 && pos < line.size() &&
        line[pos] == ' ') {
      listed.emplace(number, line.substr(pos + 1));
    } else if (!line.starts_with(".")) {
      running += line + " ";
    }
  }
  for (std::size_t quote = running.find(" \""); quote != std::string::npos;
       quote = running.find(" \"", quote + 1)) {
    std::size_t begin = quote;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(running[begin - 1]))) --begin;
    std::size_t pos = begin;
    int number = number_at(running, pos);
    std::size_t close = running.find('"', quote + 2);
    if (number >= 0 && close != std::string::npos) {
      listed.emplace(number, running.substr(quote + 2, close - quote - 2));
    }
  }
  return listed;
}

class ErrorList : public testing::TestWithParam<const char*> {};

TEST_P(ErrorList, EveryErrorIsListedWithItsMessage) {
  std::string page = read_file(std::string(TEST_SOURCE_DIR) + "/../docs/" + GetParam());
  ASSERT_FALSE(page.empty()) << GetParam();
  std::multimap<int, std::string> listed = listed_errors(diagnostics_section(page));
  ASSERT_FALSE(listed.empty()) << GetParam() << " has no error list";

  for (const auto& [number, message] : listed) {
    EXPECT_EQ(message, textrt::error_message(number)) << GetParam() << ", error " << number;
  }
  for (int number = 1; number <= 255; ++number) {
    if (textrt::error_message(number) == "Unprintable error") continue;
    EXPECT_EQ(listed.count(number), 1u)
        << GetParam() << " lists error " << number << " (" << textrt::error_message(number) << ") "
        << listed.count(number) << " times";
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ErrorList, testing::Values("norvane.1", "kesti.1"),
                         case_names::by([](const char* page) { return std::string(page); }));

}  // namespace
