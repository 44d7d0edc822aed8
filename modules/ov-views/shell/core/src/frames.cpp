/*
 * Converts window frames to text and back and fits them onto displays. When a window reopens,
 * stored_frame passes each entry to read_frame_text, measures the result against the screens that
 * overlaps accepts, and hands the winner to kept_on. Bad text comes back as an empty optional, not
 * an exception. Nothing here keeps state between calls.
 */
#include "ov_views/shell/frames.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace ov_views::shell {
namespace {

// One coordinate, centred in the display's extent, or the display's extent
// itself when the frame does not fit.
std::pair<float, float> centre_span(float size, float origin, float extent) {
  if (extent < size) return {origin, extent};
  return {origin + (extent - size) / 2, size};
}

std::optional<float> read_number(std::string_view text) {
  // A leading '+' is a sign like '-'; from_chars takes only the latter.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars would take the minus left in "+-1" and read -1, so a second sign is refused here.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, such as the space in "200 "; the error check
  // catches values out of range, such as 1e39.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // from_chars accepts "inf" and "nan" without an error, so they need their own test.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

void append_number(std::string& out, float value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error == std::errc()) out.append(buffer.data(), end);
}

}  // namespace

Frame centred(float width, float height, const std::optional<Frame>& display) {
  if (!display) return Frame{0, 0, width, height};
  const auto [x, w] = centre_span(width, display->x, display->width);
  const auto [y, h] = centre_span(height, display->y, display->height);
  return Frame{x, y, w, h};
}

bool overlaps(const Frame& a, const Frame& b) {
  // The comparisons are strict: a frame starting at x 3200 does not overlap a screen ending at
  // 3200.
  return b.x < a.x + a.width && b.x + b.width > a.x && b.y < a.y + a.height && b.y + b.height > a.y;
}

namespace panel_window {

std::string frame_text(const Frame& frame) {
  std::string text;
  for (const float value : {frame.x, frame.y, frame.width, frame.height}) {
    if (!text.empty()) text += ',';
    append_number(text, value);
  }
  return text;
}

std::optional<Frame> read_frame_text(std::string_view entry) {
  if (const auto colon = entry.rfind(':'); colon != std::string_view::npos) entry.remove_prefix(colon + 1);
  std::array<float, 4> numbers{};
  std::size_t count = 0;
  while (true) {
    const auto comma = entry.find(',');
    const auto piece = entry.substr(0, comma);
    const auto number = read_number(piece);
    // Testing the count before the write keeps a fifth number from landing past the array. A
    // trailing comma leaves an empty piece, which read_number refuses.
    if (!number || count == numbers.size()) return std::nullopt;
    numbers[count++] = *number;
    if (comma == std::string_view::npos) break;
    entry.remove_prefix(comma + 1);
  }
  if (count != numbers.size()) return std::nullopt;
  return Frame{numbers[0], numbers[1], numbers[2], numbers[3]};
}

Frame kept_on(const Frame& frame, const Frame& screen) {
  const auto span = [](float start, float size, float origin, float extent) -> std::pair<float, float> {
    // std::clamp needs a lower bound no greater than the upper one, so a size that fills the
    // extent is handled first. Otherwise, start 1700 with size 1100 on a screen from 1920 to 3200
    // is clamped to 1920..2100 and gives 1920.
    if (size >= extent) return {origin, extent};
    return {std::clamp(start, origin, origin + extent - size), size};
  };
  const auto [x, width] = span(frame.x, frame.width, screen.x, screen.width);
  const auto [y, height] = span(frame.y, frame.height, screen.y, screen.height);
  return Frame{x, y, width, height};
}

std::optional<Frame> stored_frame(std::span<const std::string> entries, std::span<const Frame> screens) {
  for (const std::string& entry : entries) {
    const auto frame = read_frame_text(entry);
    if (!frame) continue;
    // Unreadable entries are skipped, but a readable one that is too small ends the search.
    if (frame->width < kReusableWidth || frame->height < kReusableHeight) return std::nullopt;
    // A frame left mostly off screen (a display rearranged, a window dragged
    // almost away) comes back whole onto the screen it shares most with.
    const Frame* best = nullptr;
    float best_area = 0;
    for (const Frame& screen : screens) {
      if (!overlaps(*frame, screen)) continue;
      const float area = (std::min(frame->x + frame->width, screen.x + screen.width) - std::max(frame->x, screen.x)) *
                         (std::min(frame->y + frame->height, screen.y + screen.height) - std::max(frame->y, screen.y));
      // On equal areas the earlier screen stays, so the order of `screens` matters.
      if (best == nullptr || area > best_area) {
        best = &screen;
        best_area = area;
      }
    }
    if (best == nullptr) return std::nullopt;
    return kept_on(*frame, *best);
  }
  return std::nullopt;
}

}  // namespace panel_window
}  // namespace ov_views::shell
