// Readable names for the cases of a parameterised suite, in place of the bytes
// of memory GoogleTest shows for a struct. `case_names::by_name` names each
// case by its own `name`; `case_names::by(describe)` by its index and what
// `describe` makes of it (`case_names::fields(...)` joins values). Every run
// of bytes that may not stand in a test name becomes one '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

namespace case_names {

// Letters, digits and single '_' only, at most `limit` bytes.
inline std::string clean(std::string_view text, std::size_t limit = 48) {
  std::string name;
  for (const char c : text) {
    if (name.size() >= limit) break;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// The values as the stream prints them, separated by blanks.
template <class... T>
std::string fields(const T&... values) {
  std::ostringstream out;
  ((out << values << ' '), ...);
  return out.str();
}

struct ByName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return clean(info.param.name, 80);
  }
};
inline constexpr ByName by_name{};

template <class Describe>
auto by(Describe describe) {
  return [describe](const auto& info) {
    const std::string text = describe(info.param);
    std::string described = clean(text);
    if (described.empty()) described = text.empty() ? "empty" : "punctuation";
    return std::to_string(info.index) + "_" + described;
  };
}

}  // namespace case_names
