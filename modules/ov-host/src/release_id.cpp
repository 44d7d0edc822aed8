#include "ov_host/release_id.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace ov_host::release_id {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Digits with an optional leading "+"; none when empty, anything else is in
// it, or it does not fit 64 bits.
std::optional<std::uint64_t> number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = std::uint64_t(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::strong_ordering compareBases(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> left = split(a, '.');
  const std::vector<std::string_view> right = split(b, '.');
  // Major, minor and patch; whatever does not read as a number counts as 0.
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint64_t x = i < left.size() ? number(left[i]).value_or(0) : 0;
    const std::uint64_t y = i < right.size() ? number(right[i]).value_or(0) : 0;
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

std::strong_ordering comparePreReleases(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> left = split(a, '.');
  const std::vector<std::string_view> right = split(b, '.');
  for (std::size_t i = 0;; ++i) {
    if (i == left.size() || i == right.size()) return left.size() <=> right.size();
    const auto x = number(left[i]);
    const auto y = number(right[i]);
    const std::strong_ordering order = x && y ? *x <=> *y : left[i] <=> right[i];
    if (order != std::strong_ordering::equal) return order;
  }
}

struct Parts {
  std::string_view base;
  std::optional<std::string_view> preRelease;
};

Parts partsOf(std::string_view id) {
  const std::size_t dash = id.find('-');
  // A dash at the very end leaves no pre-release, and stays in the base.
  if (dash == std::string_view::npos || dash + 1 == id.size()) return {id, std::nullopt};
  return {id.substr(0, dash), id.substr(dash + 1)};
}

}  // namespace

std::strong_ordering compare(std::string_view a, std::string_view b) {
  const Parts left = partsOf(a);
  const Parts right = partsOf(b);
  if (const auto order = compareBases(left.base, right.base); order != std::strong_ordering::equal) return order;
  if (!left.preRelease || !right.preRelease) {
    // A release comes after its own pre-releases.
    return right.preRelease.has_value() <=> left.preRelease.has_value();
  }
  return comparePreReleases(*left.preRelease, *right.preRelease);
}

}  // namespace ov_host::release_id
