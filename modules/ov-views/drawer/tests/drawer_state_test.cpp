/*
 * Exercises the drawer's state against a real model through the recording port. Tests route slots
 * directly into the banks, call the drawer with input events or actions, and compare the text log
 * and the model values left behind. The log fixes order as well as content: a scope goes before
 * the slot write it applies to, and begin and end enclose one undo step. The RouteMenu and
 * RouteTexts tests check plain functions without a model.
 */
#include "ov_views/shell/modulation/drawer_state.h"

#include <sstream>
#include <variant>

#include "drawer_fixture.h"
#include "ov_ui/deck/knob_motion.h"

namespace ov_views::shell::modulation {
namespace {

namespace general = ov_model::intent::general;
using testing::RecordingPort;
using ov_ui::deck::KnobEvent;

class Drawer : public testing::PortedDrawerTest {
 protected:
  Slot slot(std::uint32_t index, bool global = false) const { return {model.get(), index, global}; }
  std::string bank_key(std::uint32_t index, std::string_view field) const { return slot(index).key(field); }

};

TEST_F(Drawer, ListsThisLooksRoutesBeforeTheKeptOnes) {
  // The banks are filled in turns, so the expected order must come from the listing: rows 0 to 7
  // are this look's slots, rows 8 to 15 the kept ones.
  for (std::uint32_t s = 0; s < 8; ++s) {
    route(s, false, "flicker", 0, 0.5);
    route(s, true, "flicker", 0, 0.5);
  }
  const auto rows = drawer->visible_rows();
  ASSERT_EQ(rows.size(), 16u);
  for (std::uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(rows[i].slot, i % 8);
    EXPECT_EQ(rows[i].global, i >= 8);
  }
}

TEST_F(Drawer, SelectionFallsBackAndIsDroppedWhenItsRouteGoes) {
  EXPECT_FALSE(drawer->selected_row());
  route(2, false, "flicker", 0, 0.5);
  route(5, true, "flicker", 0, 0.5);
  drawer->select({5, true});
  EXPECT_EQ(drawer->selected_row(), (RouteKey{5, true}));
  drawer->select({7, false});
  EXPECT_EQ(drawer->selected_row(), (RouteKey{2, false})) << "a hidden selection shows the first row";
  drawer->select({5, true});
  // No destination and zero depth empty the slot; consume_focused_modulator() then drops the
  // stored selection, while selected_row() falls back to the first route left.
  route(5, true, "", 0, 0);
  drawer->consume_focused_modulator();
  EXPECT_FALSE(drawer->selected());
  EXPECT_EQ(drawer->selected_row(), (RouteKey{2, false}));
}

TEST_F(Drawer, TakesOverTheModelsFocusRequest) {
  model->state.focus_modulator = 3;
  model->state.global_scope = true;
  drawer->consume_focused_modulator();
  EXPECT_EQ(drawer->selected(), (RouteKey{3, true}));
  EXPECT_FALSE(model->state.focus_modulator);
  // The port hands out a const model, so the drawer clears the request with an intent, the one
  // entry here.
  EXPECT_EQ(port->log, (std::vector<std::string>{"audio"}));
  EXPECT_FALSE(DrawerState::follows(0x4)) << "bit 2 alone is not the drawer's";
  EXPECT_TRUE(DrawerState::follows(0x200));
  EXPECT_TRUE(DrawerState::follows(0x80));
}

TEST_F(Drawer, AKnobDragIsOneUndoStep) {
  route(2, false, "flicker", 6, 0);
  const double before = model->values[ov_model::index(find("mod3Depth"))];
  const auto knob = rack::audio_amount_knob(slot(2));
  drawer->knob_event(2, false, knob, KnobEvent::begin());
  // Changes carry the knob's value, not a step. This knob stands at 0.15 for full depth, so 0.075
  // writes 0.075 / 0.15 = 0.5.
  drawer->knob_event(2, false, knob, KnobEvent::change(0.075));
  drawer->knob_event(2, false, knob, KnobEvent::change(0.15));
  drawer->knob_event(2, false, knob, KnobEvent::end());
  // Both writes lie inside one begin and end, so a single Undo takes them back. The key names the
  // setting, mod3 for slot 2, and ends in a gesture count.
  EXPECT_EQ(port->log, (std::vector<std::string>{"begin modulation:mod3Depth:1", "scope 0", "set 2 Depth 0.5",
                                                  "scope 0", "set 2 Depth 1", "end"}));
  EXPECT_DOUBLE_EQ(model->values[ov_model::index(find("mod3Depth"))], 1);
  model->dispatch(ov_model::intent::Undo{});
  EXPECT_DOUBLE_EQ(model->values[ov_model::index(find("mod3Depth"))], before);
}

TEST_F(Drawer, ASecondKnobDoesNotOpenOrCloseTheGesture) {
  route(0, false, "flicker", 6, 0);
  route(1, true, "flicker", 6, 0);
  const auto first = rack::audio_amount_knob(slot(0));
  const auto second = rack::audio_amount_knob(slot(1, true));
  drawer->knob_event(0, false, first, KnobEvent::begin());
  // Slot 0 owns the gesture. The second knob's begin and end are ignored, but its change is still
  // written and falls inside the open gesture.
  drawer->knob_event(1, true, second, KnobEvent::begin());
  drawer->knob_event(1, true, second, KnobEvent::change(0.15));
  drawer->knob_event(1, true, second, KnobEvent::end());
  EXPECT_TRUE(drawer->knob_gesture());
  EXPECT_EQ(port->log, (std::vector<std::string>{"begin modulation:mod1Depth:1", "scope 1", "set 1 Depth 1"}));
  drawer->wheel_amount(0, false, 0.02);
  EXPECT_EQ(port->log.size(), 3u) << "the wheel waits for the open gesture";
  drawer->finish_interactions();
  EXPECT_FALSE(drawer->knob_gesture());
  EXPECT_EQ(port->log.back(), "end");
}

TEST_F(Drawer, ResetTickAndDetentSound) {
  route(0, false, "flicker", 6, 0.5);
  // The knob runs over exponents: 1.30103 to 4.20412 is about 20 to 16000 Hz. Change 3 writes 10^3
  // = 1000, and reset writes 10^2 = 100.
  auto knob = rack::response_knob(slot(0), "Freq", "Freq", {1.30103, 4.20412, false}, "Hz", 2, 1);
  knob.knob_scale = KnobScale::log10();
  drawer->knob_event(0, false, knob, KnobEvent::change(3));
  drawer->knob_event(0, false, knob, KnobEvent::reset());
  drawer->knob_event(0, false, knob, KnobEvent::tick());
  drawer->knob_event(0, false, knob, {KnobEvent::Kind::Limit, 0});
  // Without a begin, the writes go out with no gesture around them. Tick and limit make a sound
  // and write nothing.
  EXPECT_EQ(port->log, (std::vector<std::string>{"scope 0", "set 0 Freq 1000", "scope 0", "set 0 Freq 100",
                                                  "sound 2", "sound 4", "sound 2"}));
}

TEST_F(Drawer, WheelIsAWholeGestureWithinTheTravel) {
  route(0, false, "flicker", 0, 0.95);
  // The amount is a share of the travel from -1 to 1, a width of 2: 0.95 + 0.1 * 2 = 1.15 is held
  // at 1. Later, 1 - 0.25 * 2 gives 0.5.
  drawer->wheel_amount(0, false, 0.1);
  // A zero step opens no gesture, so it adds no empty undo step.
  drawer->wheel_amount(0, false, 0);
  EXPECT_EQ(port->log, (std::vector<std::string>{"begin modulation:mod1Depth:1", "scope 0", "set 0 Depth 1", "end"}));
  drawer->wheel_amount(0, false, -0.25);
  EXPECT_EQ(port->log[4], "begin modulation:mod1Depth:2") << "each wheel event is its own gesture";
  EXPECT_DOUBLE_EQ(model->values[ov_model::index(find("mod1Depth"))], 0.5);
}

TEST_F(Drawer, RouteActions) {
  route(1, false, "flicker", 0, 0.5);
  drawer->route_action(1, false, "bypass");
  EXPECT_FALSE(model->modulator_enabled(1, false));
  drawer->route_action(1, false, "bypass");
  EXPECT_TRUE(model->modulator_enabled(1, false));
  drawer->route_action(1, false, "move");
  EXPECT_FALSE(model->modulator_visible(1, false));
  EXPECT_TRUE(model->modulator_visible(0, true)) << "the first empty slot of the kept set";
  drawer->route_action(0, true, "remove");
  EXPECT_FALSE(model->modulator_visible(0, true));
  drawer->route_action(0, true, "rename");
  // Remove carries its own bank, hence no scope before it; the unknown action "rename" leaves no
  // entry.
  EXPECT_EQ(port->log, (std::vector<std::string>{"scope 0", "enable 1 0", "scope 0", "enable 1 1", "scope 0",
                                                  "move 1", "remove 0 1"}));
}

TEST_F(Drawer, DuplicateCopiesEverySettingAsOneStep) {
  // Negative depth, a set reading and a bypassed state make a copy that kept defaults stand out.
  // Slot 1 is filled so that the copy must go to slot 2.
  route(0, false, "flicker", 6, -0.4);
  set(0, false, "Audio", 7);
  set(0, false, "Enabled", 0);
  route(1, false, "flicker", 0, 0.5);
  drawer->route_action(0, false, "duplicate");
  EXPECT_EQ(port->log.front(), "begin modulation:duplicate:0:1");
  EXPECT_EQ(port->log[1], "scope 0");
  EXPECT_EQ(port->log[2], "add none");
  EXPECT_EQ(port->log.back(), "end");
  // In all 28 entries: begin, scope and add, 24 from the copying, then end. Keys starting with
  // mod10 also start with mod1, so matching on that prefix alone would take in too many.
  EXPECT_EQ(port->log.size(), 3u + 24u + 1u) << "one write per setting of the slot, none of slot 10 or more";
  for (const auto* field : {"Target", "Shape", "Depth", "Audio", "Enabled"})
    EXPECT_EQ(model->modulation_value(bank_key(2, field), false), model->modulation_value(bank_key(0, field), false))
        << field;
  EXPECT_EQ(drawer->selected(), (RouteKey{2, false}));
  model->dispatch(ov_model::intent::Undo{});
  EXPECT_FALSE(model->modulator_visible(2, false));
}

TEST_F(Drawer, DuplicateIntoAFullSetDoesNothing) {
  for (std::uint32_t s = 0; s < 8; ++s) route(s, true, "flicker", 0, 0.5);
  // A duplicate needs room in the same bank, a move in the other one, so routes can still leave
  // the full kept set.
  EXPECT_FALSE(drawer->can_duplicate(true));
  EXPECT_FALSE(drawer->can_move(0, false)) << "the kept set is full";
  drawer->route_action(3, true, "duplicate");
  EXPECT_TRUE(port->log.empty());
  EXPECT_TRUE(drawer->can_move(0, true));
}

TEST(RouteMenu, EntriesFollowScopeAndState) {
  // The arguments are the bank, whether the route is on, whether it can move and whether it can be
  // duplicated. The last two disable entries 0 and 2 rather than remove them, so positions hold.
  // Entry 3 has no id and names no action.
  const auto look = route_menu_items(false, true, false, true);
  ASSERT_EQ(look.size(), 5u);
  EXPECT_EQ(look[0].label, "Keep When Looks Change");
  EXPECT_FALSE(look[0].enabled);
  EXPECT_EQ(look[1].label, "Bypass");
  EXPECT_TRUE(look[2].enabled);
  EXPECT_TRUE(look[3].id.empty());
  EXPECT_EQ(look[4].id, "remove");
  const auto kept = route_menu_items(true, false, true, false);
  EXPECT_EQ(kept[0].label, "Save with This Look Only");
  EXPECT_EQ(kept[1].label, "Enable");
  EXPECT_FALSE(kept[2].enabled);
}

TEST(RouteTexts, WaveReadingAndFeedback) {
  // The second value is the rate, the third the depth. Rates show two decimals at 0.5, one at 2
  // and none at 12. Zero depth or a false fourth value stops the wave; with the last flag set, a
  // fifth value of 0 stops it too.
  const struct {
    WaveDescription wave;
    const char* text;
  } cases[] = {
      {{0, 2, 0, true, 0, false}, "Not moving"},
      {{0, 2, 0.25, true, 0, false}, "2.0 Hz, depth +25%"},
      {{0, 0.5, -1, true, 0, false}, "0.50 Hz, depth -100%"},
      {{0, 12, 0.5, true, 0, false}, "12 Hz, depth +50%"},
      {{0, 2, 0.5, false, 0, false}, "Not moving"},
      {{0, 2, 0.5, true, 0, true}, "Not moving"},
      {{0, 2, 0.5, true, 0.1, true}, "2.0 Hz, depth +50%"},
  };
  for (const auto& c : cases) EXPECT_EQ(wave_reading(c.wave), c.text) << c.text;
  const std::uint8_t sounds[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 0}, {7, 1}};
  for (const auto& s : sounds) EXPECT_EQ(key_feedback_sound(s[0]), s[1]) << int(s[0]);
}

TEST_F(Drawer, RowAccessibleName) {
  route(2, false, "flicker", 6, 0.5);
  set(2, false, "Audio", 1);
  const auto name = route_accessible_name(RouteSummary::read(*model, 2, false));
  // Names count slots from 1. This sound-driven route gives its amount as a plain number, the sine
  // below as a percentage.
  EXPECT_EQ(name, "This Look modulator 3, Bass to " + model->core->descriptor(find("flicker")).target_label +
                      ", amount +0.15");
  route(0, true, "", 0, 0.5);
  EXPECT_EQ(route_accessible_name(RouteSummary::read(*model, 0, true)),
            "Every Look modulator 1, Sine to unassigned, amount +50%");
}

TEST_F(Drawer, ReadingsSampleEveryQuarterTickAndKeepNinety) {
  route(0, false, "flicker", 6, 0.5);
  model->state.session.audio_source = "off";
  model->perform.audio_state.slots = {0.5};
  model->perform.audio_state.raw_slots = {0.25};
  auto summary = RouteSummary::read(*model, 0, false);
  drawer->sample_readings(summary, 0);
  EXPECT_TRUE(drawer->readings({0, false}).response.samples.empty()) << "Level does not listen with sound off";
  set(0, false, "Audio", 7);
  // Read again after the bank changed, so that sampling sees reading 7, which runs even with the
  // sound off.
  summary = RouteSummary::read(*model, 0, false);
  for (int i = 0; i < 200; ++i) drawer->sample_readings(summary, i * 0.01);
  const auto& r = drawer->readings({0, false});
  // Frames come 10 ms apart, so 25 ms is first passed on the third one: samples fall at 0, 30, 60
  // ms and on to 1.98 s, which makes 67.
  EXPECT_EQ(r.response.samples.size(), 67u) << "one sample per 25 ms over two seconds";
  EXPECT_EQ(r.sound.samples.back(), 0.25);
  for (int i = 200; i < 800; ++i) drawer->sample_readings(summary, i * 0.01);
  EXPECT_EQ(r.response.samples.size(), 90u);
}

TEST_F(Drawer, RedrawsOnlyWhileSomethingMoves) {
  model->state.session.audio_source = "off";
  model->media.kind = ov_host::MediaKind::Still;
  model->transport.reset();
  EXPECT_FALSE(drawer->wants_animation(false)) << "the panel is not showing";
  // Showing takes both settings: the panel window open and its tab on modulation.
  model->state.layout.insert_or_assign(ov_prefs::Key::openPanelWindows, ov_prefs::PrefValue::of_string_array({"panel"}));
  model->state.layout.insert_or_assign(ov_prefs::Key::drawerTab, ov_prefs::PrefValue::of_string("modulation"));
  ASSERT_TRUE(model->is_panel_showing("modulation"));
  EXPECT_TRUE(drawer->wants_animation(false)) << "the empty panel's previews move";
  route(0, false, "flicker", 6, 0.5);
  EXPECT_FALSE(drawer->wants_animation(false)) << "Level with the sound off";
  set(0, false, "Audio", 7);
  EXPECT_TRUE(drawer->wants_animation(false)) << "beat sync runs from the clock";
  route(0, false, "flicker", 0, 0.5);
  EXPECT_TRUE(drawer->wants_animation(false));
  set(0, false, "Depth", 0);
  EXPECT_FALSE(drawer->wants_animation(false));
  set(0, false, "Depth", 0.5);
  // Depth is back at 0.5 and the shape needs no sound, so the route would move; the other tab
  // alone makes the answer false.
  model->state.session.audio_source = "input";
  model->state.layout.insert_or_assign(ov_prefs::Key::drawerTab, ov_prefs::PrefValue::of_string("looks"));
  EXPECT_FALSE(drawer->wants_animation(false)) << "nothing redraws while the panel shows something else";
  model->state.layout.insert_or_assign(ov_prefs::Key::drawerTab, ov_prefs::PrefValue::of_string("modulation"));
  set(0, false, "Depth", 0);
  // The route is at depth 0, so it cannot be the reason for a true result here.
  model->state.session.audio_source = "file";
  EXPECT_TRUE(drawer->wants_animation(true)) << "a song being dragged";
}

}  // namespace
}  // namespace ov_views::shell::modulation
