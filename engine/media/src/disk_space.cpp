/*
 * Reports the room left on the file system a path lives on, and turns a byte count into short text
 * in decimal units. The two functions share nothing: the first answers -1 when the system query
 * fails, the second shows negative counts as zero.
 */
#include "orvelune/media/disk_space.h"

#include <sys/statvfs.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace orvelune::media {

std::int64_t OVLAvailableBytes(const std::filesystem::path& location) {
  std::error_code ignored;
  // A file not yet written is judged by its parent folder; a bare file name has an empty parent,
  // hence the "." below.
  const std::filesystem::path folder =
      std::filesystem::is_directory(location, ignored) ? location : location.parent_path();
  struct statvfs info {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return -1;
  // Floating point keeps the product from wrapping before it is capped.
  const long double bytes = static_cast<long double>(info.f_bavail) * info.f_frsize;
  if (bytes > static_cast<long double>(INT64_MAX)) return INT64_MAX;
  return static_cast<std::int64_t>(bytes);
}

std::string OVLByteCount(double bytes) {
  if (!(bytes > 0)) bytes = 0;  // also catches not-a-number
  const double whole = std::floor(bytes);
  if (whole < 1000) {
    const auto count = static_cast<long long>(whole);
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
  }
  // Kilobytes without decimals, megabytes with one, larger units with two,
  // trailing zeros dropped; rounding up into the next unit moves there.
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  static constexpr int kDecimals[] = {0, 1, 2, 2, 2, 2};
  int unit = 0;
  double value = whole / 1000;
  for (;;) {
    const double scale = std::pow(10.0, kDecimals[unit]);
    const double rounded = std::round(value * scale) / scale;
    // 999950 bytes are 999.95 KB, which rounds to 1000, so the loop goes on to 0.99995 MB and ends
    // as "1 MB".
    if (rounded < 1000 || unit == 5) {
      value = rounded;
      break;
    }
    value /= 1000;
    ++unit;
  }
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kDecimals[unit]);
  std::string number(text, result.ptr);
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return number + " " + kUnits[unit];
}

}  // namespace orvelune::media
