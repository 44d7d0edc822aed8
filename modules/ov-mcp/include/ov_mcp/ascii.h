// ASCII letter case: header names, host names and the names agents give are
// compared ignoring it; other characters compare as they are.
#pragma once

#include <string>
#include <string_view>

namespace ov_mcp {

inline std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && lower_ascii(a) == lower_ascii(b);
}

}  // namespace ov_mcp
