/*
 * Renders a text label into two coverage masks, one for the rounded box and one for the glyphs,
 * and blends them over a picture. render() finds a font file through fontconfig, measures the text
 * with FreeType to size the masks, then goes over the text again to draw it. drawCentred() reads
 * the finished masks, so one label can be drawn onto many pictures without touching the font
 * libraries again.
 */
#include "identify_label.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace orvelune::live {
namespace {

constexpr int kPixelSize = 48;
constexpr int kPadding = 16;
constexpr double kRadius = 12;
constexpr int kBoxAlpha = 179;  // 0.7 × 255

// The lookup runs once per process and its result is kept, including an empty path after a
// failure.
std::string monospacedBoldFont() {
  static std::once_flag once;
  static std::string path;
  std::call_once(once, [] {
    if (FcInit() == FcFalse) return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:bold"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      // The string belongs to the match, so it is copied before the pattern is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  });
  return path;
}

// The lead byte gives the sequence length and its payload bits; following bytes add six bits each.
// For C3 A9 the length is 2, the lead leaves 3, and (3 << 6) | 0x29 is U+00E9. A sequence cut off
// by the end of the text yields the bits read so far.
std::vector<char32_t> codePoints(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? c : c & (0xFF >> (length + 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) point = (point << 6) | (text[i + k] & 0x3F);
    points.push_back(point);
    i += std::size_t(length);
  }
  return points;
}

// Coverage of a rounded rectangle at the pixel centre, antialiased over
// one pixel at the corners.
std::uint8_t roundedCoverage(int x, int y, int width, int height) {
  const double px = x + 0.5;
  const double py = y + 0.5;
  // The nearest point of the rectangle inset by the radius: distance is 0 inside it and grows
  // towards the edge. Pixel (3, 3) is 12.02 away, giving 0.48 or 122. The clamp needs sides of at
  // least 2 × kRadius, which holds because kPadding is larger than kRadius.
  const double cx = std::clamp(px, kRadius, width - kRadius);
  const double cy = std::clamp(py, kRadius, height - kRadius);
  const double distance = std::hypot(px - cx, py - cy);
  return std::uint8_t(std::clamp(kRadius + 0.5 - distance, 0.0, 1.0) * 255);
}

}  // namespace

OVLIdentifyLabel OVLIdentifyLabel::render(const std::string& text) {
  OVLIdentifyLabel label;
  const std::string font = monospacedBoldFont();
  FT_Library library = nullptr;
  if (font.empty() || FT_Init_FreeType(&library) != 0) return label;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return label;
  }
  const std::vector<char32_t> points = codePoints(text);
  int advance = 0;
  for (char32_t point : points) {
    // Advances are in 1/64 pixel. Both passes truncate per glyph and skip those that fail to load,
    // so the pen ends where the measured width says.
    if (FT_Load_Char(face, point, FT_LOAD_DEFAULT) == 0) advance += int(face->glyph->advance.x >> 6);
  }
  const int ascender = int(face->size->metrics.ascender >> 6);
  const int descender = int(-(face->size->metrics.descender >> 6));
  label.width_ = advance + 2 * kPadding;
  label.height_ = ascender + descender + 2 * kPadding;
  label.box_.resize(std::size_t(label.width_) * label.height_);
  label.ink_.assign(label.box_.size(), 0);
  for (int y = 0; y < label.height_; ++y) {
    for (int x = 0; x < label.width_; ++x) label.box_[std::size_t(y) * label.width_ + x] = roundedCoverage(x, y, label.width_, label.height_);
  }
  int penX = kPadding;
  const int baseline = kPadding + ascender;
  for (char32_t point : points) {
    if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int x = penX + glyph->bitmap_left + int(column);
        const int y = baseline - glyph->bitmap_top + int(row);
        if (x < 0 || y < 0 || x >= label.width_ || y >= label.height_) continue;
        std::uint8_t& ink = label.ink_[std::size_t(y) * label.width_ + x];
        // Where neighbouring glyphs overlap, the stronger coverage stays.
        ink = std::max(ink, bitmap.buffer[row * bitmap.pitch + column]);
      }
    }
    penX += int(glyph->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return label;
}

void OVLIdentifyLabel::drawCentred(std::uint8_t* bgra, std::size_t bytesPerRow, int width, int height) const {
  const int left = (width - width_) / 2;
  const int top = (height - height_) / 2;
  // A label larger than the picture is cropped on both sides: 140 rows over 100 give top = -20, so
  // rows 20 to 119 are drawn.
  for (int y = std::max(0, -top); y < height_ && top + y < height; ++y) {
    std::uint8_t* row = bgra + std::size_t(top + y) * bytesPerRow;
    for (int x = std::max(0, -left); x < width_ && left + x < width; ++x) {
      const std::size_t i = std::size_t(y) * width_ + x;
      const int box = box_[i] * kBoxAlpha / 255;
      const int ink = std::min<int>(ink_[i], box_[i]);
      std::uint8_t* pixel = row + std::size_t(left + x) * 4;
      for (int c = 0; c < 3; ++c) {
        // Box first, then white text on top. Under a full box, 200 darkens to 200 × 76 / 255 = 59,
        // and ink of 128 lifts that to 157. The alpha byte is left alone.
        const int darkened = pixel[c] * (255 - box) / 255;
        pixel[c] = std::uint8_t(darkened + (255 - darkened) * ink / 255);
      }
    }
  }
}

}  // namespace orvelune::live
