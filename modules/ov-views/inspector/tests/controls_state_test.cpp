// The inspector's state over a real model host and model: width and the
// resize groove, category order and moves, sections, comparison lists,
// menus, the change handler, modulation reads and gesture bracketing.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/shell/inspector/controls_state.h"
#include "ov_views/shell/inspector/modulation.h"

namespace ov_views::shell::inspector {
namespace {

namespace general = ov_model::intent::general;
using ov_model::index;
using ov_prefs::Key;
using ov_prefs::PrefValue;
using ov_ui::menu::Item;
using ov_ui::menu::MenuItem;

// id, label and enabled of each action item, "-" for a separator.
std::vector<std::string> describe(const std::vector<MenuItem>& items) {
  // A disabled item gets a trailing mark, as in "move-up|Move Up|off", and a header becomes its
  // text after a hash sign. Whatever is neither item nor header counts as a separator.
  std::vector<std::string> out;
  for (const MenuItem& row : items) {
    if (const auto* item = std::get_if<Item>(&row))
      out.push_back(item->id + "|" + item->label.toStdString() + (item->enabled ? "" : "|off"));
    else if (const auto* header = std::get_if<ov_ui::menu::Header>(&row))
      out.push_back("#" + header->text.toStdString());
    else
      out.push_back("-");
  }
  return out;
}

// Runs a ControlsState over the real host of the base fixture. The state is built on the first
// call of view(), so a test can prepare the model before the state reads it, and can reset the
// state to have it built anew.
class ControlsStateTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    // The base fixture owns the host, so this pointer has a deleter that does nothing. It is taken
    // after make(), which has to come first for there to be a host to point at.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
  }
  void TearDown() override {
    // The state holds the host, so it goes before the base fixture tears the host down.
    state.reset();
    ModelHostTest::TearDown();
  }

  ControlsState& view() {
    if (!state) {
      state = std::make_unique<ControlsState>(shared);
      // Counts the state's requests for a redraw, for tests that expect one.
      state->notify = [this] { ++notified; };
    }
    return *state;
  }
  void dispatch(ov_model::Intent intent) {
    ov_ui::update([&] { model_host->dispatch_system(std::move(intent)); });
  }
  void store(Key key, PrefValue value) { dispatch(ov_model::intent::General{general::SetPreference{key, std::move(value)}}); }
  // Edits through the host as a user's change would. Tests that assign to model().values directly
  // skip that path.
  void set(std::string_view key, double value) {
    ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::EditParameter{value, param(key)}); });
  }
  // Every parameter at neutral, the look's stored values too.
  void neutral_everywhere() {
    // The look's stored values are included, so no control differs from neutral or from the look,
    // and each test adds the one change it is about.
    model().values = model().neutral_values;
    model().base_values = model().neutral_values;
    model().looks[model().look_index].values = model().neutral_values;
  }
  // The labels of one family in their current order, the other families left out.
  std::vector<std::string> labels(std::size_t family) {
    std::vector<std::string> out;
    for (const auto& c : view().ordered_categories())
      if (c.family == family) out.push_back(c.label);
    return out;
  }
  std::vector<std::string> stored_list(Key key) { return view().string_list(key); }

  std::shared_ptr<model_host::ModelHost> shared;
  std::unique_ptr<ControlsState> state;
  int notified = 0;
};

TEST(InspectorWidth, StoredWidthsAreClampedOrDefault) {
  const auto nan = std::nan("");
  // Finite numbers are clamped to 400 through 680. A wrong type, a missing value, NaN and infinity
  // all give the default of 460, so infinity does not become the maximum.
  const std::pair<std::optional<PrefValue>, double> cases[] = {
      {PrefValue::of_double(1000), 680}, {PrefValue::of_double(100), 400},     {PrefValue::of_double(512), 512},
      {PrefValue::of_string("wide"), 460}, {std::nullopt, 460},                {PrefValue::of_double(nan), 460},
      {PrefValue::of_double(INFINITY), 460},
  };
  for (const auto& [stored, width] : cases) EXPECT_EQ(stored_width(stored ? &*stored : nullptr), width);
}

TEST_F(ControlsStateTest, TheGrooveWidensLeftwardsAndStopsWithoutTheButton) {
  auto& v = view();
  ov_ui::update([&] {
    // The width starts at the default 460 and grows by the distance moved left: 500 - 450 adds 50
    // and gives 510.
    v.groove_pressed(500);
    v.groove_moved(450, true);
  });
  EXPECT_EQ(v.width(), 510);
  // Counted from the press, not from the last move: 460 + 500 - 900 is 60, which the lower limit
  // raises to 400.
  ov_ui::update([&] { v.groove_moved(900, true); });
  EXPECT_EQ(v.width(), 400);
  // Released outside the window: the next move without the button ends it.
  ov_ui::update([&] { v.groove_moved(300, false); });
  EXPECT_FALSE(v.resize_drag);
  // With the drag over, a move with the button down must not resume it, or the width would jump to
  // the upper limit.
  ov_ui::update([&] { v.groove_moved(100, true); });
  EXPECT_EQ(v.width(), 400);
}

TEST_F(ControlsStateTest, SavedOrdersReorderWithinFamiliesOnly) {
  EXPECT_EQ(labels(5).front(), "Bent");
  // The saved list mixes families and puts general last. Listed ids come first within their own
  // family, unlisted ones follow in their default order, and the families themselves stay where
  // they are.
  store(Key::inspectorCategoryOrder, PrefValue::of_string_array({"keyer", "bent", "tape", "general"}));
  EXPECT_EQ(labels(5), (std::vector<std::string>{"Keyer", "Bent", "FM Link", "Carrier", "Loop", "Feedback",
                                                 "Frame Store", "Distort", "Pixelate", "Deflection", "Synth"}));
  const auto ordered = view().ordered_categories();
  EXPECT_EQ(ordered.front().label, "General");
  EXPECT_EQ(labels(2).front(), "Tape");
}

TEST_F(ControlsStateTest, AMoveRewritesTheSavedListKeepingUnknownIds) {
  store(Key::inspectorCategoryOrder, PrefValue::of_string_array({"gone", "loop", "bent"}));
  // The last argument puts the moved category after the target, not before it.
  ov_ui::update([&] { view().move_category("loop", "keyer", true); });
  const auto saved = stored_list(Key::inspectorCategoryOrder);
  // The unknown id keeps its first place and thirty others follow. The ids the old list lacked are
  // filled in, and loop leaves its old slot to stand directly behind keyer.
  ASSERT_EQ(saved.size(), 31u);
  EXPECT_EQ(saved[0], "gone");
  EXPECT_EQ(saved[1], "bent");
  EXPECT_EQ(saved[2], "general");
  EXPECT_EQ(saved[29], "keyer");
  EXPECT_EQ(saved[30], "loop");

  // Across families, unknown ids and onto itself change nothing.
  const std::pair<const char*, const char*> refused[] = {{"glass", "tape"}, {"nowhere", "tape"}, {"tape", "tape"}};
  for (const auto& [moved, target] : refused) {
    ov_ui::update([&] { view().move_category(moved, target, false); });
    EXPECT_EQ(stored_list(Key::inspectorCategoryOrder), saved) << moved;
  }
}

TEST_F(ControlsStateTest, TheStageMenuMovesWithinTheFamilyAndRestoresTheDefault) {
  auto& v = view();
  // Tape is the first of its family, so it cannot move up, and with no saved order there is
  // nothing to restore. Sync is the last and cannot move down.
  EXPECT_EQ(describe(v.stage_menu_items("tape")),
            (std::vector<std::string>{"move-up|Move Up|off", "move-down|Move Down", "-",
                                      "restore-order|Restore Default Category Order|off"}));
  EXPECT_EQ(describe(v.stage_menu_items("sync"))[1], "move-down|Move Down|off");
  ov_ui::update([&] {
    v.open_menu(menu_target::Stage{"tape", {}});
    // Choosing a disabled item directly must store nothing, yet it still closes the menu.
    v.menu_chosen("move-up");  // the first of its family: nothing
  });
  EXPECT_TRUE(stored_list(Key::inspectorCategoryOrder).empty());
  EXPECT_FALSE(v.menu_target);
  ov_ui::update([&] {
    v.open_menu(menu_target::Stage{"tape", {}});
    v.menu_chosen("move-down");
  });
  EXPECT_EQ(labels(2), (std::vector<std::string>{"Analog", "Tape", "Sync"}));
  EXPECT_EQ(describe(v.stage_menu_items("tape")).back(), "restore-order|Restore Default Category Order");
  ov_ui::update([&] {
    v.open_menu(menu_target::Stage{"tape", {}});
    v.menu_chosen("restore-order");
  });
  // Restoring leaves an empty saved list instead of writing out the default order.
  EXPECT_TRUE(stored_list(Key::inspectorCategoryOrder).empty());
  EXPECT_EQ(labels(2), (std::vector<std::string>{"Tape", "Analog", "Sync"}));
}

TEST_F(ControlsStateTest, TheFirstStageShownIsTheFirstChangedPastTheMasterStages) {
  neutral_everywhere();
  EXPECT_EQ(view().selected_stage, "General");
  // The stage is picked when the state is built, so each change needs a new state to show its
  // effect.
  state.reset();
  model().values[index(param("enabled"))] = 1 - model().neutral_values[index(param("enabled"))];
  EXPECT_EQ(view().selected_stage, "General");
  state.reset();
  // The change to enabled is still in place, which shows that the search passes over it and goes
  // on to the stage of spotSize.
  model().values[index(param("spotSize"))] += 0.25;
  EXPECT_EQ(view().selected_stage, "Beam");
}

TEST_F(ControlsStateTest, SelectingAStageClearsSearchAndFilterEvenWhenUnchanged) {
  auto& v = view();
  // The stage chosen below is already selected, so a shortcut for an unchanged selection would
  // leave the search, filter and editor behind.
  v.selected_stage = "Beam";
  v.search_query = "glow";
  v.view_filter = InspectorFilter::Pinned;
  v.open_editor = ov_model::PaletteSource::Synth;
  ov_ui::update([&] { v.select_stage("Beam"); });
  EXPECT_EQ(v.search_query, "");
  EXPECT_EQ(v.view_filter, InspectorFilter::All);
  EXPECT_FALSE(v.open_editor);
  EXPECT_GT(notified, 0);
}

TEST_F(ControlsStateTest, FamiliesCollapseUntilSomethingInThemMatters) {
  neutral_everywhere();
  auto& v = view();
  v.selected_stage = "Beam";
  const std::size_t transmission = 2, crt = 3;
  // Both families are neutral here. The second argument opens the one that would be collapsed, but
  // further down it does not override a collapse the user has stored.
  EXPECT_TRUE(v.family_collapsed(transmission, false));
  EXPECT_FALSE(v.family_collapsed(transmission, true));
  EXPECT_FALSE(v.family_collapsed(crt, false));
  set("tapeFormat", model().neutral_values[index(param("tapeFormat"))] + 1);
  EXPECT_FALSE(v.family_collapsed(transmission, false));
  store(Key::inspectorCollapsedFamilies, PrefValue::of_string_array({"crt"}));
  EXPECT_TRUE(v.family_collapsed(crt, true));
  // A click on a shown-collapsed key expands it for the view's life and
  // stores only the shortened list.
  ov_ui::update([&] { v.toggle_family("crt", true); });
  EXPECT_TRUE(stored_list(Key::inspectorCollapsedFamilies).empty());
  // Dropping the key from the stored list would not by itself keep a neutral family open, so the
  // expansion is also remembered in the state.
  EXPECT_TRUE(v.expanded_families.contains("crt"));
}

TEST_F(ControlsStateTest, SectionsOpenByChangeUntilTheUserClosesThem) {
  auto& v = view();
  // The number is the count of changed controls: 0 leaves an untouched section closed and 2 opens
  // it.
  EXPECT_FALSE(v.is_section_open("Glass:Bloom", 0, {}));
  EXPECT_TRUE(v.is_section_open("Glass:Bloom", 2, {}));
  ov_ui::update([&] { v.set_sections_open("Glass:Bloom", false); });
  // Once closed by hand, the same two changes no longer open it.
  EXPECT_FALSE(v.is_section_open("Glass:Bloom", 2, v.open_section_ids()));
  ov_ui::update([&] {
    v.set_sections_open("Screen:Cell texture", true);
    v.set_sections_open("Glass:Bloom", true);
  });
  // Screen was opened before Glass, but the stored list is in alphabetical order.
  EXPECT_EQ(stored_list(Key::inspectorOpenSections),
            (std::vector<std::string>{"Glass:Bloom", "Screen:Cell texture"}));
  // A section in the stored list is open even without changed controls.
  EXPECT_TRUE(v.is_section_open("Glass:Bloom", 0, v.open_section_ids()));
}

TEST_F(ControlsStateTest, TheLookComparisonKeepsControlsUntilRefreshed) {
  auto& v = view();
  const double at_look = model().values[index(param("spotSize"))];
  ov_ui::update([&] { v.set_filter(InspectorFilter::FromLook); });
  EXPECT_TRUE(v.comparison_snapshot.empty());
  EXPECT_EQ(v.empty_text(), "No changes from this look.");
  set("spotSize", at_look + 0.1);
  v.grow_comparison();
  EXPECT_TRUE(v.comparison_snapshot.contains("spotSize"));
  set("spotSize", at_look);
  // The control is back at the look's value, yet growing the list only adds to it, so the row
  // stays in place while the user works on it.
  v.grow_comparison();
  ASSERT_EQ(v.matching_groups().size(), 1u);
  EXPECT_EQ(v.matching_groups()[0].category.label, "Beam");
  // Refreshing rebuilds the list from what differs now, which is nothing.
  ov_ui::update([&] { v.refresh_comparison(); });
  EXPECT_TRUE(v.matching_groups().empty());
  // Another look empties the list.
  set("spotSize", at_look + 0.1);
  v.grow_comparison();
  // Takes the next look and wraps round at the end, so it differs from the current one wherever
  // that stands, given at least two looks.
  dispatch(ov_model::intent::General{general::ApplyLookById{model().looks[(model().look_index + 1) % model().looks.size()].id}});
  EXPECT_TRUE(v.comparison_snapshot.empty());
}

TEST_F(ControlsStateTest, EmptyListsSayWhy) {
  neutral_everywhere();
  auto& v = view();
  struct Case {
    InspectorFilter filter;
    const char* query;
    const char* text;
  };
  // Each filter has its own text while the query is blank, and two spaces count as blank. Any real
  // query gives the general text, whatever the filter.
  const Case cases[] = {
      {InspectorFilter::FromNeutral, "", "Every control is neutral. Choose a look to explore its settings."},
      {InspectorFilter::Pinned, "  ",
       "No pinned controls. Open a control's \u22ef menu (or right-click it) and choose Pin Control."},
      {InspectorFilter::FromLook, "bloom", "No controls match this view."},
      {InspectorFilter::All, "zzqqxx", "No controls match this view."},
  };
  for (const Case& c : cases) {
    ov_ui::update([&] { v.set_filter(c.filter); });
    v.search_query = c.query;
    EXPECT_TRUE(v.matching_groups().empty()) << c.text;
    EXPECT_EQ(v.empty_text(), c.text);
  }
  v.search_query = "   ";
  ov_ui::update([&] { v.set_filter(InspectorFilter::All); });
  EXPECT_FALSE(v.compare_active());
}

TEST_F(ControlsStateTest, SearchGroupsMatchesByCategoryBestFirst) {
  auto& v = view();
  // The spaces around the query are ignored, and a query alone turns on the comparison view
  // without a filter.
  v.search_query = " spot size ";
  EXPECT_TRUE(v.compare_active());
  const auto groups = v.matching_groups();
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups.front().category.label, "Beam");
  EXPECT_EQ(groups.front().params.front(), param("spotSize"));
}

TEST_F(ControlsStateTest, LookMenusChooseAndRevert) {
  auto& v = view();
  EXPECT_EQ(describe(v.look_action_items()),
            (std::vector<std::string>{"choose|Choose starting look", "revert|Revert to Starting Look|off"}));
  ov_ui::update([&] {
    v.open_look_actions({10, 20});
    v.look_action_chosen("choose");
    // The first menu reports its dismissal after the choice has opened the second; that late
    // report must not close the new menu.
    v.look_action_chosen(std::nullopt);  // the first menu's own dismissal
  });
  EXPECT_EQ(v.header_menu, HeaderMenu::ChooseLook);
  const auto choices = describe(v.look_choice_items());
  ASSERT_GE(choices.size(), 2u);
  EXPECT_EQ(choices[0].front(), '#');
  const auto& other = model().looks[(model().look_index + 1) % model().looks.size()];
  ov_ui::update([&] { v.look_chosen(other.id); });
  EXPECT_EQ(v.header_menu, HeaderMenu::Closed);
  EXPECT_EQ(model().looks[model().look_index].id, other.id);

  set("spotSize", model().values[index(param("spotSize"))] + 0.1);
  // Choosing a look leaves nothing to revert, so the edit just above is what enables this item.
  EXPECT_EQ(describe(v.look_action_items())[1], "revert|Revert to Starting Look");
  ov_ui::update([&] {
    v.open_look_actions({});
    v.look_action_chosen("revert");
  });
  EXPECT_FALSE(model().is_look_dirty());
  EXPECT_EQ(v.header_menu, HeaderMenu::Closed);
}

TEST_F(ControlsStateTest, RingingBandMenusBypassOrEnable) {
  auto& v = view();
  set("ring1Enabled", 0);
  EXPECT_EQ(describe(v.ringing_menu_items(1)), (std::vector<std::string>{"enabled|Enable Band 1"}));
  set("ring2Enabled", 0.5);
  EXPECT_EQ(describe(v.ringing_menu_items(2)),
            (std::vector<std::string>{"enabled|Bypass Band 2", "remove|Remove Band 2"}));
  ov_ui::update([&] {
    v.open_menu(menu_target::RingingBand{2, {}});
    v.menu_chosen("enabled");
  });
  EXPECT_EQ(model().value("ring2Enabled", false), 0.0);
  ov_ui::update([&] {
    v.open_menu(menu_target::RingingBand{1, {}});
    v.menu_chosen("enabled");
  });
  // Enabling writes a full 1, as bypassing wrote 0 above.
  EXPECT_EQ(model().value("ring1Enabled", false), 1.0);
}

TEST_F(ControlsStateTest, ControlMenuOffersTheControlsActionsAndRunsThem) {
  auto& v = view();
  const ParamId spot = param("spotSize");
  // The look's stored value, kept so that restore can be told apart from reset, which goes to
  // neutral instead.
  const double stored = model().looks[model().look_index].values[index(spot)];
  const auto choose = [&](const char* item) {
    ov_ui::update([&] {
      v.open_menu(menu_target::Control{spot, {}});
      v.menu_chosen(item);
    });
  };
  choose("pin");
  EXPECT_EQ(stored_list(Key::pinnedControls), (std::vector<std::string>{"spotSize"}));
  EXPECT_EQ(describe(v.control_menu_items(spot))[0], "pin|Unpin Control");
  choose("reset");
  EXPECT_EQ(model().values[index(spot)], model().neutral_values[index(spot)]);
  choose("restore");
  EXPECT_EQ(model().values[index(spot)], stored);
  // A trigger time is bound as a trigger, any other control as a parameter;
  // a modulation destination can be given a modulator.
  struct Case {
    const char* key;
    const char* address;
    bool modulatable;
  };
  for (const Case& c : {Case{"spotSize", "/orvelune/param/spotSize", true}, Case{"syncKickAt", "/orvelune/trigger/", false},
                        Case{"enabled", "/orvelune/param/enabled", false}}) {
    SCOPED_TRACE(c.key);
    const auto rows = describe(v.control_menu_items(param(c.key)));
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.back().starts_with("copy|Copy OSC Address  ")) << rows.back();
    // Searched for as a part of the row, since the label text stands in front of the address.
    EXPECT_NE(rows.back().find(c.address), std::string::npos) << rows.back();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "add|Add Modulator"), c.modulatable ? 1 : 0);
  }
  // While a dialog is up the choice does nothing, and the menu closes.
  QWidget dialog;
  // Holds the host's modal claim for a plain widget, which is enough for the state to see a dialog
  // as up. The claim is released before the widget goes out of scope.
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  choose("reset");
  model_host->release_modal(&dialog);
  // Reset would have moved the control to neutral, so the unchanged value shows that the choice
  // was dropped.
  EXPECT_EQ(model().values[index(spot)], stored);
  EXPECT_FALSE(v.menu_target.has_value());
}

TEST_F(ControlsStateTest, ChangeEventsKeepEditorSelectionsValid) {
  auto& v = view();
  set("ring3Present", 1);
  v.ringing_band = 3;
  set("ring3Present", 0);
  // Band 3 is gone, so the selection falls back to band 1 instead of pointing at a missing band.
  EXPECT_EQ(v.ringing_band, 1u);

  set("colorizer", 5);
  set("colorizerGradientCount", 2);  // four stops
  v.palette_stops[0] = 3;
  set("colorizerGradientCount", 0);  // two stops
  // The edit itself pulls the selection from 3 back to 2, with no call on the view in between.
  // Changing the colorizer from 5 to 4 then lowers it to 1.
  EXPECT_EQ(v.palette_stops[0], 2u);
  set("colorizer", 4);
  EXPECT_EQ(v.palette_stops[0], 1u);
}

TEST_F(ControlsStateTest, EnteringTheSimpleModeEndsARingingSolo) {
  store(Key::uiMode, PrefValue::of_string(std::string(ov_prefs::kFullInterfaceMode)));
  auto& v = view();
  EXPECT_FALSE(v.simple_mode);
  dispatch(ov_model::intent::Inspector{ov_model::intent::inspector::SoloRingingBand{1}});
  ASSERT_TRUE(model().ringing_solo);
  store(Key::uiMode, PrefValue::of_string(std::string(ov_prefs::kSimpleInterfaceMode)));
  EXPECT_TRUE(v.simple_mode);
  // The solo ends in the model itself, not just in what the view shows.
  EXPECT_FALSE(model().ringing_solo);
}

TEST_F(ControlsStateTest, ModulationRoutesLabelTheirStages) {
  neutral_everywhere();
  auto& destinations = model().core->schema().modulation_destination_keys;
  // A target is the position of a key in this list, stored as a double like the other parameters.
  const double beam = double(std::find(destinations.begin(), destinations.end(), "spotSize") - destinations.begin());
  // Writes straight into a bank, so the same helper serves the look's modulators and the global
  // ones.
  const auto aim = [&](ov_model::Bank& bank, int n, double enabled, double depth, double target) {
    const std::string m = "mod" + std::to_string(n);
    bank[index(param(m + "Enabled"))] = enabled;
    bank[index(param(m + "Depth"))] = depth;
    bank[index(param(m + "Target"))] = target;
  };
  aim(model().values, 1, 1, 0.5, beam);
  // A negative depth still makes a route, and the target rounds down to the same position.
  aim(model().values, 2, 1, -0.2, beam + 0.4);
  aim(model().values, 3, 1, 0.5, 0.3);   // rounds to no destination
  aim(model().values, 4, 1, 0, beam);    // no depth
  // Just above the halfway point, so it rounds up: with a position of 10, the target 9.500000001
  // becomes 10.
  aim(model().state.global_values, 1, 1, 1, beam - 0.5 + 1e-9);
  const auto routes = active_routes(model());
  // Modulators 1 and 2 and the global one; the third has no destination and the fourth no depth.
  ASSERT_EQ(routes.size(), 3u);
  const auto by_stage = route_labels_by_stage(routes);
  auto& v = view();
  const auto categories = v.ordered_categories();
  const auto beam_category = std::find_if(categories.begin(), categories.end(),
                                          [](const auto& c) { return c.label == "Beam"; });
  EXPECT_EQ(category_route_line(model(), *beam_category, by_stage), "M1 M2 G1");

  struct Expect {
    const char* label;
    const char* id_end;
    ChipState state;
  };
  model().state.global_values[index(param("mod1Enabled"))] = 0;
  // Ids count from 0 while labels count from 1. Unlike the active routes, the chips also include
  // the modulator with no depth and the disabled global one, each with its own state.
  const Expect expected[] = {{"M1", "route/M0", ChipState::Active},
                             {"M2", "route/M1", ChipState::Active},
                             {"M4", "route/M3", ChipState::ZeroAmount},
                             {"G1", "route/G0", ChipState::Bypassed}};
  const auto chips = badge_chips(model(), "spotSize");
  // Must hold before the loop, which indexes the expected rows by the number of chips.
  ASSERT_EQ(chips.size(), std::size(expected));
  for (std::size_t i = 0; i < chips.size(); ++i) {
    EXPECT_EQ(chips[i].label, expected[i].label);
    EXPECT_TRUE(chips[i].id.ends_with(expected[i].id_end)) << chips[i].id;
    EXPECT_EQ(chips[i].state, expected[i].state) << chips[i].label;
  }
  EXPECT_TRUE(badge_chips(model(), "hue").empty());
}

TEST_F(ControlsStateTest, EachDragIsOneUndoStep) {
  auto& v = view();
  const auto steps = [&] { return model().undo.undo_steps.size(); };
  const std::size_t before = steps();
  // Two parameters change between the beginning and the end, and together they must make one undo
  // step.
  const auto drag = [&](const char* key, double a, double b) {
    ov_ui::update([&] { v.gesture(key, SurfacePhase::Began); });
    set("feedbackDriftSpeed", a);
    set("feedbackDriftSmooth", b);
    ov_ui::update([&] { v.gesture(key, SurfacePhase::Ended); });
  };
  drag("feedback-drift", 3, 0.3);
  EXPECT_EQ(steps(), before + 1);
  // The same key again starts a new step and does not merge with the previous drag.
  drag("feedback-drift", 4, 0.4);
  EXPECT_EQ(steps(), before + 2);
  EXPECT_EQ(v.gesture_count, 2u);

  // Another editor's end leaves the gesture open until the view settles.
  ov_ui::update([&] { v.gesture("rail:hue", SurfacePhase::Began); });
  // The keys differ, so this end is ignored and the undo gesture stays at depth 1.
  ov_ui::update([&] { v.gesture("color:keyChromaHue", SurfacePhase::Ended); });
  ASSERT_TRUE(v.open_gesture);
  EXPECT_EQ(model().undo.gesture_depth, 1u);
  // Closes whatever gesture is still open, so the model's depth returns to 0 and later edits do
  // not join the old step.
  ov_ui::update([&] { v.finish_interactions(); });
  EXPECT_FALSE(v.open_gesture);
  EXPECT_EQ(model().undo.gesture_depth, 0u);
}

}  // namespace
}  // namespace ov_views::shell::inspector
