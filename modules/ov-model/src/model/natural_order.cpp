/*
 * Orders texts so that numbers inside them sort by value. Both texts are folded first, then walked
 * together: where both have a digit, whole runs are compared as numbers, otherwise single
 * characters decide.
 */
#include "ov_model/model/natural_order.h"

#include <string>

#include "unicode_text.h"

namespace ov_model::model::extensions {
namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Compares the digit runs starting at i and j as numbers and moves past them.
std::strong_ordering compare_numbers(const std::u32string& a, std::size_t& i, const std::u32string& b,
                                     std::size_t& j) {
  // Skips leading zeros and returns the remaining digits, so "007" equals "7" and a run of zeros
  // becomes empty.
  auto run = [](const std::u32string& s, std::size_t& at) {
    while (at < s.size() && s[at] == U'0') ++at;
    const std::size_t start = at;
    while (at < s.size() && is_digit(s[at])) ++at;
    return std::u32string_view(s).substr(start, at - start);
  };
  const std::u32string_view x = run(a, i);
  const std::u32string_view y = run(b, j);
  // Without leading zeros the longer run is the larger number: "10" beats "9". Nothing is
  // converted, so long runs cannot overflow.
  if (x.size() != y.size()) return x.size() <=> y.size();
  return x.compare(y) <=> 0;
}

}  // namespace

std::strong_ordering natural_compare(std::string_view a, std::string_view b) {
  const std::u32string x = unicode::folded(a);
  const std::u32string y = unicode::folded(b);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < x.size() && j < y.size()) {
    if (is_digit(x[i]) && is_digit(y[j])) {
      if (const auto order = compare_numbers(x, i, y, j); order != 0) return order;
      continue;
    }
    if (x[i] != y[j]) return x[i] <=> y[j];
    ++i;
    ++j;
  }
  // A text that ends first comes first.
  const bool a_ended = i == x.size();
  const bool b_ended = j == y.size();
  // Equal does not mean identical: "Take 07" and "take 7" can both end here.
  if (a_ended == b_ended) return std::strong_ordering::equal;
  return a_ended ? std::strong_ordering::less : std::strong_ordering::greater;
}

}  // namespace ov_model::model::extensions
