/*
 * Checks capture, which reads a model and a small context into the MenuState that the menus are
 * built from. A test makes a model, changes its state, preferences or media directly or through an
 * intent, and captures again; two snapshots can be compared as values. The last test reads the
 * same model through the command palette's search source, which has to agree with the menus on the
 * export label and favourites.
 */
#include "ov_views/shell/menus/menu_state.h"

#include <gtest/gtest.h>

#include "model_fixture.h"
#include "ov_views/shell/command_palette/search.h"

namespace ov_views::shell::menus {
namespace {

using ov_model::testing::pv;
using ov_prefs::Key;

class Capture : public ov_model::testing::ModelTest {
 protected:
  // Reads through the fixture's model, so a test calls make() first.
  MenuState capture_now(CaptureContext context = {}) { return capture(*model, context); }
  // Writes straight into the model's layout, replacing an earlier value. The type is not checked
  // here, which lets a test store a value of the wrong kind.
  void layout(Key key, ov_prefs::PrefValue value) { model->state.layout.insert_or_assign(key, std::move(value)); }
};

TEST_F(Capture, AFreshModel) {
  make();
  const auto state = capture_now({.finder_open = true, .updater_available = false, .viewer_open = true});
  EXPECT_TRUE(state.recent_sessions.empty());
  EXPECT_FALSE(state.unsaved_changes);
  EXPECT_EQ(state.export_label, "Save Frame");
  EXPECT_FALSE(state.export_enabled);
  EXPECT_FALSE(state.movie);
  EXPECT_TRUE(state.simple_mode);
  EXPECT_TRUE(state.library_shown);
  EXPECT_TRUE(state.control_sounds);
  EXPECT_TRUE(state.finder_open);
  EXPECT_TRUE(state.viewer_open);
  EXPECT_FALSE(state.favourite);
  EXPECT_EQ(state.perform.session_look_count, 0u);
  EXPECT_TRUE(state.perform.can_edit);
  EXPECT_TRUE(state.perform.launch_available);
}

// The first edit changes the snapshot by adding unsaved changes and an undo step. The second moves
// the same parameter from 0.4 to 0.6 and must compare equal, because MenuBars rebuilds on an
// unequal state and would otherwise do so throughout a drag.
TEST_F(Capture, EditingAParameterLeavesTheSnapshotAlone) {
  make();
  const auto roll = find("verticalRoll");
  model->dispatch(ov_model::intent::EditParameter{0.4, roll});
  const auto before = capture_now();
  EXPECT_TRUE(before.unsaved_changes);
  EXPECT_TRUE(before.can_undo);
  model->dispatch(ov_model::intent::EditParameter{0.6, roll});
  EXPECT_TRUE(capture_now() == before) << "a second edit changed what the menus show";
}

TEST_F(Capture, PreferencesReadAsTheMenuNeedsThem) {
  make();
  struct Case {
    std::optional<ov_prefs::PrefValue> sound;  // stored as is, right type or not
    bool on;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, true},
                                         {ov_prefs::PrefValue::of_bool(false), false},
                                         {ov_prefs::PrefValue::of_bool(true), true},
                                         {pv("off"), true}}) {
    // Erased before each case, so that nullopt really means a missing preference and not the value
    // of the case before. Missing and wrongly typed values both read as on.
    prefs->values.erase(Key::soundEnabled);
    if (c.sound) prefs->values.insert_or_assign(Key::soundEnabled, *c.sound);
    EXPECT_EQ(capture_now().control_sounds, c.on);
  }

  const auto& current = model->looks[model->look_index].id;
  layout(Key::favouriteLooks, pv(ov_prefs::StringArray{"builtin:Nothing", current}));
  layout(Key::uiMode, pv(std::string(ov_prefs::kFullInterfaceMode)));
  // A string where a bool belongs reads as off here, unlike the sound switch above, whose fallback
  // is on.
  layout(Key::comfortableControls, pv("yes"));
  auto state = capture_now();
  EXPECT_TRUE(state.favourite);
  EXPECT_FALSE(state.simple_mode);
  EXPECT_FALSE(state.larger_controls);
  EXPECT_FALSE(state.perform.session_looks_shown);

  // Full controls need the one exact mode string; an unknown value falls back to simple mode.
  layout(Key::uiMode, pv("something else"));
  layout(Key::sidebarTab, pv("saved"));
  state = capture_now();
  EXPECT_TRUE(state.simple_mode);
  EXPECT_TRUE(state.perform.session_looks_shown);
  // The session looks count as shown only with the "saved" tab chosen and the library visible;
  // hiding the library is enough to turn the flag off.
  layout(Key::showsLibrary, ov_prefs::PrefValue::of_bool(false));
  EXPECT_FALSE(capture_now().perform.session_looks_shown);
}

TEST_F(Capture, TheFirstNineSessionLooksAndTheCurrentOne) {
  make();
  auto& cues = model->state.session.cues.emplace();
  for (int i = 0; i < 12; ++i) {
    ov_model::session::Cue cue;
    // The current look is found by id, so each cue needs a distinct one. Selecting cues[4] marks
    // index 4 and no other.
    cue.id = ov_model::session::Id::fresh();
    cue.name = "Pad " + std::to_string(i + 1);
    cues.push_back(cue);
  }
  model->state.session.selected_cue_id = cues[4].id;
  const auto perform = capture_now().perform;
  EXPECT_EQ(perform.session_look_count, 12u);
  ASSERT_EQ(perform.session_looks.size(), 9u);
  EXPECT_EQ(perform.session_looks[8].name, "Pad 9");
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(perform.session_looks[i].current, i == 4) << i;

  // A running export withdraws editing, holding and launching at once, though the cues have not
  // changed.
  model->services.export_running = true;
  const auto exporting = capture_now().perform;
  EXPECT_FALSE(exporting.can_edit);
  EXPECT_FALSE(exporting.hold_available);
  EXPECT_FALSE(exporting.launch_available);
}

TEST_F(Capture, TheExportLabelFollowsWhatIsLoaded) {
  make();
  model->media.kind = ov_host::MediaKind::Still;
  EXPECT_EQ(capture_now().export_label, "Save Frame");
  EXPECT_TRUE(capture_now().export_enabled);
  model->media.kind = ov_host::MediaKind::Movie;
  model->transport = ov_host::TransportState{.playing = true};
  model->state.session.looping = true;
  auto state = capture_now();
  EXPECT_EQ(state.export_label, "Export Movie");
  // The two halves come from different places: playing from the transport, looping from the
  // session.
  EXPECT_EQ(state.movie, (MovieState{true, true}));
  model->services.export_running = true;
  EXPECT_FALSE(capture_now().export_enabled);
}

// The palette's search reads the same model through its source.
TEST_F(Capture, ThePaletteSearchesEveryParameterAndTheModelsLooks) {
  make();
  const auto& current = model->looks[model->look_index].id;
  layout(Key::favouriteLooks, pv(ov_prefs::StringArray{current}));
  model->media.kind = ov_host::MediaKind::Movie;
  const auto source = command_palette::search::Source::of(*model);
  ASSERT_EQ(source.controls.size(), ov_model::kParameterCount);
  // The palette lists the parameters in index order, so position i holds parameter i.
  for (std::size_t i = 0; i < source.controls.size(); ++i) EXPECT_EQ(source.controls[i]->id, ov_model::param_at(i));
  EXPECT_EQ(source.looks.size(), model->looks.size());
  EXPECT_EQ(source.current_look_id, current);
  EXPECT_EQ(source.favourites, std::vector<std::string>{current});
  EXPECT_TRUE(source.media_loaded);
  EXPECT_EQ(source.export_label, "Export Movie");
  const auto rows = command_palette::search::actions(source);
  // Row 3 is the export row only while media is loaded; without media another action takes that
  // index.
  EXPECT_EQ(rows[3].title, "Export Movie…");
  EXPECT_EQ(rows[9].title, "Remove from Favourites");
}

}  // namespace
}  // namespace ov_views::shell::menus
