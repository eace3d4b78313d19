// Draws for tests that try many cases: a small linear congruential
// generator, so that every run tries the same cases, and texts drawn from an
// alphabet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace test_support {

class Draws {
 public:
  explicit Draws(uint32_t seed) : state_(seed) {}

  // A number from 0 to bound - 1.
  uint32_t below(uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }
  // One byte of `alphabet`.
  char byte_of(std::string_view alphabet) {
    return alphabet[below(static_cast<uint32_t>(alphabet.size()))];
  }
  // Up to `longest` bytes of `alphabet`.
  std::string text(std::string_view alphabet, uint32_t longest) {
    std::string s;
    for (uint32_t k = below(longest + 1); k > 0; --k) s += byte_of(alphabet);
    return s;
  }

 private:
  uint32_t state_;
};

}  // namespace test_support
