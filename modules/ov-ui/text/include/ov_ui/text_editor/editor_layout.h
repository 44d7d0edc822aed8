// The editor's line as laid out: where each glyph starts, how the line
// scrolls to keep the caret in view, and the hit tests on it. Plain
// arithmetic, so that it is tested without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov_ui::text_editor {

enum class Align : std::uint8_t { Left, Centre, Right };

// Width of the caret, and the room it needs after the last character.
inline constexpr float kCaretWidth = 1.5f;

// One shaped line: its glyphs in order, each with its x and the byte index
// of its text in the shaped string.
struct ShapedLine {
  struct Glyph {
    float x = 0;
    std::size_t index = 0;
    friend bool operator==(const Glyph&, const Glyph&) = default;
  };
  std::vector<Glyph> glyphs;
  float width = 0;
  std::size_t length = 0;  // bytes of the shaped string

  // The x of the first glyph at or after `offset`; the width when none is.
  float x_for_index(std::size_t offset) const;
  // The byte index closest to `x`: the first glyph at or right of it when
  // strictly closer than the glyph before (ties go left), the line's length
  // past the last glyph.
  std::size_t closest_index(float x) const;
  // The index of the last glyph at or left of `x` (0 when none is).
  std::size_t index_left_of(float x) const;

  friend bool operator==(const ShapedLine&, const ShapedLine&) = default;
};

struct LinePlacement {
  float scroll_x = 0;
  float text_x = 0;  // the text's origin from the box's left edge
};

// Scrolls the least that keeps the caret in the box (its right edge on the
// box's right edge at the end of a long text), clamped so that no space
// opens after the text; text that fits is aligned instead.
LinePlacement place_line(float line_width, float caret_x, float box_width, float previous_scroll, Align align);

}  // namespace ov_ui::text_editor
