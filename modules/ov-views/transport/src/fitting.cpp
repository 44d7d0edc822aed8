/*
 * Width arithmetic without widgets: shortens a text at its end or in its middle with an ellipsis,
 * and chooses among arrangements by their widths. Fonts are known only through the measure
 * callback. Cuts fall between grapheme clusters, so a letter is not parted from its combining
 * accent.
 */
#include "ov_views/shell/monitor/fitting.h"

#include <cmath>

#include "ov_ui/text_editor/segmentation.h"

namespace ov_views::shell::monitor::fitting {

namespace {

const std::string kEllipsis = "\u2026";

std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += parts[i];
  return text;
}

}  // namespace

std::vector<std::string> graphemes(std::string_view text) {
  std::vector<std::string> parts;
  for (const auto& range : ov_ui::text_editor::grapheme_clusters(text))
    parts.emplace_back(text.substr(range.start, range.end - range.start));
  return parts;
}

std::string tail_text(const std::string& text, float factor, float width, const Measure& measure) {
  if (measure(text) * factor <= width) return text;
  const auto parts = graphemes(text);
  const auto fits = [&](std::size_t n) { return measure(joined(parts, 0, n) + kEllipsis) * factor <= width; };
  // No room for even the ellipsis gives an empty text.
  if (parts.empty() || !fits(0)) return {};
  // A head is never narrower than a shorter one, so the longest that fits is
  // found by halving: a long text in a narrow box is shaped a few times, not
  // once per character.
  std::size_t low = 0;
  // The whole text is known not to fit, so at least one cluster goes. From here a head of low
  // clusters is known to fit.
  std::size_t high = parts.size() - 1;
  while (low < high) {
    // Rounded up: with low 3 and high 4, rounding down would try 3 again and never end.
    const std::size_t mid = (low + high + 1) / 2;
    if (fits(mid)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return joined(parts, 0, low) + kEllipsis;
}

std::string middle_truncated(const std::string& text, float width, const Measure& measure) {
  if (!(width < measure(text))) return text;
  const auto parts = graphemes(text);
  // Keeps one cluster fewer each time, down to two, with the odd one in the head: "abcdefg" is
  // tried as "abc…efg", then "abc…fg", and last as "a…g". A text of fewer than three clusters that
  // does not fit gives an empty one.
  for (std::size_t n = parts.size(); n >= 3;) {
    --n;
    const std::size_t tail = n / 2;
    const std::size_t head = n - tail;
    std::string candidate = joined(parts, 0, head) + kEllipsis + joined(parts, parts.size() - tail, parts.size());
    if (!(width < measure(candidate))) return candidate;
  }
  return {};
}

std::string middle_name(const std::string& name, float width, const Measure& measure) {
  // Applies even to a name that would fit: one 40 wide in a room of 50 is left out.
  if (width < 60) return {};
  return middle_truncated(name, width, measure);
}

float middle_truncated_width(std::optional<float> known, ov_ui::deck::AvailableWidth available, float intrinsic) {
  if (known) return *known;
  if (std::holds_alternative<ov_ui::deck::MinContent>(available)) return 0;
  return intrinsic;
}

// The first that fits wins and takes the full width, not its own: widths 300, 200 and 120 in 210
// give the second at 210. If none fits, the last is squeezed to the width, but not below last_min;
// then it overflows evenly, so a minimum of 110 in 100 starts at -5.
std::optional<FitChoice> horizontal_fit(std::span<const float> widths, float width, float last_min) {
  if (widths.empty()) return std::nullopt;
  for (std::size_t i = 0; i + 1 < widths.size(); ++i)
    if (!(width < widths[i])) return FitChoice{i, width, 0};
  const std::size_t last = widths.size() - 1;
  if (!(width < widths[last])) return FitChoice{last, width, 0};
  if (last_min > width) return FitChoice{last, last_min, (width - last_min) * 0.5f};
  return FitChoice{last, width, 0};
}

}  // namespace ov_views::shell::monitor::fitting
