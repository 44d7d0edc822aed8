/*
 * Checks how LED, lamp, display text and segment displays turn their props into colours, glows,
 * fonts and sizes. Most tests of the look call static functions such as Led::look, Lamp::led and
 * VfdText::deck_text, which need no widget. The KitTest cases build real widgets, change them
 * through set(), and read sizes or rendered pixels.
 */
#include "ov_ui/deck/lights.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "kit_testing.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/segment_display.h"

namespace ov_ui::deck::lights {
namespace {

using LightsTest = testing::KitTest;
using paint::rgba;
using testing::ink_bounds;
using testing::pixel;
using testing::render;

TEST(LedLook, OnAboveTwoHundredthsWithAGlowThatGrowsWithLevel) {
  struct Case {
    const char* what;
    Led::Props props;
    Finish finish;
    bool on;
    double fill_alpha;
    double glow_alpha;
    float blur;
  };
  const QColor half_red = rgba(1, 0, 0, 0.5);
  const Case cases[] = {
      {"at the threshold", {amber(), 0.02f, 8, true}, Finish::Black, false, 1, 0, 0},
      {"half", {amber(), 0.5f, 8, true}, Finish::Black, true, 0.725, 0.45, 3},
      {"full", {amber(), 1, 8, true}, Finish::Silver, true, 1, 0.9, 6},
      {"translucent colour", {half_red, 1, 8, true}, Finish::Silver, true, 0.5, 0.45, 6},
      {"not lit", {amber(), 1, 8, false}, Finish::Silver, false, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const auto look = Led::look(c.props, c.finish);
    EXPECT_EQ(look.on, c.on) << c.what;
    EXPECT_NEAR(look.fill.alphaF(), c.fill_alpha, 1e-3) << c.what;
    EXPECT_NEAR(look.glow.alphaF(), c.glow_alpha, 1e-3) << c.what;
    EXPECT_FLOAT_EQ(look.blur, c.blur) << c.what;
  }
  // An unlit LED ignores its colour and takes a dark fill that depends on the finish.
  EXPECT_EQ(Led::look({amber(), 0, 8, false}, Finish::Black).fill, rgba(0.17, 0.165, 0.16));
  EXPECT_EQ(Led::look({amber(), 0, 8, false}, Finish::Silver).fill, rgba(0.24, 0.22, 0.21));
  // rgb() drops the alpha, so this compares the hue alone.
  EXPECT_EQ(Led::look({amber(), 1, 8, true}, Finish::Silver).fill.rgb(), amber().rgb());
}

TEST_F(LightsTest, ALitLedGlowsBeyondItsEdge) {
  Theme::set_finish(Finish::Black);
  QWidget panel;
  panel.resize(40, 40);
  auto* led = new Led({indicator_green(), 1, 10, true}, &panel);
  led->move(15, 15);
  panel.show();
  EXPECT_EQ(led->size(), QSize(10, 10));
  const QImage lit = render(panel);
  EXPECT_GT(qAlpha(lit.pixel(20, 12)), 0) << "glow 3 px above the LED";
  EXPECT_GT(qGreen(lit.pixel(20, 20)), 150);
  // Switching off must remove the whole glow: the ink shrinks to exactly the 10 by 10 box at (15,
  // 15).
  led->set({indicator_green(), 1, 10, false});
  const QImage off = render(panel);
  EXPECT_EQ(ink_bounds(off), QRect(15, 15, 10, 10));
  const QColor body = pixel(off, 20, 21);
  EXPECT_LT(body.valueF(), 0.3) << "the black finish's dark lens";
}

TEST(Lamp, GreenIsAlwaysLitAmberFollowsLit) {
  EXPECT_EQ(Lamp::led({9, false, true}), (Led::Props{indicator_green(), 1, 9, true}));
  EXPECT_EQ(Lamp::led({9, false, false}), (Led::Props{amber(), 1, 9, false}));
  EXPECT_EQ(Lamp::led({9, true, false}), (Led::Props{amber(), 1, 9, true}));
}

TEST(VfdText, CyanInCondensedFacesGlowingWhenLit) {
  const auto unlit = VfdText::deck_text({"48.0", 12, 0.5f, 600, false, false});
  EXPECT_NEAR(unlit.color.alphaF(), 0.17, 1e-3);
  EXPECT_FALSE(unlit.glow);
  EXPECT_EQ(unlit.font, (DeckFont{12, 600, 70, false}));
  EXPECT_EQ(unlit.font.instance().name, "Archivo W70 600");
  // Tracking and glow radius scale with the font size: 0.06 * 12 = 0.72 here, and 0.2 * 12 = 2.4
  // for the lit glow below.
  EXPECT_FLOAT_EQ(unlit.tracking, 0.72f);
  EXPECT_NEAR(VfdText::deck_text({"48.0", 12, 0.5f, 600, false, true}).color.alphaF(), 0.68, 1e-3);
  const auto lit = VfdText::deck_text({"48.0", 12, 0.5f, 600, true, false});
  EXPECT_EQ(lit.color, display_cyan());
  ASSERT_TRUE(lit.glow);
  EXPECT_NEAR(lit.glow->color.alphaF(), 0.5, 1e-3);
  EXPECT_FLOAT_EQ(lit.glow->radius, 2.4f);
  // The smallest scale is clamped to 0.01 through 1, so -3 is kept as 0.01 and 4 as 1.
  const std::pair<float, float> floors[] = {{0, 0.01f}, {-3, 0.01f}, {0.5f, 0.5f}, {1, 1}, {4, 1}};
  for (const auto& [given, kept] : floors)
    EXPECT_FLOAT_EQ(VfdText::deck_text({"x", 12, given, 600, true, false}).min_scale, kept) << given;
}

TEST_F(LightsTest, ReadoutIsAGlassLineOfDisplayText) {
  TextReadout readout({60.0f, "mono", false, true});
  EXPECT_EQ(readout.height(), 17 + 2 * surfaces::SmokedGlass::kLipMargin);
  EXPECT_EQ(readout.width(), 60 + 2 * surfaces::SmokedGlass::kLipMargin);
  const auto* text = readout.findChild<VfdText*>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->props().text, "MONO");
  EXPECT_EQ(text->props().min_scale, 0.5f);
  EXPECT_NEAR(text->props().color.alphaF(), 0.68, 1e-3) << "unlit, still visible";
  // The child found above is read again after this call, so set() has to update that VfdText in
  // place. With no width given, the maximum goes back to QWIDGETSIZE_MAX, Qt's value for no limit.
  readout.set({std::nullopt, "Mono", true, false});
  EXPECT_EQ(text->props().text, "Mono");
  EXPECT_EQ(readout.maximumWidth(), QWIDGETSIZE_MAX);
}

}  // namespace
}  // namespace ov_ui::deck::lights

namespace ov_ui::segment_display {
namespace {

using SegmentDisplayTest = deck::testing::KitTest;

TEST_F(SegmentDisplayTest, SizedByItsCharactersInCapitals) {
  SegmentDisplay display({"deck/segments", "ab-1", 2, 0.5, 20, false});
  EXPECT_EQ(display.objectName(), "deck/segments");
  EXPECT_EQ(display.characters(), U"AB-1");
  // Four characters at a pitch of 0.86 * 20, less the gap of 0.2 * 20 after the last one, give
  // 64.8. The widget rounds that up to 65 and adds 2 px of ink margin on each side, so it is 69
  // wide.
  EXPECT_DOUBLE_EQ(display.display_rect().width(), 0.86 * 20 * 4 - 0.2 * 20);
  EXPECT_EQ(display.display_rect().height(), 20);
  const QMargins ink = SegmentDisplay::ink_margins(20);
  EXPECT_EQ(ink, QMargins(2, 1, 2, 1));
  EXPECT_EQ(display.size(), QSize(int(std::ceil(0.86 * 20 * 4 - 0.2 * 20)) + 4, 22));
  // Empty text is a case of its own: the width formula would give -4 for no characters, and the
  // margins are left out too.
  display.set({"deck/segments", "", 0, 0, 20, false});
  EXPECT_EQ(display.size(), QSize(0, 0));
}

TEST_F(SegmentDisplayTest, LitCharactersOutshineTheirGhosts) {
  // "88" with one character lit: the same segment is bright in the first and
  // a ghost in the second.
  SegmentDisplay display({"d", "88", 1, 0.5, 40, false});
  const QImage image = deck::testing::render(display);
  // The middle of segment a, the top bar.
  const QPointF origin = display.display_rect().topLeft();
  const int top = int(origin.y());
  // The middle of the bar lies 0.66 * 40 / 2 = 13.2 px in, plus 0.09 * 40 / 2 = 1.8 px, so 15 px
  // from the left of the box. The second character is one pitch further on, 34.4 px cut to 34.
  const int first = int(origin.x() + 0.66 * 40 * 0.5 + 0.09 * 40 * 0.5);
  const int second = first + int(0.86 * 40);
  // The bar's upper half lies above the box, inside the widget's margin.
  EXPECT_GT(qAlpha(image.pixel(first, top - 1)), 100);
  EXPECT_GT(qAlpha(image.pixel(first, top)), 200);
  EXPECT_LT(qAlpha(image.pixel(second, top)), 120);
  EXPECT_GT(qAlpha(image.pixel(second, top)), 0);
}

}  // namespace
}  // namespace ov_ui::segment_display
