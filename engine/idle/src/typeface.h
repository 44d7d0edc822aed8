// Text for the idle pictures: a font file at one design variation, shaped
// with HarfBuzz and outlined with FreeType, and lines of it laid out and
// filled with cairo. Drawing happens in a y-up space in points, with text
// positions on the baseline.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvelune::idle {

struct Rgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

// Sets a solid source. Components are taken to the nearest 8-bit level, as
// the bitmap stores them (cairo would truncate).
void setSource(cairo_t* cairo, const Rgba& colour);

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// A design-axis setting of a variable font, by its four-letter tag.
struct AxisValue {
  std::uint32_t tag = 0;
  double value = 0;
};

constexpr std::uint32_t axisTag(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

struct ShapedGlyph {
  std::uint32_t glyph = 0;
  double advance = 0;  // font units
  double xOffset = 0;
  double yOffset = 0;
};

// Vertical metrics in font units, up positive (the descender is negative).
struct FaceMetrics {
  double ascender = 0;
  double descender = 0;
  double lineGap = 0;
  double capHeight = 0;
};

class Typeface {
 public:
  // None when the file cannot be read as a font. Axes the font lacks are
  // ignored; values are held to each axis's range.
  static std::shared_ptr<const Typeface> open(const std::filesystem::path& file, unsigned faceIndex,
                                              const std::vector<AxisValue>& axes);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  double unitsPerEm() const { return unitsPerEm_; }
  const FaceMetrics& metrics() const { return metrics_; }
  // Without pair kerning and ligatures when a fixed letter spacing is laid
  // over the text, as the cards do.
  std::vector<ShapedGlyph> shape(std::string_view utf8, bool pairKerning) const;
  // The glyph's outline bounds in font units, y up; none for an empty glyph.
  std::optional<Rect> glyphBounds(std::uint32_t glyph) const;
  // Appends the glyph's outline to the current path, its origin at (x, y)
  // and one font unit as `scale` user units.
  void appendOutline(cairo_t* cairo, std::uint32_t glyph, double x, double y, double scale) const;

 private:
  struct Handles;
  Typeface() = default;

  std::unique_ptr<Handles> handles_;
  mutable std::mutex mutex_;  // FreeType faces are not shared between threads
  double unitsPerEm_ = 1000;
  FaceMetrics metrics_;
};

struct Font {
  std::shared_ptr<const Typeface> face;
  double size = 12;  // points per em
};

// One line of text prepared for drawing: glyphs placed with an optional
// letter spacing after every glyph.
class TextLine {
 public:
  TextLine(Font font, std::string_view utf8, std::optional<double> kerning = std::nullopt);

  // The typographic width without the spacing after the last glyph.
  double width() const { return width_; }
  double capHeight() const;
  // The height of a line box (ascender, descender and gap) and the part of
  // it below the baseline.
  double lineHeight() const;
  double descent() const;
  // The union of the glyph outlines relative to the baseline origin, y up.
  const Rect& glyphBounds() const { return bounds_; }
  // Fills the glyphs with their baseline origin at (x, baseline).
  void draw(cairo_t* cairo, double x, double baseline, const Rgba& colour) const;

 private:
  struct Placed {
    std::uint32_t glyph;
    double x;
    double y;
  };
  Font font_;
  std::vector<Placed> glyphs_;  // positions in points
  double width_ = 0;
  Rect bounds_;
};

std::size_t codePointCount(std::string_view utf8);

}  // namespace orvelune::idle
