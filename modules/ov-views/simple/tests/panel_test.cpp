// The simple panel's knob gestures, variations, bend circuits and footer,
// checked through the intents it sends and the model they leave.
#include <cmath>

#include "ov_ui/deck/knob_motion.h"
#include "ov_views/shell/menus/menu_state.h"
#include "panel_fixture.h"

namespace ov_views::shell::simple::testing {
namespace {

using ov_ui::deck::KnobEvent;
using Strings = std::vector<std::string>;

// Each side of the home is scaled on its own: with home 0.5, position 0.75 is (0.75 - 0.5) / (1 -
// 0.5) = 0.5. Below the home the distance is divided by the home itself, so both ends of the knob
// reach a full -1 or 1.
TEST(KnobMapping, PositionsAndAmountsAroundTheHome) {
  struct Case {
    const char* what;
    double home;
    double position;
    double amount;
  };
  const Case cases[] = {
      {"at the home", 0.4, 0.4, 0},
      {"full right", 0.4, 1, 1},
      {"full left", 0.4, 0, -1},
      {"halfway up", 0.5, 0.75, 0.5},
      {"a low home counts as 0.05", 0.02, 0.05, 0},
      {"a high home counts as 0.9", 0.95, 0.9, 0},
      {"below the low home's stand-in", 0.02, 0.025, -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(knob_amount(c.position, c.home), c.amount, 1e-12);
    EXPECT_NEAR(knob_position(c.amount, c.home), c.position, 1e-12);
  }
  // Out of range: positions and amounts are clamped; nothing finite, the home.
  EXPECT_EQ(knob_amount(1.5, 0.4), 1);
  // The amount is clamped to -1 first, which is the far left, position 0.
  EXPECT_EQ(knob_position(-3, 0.4), 0);
  EXPECT_EQ(knob_amount(NAN, 0.4), 0);
  EXPECT_EQ(knob_amount(0.5, INFINITY), 0);
  EXPECT_EQ(knob_position(NAN, 0.3), 0.3);
}

TEST(PanelTexts, VariationsFormatsAndChoices) {
  // Seed 0 is the look as it stands and a missing seed means edited, so the two must not be
  // merged.
  EXPECT_EQ(variation_text(0u), "ORIGINAL");
  EXPECT_EQ(variation_text(7u), "VARIATION 07");
  EXPECT_EQ(variation_text(99u), "VARIATION 99");
  EXPECT_EQ(variation_text(std::nullopt), "EDITED");
  // Stepping wraps over the 100 seeds 0 to 99, and a missing seed counts as 0, hence 99 one step
  // down.
  EXPECT_EQ(next_variation(0u, -1), 99u);
  EXPECT_EQ(next_variation(99u, 1), 0u);
  EXPECT_EQ(next_variation(std::nullopt, -1), 99u);

  // Indexes start at 0 and the shown numbers at 1, padded to two digits but not cut at three.
  EXPECT_EQ(channel_number(0), "01");
  EXPECT_EQ(channel_number(6), "07");
  EXPECT_EQ(channel_number(99), "100");

  // The format depends on the parameter as well as its range: intensity and dropouts share 0 to 1,
  // yet one shows percent and the other three decimals. In the wide range -0.2 rounds to "0",
  // without a minus sign.
  ov_host::core::ParamDesc unit_range;
  unit_range.minimum = 0;
  unit_range.maximum = 1;
  ov_host::core::ParamDesc twenty = unit_range;
  twenty.maximum = 20;
  ov_host::core::ParamDesc wide = unit_range;
  wide.minimum = -180;
  wide.maximum = 180;
  EXPECT_EQ(format_value(0.45, value_format(ParamId::intensity, unit_range)), "45%");
  EXPECT_EQ(format_value(0.1, value_format(ParamId::dropouts, unit_range)), "0.100");
  EXPECT_EQ(format_value(2, value_format(ParamId::lensBlur, twenty)), "2.0");
  EXPECT_EQ(format_value(-0.2, value_format(ParamId::feedbackRotate, wide)), "0");
  EXPECT_EQ(position_text(0.62), "62");

  // Rounds to the nearest option with halves going up, then clamps to the last index: 9 among 4
  // options gives 3.
  EXPECT_EQ(choice_option(2.4, 4), 2u);
  EXPECT_EQ(choice_option(2.5, 4), 3u);
  EXPECT_EQ(choice_option(9, 4), 3u);
  EXPECT_EQ(choice_option(-1, 4), 0u);
  // Two options split at one half, and values below the range stay at the first.
  EXPECT_EQ(feedback_style(0.49), 0u);
  EXPECT_EQ(feedback_style(0.5), 1u);
  EXPECT_EQ(feedback_style(-2), 0u);
}

TEST_F(PanelTest, AMacroDragIsOneGestureAndOneUndoStep) {
  // A copy, not a reference, since the model changes underneath.
  const auto before = read().macros;
  const std::uint32_t screen = MacroId::screen.index();
  panel->knob(KnobKind::Macro, screen, KnobEvent::begin());
  // Change events carry a knob position, not an amount: the home position gives amount 0 and
  // position 1 gives amount 1.
  panel->knob(KnobKind::Macro, screen, KnobEvent::change(home(MacroId::screen)));
  panel->knob(KnobKind::Macro, screen, KnobEvent::change(1));
  panel->knob(KnobKind::Macro, screen, KnobEvent::end());
  EXPECT_EQ(sent(), (Strings{"begin simple:screen:1", "macro screen 0", "macro screen 1", "end"}));
  EXPECT_EQ(read().macros[screen], 1);
  undo();
  // A single undo takes back both moves, because they were sent between one begin and one end.
  EXPECT_EQ(read().macros, before);

  // The next drag of the same knob is a step of its own.
  panel->knob(KnobKind::Macro, screen, KnobEvent::begin());
  panel->knob(KnobKind::Macro, screen, KnobEvent::end());
  // The number at the end of the key grows with each gesture, which keeps two drags of one knob
  // from merging into one undo step. A drag without a change still sends both its begin and its
  // end.
  EXPECT_EQ(sent(), (Strings{"begin simple:screen:2", "end"}));
}

TEST_F(PanelTest, ADoubleClickSetsOneValueWithoutAGesture) {
  set_macro(MacroId::bloom, 0.5);
  panel->knob(KnobKind::Macro, MacroId::bloom.index(), KnobEvent::reset());
  panel->knob(KnobKind::Parameter, ParamId::intensity.value(), KnobEvent::reset());
  // A reset outside a drag is a lone intent, so no begin or end surrounds it. Macros go to 0,
  // while intensity goes to 1.
  EXPECT_EQ(sent(), (Strings{"macro bloom 0", "param intensity 1"}));
  EXPECT_EQ(panel->gesture().kind, KnobKind::None);
}

// Raising feedback while its mode is 0 has to set two parameters. They are wrapped in a gesture so
// that one undo takes back both; a commit that changes one value is sent bare.
TEST_F(PanelTest, TurningFeedbackUpSwitchesItsModeOnceInTheSameStep) {
  struct Case {
    const char* what;
    double mode;
    double value;
    Strings sent;
  };
  const Case cases[] = {
      {"from mode 0", 0, 0.3,
       {"begin simple:feedback:1", "param feedbackMode 1", "param feedback 0.3", "end"}},
      {"mode already 1", 1, 0.3, {"param feedback 0.3"}},
      {"turned down to 0", 0, 0, {"param feedback 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set on the host directly, so it prepares the mode without adding a line to compare. The
    // model carries over between cases, so each must set its own mode.
    model_host->dispatch_system(intent::SetBaseParameter{ParamId::feedbackMode, c.mode, std::nullopt});
    panel->commit(KnobKind::Parameter, ParamId::feedback.value(), c.value);
    auto lines = sent();
    // Serials grow from case to case; compare the keys without them.
    if (!lines.empty() && lines[0].starts_with("begin")) lines[0] = lines[0].substr(0, lines[0].rfind(':') + 1) + "1";
    EXPECT_EQ(lines, c.sent);
  }
  // Inside a drag the mode joins the drag's own step.
  model_host->dispatch_system(intent::SetBaseParameter{ParamId::feedbackMode, 0, std::nullopt});
  panel->knob(KnobKind::Parameter, ParamId::feedback.value(), KnobEvent::begin());
  panel->knob(KnobKind::Parameter, ParamId::feedback.value(), KnobEvent::change(0.2));
  const auto lines = sent();
  // Stops here on a wrong count, since the range below starts at the second line and would be
  // invalid for an empty list.
  ASSERT_EQ(lines.size(), 3u);
  // The begin line is left out because its serial depends on the gestures of the cases above.
  EXPECT_EQ(Strings(lines.begin() + 1, lines.end()), (Strings{"param feedbackMode 1", "param feedback 0.2"}));
}

TEST_F(PanelTest, OnlyOneGestureAndStrayEndsAreIgnored) {
  const std::uint32_t glow = MacroId::halo.index();
  const std::uint32_t wear = MacroId::wear.index();
  panel->knob(KnobKind::Macro, glow, KnobEvent::begin());
  panel->knob(KnobKind::Macro, wear, KnobEvent::begin());  // a second knob while dragging
  panel->knob(KnobKind::Macro, wear, KnobEvent::end());
  // While one knob is held, another's begin and end are both dropped; its end must not close the
  // first knob's gesture.
  EXPECT_EQ(sent(), (Strings{"begin simple:halo:1"}));

  panel->window_active(false);  // switching to another application
  panel->knob(KnobKind::Macro, glow, KnobEvent::end());
  panel->window_visible(false);
  // Losing the window's focus already ended the drag. The knob's late end and the hiding find no
  // gesture open, so just one "end" is sent.
  EXPECT_EQ(sent(), (Strings{"end"}));
}

TEST_F(PanelTest, AnInactiveParameterTakesNoDrag) {
  const auto& flags = read().inactive;
  const auto inactive = std::find(flags.begin(), flags.end(), 1);
  ASSERT_NE(inactive, flags.end()) << "the default look has no inactive parameter";
  // The flags are indexed by parameter, so the offset of the first set flag is the parameter's own
  // index.
  const auto index = std::uint32_t(inactive - flags.begin());
  panel->knob(KnobKind::Parameter, index, KnobEvent::begin());
  panel->knob(KnobKind::Parameter, index, KnobEvent::change(0.5));
  EXPECT_TRUE(sent().empty());
}

TEST_F(PanelTest, VariationKeysStepAndTheTextFollowsTheModel) {
  // Worked out anew at each call from the seed the panel last applied and the current model, so
  // edits made outside the panel show too.
  const auto text = [&] { return variation_text(shown_variation(panel->applied_variation(), read())); };
  ASSERT_EQ(text(), "ORIGINAL");
  panel->step_variation(1);
  EXPECT_EQ(text(), "VARIATION 01");
  panel->step_variation(-1);
  EXPECT_EQ(text(), "ORIGINAL");
  panel->step_variation(-1);
  EXPECT_EQ(text(), "VARIATION 99");
  panel->step_variation(1);
  EXPECT_EQ(text(), "ORIGINAL");
  // Going below 0 and above 99 both wrap, and each step sends the seed it lands on rather than a
  // difference.
  EXPECT_EQ(sent(), (Strings{"variation 1", "variation 0", "variation 99", "variation 0"}));

  // Starts from ORIGINAL, so five steps land on seed 5.
  for (int i = 0; i < 5; ++i) panel->step_variation(1);
  set_macro(MacroId::screen, 0.7);  // a character knob
  EXPECT_EQ(text(), "VARIATION 05");
  // A macro turn left the variation's name in place, but a changed base parameter makes the
  // readout say edited.
  model_host->dispatch_system(intent::SetBaseParameter{ParamId::dropouts, 0.77, std::nullopt});
  EXPECT_EQ(text(), "EDITED");
  // Discards the five steps sent above, so the next check sees one line only.
  sent();
  panel->step_variation(-1);  // counts from 0
  EXPECT_EQ(sent(), (Strings{"variation 99"}));
}

TEST_F(PanelTest, RevertIsOfferedOnlyWhileTheLookIsChanged) {
  EXPECT_FALSE(look_changed(read()));
  set_macro(MacroId::screen, 0.8);
  // A turned macro counts as a change to the look, although it does not turn the variation readout
  // to "EDITED".
  EXPECT_TRUE(look_changed(read()));
  panel->revert();
  EXPECT_FALSE(look_changed(read()));
}

TEST_F(PanelTest, PickingRingOnALookWithoutBendsChangesNothing) {
  EXPECT_EQ(panel->shown_bend(), kBendOff);
  // With all bend knobs at 0 there is no position to carry over, so the pick lives in the panel
  // alone and the model gets no intent.
  panel->choose_bend(1);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(panel->shown_bend(), 1u);
}

TEST_F(PanelTest, BendCircuitsCarryTheirKnobPositions) {
  // With FM turned, Ring takes its knob positions and silences it.
  set_macro(MacroId::fmBend, 0.5);
  set_macro(MacroId::fmShape, -0.25);
  // No circuit was picked: the panel infers FM from its turned macros.
  ASSERT_EQ(panel->shown_bend(), 2u);
  // Positions are carried, not amounts, because homes may differ. Amount 0.5 at home 0.5 is
  // position 0.75; at a home of 0.2 the same position is (0.75 - 0.2) / 0.8 = 0.6875.
  const double fm_bend = knob_position(0.5, home(MacroId::fmBend));
  const double fm_shape = knob_position(-0.25, home(MacroId::fmShape));
  const auto before = read().macros;
  panel->choose_bend(1);
  const auto lines = sent();
  ASSERT_FALSE(lines.empty());
  // The gesture is named after a macro of the circuit being left, here FM's.
  EXPECT_EQ(lines.front(), "begin simple:fmBend:1");
  EXPECT_EQ(lines.back(), "end");
  // A reference that follows the model through later dispatches; the homes used below are likewise
  // read after the switch.
  const auto& m = read().macros;
  EXPECT_EQ(m[MacroId::fmBend.index()], 0);
  EXPECT_EQ(m[MacroId::fmShape.index()], 0);
  EXPECT_NEAR(knob_position(m[MacroId::ringBend.index()], home(MacroId::ringBend)), fm_bend, 1e-9);
  EXPECT_NEAR(knob_position(m[MacroId::ringShape.index()], home(MacroId::ringShape)), fm_shape, 1e-9);
  // Drops the reference and copies the values, which the undo below would otherwise change.
  const auto ring = m;

  // The switch was one undo step.
  undo();
  EXPECT_EQ(read().macros, before);
  model_host->dispatch_system(intent::Redo{});
  // Redo has to bring back the same values, as the checks that follow start from the Ring state.
  ASSERT_EQ(read().macros, ring);

  // Off and back restores the positions; the same circuit again sends nothing.
  panel->choose_bend(kBendOff);
  EXPECT_EQ(panel->shown_bend(), kBendOff);
  panel->choose_bend(1);
  EXPECT_EQ(read().macros, ring);
  // Clears the lines of the off and on switches, so the check below sees only the repeated pick.
  sent();
  panel->choose_bend(1);
  EXPECT_TRUE(sent().empty());
}

TEST_F(PanelTest, ResetKnobsSendsEveryMacroInOneStep) {
  set_macro(MacroId::ringTune, 0.4);
  EXPECT_EQ(panel->shown_bend(), 1u);  // inferred
  panel->reset_knobs();
  Strings expected{"begin simple:screen:1"};
  // Each macro in the list is sent in its order, including those already at 0; only ringTune had
  // been turned.
  for (MacroId macro : kResetMacros) expected.push_back("macro " + std::string(macro.key()) + " 0");
  expected.push_back("end");
  EXPECT_EQ(sent(), expected);
  // Ring was only inferred from ringTune, so with that back at 0 no circuit is left to show.
  EXPECT_EQ(panel->shown_bend(), kBendOff);

  // A circuit picked here stays picked, even with everything at 0 already.
  panel->choose_bend(3);
  panel->reset_knobs();
  // The 21 lines are the begin, 19 macros and the end; picking circuit 3 with all knobs at 0 adds
  // none.
  EXPECT_EQ(sent().size(), 21u);
  EXPECT_EQ(panel->shown_bend(), 3u);
}

TEST_F(PanelTest, TheFullModeKeyEndsTheDragFirst) {
  // The key is tested from simple mode; started elsewhere, the last check would prove nothing.
  ASSERT_TRUE(menus::is_simple(read()));
  panel->knob(KnobKind::Macro, MacroId::color.index(), KnobEvent::begin());
  panel->show_full_controls();
  // The end has to come before the preference, so that the gesture is closed before the interface
  // mode changes.
  EXPECT_EQ(sent(), (Strings{"begin simple:color:1", "end", "preference"}));
  EXPECT_FALSE(menus::is_simple(read()));
}

TEST_F(PanelTest, DensityFlipsTheStoredPreference) {
  EXPECT_EQ(density_help(false), "Compact controls · click for Comfortable");
  EXPECT_EQ(density_help(true), "Comfortable controls · click for Compact");
  // The starting value is read, not assumed, so the test holds whichever default is stored.
  const bool was = comfortable_controls(read());
  panel->toggle_density();
  EXPECT_EQ(comfortable_controls(read()), !was);
  // Checks the stored preference as well as the model. The null test comes first, so a value of
  // another type fails the check instead of being dereferenced.
  EXPECT_EQ(prefs->values.at(ov_prefs::Key::comfortableControls).get_if<bool>() != nullptr &&
                *prefs->values.at(ov_prefs::Key::comfortableControls).get_if<bool>() == !was,
            true);
  panel->toggle_density();
  EXPECT_EQ(comfortable_controls(read()), was);
}

TEST_F(PanelTest, ModelChangesRedrawAndLeavingTheModeReleases) {
  panel->knob(KnobKind::Macro, MacroId::motion.index(), KnobEvent::begin());
  sent();
  // Compared by difference, because the begin above may already have asked for redraws.
  const int before = redraws;
  panel->model_event(model_host::event::Changed{0x400});  // not one the panel shows
  EXPECT_EQ(redraws, before);
  panel->model_event(model_host::event::Changed{0x1});
  EXPECT_EQ(redraws, before + 1);
  EXPECT_TRUE(sent().empty());  // still simple: the drag goes on

  // Sent to the host directly, so the panel learns of the new mode from the model event below, and
  // that is where it lets go of the drag.
  model_host->dispatch_system(intent::General{intent::general::SetPreference{
      ov_prefs::Key::uiMode, ov_prefs::PrefValue::of_string(std::string(ov_prefs::kFullInterfaceMode))}});
  panel->model_event(model_host::event::Changed{0x1});
  EXPECT_EQ(sent(), (Strings{"end"}));
}

TEST_F(PanelTest, ReleasingThePanelEndsItsGesture) {
  panel->knob(KnobKind::Macro, MacroId::screen.index(), KnobEvent::begin());
  // Discards the begin line, leaving only what the release itself sends.
  sent();
  // The destructor sends the end through the callback, so the host and the list of lines must
  // outlive the panel. TearDown then resets an empty pointer, which does nothing.
  panel.reset();
  EXPECT_EQ(sent(), (Strings{"end"}));
}

}  // namespace
}  // namespace ov_views::shell::simple::testing
