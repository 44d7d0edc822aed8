// The deck's arithmetic and texts, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ov_prefs/value.h"
#include "qstring_print.h"
#include "ov_views/shell/deck_events.h"
#include "ov_views/shell/deck_layout.h"
#include "ov_views/shell/monitor/picture_geometry.h"

namespace ov_views::shell {
namespace {

using ov_prefs::PrefValue;

TEST(SideWidths, ShareTheWindowWithTheCentreColumn) {
  struct Case {
    double window;
    bool library_shown;
    double inspector;
    SideWidths expected;
    bool library_over_inspector = false;
  };
  const Case cases[] = {
      {1400, true, 460, {236, 460}},
      {1280, true, 460, {236, 460}},
      // The right column gives way first, down to 400, then the library
      // down to 200 …
      {1212, true, 460, {204, 460}},
      {1148, true, 460, {200, 400}},
      // … and one point less hides the library, the right column taking its
      // whole width back: at 1100 the picture and the clock keep their room.
      {1147, true, 460, {0, 460}},
      {1100, true, 460, {0, 460}},
      {920, false, 460, {0, 400}},
      {1220, false, 460, {0, 460}},
      {200, false, 460, {0, 400}},
      // The compact panel beside the library at the smallest window, the
      // library a little narrower than it asks for.
      {1100, true, kSimplePanelWidth, {220, 332}},
      // The compact panel keeps its width however narrow the window.
      {1400, true, kSimplePanelWidth, {236, 332}},
      {400, true, kSimplePanelWidth, {0, 332}},
      {400, false, kSimplePanelWidth, {0, 332}},
      // Asked for where the three don't fit, the library takes the right
      // column's place at its own width; where they fit, or when it is not
      // shown, nothing changes.
      {1100, true, 460, {236, 0}, true},
      {1147, true, 460, {236, 0}, true},
      {1148, true, 460, {200, 400}, true},
      {1400, true, 460, {236, 460}, true},
      {1100, false, 460, {0, 460}, true},
      {600, true, 460, {200, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(side_widths(c.window, c.library_shown, kDefaultLibraryWidth, c.inspector, c.library_over_inspector),
              c.expected)
        << c.window << (c.library_shown ? " with" : " without") << " the library, right column " << c.inspector
        << (c.library_over_inspector ? ", library asked for" : "");
    if (c.library_shown)
      EXPECT_EQ(side_columns_fit(c.window, kDefaultLibraryWidth, c.inspector),
                c.expected.library > 0 && c.expected.inspector > 0)
          << c.window;
  }
}

// Whatever the grooves are set to, at every window width from the smallest
// up, the centre column keeps its reserve and each side column shown keeps
// at least its least width and at most the one asked for.
TEST(SideWidths, TheCentreKeepsItsReserveAtEveryWindowAndColumnWidth) {
  for (double window = 1100; window <= 2560; window += 3)
    for (double library = kMinLibraryWidth; library <= 760; library += 20)
      for (const double inspector : {kSimplePanelWidth, 400.0, 460.0, 530.0, 600.0, 680.0})
        for (const bool over : {false, true}) {
          const SideWidths got = side_widths(window, true, library, inspector, over);
          const double gaps = got.library > 0 && got.inspector > 0 ? 16 : 8;
          const bool kept = window - got.library - got.inspector - gaps >= kCentreReserve &&
                            (got.library == 0 || (got.library >= kMinLibraryWidth && got.library <= library)) &&
                            (got.inspector == 0 ||
                             (got.inspector >= std::min(inspector, kMinInspectorWidth) && got.inspector <= inspector));
          ASSERT_TRUE(kept) << window << " wide, library " << library << ", right column " << inspector
                            << (over ? ", library asked for" : "") << ": " << got.library << " and " << got.inspector;
        }
}

TEST(SideWidths, StoredWidthsFallBackWhenUnusable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<PrefValue> stored;
    double inspector;
    double library;
  };
  const Case cases[] = {
      {PrefValue::of_double(900), 680, 900},
      {PrefValue::of_double(100), 400, 100},
      {PrefValue::of_double(512.5), 512.5, 512.5},
      {PrefValue::of_string("500"), 460, 236},
      {PrefValue::of_integer(500), 460, 236},
      {PrefValue::of_double(nan), 460, 236},
      {PrefValue::of_double(inf), 460, 236},
      {std::nullopt, 460, 236},
      // The sidebar keeps its width at single precision.
      {PrefValue::of_double(0.1), 400, double(0.1f)},
  };
  for (const auto& c : cases) {
    const PrefValue* stored = c.stored ? &*c.stored : nullptr;
    EXPECT_EQ(inspector_width(stored, false), c.inspector);
    EXPECT_EQ(library_width(stored), c.library);
    EXPECT_EQ(inspector_width(stored, true), kSimplePanelWidth);
  }
}

TEST(DeckTexts, SourceTitleAndModeWord) {
  struct Title {
    std::optional<std::filesystem::path> path;
    QString expected;
  };
  const Title titles[] = {
      {"/Movies/clip.mov", "CLIP.MOV"},
      {"/Movies/été.png", "ÉTÉ.PNG"},
      {"/Movies/Takes/", "TAKES"},
      {"/Movies/./a.png", "A.PNG"},
      {std::string("/x/\xff.png"), QString(QChar(0xFFFD)) + ".PNG"},
      {"/", "NO INPUT"},
      {"/Movies/..", "NO INPUT"},
      {"", "NO INPUT"},
      {std::nullopt, "NO INPUT"},
  };
  for (const auto& t : titles)
    EXPECT_EQ(source_title(t.path), t.expected) << (t.path ? t.path->string() : "(none)");

  struct Mode {
    bool input, original, split;
    const char* expected;
  };
  const Mode modes[] = {
      {true, true, true, "ORIGINAL · HOLD O"}, {true, false, true, "A/B SPLIT"},
      {true, false, false, "PROCESSED"},       {false, true, true, "NO INPUT"},
  };
  for (const auto& m : modes) EXPECT_EQ(mode_word(m.input, m.original, m.split), QString(m.expected));
}

TEST(DeckEvents, RedrawOnlyForWhatTheDeckShows) {
  namespace event = model_host::event;
  using K = ov_prefs::Key;
  // Change kinds by their bit: program 0, look 1, transport 5, interface 6,
  // media 9, zoom 11, texts 12 redraw; session 2, library 3, performance 4,
  // services 8, history 10 and the rest do not.
  for (int bit = 0; bit < 32; ++bit) {
    const bool shown = bit == 0 || bit == 1 || bit == 5 || bit == 6 || bit == 9 || bit == 11 || bit == 12;
    EXPECT_EQ(redraws_deck(event::Changed{1u << bit}), shown) << "change bit " << bit;
  }
  struct Case {
    model_host::ModelEvent event;
    bool redraws;
  };
  const Case cases[] = {
      {event::SoundChanged{}, true},
      {event::FinishChanged{}, true},
      {event::PreferenceChanged{K::viewerBackgroundRGB}, true},
      {event::PreferenceChanged{K::viewerCaptureCompatibility}, true},
      {event::PreferenceChanged{K::uiMode}, false},
      {event::PreferenceChanged{K::showsLibrary}, false},
      {event::ModalChanged{}, false},
      {event::FirstDrawable{1}, false},
      {event::MediaReady{1}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(redraws_deck(cases[i].event), cases[i].redraws) << i;
}

}  // namespace
}  // namespace ov_views::shell

namespace ov_views::shell::monitor {
namespace {

TEST(PictureGeometry, FitsThePictureAndPlacesTheWipe) {
  // A 1920 × 1080 picture in a 1000 × 500 area: 888.9 × 500 at 55.6.
  const FittedPicture hd = fitted_picture(QSizeF(1000, 500), QSizeF(1920, 1080));
  EXPECT_NEAR(hd.width, 888.89, 0.01);
  EXPECT_FLOAT_EQ(hd.height, 500);
  EXPECT_NEAR(hd.left, 55.56, 0.01);
  EXPECT_FLOAT_EQ(hd.top, 0);
  EXPECT_NEAR(hd.wipe_x(0.25), 55.56 + 222.22, 0.01);

  // An unknown picture size is taken as 16:9; an unpainted area as 320 × 180.
  const FittedPicture unknown = fitted_picture(QSizeF(320, 320), QSizeF(0, 1080));
  EXPECT_FLOAT_EQ(unknown.width, 320);
  EXPECT_FLOAT_EQ(unknown.top, 70);
  const FittedPicture unpainted = fitted_picture(std::nullopt, QSizeF(1080, 1920));
  EXPECT_FLOAT_EQ(unpainted.height, 180);
  EXPECT_FLOAT_EQ(unpainted.left, (320 - 101.25f) / 2);
}

TEST(PictureGeometry, PointerToWipePosition) {
  const QSizeF hd(1920, 1080);
  struct Case {
    float x;
    QRectF area;
    double expected;
  };
  const Case cases[] = {
      {500, {0, 0, 1000, 500}, 0.5},
      {600, {100, 40, 1000, 500}, 0.5},  // the area's origin in the window
      {55.56f, {0, 0, 1000, 500}, 0.0},
      {-30, {0, 0, 1000, 500}, 0.0},     // beyond the picture's edges: clamped
      {990, {0, 0, 1000, 500}, 1.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(*wipe_position_at(c.x, c.area, hd), c.expected, 1e-4) << c.x;
  // Nothing to place the wipe on before the first paint or without a picture.
  EXPECT_EQ(wipe_position_at(500, std::nullopt, hd), std::nullopt);
  EXPECT_EQ(wipe_position_at(500, QRectF(0, 0, 1000, 500), std::nullopt), std::nullopt);
}

TEST(PictureGeometry, ScrollZoomsOrPans) {
  struct Case {
    Scroll scroll;
    double zoom;
    ScrollEffect expected;
  };
  const Case cases[] = {
      {{true, 0, 1, false}, 1.0, ZoomStep{std::pow(2.0, 0.25)}},
      {{true, 0, 4, false}, 1.0, ZoomStep{2}},
      {{true, 0, -4, true}, 3.0, ZoomStep{0.5}},
      {{false, 0, 40, true}, 1.0, ZoomStep{2}},
      {{false, 0, -40, true}, 1.0, ZoomStep{0.5}},
      // A trackpad without Ctrl pans only a zoomed picture.
      {{false, 3, -7, false}, 1.0, std::monostate{}},
      {{false, 3, -7, false}, 1.01, PanStep{3, -7}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(scroll_effect(cases[i].scroll, cases[i].zoom), cases[i].expected) << i;
  EXPECT_EQ(pinch_step(0.25), ZoomStep{1.25});
  EXPECT_FALSE(zoomed_in(1.0));
  EXPECT_TRUE(zoomed_in(1.01));
}

TEST(PictureTexts, ReadoutAndTags) {
  EXPECT_EQ(percent(1.5), "150%");
  EXPECT_EQ(percent(2.0 / 3), "67%");
  EXPECT_EQ(tag_a("Soft Glow"), "A · SOFT GLOW");
  EXPECT_EQ(tag_b(std::nullopt), "B · ORIGINAL");
  EXPECT_EQ(tag_b(QString("Soft Glow (tweaked)")), "B · SOFT GLOW (TWEAKED)");
}

}  // namespace
}  // namespace ov_views::shell::monitor
