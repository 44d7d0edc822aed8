/*
 * Measures two monospaced lines, sizes a canvas to fit them and draws each line twice, black first
 * and green over it. The name goes through ICU for its capitals, and the canvas is flipped so that
 * y grows upwards as the text code expects.
 */
#include "orvelune/idle/channel_raster.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "fonts.h"
#include "raster.h"

namespace orvelune::idle {
namespace {

constexpr Rgba kShadow{0, 0, 0, 1};
constexpr Rgba kPhosphor{0.35, 1, 0.35, 1};

std::string upperCase(std::string_view utf8) {
  std::string out;
  // The root locale keeps the result independent of the user's language, so "i" becomes "I" on a
  // Turkish system too.
  icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), std::int32_t(utf8.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace

std::shared_ptr<const RgbaImage> channelRaster(std::uint32_t channel, std::string_view name) {
  char number[24];
  std::snprintf(number, sizeof number, "CH %02u", unsigned(channel));
  const TextLine top(monospacedFont(14), number);
  const TextLine bottom(monospacedFont(8), upperCase(name));
  const double l0 = top.lineHeight();
  const double l1 = bottom.lineHeight();
  const double width = std::ceil(std::max(top.width(), bottom.width()) + 4);
  const double height = std::ceil(l0 + 1 + l1 + 4);
  // Written as a negated test so that a NaN measure is refused as well, before the conversion to
  // integers.
  if (!(width <= 65535 && height <= 65535)) return nullptr;

  Canvas canvas{std::uint32_t(width), std::uint32_t(height)};
  if (!canvas.ok()) return nullptr;
  cairo_t* cairo = canvas.cairo();
  cairo_translate(cairo, 0, height);
  cairo_scale(cairo, 1, -1);
  // Each line is placed by the lower left corner of its line box.
  const auto draw = [&](const TextLine& line, double x, double y, const Rgba& colour) {
    line.draw(cairo, x, y + line.descent(), colour);
  };
  // The shadow box lies one pixel right of and below the green one, and must be drawn first to
  // stay underneath.
  draw(top, 3, height - 3 - l0, kShadow);
  draw(top, 2, height - 2 - l0, kPhosphor);
  draw(bottom, 3, 1, kShadow);
  draw(bottom, 2, 2, kPhosphor);
  return canvas.finish();
}

}  // namespace orvelune::idle
