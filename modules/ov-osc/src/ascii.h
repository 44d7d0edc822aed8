// OSC words and names compare ignoring ASCII letter case only.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace ov_osc::ascii {

// Bytes outside A to Z pass through unchanged, so UTF-8 sequences stay intact.
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return lower(c); });
  return out;
}

// Sizes are compared first because std::equal reads as many characters from b as a holds.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace ov_osc::ascii
