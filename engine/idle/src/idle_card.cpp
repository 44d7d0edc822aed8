// Drawing the idle card on a 480 × 270 point canvas (two pixels a point),
// origin at the bottom left, y up, text positions on the baseline.
#include "orvelune/idle/idle_card.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "fonts.h"
#include "raster.h"
#include "typeface.h"

namespace orvelune::idle {
namespace {

constexpr double kCanvasWidth = 480;
constexpr double kCanvasHeight = 270;
// The text ends at 146.33 + 262 = 408.33, which leaves 71.67 points on the right, the same as
// kMarkLeft on the left. Changing one of the three alone moves the group off centre.
constexpr double kTextLeft = 146.3337531486146;
constexpr double kTextWidth = 262;
constexpr double kMarkLeft = 71.66624685138538;

constexpr Rgba kBackground{0.016, 0.02, 0.031, 1};
constexpr Rgba kCornerCyan{0.42, 0.96, 0.92, 0.62};
constexpr Rgba kCyan{0.42, 0.96, 0.92, 1};
constexpr Rgba kRuleCyan{0.42, 0.96, 0.92, 0.4};
constexpr Rgba kHintCyan{0.42, 0.96, 0.92, 0.72};
constexpr Rgba kOutlineCyan{0.42, 0.96, 0.92, 0.45};
constexpr Rgba kWarmWhite{1, 0.976, 0.914, 1};
constexpr Rgba kSubtitleWhite{1, 0.976, 0.914, 0.72};
constexpr Rgba kMarkRed{1, 0.196, 0.224, 1};
constexpr Rgba kMarkBlue{0.204, 0.361, 1, 1};
constexpr Rgba kLabel{0.8, 0.98, 0.96, 1};
constexpr Rgba kFocusedLabel{0.01, 0.05, 0.06, 1};
constexpr Rgba kFringeLeft{1, 0.2, 0.25, 0.6};
constexpr Rgba kFringeRight{0.2, 0.35, 1, 0.6};

constexpr std::array<Rgba, 7> kBars{{{0.75, 0.75, 0.75, 1},
                                     {0.75, 0.75, 0, 1},
                                     {0, 0.75, 0.75, 1},
                                     {0, 0.75, 0, 1},
                                     {0.75, 0, 0.75, 1},
                                     {0.75, 0, 0, 1},
                                     {0, 0, 0.75, 1}}};

struct Key {
  const char* label;
  double left;
  double width;
};
// The key at index i answers to focus value i + 1, so the order has to follow IdleFocus. The row
// runs from 20 to 460 with gaps of 5 points: 20 + 120 = 140, then 145.
constexpr std::array<Key, 3> kKeys{{{"\u25B6 OPEN FILE", 20, 120},
                                    {"\u25C9 LIVE INPUT", 145, 130},
                                    {"\u25BC INSTALL PLUGINS", 280, 180}}};
constexpr double kKeyBottom = 66;
constexpr double kKeyHeight = 40;

// A torn key is redrawn in two horizontal bands (numbered from its bottom
// edge), each with its label shifted; the second also splits the colours.
struct GlitchFrame {
  int stripA;
  int stripB;
  double shiftA;
  double shiftB;
  double split;
};
// Bands count from 0 to 5, as tear() cuts the key into six. Frame 1 moves the label 7 points left
// in band 0 and 5 points right in band 4, there with fringes 3 points to either side.
constexpr std::array<GlitchFrame, 4> kGlitchFrames{{{0, 4, -7, 5, 3}, {2, 5, 5, -4, -2}, {1, 3, -5, 6, 2}, {4, 5, 4, -6, -3}}};

// The mark: a 5 × 7 dot-matrix capital O, bit r of a column for row r from
// the top.
constexpr std::array<unsigned, 5> kMarkColumns{62, 65, 65, 65, 62};

void fill(cairo_t* cairo, const Rect& rect, const Rgba& colour) {
  setSource(cairo, colour);
  cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cairo);
}

// The unit circle is stretched to the rectangle while the path is built. Cairo keeps the path
// through cairo_restore, so the fill runs under the old matrix. Neither side may be zero, since
// the scaled matrix could then not be inverted.
void fillEllipse(cairo_t* cairo, const Rect& rect, const Rgba& colour) {
  cairo_save(cairo);
  cairo_translate(cairo, rect.x + rect.width / 2, rect.y + rect.height / 2);
  cairo_scale(cairo, rect.width / 2, rect.height / 2);
  cairo_new_path(cairo);
  cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cairo);
  setSource(cairo, colour);
  cairo_fill(cairo);
}

// Cairo joins the four arcs with straight sides, and closing the path adds the bottom edge. The
// radius must not exceed half the shorter side.
void fillRoundedRect(cairo_t* cairo, const Rect& r, double radius, const Rgba& colour) {
  cairo_new_path(cairo);
  cairo_arc(cairo, r.x + r.width - radius, r.y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cairo, r.x + r.width - radius, r.y + r.height - radius, radius, 0, M_PI / 2);
  cairo_arc(cairo, r.x + radius, r.y + r.height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cairo, r.x + radius, r.y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cairo);
  setSource(cairo, colour);
  cairo_fill(cairo);
}

class CardPainter {
 public:
  CardPainter(cairo_t* cairo, const IdleCardState& state) : cairo_(cairo), state_(state) {}

  void paint() {
    fill(cairo_, {0, 0, kCanvasWidth, kCanvasHeight}, kBackground);
    cornerTexts();
    titleBlock();
    noTape();
    const TextLine hint(monospacedFont(9), "DROP A VIDEO OR IMAGE  \u00B7  CTRL+O", 1.0);
    hint.draw(cairo_, (kCanvasWidth - hint.width()) / 2, 48, kHintCyan);
    for (std::size_t key = 0; key < kKeys.size(); ++key) drawKey(key, 0, 0);
    // Comes last because it paints over a key that is already finished.
    if (state_.glitch != 0) tear();
  }

 private:
  void cornerTexts() {
    const Font font = monospacedFont(11);
    TextLine(font, "CH 03").draw(cairo_, 26, 244, kCornerCyan);
    if (state_.blink) {
      const TextLine clock(font, "12:00");
      clock.draw(cairo_, 454 - clock.width(), 244, kCornerCyan);
    }
    TextLine(font, "SP").draw(cairo_, 26, 16, kCornerCyan);
    const TextLine counter(font, "0:00:00");
    counter.draw(cairo_, 454 - counter.width(), 16, kCornerCyan);
  }

  // The wordmark and the subtitle both span the text width; the mark stands
  // left of them, the group centred on the canvas.
  void titleBlock() {
    const TextLine probe(archivoFont(1, 850, 112), "ORVELUNE", 0.075);
    // Glyphs and spacing both grow in proportion to the size, so one measurement at size 1 gives
    // the size that fills 262 points. A probe 6.55 wide would give size 40 and a spacing of 3.
    const double m = kTextWidth / probe.glyphBounds().width;
    const TextLine wordmark(archivoFont(m, 850, 112), "ORVELUNE", 0.075 * m);

    const char* subtitleText = "VIDEO SIGNAL PROCESSOR";
    const Font subtitleFont = archivoFont(7.5, 650, 115);
    // Measured with a spacing of 0.0 rather than none, which switches kerning and ligatures off as
    // in the final line. The missing width is then shared among the 21 gaps of the 22 characters.
    const double unspaced = TextLine(subtitleFont, subtitleText, 0.0).glyphBounds().width;
    const double spacing = (kTextWidth - unspaced) / double(codePointCount(subtitleText) - 1);
    const TextLine subtitle(subtitleFont, subtitleText, spacing);

    mark();
    const double c1 = wordmark.capHeight();
    const double c2 = subtitle.capHeight();
    // Centres the block from the wordmark's top to the subtitle's baseline, c1 + c2 + 16 high, on
    // y = 192. With c1 = 28 and c2 = 6 the baseline is 25 + 192 - 28 = 189, the top 217 and the
    // subtitle's baseline 167.
    const double baseline = (c1 + c2 + 16) / 2 + 192 - c1;
    // Subtracting the left edge of the bounds puts the ink, not the pen origin, on the text's left
    // edge.
    wordmark.draw(cairo_, kTextLeft - wordmark.glyphBounds().x, baseline, kWarmWhite);
    const double barY = baseline - 10;
    const double barWidth = kTextWidth / 7;
    for (std::size_t i = 0; i < kBars.size(); ++i) fill(cairo_, {kTextLeft + barWidth * double(i), barY, barWidth, 4}, kBars[i]);
    subtitle.draw(cairo_, kTextLeft - subtitle.glyphBounds().x, barY - 6 - c2, kSubtitleWhite);
  }

  // Mark units run right and down; 397 of them are 70 points.
  void mark() {
    cairo_save(cairo_);
    cairo_translate(cairo_, kMarkLeft, 220);
    cairo_scale(cairo_, 70.0 / 397.0, -70.0 / 397.0);
    // Puts mark unit (34, 52) at the left edge and y = 220. The seven rows are 317.6 units or 56
    // points high, so the mark is centred on y = 192 like the text.
    cairo_translate(cairo_, -34, -52);
    for (int row = 0; row < 7; ++row) {
      const double t = 52 + 46.6 * row;
      if (row % 2 == 0) {
        // The order of the colours matters: white goes last and leaves red showing on the left and
        // blue on the right.
        for (const auto& [x, colour] : {std::pair{87.9, kMarkRed}, {99.1, kMarkBlue}, {93.5, kWarmWhite}}) {
          fillEllipse(cairo_, {x, t + 5.14, 33, 27.72}, colour);
        }
        for (const auto& [x, colour] : {std::pair{32.4, kMarkRed}, {43.6, kMarkBlue}, {38.0, kWarmWhite}}) {
          fillEllipse(cairo_, {x, t + 9.76, 22, 18.48}, colour);
        }
      }
      for (std::size_t column = 0; column < kMarkColumns.size(); ++column) {
        if ((kMarkColumns[column] >> row & 1u) == 0) continue;
        const double x = 139 + 46.6 * double(column);
        for (const auto& [dx, colour] : {std::pair{-7.0, kMarkRed}, {7.0, kMarkBlue}, {0.0, kWarmWhite}}) {
          fillRoundedRect(cairo_, {x + dx, t, 42, 38}, 10, colour);
        }
      }
    }
    cairo_restore(cairo_);
  }

  void noTape() {
    const TextLine line(monospacedFont(12), "NO TAPE", 4.0);
    const double x = (kCanvasWidth - line.width()) / 2;
    line.draw(cairo_, x, 124, kCyan);
    const double ruleY = 124 + line.capHeight() / 2 - 0.5;
    fill(cairo_, {20, ruleY, x - 12 - 20, 1}, kRuleCyan);
    const double after = x + line.width() + 12;
    fill(cairo_, {after, ruleY, 460 - after, 1}, kRuleCyan);
  }

  void drawKey(std::size_t index, double shift, double split) {
    const Key& key = kKeys[index];
    const bool focused = state_.focus == index + 1;
    const TextLine label(monospacedFont(16), key.label);
    // Room for the cursor, a gap of 3 and a width of 8, so that label and cursor are centred
    // together.
    const double extra = focused && state_.blink ? 11 : 0;
    const double x = shift + key.left + (key.width - (label.width() + extra)) / 2;
    double baseline = (kKeyHeight - label.capHeight()) / 2 + kKeyBottom;
    if (!focused) {
      setSource(cairo_, kOutlineCyan);
      cairo_set_line_width(cairo_, 1);
      // The half-point inset keeps the one-point stroke inside the key's rectangle.
      cairo_rectangle(cairo_, key.left + 0.5, kKeyBottom + 0.5, key.width - 1, kKeyHeight - 1);
      cairo_stroke(cairo_);
      label.draw(cairo_, x, baseline, kLabel);
      return;
    }
    Rgba face = kCyan;
    if (state_.pressed) face.alpha = 0.68;
    fill(cairo_, {key.left, kKeyBottom, key.width, kKeyHeight}, face);
    if (state_.pressed) baseline -= 1;
    if (split != 0) {
      label.draw(cairo_, x - split, baseline, kFringeLeft);
      label.draw(cairo_, x + split, baseline, kFringeRight);
    }
    label.draw(cairo_, x, baseline, kFocusedLabel);
    if (state_.blink) fill(cairo_, {x + label.width() + 3, baseline, 8, 3}, kFocusedLabel);
  }

  void tear() {
    const std::size_t index = state_.focus == kFocusLiveInput ? 1 : state_.focus == kFocusInstallPlugins ? 2 : 0;
    // The subtraction needs a tear frame of at least 1, which paint() checks.
    const GlitchFrame& frame = kGlitchFrames[(state_.glitch - 1) % kGlitchFrames.size()];
    const Key& key = kKeys[index];
    const double bandHeight = kKeyHeight / 6;
    for (const auto& [band, shift, split] :
         {std::tuple{frame.stripA, frame.shiftA, 0.0}, {frame.stripB, frame.shiftB, frame.split}}) {
      cairo_save(cairo_);
      // A hard-edged band: a soft clip would leave seams of background.
      cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_NONE);
      cairo_rectangle(cairo_, key.left, kKeyBottom + band * bandHeight, key.width, bandHeight);
      cairo_clip(cairo_);
      cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_DEFAULT);
      // Clears the band first: a pressed key's face is translucent and would otherwise mix with
      // the label drawn before. drawKey then repeats the whole key, of which the clip lets through
      // this band, and its shift moves the label but not the face.
      fill(cairo_, {key.left, kKeyBottom + band * bandHeight, key.width, bandHeight}, kBackground);
      drawKey(index, shift, split);
      cairo_restore(cairo_);
    }
  }

  cairo_t* cairo_;
  IdleCardState state_;
};

}  // namespace

IdleCardState normalised(IdleCardState state) {
  state.glitch = state.noGlitch ? 0 : std::min<std::uint32_t>(state.glitch, 4);
  return state;
}

std::shared_ptr<const RgbaImage> drawIdleCard(const IdleCardState& state) {
  Canvas canvas(kCardWidth, kCardHeight);
  if (!canvas.ok()) return nullptr;
  cairo_t* cairo = canvas.cairo();
  // Maps y = 270 to the top row and y = 0 to the bottom: (270 - 270) × -2 = 0 and (0 - 270) × -2 =
  // 540.
  cairo_scale(cairo, double(kCardWidth) / kCanvasWidth, -double(kCardHeight) / kCanvasHeight);
  cairo_translate(cairo, 0, -kCanvasHeight);
  CardPainter(cairo, normalised(state)).paint();
  return canvas.finish();
}

}  // namespace orvelune::idle
