/*
 * Turns command-line text into checked numbers and tests a file name's ending. Both parsers use
 * std::from_chars, which skips no leading spaces, and accept a value when the whole text was
 * consumed.
 */
#include "arguments.h"

#include <cctype>
#include <charconv>
#include <string>

namespace orvelune::tools {

bool parseSize(std::string_view text, std::uint32_t& width, std::uint32_t& height) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = std::from_chars(text.data(), text.data() + x, width);
  const auto h = std::from_chars(text.data() + x + 1, text.data() + text.size(), height);
  // In "64x48x2" the height stops at the second x, short of the end, so the text is refused. By
  // then both outputs may have been overwritten.
  return w.ec == std::errc{} && w.ptr == text.data() + x && h.ec == std::errc{} &&
         h.ptr == text.data() + text.size() && width > 0 && height > 0 && width <= 16384 &&
         height <= 16384;
}

bool parseCount(std::string_view text, int minimum, int maximum, int& count) {
  int value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size()) return false;
  if (value < minimum || value > maximum) return false;
  // Assigned last, so a refused text leaves the caller's default standing.
  count = value;
  return true;
}

bool hasPngExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

}  // namespace orvelune::tools
