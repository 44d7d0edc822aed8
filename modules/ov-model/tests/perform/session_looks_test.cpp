// Session looks: what a pad shows, and adding, renaming, duplicating and
// deleting pads with their texts and limits.
#include <cmath>

#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

using session::Cue;

// Builds pads, runs one operation on them, and checks the list of session looks together with what
// refers to it: sequence steps, timeline events, the selection and the status text. The list is
// optional and absent until something creates it, so helpers and tests that may run before the
// first pad test for that before reading its size.
class SessionLooksTest : public PerformTest {
 protected:
  // Dereferences the lookup without a check, so the name must be one of the model's looks.
  std::size_t look_named(std::string_view name) const { return *looks::index_named(model->looks, name); }
  // Adds pads until the list holds count of them, taking an absent list as empty. Each name
  // carries the size before the add, so the names it makes differ from each other.
  void fill_to(std::size_t count) {
    while (!model->state.session.cues || model->state.session.cues->size() < count)
      pad("Pad " + std::to_string(model->state.session.cues ? model->state.session.cues->size() : 0));
  }
  // A modulation target is stored on a pad as a key but in the values as its position in this
  // list, and this gives the position to expect. A key that is not in the list would give the
  // list's size.
  std::size_t destination_of(std::string_view key) const {
    const auto& keys = shared_core()->schema().modulation_destination_keys;
    return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
  }
};

// A pad may hold values that no control could produce, and the state built from it must still be
// usable. Numbers out of range are clamped, so intensity 5 becomes 1 and macro 3 becomes 1, while
// a value that is not a number falls back to the neutral one.
TEST_F(SessionLooksTest, PadStateClampsValuesAndFindsItsLook) {
  const std::string first_macro = shared_core()->schema().macros.front().key;
  const std::size_t macro_index = shared_core()->schema().macros.front().index;
  Cue& glow = cue(pad("Glow", "builtin:Living Room TV", {{"intensity", 5}, {"noise", std::nan("")}, {"degaussAt", 3}}));
  glow.macros[first_macro] = 3;
  glow.modulation_targets["mod1Target"] = "noise";
  glow.modulation_targets["mod2Target"] = "no such destination";
  const auto state = model->cue_state(glow);
  EXPECT_EQ(state.look_index, look_named("Living Room TV"));
  EXPECT_EQ(state.values[index(find("intensity"))], 1);
  EXPECT_EQ(state.values[index(find("noise"))], model->neutral_values[index(find("noise"))]);
  EXPECT_EQ(state.values[index(find("degaussAt"))], -1);  // never fires when shown
  // The key is translated to its position in the destination list. The unknown key on the second
  // target gives 0 instead of an error.
  EXPECT_EQ(state.values[index(find("mod1Target"))], static_cast<double>(destination_of("noise")));
  EXPECT_EQ(state.values[index(find("mod2Target"))], 0);
  EXPECT_EQ(state.macros[macro_index], 1);

  // When the pad's library look no longer exists, Clean Slate stands in for it.
  Cue& gone = cue(pad("Gone", "user:Deleted Look", {{"intensity", 0.25}}));
  EXPECT_EQ(model->cue_state(gone).look_index, look_named("Clean Slate"));
  // With this flag the pad's own settings are ignored: its intensity of 0.25 is dropped, the
  // values equal the library look's exactly, and the macros are all zero.
  gone.look_only = true;
  const auto only = model->cue_state(gone);
  EXPECT_EQ(only.values, model->looks[look_named("Clean Slate")].values);
  EXPECT_EQ(only.macros, MacroAmounts{});
}

// Length is counted in visible characters after trimming, not in bytes. The accented name takes 64
// * 3 = 192 bytes and is accepted, 65 plain letters are refused, and a name of spaces trims to
// nothing.
TEST_F(SessionLooksTest, AddingChecksTheNameAndTheLimit) {
  const std::string refusal = "Use a look name of 1–64 characters. Session Looks holds up to 64 looks.";
  std::string accented;
  for (int i = 0; i < 64; ++i) accented += "e\xCC\x81";  // e and a combining acute: one character
  struct Case {
    std::string name;
    bool added;
  };
  for (const Case& c : {Case{"   ", false}, Case{std::string(65, 'a'), false}, Case{accented, true},
                        Case{"  Chrome ", true}}) {
    SCOPED_TRACE(c.name);
    // Clears the text of the case before, so a refusal has to be reported anew to pass.
    model->status.status.reset();
    const std::size_t before = model->state.session.cues ? model->state.session.cues->size() : 0;
    model->add_cue(c.name);
    EXPECT_EQ(model->state.session.cues ? model->state.session.cues->size() : 0, before + (c.added ? 1 : 0));
    if (!c.added) {
      EXPECT_EQ(status(), refusal);
    }
  }
  // The last case leaves its text behind, which shows the spaces around Chrome were trimmed. The
  // added look is also selected and the session marked as changed.
  EXPECT_EQ(status(), "Added Chrome to Session Looks");
  EXPECT_EQ(model->state.session.cues->back().name, "Chrome");
  EXPECT_EQ(model->state.session.selected_cue_id, model->state.session.cues->back().id);
  EXPECT_TRUE(model->state.session_dirty);

  // At exactly 64 looks both ways in are closed: adding reports the refusal, and importing returns
  // no id. The list keeps its size each time.
  fill_to(64);
  model->add_cue("The sixty-fifth");
  EXPECT_EQ(model->state.session.cues->size(), 64u);
  EXPECT_EQ(status(), refusal);
  EXPECT_EQ(model->import_cue(model->state.session.cues->front()), std::nullopt);
  EXPECT_EQ(model->state.session.cues->size(), 64u);
}

// A shared name is allowed but warned about. Names are compared ignoring case, so dUSK clashes
// with Dusk and the rename still goes through as typed.
TEST_F(SessionLooksTest, RenamingWarnsOfANameOtherLooksShare) {
  const session::Id chrome = pad("Chrome");
  const session::Id dusk = pad("Dusk");
  model->rename_cue(chrome, "  ");
  EXPECT_EQ(status(), "Use a look name of 1–64 characters.");
  EXPECT_EQ(cue(chrome).name, "Chrome");
  model->rename_cue(chrome, " dUSK ");
  EXPECT_EQ(status(), "Renamed to dUSK · another session look has this name; OSC launches by name need a unique one");
  EXPECT_EQ(cue(chrome).name, "dUSK");
  // Taking the first pad back to Chrome removes the clash. Renaming Dusk to its own name then
  // gives no warning, so a pad is not compared with itself.
  model->rename_cue(chrome, "Chrome");
  model->rename_cue(dusk, "Dusk");
  EXPECT_EQ(status(), "Renamed to Dusk");
}

TEST_F(SessionLooksTest, DuplicatesAreFrozenCopiesWithUniqueNames) {
  const session::Id source = pad("Chrome", "builtin:Living Room TV", {{"noise", 0.5}});
  cue(source).cycles = true;
  model->duplicate_cue(source);
  // The second copy finds the first copy's name taken and gets a number. The focus follows the
  // newest copy.
  model->duplicate_cue(source);
  const auto& cues = *model->state.session.cues;
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(cues[1].name, "Chrome · copy");
  EXPECT_EQ(cues[2].name, "Chrome · copy 2");
  EXPECT_EQ(cues[1].parameters.at("noise"), 0.5);
  // The source sets only noise, yet the copy has as many parameters as a capture of the current
  // state, so later changes to the library look have nothing left to fill in.
  EXPECT_EQ(cues[1].parameters.size(), model->current_cue("x").parameters.size());  // every value explicit
  // The copy does not inherit the source's place among the cycling looks.
  EXPECT_FALSE(cues[1].cycles.has_value());
  EXPECT_EQ(model->perform.focused_look, cues[2].id);

  model->perform.recording = true;  // a take records: refused
  model->duplicate_cue(source);
  EXPECT_EQ(model->state.session.cues->size(), 3u);
}

// The search skips each taken number, so with Dusk and DUSK 2 present the next free name is Dusk
// 3. A free name comes back unchanged.
TEST_F(SessionLooksTest, UniqueNamesCompareIgnoringCaseAndStayWithinSixtyFour) {
  pad("Dusk");
  pad("DUSK 2");
  EXPECT_EQ(model->unique_session_look_name("Dusk"), "Dusk 3");
  EXPECT_EQ(model->unique_session_look_name("Dawn"), "Dawn");
  const std::string long_name(70, 'x');
  // 70 characters are cut to 64. Once that name is taken, the stem shrinks to 62 so that the two
  // characters of the suffix still fit within 64.
  EXPECT_EQ(model->unique_session_look_name(long_name), std::string(64, 'x'));
  pad(std::string(64, 'x'));
  EXPECT_EQ(model->unique_session_look_name(long_name), std::string(62, 'x') + " 2");
}

// The uses are the two steps and the one event that shows the pad itself, 3 in all. The event with
// its own snapshot can do without the pad, so it is neither counted nor removed.
TEST_F(SessionLooksTest, DeletingCountsTheUsesItTakesAlong) {
  const session::Id id = pad("Chrome");
  const session::Id other = pad("Other");
  step(id);
  step(other);
  step(id);
  auto& events = model->document_mut().events;
  events.push_back({session::Id::fresh(), id, 1, "cut", 0, std::nullopt, std::nullopt, std::nullopt});
  events.push_back({session::Id::fresh(), id, 2, "cut", 0, cue(id), std::nullopt, std::nullopt});
  const std::size_t before = undo_steps();

  model->delete_cue(id);
  EXPECT_EQ(status(), "Deleted Chrome and 3 uses · Undo restores");
  // The pad, its steps and its event go in one undo step, so a single undo can bring them back
  // together.
  EXPECT_EQ(undo_steps(), before + 1);
  EXPECT_EQ(model->state.session.cues->size(), 1u);
  ASSERT_EQ(model->document_mut().steps.size(), 1u);
  ASSERT_EQ(model->document_mut().events.size(), 1u);
  EXPECT_TRUE(model->document_mut().events[0].snapshot.has_value());  // it keeps showing its snapshot
  // The surviving event still carries the deleted pad's id, and the session must remain valid with
  // it.
  EXPECT_TRUE(model->state.session.validate(model->catalog));

  model->delete_cue(model->state.session.cues->front().id);
  EXPECT_EQ(status(), "Deleted Other and 1 use · Undo restores");
}

TEST_F(SessionLooksTest, DeletingThePadOnTheProgramHoldsItsPicture) {
  const session::Id chrome = pad("Chrome", "builtin:Living Room TV");
  ASSERT_TRUE(model->launch_pad(chrome, 0));
  // Copied before the deletion, as it is compared with the live values afterwards. The picture
  // stays although no pad is selected any more.
  const Bank shown = model->base_values;
  model->delete_cue(chrome);
  EXPECT_TRUE(model->perform.program_held);
  EXPECT_FALSE(model->state.session.selected_cue_id.has_value());
  EXPECT_EQ(model->base_values, shown);
  // Being on the program is not counted as a use, so the text gives no number.
  EXPECT_EQ(status(), "Deleted Chrome · Undo restores");
}

// Without a saved sequence, one is built from the cycling looks in pad order. Of six pads only 2
// and 5 cycle, which gives two steps, each with an id of its own.
TEST_F(SessionLooksTest, RestoringASessionWithoutSequenceBuildsOneFromCyclingLooks) {
  for (int i = 0; i < 6; ++i) cue(pad("Look " + std::to_string(i))).cycles = (i == 2 || i == 5);
  auto& session = model->state.session;
  session.perform_document.reset();
  // The selected pad is the second of the cycling ones, so the restored program stands on the
  // second step and not on the first.
  session.selected_cue_id = (*session.cues)[5].id;
  session.playhead = 12;
  model->restore_perform_controller();
  ASSERT_TRUE(session.perform_document.has_value());
  const auto& steps = session.perform_document->steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].cue_id, (*session.cues)[2].id);
  EXPECT_EQ(steps[1].cue_id, (*session.cues)[5].id);
  EXPECT_NE(steps[0].id, steps[1].id);
  EXPECT_EQ(session.perform_document->workspace, "live");
  EXPECT_EQ(model->perform.current_step, steps[1].id);
  EXPECT_EQ(model->perform.playhead, 12);
  // The playhead of 12 is tied to the clock's present time, so it counts on from the moment of the
  // restore.
  EXPECT_EQ(model->perform.anchor_time, clock->time);
}

}  // namespace
}  // namespace ov_model::testing
