// The inspector's editors over a real model host and model: colour
// arithmetic, gradient stop edits driven by surface events, qualifier
// hit-testing and drags, ringing bands and hues, drift and Source B; then
// the editors' widgets in the panel on the offscreen platform, with
// pictures of each editor in both finishes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/surface/surface.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/ring.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/inspector/controls.h"
#include "ov_views/shell/inspector/editor_actions.h"
#include "ov_ui/deck/tooltip.h"

namespace ov_views::shell::inspector::editors {
namespace {

using ov_model::PaletteSource;
using ov_model::QualifierHandle;
using ov_model::QualifierSource;
using Kind = SurfaceEvent::Kind;

// A colour without saturation has no hue of its own, so hex_to_hsv hands back the hue it was
// given: black with current hue 40 stays at 40, and grey 0x808080 with -75 stays at -75. Hues are
// signed, so blue is -120 rather than 240, while cyan comes out as +180 and not -180.
TEST(EditorColours, HexTextAndTypedHexFollowTheColourRules) {
  struct Case {
    std::uint32_t rgb;
    double current_hue;
    double hue, saturation, value;
  };
  const Case cases[] = {
      {0xFF0000, 40, 0, 1, 1},           {0x00FFFF, 40, 180, 1, 1},
      {0x0000FF, 40, -120, 1, 1},        {0x000000, 40, 40, 0, 0},
      {0x808080, -75, -75, 0, 128 / 255.0},
  };
  for (const Case& c : cases) {
    const ov_model::Hsv hsv = hex_to_hsv(c.rgb, c.current_hue);
    EXPECT_DOUBLE_EQ(hsv.hue, c.hue) << std::hex << c.rgb;
    EXPECT_DOUBLE_EQ(hsv.saturation, c.saturation) << std::hex << c.rgb;
    EXPECT_DOUBLE_EQ(hsv.value, c.value) << std::hex << c.rgb;
  }
  // The way back rounds each channel to the nearest byte: hue 60 at saturation 0.5 and value 1 has
  // a blue channel of 0.5 * 255 = 127.5, printed as 80. Hue -180 prints the same cyan as +180
  // would, and a hue that is not a number does no harm while the saturation is 0.
  EXPECT_EQ(hex_text(0, 1, 1), "#FF0000");
  EXPECT_EQ(hex_text(60, 0.5, 1), "#FFFF80");
  EXPECT_EQ(hex_text(-180, 1, 1), "#00FFFF");
  EXPECT_EQ(hex_text(std::nan(""), 0, 0.5), "#808080");
}

// pick_stop takes a fraction of the rail, which is 240 pixels wide here, and returns a stop's id
// or nothing. The reach of 12 pixels is inclusive. For stops at 0.5 and 0.52, a press at 0.515 is
// 3.6 pixels from the first and 1.2 from the second, so the second wins.
TEST(EditorGradients, PressesPickTheNearestMarkerWithinTwelvePixels) {
  const auto gradient = [](std::vector<double> positions) {
    ov_model::ColorGradient g;
    // Ids follow list order from 1 and the positions are not sorted, which is what lets the cases
    // tell list order from position order.
    for (std::size_t i = 0; i < positions.size(); ++i) g.stops.push_back({i + 1, positions[i], 0, 0, 1});
    return g;
  };
  struct Case {
    std::vector<double> positions;
    double x;
    std::optional<std::uint64_t> picked;
  };
  const Case cases[] = {
      {{0, 1}, 12 / 240.0, 1},            // at 12 px
      {{0, 1}, 13 / 240.0, std::nullopt}, // at 13 px
      {{0.5, 0.52, 1}, 0.515, 2},         // both in reach: the nearer
      {{0.5, 0.52, 1}, 0.51, 1},          // equal distance: the earlier
      {{0.52, 0.5, 1}, 0.51, 1},          // list order, not position order
      {{0, 1}, 1.0, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_stop(gradient(c.positions), c.x), c.picked) << c.x;
}

// A preset comes back with ids from 1 and evenly spread positions, here 0, 1/3, 2/3 and 1 for four
// stops. A name that is not known falls back to the stops of Mono instead of failing or returning
// an empty gradient.
TEST(EditorGradients, PresetsAreFreshRgbGradients) {
  const auto pastel = preset_gradient("Pastel");
  ASSERT_EQ(pastel.stops.size(), 4u);
  EXPECT_FALSE(pastel.hsv);
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_EQ(pastel.stops[j].id, j + 1);
    EXPECT_DOUBLE_EQ(pastel.stops[j].position, j / 3.0);
  }
  EXPECT_EQ(preset_gradient("Neon").stops[2].hue, 180);
  EXPECT_EQ(preset_gradient("Anything").stops, preset_gradient("Mono").stops);
  EXPECT_EQ(preset_gradient("Mono").stops[1].value, 1);
}

// Runs the editors' functions on a ControlsState without any widget. Tests call the action or feed
// it surface events, then read the result from the model, the undo list and the selection kept in
// the state.
class EditorStateTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    // The base fixture keeps ownership of the host, so this shared pointer has a deleter that does
    // nothing. With the default deleter the host would be destroyed twice.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    state = std::make_unique<ControlsState>(shared);
    // Counts notices, so that a test can prove an action gave none.
    state->notify = [this] { ++notified; };
  }
  // The state refers to the host through the non-owning pointer, so it has to go before the base
  // fixture takes the host down.
  void TearDown() override {
    state.reset();
    ModelHostTest::TearDown();
  }
  void set(std::string_view key, double value) {
    ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::EditParameter{value, param(key)}); });
  }
  double value(std::string_view key) { return model().value(key, false); }
  std::size_t steps() { return model().undo.undo_steps.size(); }
  // Runs surface events through a listener as one update each, as a surface does.
  template <class Listener>
  void feed(Listener listener, std::initializer_list<SurfaceEvent> events) {
    // Each event gets its own update, so the listener handles it with the model as the event
    // before left it. The listener is passed by value, but the tests' lambdas capture by reference
    // and so still act on the fixture.
    for (const SurfaceEvent& event : events) ov_ui::update([&] { listener(event); });
  }
  // A colorizer in custom-gradient mode with stops at these positions.
  void colorizer_stops(std::vector<double> positions) {
    set("colorizer", 5);
    set("colorizerGradientCount", double(positions.size()) - 2);
    // The count parameter holds the number of stops beyond two, so four positions store 2 and two
    // positions store 0. Slots are numbered from 1 and their hues climb by 60 from -90, that is
    // -90, -30, 30 and 90, so a test can tell from a hue which stop has moved into a slot.
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const std::string slot = "colorizerGradient" + std::to_string(i + 1);
      set(slot + "Position", positions[i]);
      set(slot + "Hue", -90.0 + 60.0 * double(i));
      set(slot + "Saturation", 1);
      set(slot + "Value", 1);
    }
  }
  // Positions come back in slot order, not sorted along the gradient. A stop added in the middle
  // therefore shows up last, as in {0, 1, 0.5}.
  std::vector<double> positions() {
    std::vector<double> out;
    for (const auto& stop : read_gradient(model(), PaletteSource::Colorizer).stops) out.push_back(stop.position);
    return out;
  }

  std::shared_ptr<model_host::ModelHost> shared;
  std::unique_ptr<ControlsState> state;
  int notified = 0;
};

TEST_F(EditorStateTest, AddColorPutsANewStopInTheWidestGapWithTheGradientsColour) {
  colorizer_stops({0, 1});
  // The gradient is read before the edit because the new stop's colour must match what the
  // gradient showed at that place without it. Reading it afterwards would compare the stop with
  // itself.
  const auto before = read_gradient(model(), PaletteSource::Colorizer);
  ov_ui::update([&] { add_stop(*state, PaletteSource::Colorizer, before.largest_gap_midpoint()); });
  EXPECT_EQ(positions(), (std::vector<double>{0, 1, 0.5}));
  EXPECT_EQ(value("colorizerGradientCount"), 1);
  // The new stop takes the next slot, so its id is 3, and it becomes the selected one. Element 0
  // of palette_stops is the colorizer's selection.
  EXPECT_EQ(state->palette_stops[0], 3u);
  const auto added = read_gradient(model(), PaletteSource::Colorizer).stops[2];
  const ov_model::Hsv expected = ov_model::rgb_to_hsv(before.sample(0.5));
  EXPECT_NEAR(added.hue, expected.hue, 1e-6);
  EXPECT_NEAR(added.saturation, expected.saturation, 1e-6);

  // A full gradient refuses a fifth stop without a word.
  colorizer_stops({0, 0.3, 0.6, 1});
  // The count is taken after the setup, so only the refused call can change it.
  const int notes = notified;
  ov_ui::update([&] { add_stop(*state, PaletteSource::Colorizer, 0.1); });
  EXPECT_EQ(positions().size(), 4u);
  EXPECT_EQ(notified, notes);
}

// Stop ids are slot numbers, so a removal shifts the later stops down by one. Taking stop 2 out of
// {0, 0.3, 0.6, 1} moves the old third stop into slot 2, with its hue of -90 + 120 = 30. Slot 4
// then lies beyond the count and keeps its old values. The selection stays at number 2, which now
// means another stop.
TEST_F(EditorStateTest, RemovingAStopRenumbersTheRestAndKeepsSlotsBeyond) {
  colorizer_stops({0, 0.3, 0.6, 1});
  const double slot4_hue = value("colorizerGradient4Hue");
  ov_ui::update([&] { remove_stop(*state, PaletteSource::Colorizer, 2); });
  EXPECT_EQ(positions(), (std::vector<double>{0, 0.6, 1}));
  EXPECT_EQ(value("colorizerGradient2Hue"), -90.0 + 120);
  EXPECT_EQ(value("colorizerGradient4Hue"), slot4_hue);  // left as it was
  EXPECT_EQ(value("colorizerGradient4Position"), 1);
  EXPECT_EQ(state->palette_stops[0], 2u);

  // Removing the last stop would leave a selection past the end, so it lands on the stop that is
  // last now.
  ov_ui::update([&] { remove_stop(*state, PaletteSource::Colorizer, 3); });
  EXPECT_EQ(positions(), (std::vector<double>{0, 0.6}));
  EXPECT_EQ(state->palette_stops[0], 2u);  // the new last stop
  // A gradient needs at least two stops, so this call changes nothing.
  ov_ui::update([&] { remove_stop(*state, PaletteSource::Colorizer, 1); });
  EXPECT_EQ(positions().size(), 2u);  // two stops stay
}

// A press decides which stop is held, the changes move it and the end closes the undo step. In a
// change event the first pair of numbers is where the drag stands and the second pair is the step
// since the event before: going from -0.6 to 0.5 carries a step of 1.1.
TEST_F(EditorStateTest, TheRailPicksDragsAndAddsStops) {
  colorizer_stops({0.25, 0.75});
  const auto rail = [&](const SurfaceEvent& e) { gradient_rail_event(*state, PaletteSource::Colorizer, e); };
  // 13 px from the nearest marker picks nothing and the drag sends nothing.
  const std::size_t before = steps();
  // The press lands at about 0.304, 13 pixels past the stop at 0.25 and far from the one at 0.75.
  // With no stop held, the changes that follow have nothing to move and must not leave an empty
  // undo step.
  feed(rail, {SurfaceEvent::press(0.25 + 13 / 240.0, 0.2), SurfaceEvent::begin(), SurfaceEvent::change(0.3, 0, 0.3, 0),
              SurfaceEvent::end(), SurfaceEvent::release()});
  EXPECT_EQ(positions(), (std::vector<double>{0.25, 0.75}));
  EXPECT_FALSE(state->gradient_drag);
  EXPECT_EQ(steps(), before);

  // 12 px away picks the stop, selects it, and the drag moves it by the
  // travel, pinned at the ends, as one undo step.
  feed(rail, {SurfaceEvent::press(0.75 + 12 / 240.0, 0.2)});
  // Picking happens on the press, before the drag begins, so a plain click is enough to select a
  // stop.
  ASSERT_TRUE(state->gradient_drag);
  EXPECT_EQ(state->gradient_drag->id, 2u);
  EXPECT_EQ(state->palette_stops[0], 2u);
  feed(rail, {SurfaceEvent::begin(), SurfaceEvent::change(-0.6, 0, -0.6, 0)});
  // The press was 12 pixels off the marker, but the stop moves by the travel and does not jump to
  // the pointer: 0.75 - 0.6 = 0.15. It passes the stop at 0.25 and keeps its id, since ids do not
  // follow position.
  EXPECT_DOUBLE_EQ(positions()[1], 0.15);  // crossing the other stop is fine
  feed(rail, {SurfaceEvent::change(0.5, 0, 1.1, 0)});
  // The travel now stands at 0.5, which would put the stop at 1.25, so it is pinned to 1.
  EXPECT_EQ(positions()[1], 1);
  feed(rail, {SurfaceEvent::end(), SurfaceEvent::release()});
  EXPECT_FALSE(state->gradient_drag);
  // Two changes within one begin and end make a single undo step, and the press that selected the
  // stop adds none.
  EXPECT_EQ(steps(), before + 1);

  // A double-click on the strip adds a stop there; on the markers nothing.
  feed(rail, {SurfaceEvent::double_click(0.25, 0.2)});
  // The height within the rail decides: 0.2 lies among the markers and is refused, while 0.7 below
  // lies on the strip and adds a stop. The new stop shares position 0.25 with the first one, so
  // two stops may sit at the same place.
  EXPECT_EQ(positions().size(), 2u);
  feed(rail, {SurfaceEvent::double_click(0.25, 0.7)});
  EXPECT_EQ(positions(), (std::vector<double>{0.25, 1, 0.25}));
  EXPECT_EQ(state->palette_stops[0], 3u);
}

// Here the surface already belongs to stop 3, so the press needs no hit-test: at 0.2 it is far
// from the stop's position of 1 and still selects it. The steps of -0.1 and -1.3 carry the stop to
// -0.4, which is pinned to 0, and both belong to one undo step.
TEST_F(EditorStateTest, StopSurfacesMoveAndSelectTheirStop) {
  colorizer_stops({0, 0.5, 1});
  const std::size_t before = steps();
  feed([&](const SurfaceEvent& e) { stop_surface_event(*state, PaletteSource::Colorizer, 3, e); },
       {SurfaceEvent::press(0.2, 0.5), SurfaceEvent::begin(), SurfaceEvent::change(0.9, 0, -0.1, 0),
        SurfaceEvent::change(-0.4, 0, -1.3, 0), SurfaceEvent::end(), SurfaceEvent::release()});
  EXPECT_EQ(positions(), (std::vector<double>{0, 0.5, 0}));
  EXPECT_EQ(state->palette_stops[0], 3u);
  EXPECT_EQ(steps(), before + 1);
}

// Applying a preset does more than write stops: it also switches the colorizer from mode 1 to the
// custom gradient and sets the gradient space back to 0, as presets are RGB gradients. The synth
// palette has its own switch, which goes to 1.
TEST_F(EditorStateTest, PresetsReplaceTheGradientAndSwitchTheMode) {
  set("colorizer", 1);
  set("colorizerGradientSpace", 1);
  state->palette_stops[0] = 2;
  ov_ui::update([&] { apply_preset(*state, PaletteSource::Colorizer, "Pastel"); });
  EXPECT_EQ(value("colorizer"), 5);
  EXPECT_EQ(value("colorizerGradientSpace"), 0);
  EXPECT_EQ(positions().size(), 4u);
  EXPECT_NEAR(positions()[1], 1 / 3.0, 1e-9);
  set("synthMix", 1);  // a synth palette edits only while the synth shows
  ov_ui::update([&] { apply_preset(*state, PaletteSource::Synth, "Warm"); });
  EXPECT_EQ(value("synthPalette"), 1);
  EXPECT_EQ(read_gradient(model(), PaletteSource::Synth).stops.size(), 3u);
}

// The test only edits the model and never calls an editor function, so the state has to follow the
// model by itself. A change of mode resets the selection, while a change of count within the same
// mode only lowers a selection that is too high.
TEST_F(EditorStateTest, AModeChangeSendsTheSelectionBackToTheFirstStop) {
  colorizer_stops({0, 0.5, 1});
  state->palette_stops[0] = 3;
  set("colorizer", 1);
  EXPECT_EQ(state->palette_stops[0], 1u);
  state->palette_stops[0] = 3;
  set("colorizerGradientCount", 0);  // same mode: limited to the count
  // A count parameter of 0 means two stops, so selection 3 comes down to 2, not to 1 as after a
  // change of mode.
  EXPECT_EQ(state->palette_stops[0], 2u);
}

// The summary shows the number of stops, not the raw parameter: a count of 1 reads as 3 colors. A
// count of -3 would come to -1 stops, but two is the least a gradient has, so it reads as 2
// colors.
TEST_F(EditorStateTest, ThePaletteRowNamesItsModeOrItsStops) {
  struct Case {
    double mode;
    double count;
    const char* summary;
  };
  const Case cases[] = {{1, 0, "Bands"}, {5, 1, "3 colors"}, {5, -3, "2 colors"}, {0, 0, "Off"}};
  for (const Case& c : cases) {
    set("colorizer", c.mode);
    set("colorizerGradientCount", c.count);
    EXPECT_EQ(palette_summary(model(), PaletteSource::Colorizer), c.summary) << c.mode;
  }
  // A mode past the last option reads Off.
  model().values[ov_model::index(param("colorizer"))] = 9;
  // The value 9 was written straight into the model's values rather than sent as an edit, so the
  // summary itself has to cope with a mode that has no option.
  EXPECT_EQ(palette_summary(model(), PaletteSource::Colorizer), "Off");
}

// An empty optional tells set_color to leave that channel alone. The edit also steers the match
// setting: a new hue by itself keeps it at 0, but a new saturation raises it to 1.
TEST_F(EditorStateTest, ColourEditsKeepTheChannelsNotNamed) {
  const auto source = *ov_model::ColorSource::parameter("keyChromaHue");
  set("keyMode", 2);  // the chroma key's colour is active
  set("keyChromaHue", 30);
  set("keyChromaSaturation", 0.5);
  set("keyChromaValue", 0.25);
  set("keyChromaMatch", 0);
  ov_ui::update([&] { set_color(*state, source, 180, std::nullopt, std::nullopt); });
  EXPECT_EQ(value("keyChromaHue"), 180);
  EXPECT_EQ(value("keyChromaSaturation"), 0.5);
  EXPECT_EQ(value("keyChromaMatch"), 0);  // the hue alone keeps Hue match
  ov_ui::update([&] { set_color(*state, source, std::nullopt, 0.75, std::nullopt); });
  EXPECT_EQ(value("keyChromaSaturation"), 0.75);
  EXPECT_EQ(value("keyChromaValue"), 0.25);
  EXPECT_EQ(value("keyChromaMatch"), 1);
}

// The height of the press chooses what can be grabbed: 0.3 is among the edges and 0.9 is among the
// feathers. The axis is 264 pixels wide in these cases. Among the edges, a press inside the window
// and more than 12 pixels from both edges takes the whole band, and a press outside takes the
// nearest edge however far it is.
TEST(EditorQualifiers, PressesGrabTheNearestHandleOrTheBand) {
  const auto range = [](double low, double high, double softness, bool invert = false, bool cyclic = false) {
    ov_model::QualifierRange r;
    r.low = low;
    r.high = high;
    r.softness = softness;
    r.invert = invert;
    r.cyclic = cyclic;
    return r;
  };
  const double px = 1 / 264.0;
  struct Case {
    const char* what;
    ov_model::QualifierRange range;
    double x, y;
    QualifierHandle handle;
  };
  // Ties go to the lower handle: 0.525 is 6.6 pixels from both 0.5 and 0.55. Among the feathers
  // there is no band to fall back on, so 0.5 takes the lower feather although both feathers, at
  // 0.35 and 0.65, are almost 40 pixels away. In the last case the edge at -0.05 is drawn at 0.95,
  // about 5 pixels from the press at 0.97.
  const Case cases[] = {
      {"halfway between close edges", range(0.5, 0.55, 0), 0.525, 0.3, QualifierHandle::Lower},
      {"halfway between feathers", range(0.4, 0.6, 0.05), 0.5, 0.9, QualifierHandle::LowerFeather},
      {"near the upper feather", range(0.4, 0.6, 0.05), 0.66, 0.9, QualifierHandle::UpperFeather},
      {"deep inside a wide band", range(0.2, 0.8, 0), 0.5, 0.3, QualifierHandle::Band},
      {"12 px inside an edge", range(0.2, 0.8, 0), 0.2 + 12 * px, 0.3, QualifierHandle::Lower},
      {"13 px inside an edge", range(0.2, 0.8, 0.01), 0.2 + 13 * px, 0.3, QualifierHandle::Band},
      {"outside, far away", range(0.2, 0.4, 0), 0.95, 0.3, QualifierHandle::Upper},
      {"inverted, still the band", range(0.2, 0.8, 0, true), 0.5, 0.3, QualifierHandle::Band},
      {"wrapped lower edge", range(-0.05, 0.1, 0, false, true), 0.97, 0.3, QualifierHandle::Lower},
  };
  for (const Case& c : cases) EXPECT_EQ(grab_handle(c.range, c.x, c.y), c.handle) << c.what;

  // An ordinary axis pins a position outside it to the nearer end, while a cyclic one wraps it
  // round, -0.05 to 0.95. The far end itself stays at 1 and is not wrapped to 0, or an edge at the
  // right end would be drawn at the left.
  EXPECT_EQ(display_position(range(0, 1, 0), -0.05), 0);
  EXPECT_NEAR(display_position(range(0, 1, 0, false, true), -0.05), 0.95, 1e-12);
  EXPECT_EQ(display_position(range(0, 1, 0, false, true), 1), 1);
  // Without an explicit placement the feather lies outside the window, so the upper one sits at
  // 0.6 + 0.1 = 0.7. Placed inside, it counts from the edge inwards, and the lower one sits at 0.3
  // + 0.1 = 0.4.
  EXPECT_NEAR(handle_position(range(0.3, 0.6, 0.1), QualifierHandle::UpperFeather), 0.7, 1e-12);
  auto inside = range(0.3, 0.6, 0.1);
  inside.placement = ov_model::FeatherPlacement::Inside;
  EXPECT_NEAR(handle_position(inside, QualifierHandle::LowerFeather), 0.4, 1e-12);
}

// Surface events speak in fractions of the axis while the parameters use the domain's own units,
// so each expected move is the fraction times the span.
TEST_F(EditorStateTest, GraphDragsMoveTheWindowFromWhereItWasGrabbed) {
  set("enhance", 0.5);
  set("ring1Enabled", 1);
  set("ringWindow", 1);
  set("ringWindowLow", 0.2);
  set("ringWindowHigh", 0.6);
  set("ringWindowSoftness", 0);
  const QualifierSource band1{QualifierSource::Kind::RingingWindow, 1};
  const auto q = model().qualifier(band1, false);
  // Edits apply to a qualifier that is active, so the test stops here if the parameters above have
  // not turned the window on.
  ASSERT_TRUE(q && q->active);
  const double span = q->domain.max - q->domain.min;
  const auto graph = [&](const SurfaceEvent& e) { qualifier_graph_event(*state, band1, e); };

  // A click without a move sends nothing.
  std::size_t before = steps();
  // A press may start a drag, but without a change the release has to clear it and leave the undo
  // list as it was.
  feed(graph, {SurfaceEvent::press(0.4 / span, 0.3), SurfaceEvent::release()});
  EXPECT_EQ(steps(), before);
  EXPECT_FALSE(state->qualifier_drag);

  // Each change starts from the grabbed window: no drift from many events.
  feed(graph, {SurfaceEvent::press((0.4 - q->domain.min) / span, 0.3)});
  ASSERT_TRUE(state->qualifier_drag);
  EXPECT_EQ(state->qualifier_drag->handle, QualifierHandle::Band);
  feed(graph, {SurfaceEvent::begin(), SurfaceEvent::change(0.05, 0, 0.05, 0), SurfaceEvent::change(0.1, 0, 0.05, 0)});
  // The second change says the drag stands at 0.1 in all, so the window ends 0.1 of the axis from
  // where it was grabbed. Adding each total to the window already moved would give 0.05 + 0.1 =
  // 0.15.
  EXPECT_NEAR(value("ringWindowLow"), 0.2 + 0.1 * span, 1e-9);
  EXPECT_NEAR(value("ringWindowHigh"), 0.6 + 0.1 * span, 1e-9);
  feed(graph, {SurfaceEvent::end(), SurfaceEvent::release()});
  EXPECT_FALSE(state->qualifier_drag);
  EXPECT_EQ(steps(), before + 1);

  // A handle follows the pointer from its own position.
  const auto upper = [&](const SurfaceEvent& e) { qualifier_handle_event(*state, band1, QualifierHandle::Upper, e); };
  // A handle's change events carry its own place on the axis, so the edge is first turned from
  // domain units into a fraction. The press at the middle of the handle's surface does not count
  // as an axis position.
  const double high = (value("ringWindowHigh") - q->domain.min) / span;
  feed(upper, {SurfaceEvent::press(0.5, 0.5), SurfaceEvent::begin(), SurfaceEvent::change(high + 0.05, 0, 0.05, 0),
               SurfaceEvent::end(), SurfaceEvent::release()});
  // The edge had reached 0.6 + 0.1 * span by the band drag, and the handle adds another 0.05 of
  // the axis. The handle's drag is a second undo step.
  EXPECT_NEAR(value("ringWindowHigh"), 0.6 + 0.15 * span, 1e-9);
  EXPECT_EQ(steps(), before + 2);

  // Arrow keys arrive without a press and move the band.
  const double low = value("ringWindowLow");
  // With no press there is no handle chosen, so the graph takes the band as the default and reads
  // the window at the moment the drag begins.
  feed(graph, {SurfaceEvent::begin(), SurfaceEvent::change(0.01, 0, 0.01, 0), SurfaceEvent::end()});
  EXPECT_NEAR(value("ringWindowLow"), low + 0.01 * span, 1e-9);
}

// On a cyclic axis an edge may lie outside 0 to 1. The stored position keeps its sign, and only
// drawing and hit-testing wrap it, so a grab has to be tested at the drawn place.
TEST_F(EditorStateTest, AHueKeyWrapsAroundTheCircle) {
  set("feedback", 0.5);
  set("feedbackKeyMode", 2);
  set("feedbackKeyHue", 10);
  set("feedbackKeyTolerance", 0.1);
  const QualifierSource key{QualifierSource::Kind::FeedbackKey, 1};
  const auto q = model().qualifier(key, false);
  ASSERT_TRUE(q && q->active && q->range.cyclic);
  // The low edge lies below the axis start and is drawn at its right end.
  const double low = handle_position(q->range, QualifierHandle::Lower);
  EXPECT_LT(low, 0);
  EXPECT_GT(display_position(q->range, low), 0.9);
  EXPECT_EQ(grab_handle(q->range, display_position(q->range, low), 0.3), QualifierHandle::Lower);

  // The band crosses the ends of the axis without limit.
  const auto graph = [&](const SurfaceEvent& e) { qualifier_graph_event(*state, key, e); };
  feed(graph, {SurfaceEvent::begin(), SurfaceEvent::change(-0.25, 0, -0.25, 0), SurfaceEvent::end()});
  // A quarter of the axis is 90 degrees, so the hue goes from 10 to -80 instead of stopping at the
  // axis start. The tolerance stays the same because the band moves as a whole.
  EXPECT_NEAR(value("feedbackKeyHue"), -80, 1e-6);
  EXPECT_NEAR(value("feedbackKeyTolerance"), 0.1, 1e-9);
  EXPECT_EQ(qualifier_summary(model(), key), "Color \u00b7 -80\u00b0");
}

TEST_F(EditorStateTest, QualifierSummariesAndTitles) {
  const QualifierSource key{QualifierSource::Kind::FeedbackKey, 1};
  set("feedback", 0.5);
  set("feedbackKeyMode", 0);
  EXPECT_EQ(qualifier_summary(model(), key), "All");
  set("feedbackKeyMode", 1);
  set("feedbackKeyLow", 0.8);
  set("feedbackKeyHigh", 0.2);
  set("feedbackKeyInvert", 1);
  // The two limits are stored the wrong way round, 0.8 and 0.2, and the summary prints the lower
  // one first. Inversion adds the word Outside in front, in the range mode and in the colour mode
  // alike.
  EXPECT_EQ(qualifier_summary(model(), key), "Outside \u00b7 0.20\u2013" "0.80");
  set("feedbackKeyMode", 2);
  set("feedbackKeyHue", 120);
  EXPECT_EQ(qualifier_summary(model(), key), "Outside \u00b7 Color \u00b7 120\u00b0");

  struct Case {
    double style, blend;
    const char* title;
  };
  // Either setting is enough for the input title: style 1 with blend 0, or blend 5 with style 0.
  // With neither, the key is named for the loop.
  for (const Case& c : {Case{1, 0, "INPUT KEY"}, Case{0, 5, "INPUT KEY"}, Case{0, 1, "LOOP KEY"}}) {
    set("feedbackStyle", c.style);
    set("feedbackBlendMode", c.blend);
    EXPECT_EQ(qualifier_title(model(), key), c.title) << c.style << "/" << c.blend;
  }
  EXPECT_EQ(qualifier_title(model(), {QualifierSource::Kind::FmWindow, 1}), "WINDOW");
  EXPECT_EQ(qualifier_modes(key).size(), 3u);
  EXPECT_EQ(qualifier_modes({QualifierSource::Kind::RingingWindow, 2}).size(), 2u);
}

// A band's number is its lasting name, not its place in a list as with gradient stops. Band 3 can
// exist without band 2, and removing band 2 renumbers nothing. The undo key names both the action
// and the band.
TEST_F(EditorStateTest, RingingBandsComeAndGoAsOneUndoStepEach) {
  EXPECT_EQ(ringing_bands(model()), (std::vector<std::uint64_t>{1}));
  const auto named = [&](const char* name) { return model().undo.last_key == name; };
  ov_ui::update([&] { add_band(*state, 3); });
  EXPECT_TRUE(named("ringing:add-3"));
  EXPECT_EQ(value("ring3Present"), 1);
  EXPECT_EQ(value("ring3Strength"), 0.6);
  EXPECT_EQ(state->ringing_band, 3u);
  EXPECT_EQ(ringing_bands(model()), (std::vector<std::uint64_t>{1, 3}));
  set("ring2Present", 0.5);
  // A presence of 0.5 already counts as present, so the list does not ask for exactly 1.
  EXPECT_EQ(ringing_bands(model()), (std::vector<std::uint64_t>{1, 2, 3}));

  set("ring2Strength", 0.9);
  set("ring3Frequency", 0.7);
  ov_ui::update([&] { remove_band(*state, 2); });
  EXPECT_TRUE(named("ringing:remove-2"));
  EXPECT_EQ(value("ring2Present"), 0);
  // Removal also puts the band's own parameters back to their defaults, so a band added again
  // under this number does not inherit the strength of 0.9.
  EXPECT_EQ(value("ring2Strength"), model().core->descriptor(param("ring2Strength")).default_value);
  EXPECT_EQ(value("ring3Frequency"), 0.7);  // band 3 keeps its number and values
  EXPECT_EQ(ringing_bands(model()), (std::vector<std::uint64_t>{1, 3}));
  // Band 2 is gone, so asking to show it falls back to band 1, which is present.
  EXPECT_EQ(shown_band(model(), 2), 1u);

  ov_ui::update([&] { ringing_on(*state, 1, true); });
  EXPECT_TRUE(named("ringing:enable-1"));
  EXPECT_EQ(value("ring1Enabled"), 0);
}

// An answer holds the chosen files and an optional error. An error is kept for display, and an
// answer with neither files nor error means the prompt was cancelled and leaves the earlier
// message standing. A file clears the message. When several files come back the first is loaded,
// and its name is shown without the folder.
TEST_F(EditorStateTest, SourceBAnswersShowErrorsAndLoadFiles) {
  ov_ui::update([&] { source_b_answered(*state, {{}, std::string("The disk is gone")}); });
  EXPECT_EQ(state->source_b_error, "The disk is gone");
  ov_ui::update([&] { source_b_answered(*state, {}); });  // cancelled
  EXPECT_EQ(state->source_b_error, "The disk is gone");
  EXPECT_EQ(source_b_name(model()), "None: the cut-out is black");
  ov_ui::update([&] { source_b_answered(*state, {{"/tmp/clip one.mov", "/tmp/other.mov"}, std::nullopt}); });
  EXPECT_EQ(source_b_name(model()), "clip one.mov");
  EXPECT_FALSE(state->source_b_error);
}

// ---- The widgets in the panel ----

class EditorPanelTest : public model_host::testing::ModelHostTest {
 protected:
  // Builds the whole panel over the host and shows it as the active window, so tests can find
  // widgets by object name and use them as a user would. The order matters: the kit comes before
  // any widget, the host before the panel that reads it, and the panel is shown before the first
  // lookup.
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    panel = new Controls(shared, nullptr);
    panel->resize(468, 900);
    ov_ui::adopt_window(panel);
    ov_ui_testing::show_active(panel);
    settle();
  }
  // The finish belongs to the theme and not to the panel, so it would carry over into the next
  // test if it were not put back. The panel is deleted while the host still exists, and the extra
  // settling lets the widgets it released go before the host does.
  void TearDown() override {
    ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
    delete panel.data();
    settle();
    ModelHostTest::TearDown();
  }
  static void settle() {
    // Handling one round of events can queue more, for instance when a rebuilt widget asks for a
    // layout. A few fixed rounds let that die down without the risk of waiting for ever.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }
  template <class W = QWidget>
  W* element(const std::string& id) const {
    // The search starts at the window, so it also finds what is placed outside the panel's own
    // content, such as a popover. Several widgets may carry the same name, so hidden ones and ones
    // of another type are passed over. A null result therefore means not visible, which the tests
    // use to show that something is gone.
    for (QWidget* found : panel->window()->findChildren<QWidget*>(QString::fromStdString(id)))
      if (auto* typed = dynamic_cast<W*>(found); typed && typed->isVisible()) return typed;
    return nullptr;
  }
  void update(const std::function<void()>& fn) {
    // The widgets follow the model only after the update and its events have run, so each edit is
    // settled before the test looks anything up. Pointers found earlier may no longer be valid
    // after this.
    ov_ui::update(fn);
    settle();
  }
  void set(std::string_view key, double value) {
    update([&] { model_host->dispatch_system(ov_model::intent::EditParameter{value, param(key)}); });
  }
  void click(const std::string& id) {
    QWidget* widget = element(id);
    // A failed assertion here leaves only this helper. The calling test goes on, and its next
    // check is likely to fail as well.
    ASSERT_NE(widget, nullptr) << id;
    ov_ui_testing::mouse_click(widget, widget->rect().center());
    settle();
  }
  // The panel with the open editor, in both finishes.
  void pictures(const std::string& name) {
    // The loop ends on Black and does not switch back, so what a test does after its pictures runs
    // in the black finish until TearDown restores Silver.
    for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
      update([&] { ov_ui::deck::Theme::set_finish(finish); });
      update([&] { panel->render(); });
      const auto path = ov_ui_testing::save_png(
          panel, "inspector-editor-" + name + (finish == ov_ui::deck::Finish::Black ? "-black" : "-silver"));
      EXPECT_TRUE(std::filesystem::exists(path));
    }
  }

  std::shared_ptr<model_host::ModelHost> shared;
  QPointer<Controls> panel;
};

TEST_F(EditorPanelTest, AColourButtonOpensItsEditorWhichResetKeepsAndAnOutsideClickCloses) {
  set("keyMode", 2);
  update([&] { panel->reveal_control(param("keyChromaHue")); });
  EXPECT_EQ(element("inspector/keyChromaHue/control"), nullptr);  // one button for the colour
  click("inspector/keyChromaHue/picker");
  ASSERT_TRUE(panel->state().open_editor);
  for (const char* id : {"inspector/editor", "inspector/editor/keyChromaHue/sv", "inspector/editor/keyChromaHue/hue",
                         "inspector/editor/keyChromaSaturation/numeric", "inspector/editor/keyChromaHue/hex",
                         "inspector/keyChromaMatch/control", "inspector/editor/reset", "inspector/editor/done"})
    EXPECT_NE(element(id), nullptr) << id;
  pictures("color");
  // The hue strip's ends are the two ends of the hue range.
  auto* strip = element<ov_ui::surface::Surface>("inspector/editor/keyChromaHue/hue");
  ASSERT_NE(strip, nullptr);
  // The strip reads the place in the event and not the step, which is 0 here. The hue is (x - 0.5)
  // * 360, so the two ends give 180 and -180: the same colour, but different values that must not
  // be folded into one.
  for (const auto& [x, hue] : {std::pair{1.0, 180.0}, std::pair{0.0, -180.0}, std::pair{0.5, 0.0}}) {
    update([&] { strip->state()->send({SurfaceEvent::begin(), SurfaceEvent::change(x, 0, 0, 0), SurfaceEvent::end()}); });
    EXPECT_EQ(model().value("keyChromaHue", false), hue) << x;
  }
  click("inspector/editor/reset");
  EXPECT_TRUE(panel->state().open_editor);
  // Whatever lies at the panel's corner takes the press, as under a pointer.
  QWidget* outside = panel->childAt(QPoint(4, 890));
  ASSERT_NE(outside, nullptr);
  ov_ui_testing::mouse_click(outside, outside->mapFrom(panel, QPoint(4, 890)));
  settle();
  EXPECT_FALSE(panel->state().open_editor);
  EXPECT_EQ(element("inspector/editor"), nullptr);
}

TEST_F(EditorPanelTest, ThePaletteRowOpensTheGradientEditor) {
  set("colorizer", 5);
  set("colorizerGradientCount", 1);
  set("colorizerGradient3Position", 0.4);
  set("colorizerGradient3Hue", 120);
  set("colorizerGradient3Saturation", 1);
  set("colorizerGradient3Value", 1);
  update([&] { panel->state().select_stage("Source"); });
  // The gradient has no section of its own in the stage, since its controls live in the editor
  // behind the palette row.
  EXPECT_EQ(element("inspector/section/Source:Custom gradient"), nullptr);
  click("inspector/colorizerGradient/picker");
  for (const char* id : {"inspector/editor/colorizerGradient/rail", "inspector/editor/colorizerGradient/stop/3/select",
                         "inspector/editor/colorizerGradient/stop/3/position", "inspector/editor/gradient/add",
                         "inspector/editor/gradient/preset/Pastel", "inspector/editor/colorizerGradient1Position/numeric",
                         "inspector/editor/colorBands/rail", "inspector/editor/colorizerMix/numeric"})
    EXPECT_NE(element(id), nullptr) << id;
  pictures("palette");
  // Its labels are printed in the deck's capitals, as the cells' legends are.
  for (const auto& [id, label] : {std::pair{"inspector/editor/colorizer/label", "COLORIZER"},
                                  {"inspector/editor/colorizerGradientSpace/label", "INTERPOLATION"},
                                  {"inspector/editor/gradient/position/label", "STOP POSITION"},
                                  {"inspector/editor/colorBands/label", "BANDS"}}) {
    auto* text = element<ov_ui::deck::DeckText>(id);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_EQ(text->props().text, QString::fromUtf8(label)) << id;
  }
  // A rail spans its parameter's range.
  auto* bands = element<ov_ui::surface::Surface>("inspector/editor/colorBands/rail");
  ASSERT_NE(bands, nullptr);
  const auto& desc = model().core->descriptor(param("colorBands"));
  // The middle of the rail has to give the middle of the parameter's range, taken from its
  // descriptor, so the check does not depend on what the limits are.
  update([&] { bands->state()->send({SurfaceEvent::begin(), SurfaceEvent::change(0.5, 0, 0, 0), SurfaceEvent::end()}); });
  EXPECT_DOUBLE_EQ(model().value("colorBands", false), (desc.minimum + desc.maximum) / 2);
  click("inspector/editor/colorizerGradient/stop/3/select");
  EXPECT_EQ(panel->state().palette_stops[0], 3u);
  // The numeric fields belong to the selected stop: they were those of stop 1 when the editor
  // opened and are now those of stop 3.
  EXPECT_NE(element("inspector/editor/colorizerGradient3Position/numeric"), nullptr);
  click("inspector/editor/done");
  EXPECT_FALSE(panel->state().open_editor);
}

// Each row that opens an editor opens it where the pointer pressed the row,
// or, pressed from the keyboard, at the row itself, wherever the pointer
// rests.
TEST_F(EditorPanelTest, AnEditorOpensAtThePointerOrAtTheKeyThatOpenedIt) {
  struct Opener {
    const char* id;
    std::function<void()> show;
  };
  // Each entry names the row that opens an editor and the edits that make this row visible, as a
  // row exists only while its stage and mode are shown.
  const std::vector<Opener> openers = {
      {"inspector/colorizerGradient/picker",
       [&] {
         set("colorizer", 5);
         update([&] { panel->state().select_stage("Source"); });
       }},
      {"inspector/keyChromaHue/picker",
       [&] {
         set("keyMode", 2);
         update([&] { panel->reveal_control(param("keyChromaHue")); });
       }},
      {"inspector/feedbackKeyLow/picker",
       [&] {
         set("feedback", 0.5);
         set("feedbackStyle", 1);
         set("feedbackKeyMode", 1);
         update([&] { panel->state().select_stage("Feedback"); });
       }},
  };
  for (const Opener& opener : openers) {
    opener.show();
    for (const auto way : {ov_ui_testing::Press::Click, ov_ui_testing::Press::Space}) {
      SCOPED_TRACE(std::string(opener.id) + " " + ov_ui_testing::press_name(way));
      // The editor from the round before would still be open, and its anchor with it, so it is
      // closed before the row is pressed again.
      update([&] { close(panel->state()); });
      QWidget* key = element(opener.id);
      ASSERT_NE(key, nullptr);
      const bool pointer = way == ov_ui_testing::Press::Click;
      // The pointer on the key off its middle, or resting far from it.
      const QPoint spot = pointer ? key->mapTo(panel, QPoint(key->width() - 4, 3)) : QPoint(440, 880);
      // The cursor is moved before the press in both ways. For the keyboard it is parked far away
      // at (440, 880), so an anchor wrongly taken from the pointer could not pass for the row's
      // own place.
      QCursor::setPos(panel->mapToGlobal(spot));
      if (pointer) ov_ui_testing::mouse_click(key, key->mapFrom(panel.data(), spot));
      else ov_ui_testing::press(key, way);
      settle();
      ASSERT_TRUE(panel->state().open_editor);
      ASSERT_NE(element("inspector/editor"), nullptr);
      // From the keyboard the anchor is the left end of the row at half its height. The pointer's
      // spot is near the top right corner, so the two expected places cannot be confused.
      const QPoint edge = key->mapTo(panel, QPoint(0, key->height() / 2));
      const QPoint at = pointer ? spot : edge;
      EXPECT_EQ(panel->state().editor_anchor.x, at.x());
      EXPECT_EQ(panel->state().editor_anchor.y, at.y());
    }
  }
}

// Tab goes round the gradient editor inside its popover, and each stop it
// reaches wears a ring that stands out all round, in both finishes. The
// popover is named for what it edits, and the colour's channels are printed
// as the editor's other labels are.
TEST_F(EditorPanelTest, EveryStopOfTheGradientEditorWearsItsRing) {
  set("colorizer", 5);
  update([&] { panel->state().select_stage("Source"); });
  click("inspector/colorizerGradient/picker");
  QWidget* popover = element("inspector/editor");
  ASSERT_NE(popover, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(popover)->text(QAccessible::Name), "Colorizer palette");
  for (const auto& [id, label] : {std::pair{"inspector/editor/colorizerGradient1Hue/name", "HUE"},
                                  {"inspector/editor/colorizerGradient1Saturation/name", "SATURATION"},
                                  {"inspector/editor/colorizerGradient1Value/name", "VALUE"}}) {
    auto* text = element<ov_ui::deck::DeckText>(id);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_EQ(text->props().text, QString::fromUtf8(label)) << id;
  }
  for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    SCOPED_TRACE(finish == ov_ui::deck::Finish::Black ? "black" : "silver");
    update([&] { ov_ui::deck::Theme::set_finish(finish); });
    update([&] { panel->render(); });
    std::vector<std::string> reached;
    // The walk ends when a name comes round again. The limit of 80 is there only so that a focus
    // order that never repeats cannot hang the test.
    for (int i = 0; i < 80; ++i) {
      ov_ui_testing::key_click(panel, "tab");
      settle();
      QWidget* stop = panel->focusWidget();
      ASSERT_NE(stop, nullptr);
      // Checked after each key press, so the walk fails at the first control outside the popover
      // and names it.
      ASSERT_TRUE(popover->isAncestorOf(stop)) << "Tab left the editor for " << stop->objectName().toStdString();
      const std::string id = stop->objectName().toStdString();
      if (std::find(reached.begin(), reached.end(), id) != reached.end()) break;
      reached.push_back(id);
      // The window gains a child while the ring shows, as it does for a tip
      // or another control's ring: its overlays rise over what it holds.
      const auto seen = ov_ui_testing::seen_ring(stop, [&] {
        delete new QWidget(panel);
        settle();
      });
      EXPECT_TRUE(seen.around()) << id << ": " << seen;
    }
    // The walk alone would also pass if Tab went round two controls, so the important ones are
    // listed. Only presence is checked and not order, because in the second finish the walk starts
    // from wherever the first one left the focus.
    for (const char* id : {"inspector/editor/colorizerGradient/rail", "inspector/editor/colorizerGradient/stop/1/select",
                           "inspector/editor/colorizerGradient/stop/1/position", "inspector/colorizer/control",
                           "inspector/editor/colorizerGradient1Position/numeric", "inspector/editor/colorizerGradient1Hue/sv",
                           "inspector/editor/colorizerGradient1Hue/hex", "inspector/editor/done"})
      EXPECT_NE(std::find(reached.begin(), reached.end(), id), reached.end()) << id << " was not reached";
  }
}

// Each stop's row shows the stop's own colour where it sits: black to
// white gives two different rows, one with black in it and one with white.
TEST_F(EditorPanelTest, StopRowsShowTheirColours) {
  set("colorizer", 5);
  update([&] { panel->state().select_stage("Source"); });
  click("inspector/colorizerGradient/picker");
  click("inspector/editor/gradient/preset/Mono");
  // Looks for one pixel of exactly this colour, so the greys between black and white do not count
  // for either of them.
  const auto holds = [](const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  QImage rows[2];
  for (const int stop : {1, 2}) {
    auto* surface = element(QStringLiteral("inspector/editor/colorizerGradient/stop/%1/position").arg(stop).toStdString());
    ASSERT_NE(surface, nullptr) << stop;
    rows[stop - 1] = ov_ui_testing::grab(surface);
  }
  EXPECT_NE(rows[0], rows[1]);
  EXPECT_TRUE(holds(rows[0], Qt::black));
  EXPECT_FALSE(holds(rows[0], Qt::white));
  EXPECT_TRUE(holds(rows[1], Qt::white));
  EXPECT_FALSE(holds(rows[1], Qt::black));
}

// The gradient editor of four stops, taller than the window: the popover
// stays inside the window and scrolls, its content no wider than the view it
// scrolls in, whatever the window's height.
TEST_F(EditorPanelTest, TheGradientEditorFitsItsWindow) {
  set("colorizer", 5);
  update([&] { panel->state().select_stage("Source"); });
  click("inspector/colorizerGradient/picker");
  click("inspector/editor/gradient/preset/Pastel");
  // The same editor is measured in a tall and in a short window of equal width. At the lower
  // height its content no longer fits and has to scroll.
  for (const int height : {1200, 600}) {
    SCOPED_TRACE(height);
    panel->resize(468, height);
    update([&] { panel->render(); });
    QWidget* popover = element("inspector/editor");
    QWidget* column = element("inspector/editor/column");
    QWidget* done = element("inspector/editor/done");
    ASSERT_NE(popover, nullptr);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(done, nullptr);
    // geometry() is given in the coordinates of the popover's parent, so comparing it with the
    // panel's rectangle relies on the panel being that parent.
    EXPECT_TRUE(panel->rect().contains(popover->geometry()))
        << popover->y() << " + " << popover->height() << " of " << panel->height();
    // The view is found two levels above the column, so a change to how the scrolled content is
    // nested has to be followed here.
    const QWidget* view = column->parentWidget()->parentWidget();
    EXPECT_LE(column->width(), view->width()) << "its right edge would be cut";
    // The column could be narrow enough and still be shifted, so the right edge of the Done button
    // is measured in the view's coordinates too.
    EXPECT_LE(done->mapTo(view, QPoint(done->width(), 0)).x(), view->width());
  }
}

// With a single band there is nothing to choose between, so the band row and the solo control are
// absent. They appear as soon as a second band is added.
TEST_F(EditorPanelTest, TheBentStageIsTheRingingEditorWithHueRails) {
  update([&] { panel->state().select_stage("Bent"); });
  EXPECT_NE(element("inspector/ringing/add"), nullptr);
  for (const char* id : {"inspector/ringing/solo", "inspector/ringing/bands", "inspector/ringing/remaining",
                         "inspector/ringing/solo-notice"})
    EXPECT_EQ(element(id), nullptr) << id;
  for (const char* id : {"Overdrive", "Echo", "Folds & Contours", "Color interference", "Circuit motion", "Clarity"})
    EXPECT_NE(element(std::string("inspector/section/Bent:") + id), nullptr) << id;
  EXPECT_NE(element("inspector/ringWindowLow/picker"), nullptr);

  set("enhance", 0.5);
  set("ringColor", 0.5);
  // The hue rails sit in a section that starts closed, so it is opened before they are looked up.
  update([&] { panel->state().set_sections_open("Bent:Band1:Color", true); });
  auto* rail = element<ov_ui::surface::Surface>("inspector/ringHuePositive/rail");
  ASSERT_NE(rail, nullptr);
  EXPECT_NE(element("inspector/ringHueNegative/numeric"), nullptr);
  pictures("ringing");
  // The rail's two ends are the two ends of the hue circle; one drag is one step.
  const std::size_t before = model().undo.undo_steps.size();
  update([&] {
    rail->state()->send({SurfaceEvent::begin(), SurfaceEvent::change(0, 0, -1, 0), SurfaceEvent::end()});
  });
  EXPECT_EQ(model().value("ringHuePositive", false), -180);
  // This drag sends two changes, to the middle and then to the right end, and still adds one undo
  // step. With the drag before it, that makes two.
  update([&] {
    rail->state()->send({SurfaceEvent::begin(), SurfaceEvent::change(0.5, 0, 0.5, 0),
                         SurfaceEvent::change(1, 0, 0.5, 0), SurfaceEvent::end()});
  });
  EXPECT_EQ(model().value("ringHuePositive", false), 180);
  EXPECT_EQ(model().undo.undo_steps.size(), before + 2);

  // A second band brings the band row and the solo.
  click("inspector/ringing/add");
  EXPECT_NE(element("inspector/ringing/band/2"), nullptr);
  EXPECT_NE(element("inspector/ringing/solo"), nullptr);
  // The added band is selected at once, which is why the remove button shows. Selecting band 1
  // hides it again, since band 1 cannot be removed, and its tooltip offers no removal either.
  EXPECT_NE(element("inspector/ringing/remove"), nullptr);
  EXPECT_EQ(ov_ui::deck::tooltip_of(*element("inspector/ringing/band/1")), "Edit Band 1");
  EXPECT_EQ(ov_ui::deck::tooltip_of(*element("inspector/ringing/band/2")), "Edit Band 2; right-click to remove");
  click("inspector/ringing/select/1");
  EXPECT_EQ(element("inspector/ringing/remove"), nullptr);
}

TEST_F(EditorPanelTest, TheFeedbackStageSteersDriftAndOpensItsKeyEditor) {
  set("feedback", 0.5);
  set("feedbackStyle", 1);
  set("feedbackKeyMode", 1);
  set("feedbackDriftDirection", 90.4);
  update([&] { panel->state().select_stage("Feedback"); });
  for (const char* id : {"inspector/drift/compass", "inspector/drift/Up", "inspector/drift/stop",
                         "inspector/editor/feedbackDriftSpeed/numeric", "inspector/editor/feedbackDriftSpeed/rail"})
    EXPECT_NE(element(id), nullptr) << id;
  // Counts hidden widgets as well, unlike element(), so a second copy of the speed field left over
  // in the panel would be noticed.
  EXPECT_EQ(panel->findChildren<QWidget*>("inspector/editor/feedbackDriftSpeed/numeric").size(), 1);
  // What assistive technology reads: the lit direction and a Stop with nothing to stop.
  QAccessible::setActive(true);
  // The widget is looked up again on each call, because an edit may have rebuilt it since the last
  // one.
  const auto face = [&](const char* id) { return QAccessible::queryAccessibleInterface(element(id)); };
  set("feedbackDriftSpeed", 0);
  // A direction button is lit while the angle is less than half a degree away: 90.4 lights Up and
  // 90.5 no longer does. It is lit at speed 0 too, whereas Stop depends on the speed and not on
  // the direction.
  EXPECT_EQ(face("inspector/drift/Up")->text(QAccessible::Value), "On");
  EXPECT_TRUE(face("inspector/drift/stop")->state().disabled);
  set("feedbackDriftDirection", 90.5);
  set("feedbackDriftSpeed", 12);
  EXPECT_EQ(face("inspector/drift/Up")->text(QAccessible::Value), "Off");
  EXPECT_FALSE(face("inspector/drift/stop")->state().disabled);
  click("inspector/drift/Right");
  EXPECT_EQ(model().value("feedbackDriftSpeed", false), 12);  // a direction leaves the speed
  click("inspector/drift/Left");
  EXPECT_EQ(model().value("feedbackDriftDirection", false), 180);

  // The panel is made tall enough to show the stage in its pictures, then put back to its usual
  // height before the editor is opened.
  panel->resize(468, 1600);
  pictures("feedback");
  panel->resize(468, 900);
  settle();
  click("inspector/feedbackKeyLow/picker");
  ASSERT_TRUE(panel->state().open_editor);
  for (const char* id : {"inspector/editor/feedbackKeyLow/qualifier/rail", "inspector/editor/qualifier/mode/2",
                         "inspector/editor/qualifier/lower", "inspector/editor/qualifier/upper-feather",
                         "inspector/editor/feedbackKeyHigh/numeric", "inspector/editor/qualifier/invert"})
    EXPECT_NE(element(id), nullptr) << id;
  pictures("qualifier");
  // Changing the mode in the open editor swaps its fields in place: the colour mode has a
  // tolerance where the range mode had its limits.
  click("inspector/editor/qualifier/mode/2");
  EXPECT_EQ(model().value("feedbackKeyMode", false), 2);
  EXPECT_NE(element("inspector/editor/feedbackKeyTolerance/numeric"), nullptr);
  pictures("qualifier-hue");
  click("inspector/editor/done");
  EXPECT_FALSE(panel->state().open_editor);
}

TEST_F(EditorPanelTest, TheKeyersSourceBSlotAsksForAFile) {
  std::function<void(SourceBAnswer)> answer;
  set_source_b_prompt([&](QWidget*, std::function<void(SourceBAnswer)> reply) { answer = std::move(reply); });
  update([&] { panel->state().select_stage("Keyer"); });
  EXPECT_EQ(element("inspector/source-b/use"), nullptr);
  click("inspector/source-b/choose");
  ASSERT_TRUE(answer);
  answer({{}, std::string("Permission denied")});
  settle();
  EXPECT_NE(element("inspector/source-b/error"), nullptr);
  set("keyFill", 1);
  answer({{"/tmp/b-roll.mov"}, std::nullopt});
  settle();
  EXPECT_EQ(element("inspector/source-b/error"), nullptr);
  // The button is offered once there is a file and the fill is set to something else. Clicking it
  // sets the fill to 4, and with nothing left to switch the button goes away.
  EXPECT_NE(element("inspector/source-b/use"), nullptr);
  pictures("source-b");
  click("inspector/source-b/use");
  EXPECT_EQ(model().value("keyFill", false), 4);
  EXPECT_EQ(element("inspector/source-b/use"), nullptr);
  set_source_b_prompt(nullptr);
}

}  // namespace
}  // namespace ov_views::shell::inspector::editors
