// Building the model: start and neutral looks, the interface preferences,
// the user looks folder and the host's first answers.
#include <algorithm>
#include <fstream>

#include "model_fixture.h"
#include "orvelune/look_json.h"

namespace ov_model::testing {
namespace {

using prefs::Key;
using prefs::PrefValue;
using prefs::StringArray;

// The type has to match the one stored under the key, because get_if gives null for another type
// and the result is dereferenced. The reference points into the model, so it must not be kept once
// the model or that entry changes.
template <class T>
const T& layout(const model::Model& m, Key key) {
  return *m.state.layout.at(key).get_if<T>();
}

TEST_F(ModelTest, StartsOnLivingRoomTvWithNeutralCleanSlate) {
  model::Model& m = make();
  EXPECT_EQ(m.looks[m.look_index].name, "Living Room TV");
  EXPECT_EQ(m.values, m.looks[m.look_index].values);
  EXPECT_EQ(m.base_values, m.values);
  // The lookup can come back empty, so it is asserted before it is dereferenced below.
  const auto clean = looks::index_named(m.looks, "Clean Slate");
  ASSERT_TRUE(clean);
  EXPECT_EQ(m.neutral_values, m.looks[*clean].values);
  EXPECT_EQ(m.state.layout.size(), 18u);
  // The session's look id names Clean Slate even though the values in use are those of Living Room
  // TV.
  EXPECT_EQ(m.state.session.look_id, "builtin:Clean Slate");
  ASSERT_TRUE(m.state.session.perform_document);
  EXPECT_EQ(m.state.session.perform_document->workspace, "live");
  EXPECT_EQ(m.workspace(), model::Workspace::Live);
  // The clock is the fake one, so the due time can be compared exactly: 30 after its present
  // reading.
  EXPECT_EQ(m.state.recovery_due_at, clock->time + 30);
  EXPECT_TRUE(m.idle_card_shown);
  EXPECT_TRUE(m.state.session.validate(m.catalog));
  // The preview is the program with the idle card's floors.
  ASSERT_TRUE(host->program && host->preview);
  EXPECT_EQ(*host->program, m.values);
  EXPECT_GE((*host->preview)[index(find("tapeWear"))], 0.45);
  for (ParamId trigger : m.trigger_params) EXPECT_EQ(m.core->descriptor(trigger).kind, ParamKind::TriggerTime);
  // Without this check the loop above would also pass on an empty list.
  EXPECT_FALSE(m.trigger_params.empty());
}

TEST_F(ModelTest, NeutralValuesFallBackToDefaultsWithoutCleanSlate) {
  // The function picks the presets to leave out, here only Clean Slate. The test calls build()
  // because make() always uses the shared core, which has them all.
  auto core = std::make_shared<const EngineCore>([](std::string_view name) { return name == "Clean Slate"; });
  auto built = build(core);
  ASSERT_TRUE(built);
  for (std::size_t i = 0; i < kParameterCount; ++i)
    EXPECT_EQ((*built)->neutral_values[i], core->descriptor(param_at(i)).default_value);
}

TEST_F(ModelTest, RefusesAnEngineWithoutTheStartLook) {
  // One core lacks only the start look and the other has no looks whatsoever. Both must end in the
  // same error, so a missing start look is not replaced by some other preset.
  const std::function<bool(std::string_view)> drops[] = {
      [](std::string_view name) { return name == "Living Room TV"; },
      [](std::string_view) { return true; },
  };
  for (const auto& drop : drops) {
    auto built = build(std::make_shared<const EngineCore>(drop));
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().text(), "the engine has no built-in looks");
  }
}

TEST_F(ModelTest, HostFailuresWhileDescribingMediaFailConstruction) {
  for (const char* operation : {"media_info", "transport_state", "zoom_state"}) {
    // Assigning the whole map drops the failure of the previous round, so exactly one operation
    // fails each time. The host's message must come out with "host: " in front.
    host->failures = {{operation, {ov_host::HostErrorKind::Unavailable, std::string(operation) + " refused"}}};
    auto built = build();
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().text(), "host: " + std::string(operation) + " refused");
  }
}

TEST_F(ModelTest, PushAndAudioSourceFailuresOnlySetTheProblem) {
  host->failures = {{"set_audio_source", {ov_host::HostErrorKind::Unavailable, "no sound"}}};
  auto built = build();
  // Unlike the failures in the test above, this one leaves a usable model and is only shown as its
  // problem.
  ASSERT_TRUE(built);
  EXPECT_EQ((*built)->status.problem, "no sound");
}

TEST_F(ModelTest, ReconcilesStoredInterfacePreferences) {
  struct Case {
    std::map<Key, PrefValue> stored;
    std::string drawer, editor;
    double width;
  };
  // The drawer tab wins over the editor tab when it is one the editor also has: a stored timeline
  // drawer turns a live editor into timeline. Modulation is no editor tab, so the editor stays on
  // live, and an unknown drawer tab becomes live without touching the editor. Widths are held
  // between 400 and 680, so 900 gives 680 and 100 gives 400. A NaN gives 400 as well, whereas a
  // value of the wrong type gives the default of 460.
  const Case cases[] = {
      {{{Key::drawerTab, pv("timeline")}, {Key::performEditorTab, pv("live")}}, "timeline", "timeline", 460},
      {{{Key::drawerTab, pv("modulation")}, {Key::performEditorTab, pv("live")}}, "modulation", "live", 460},
      {{{Key::drawerTab, pv("sideways")}, {Key::performEditorTab, pv("timeline")}}, "live", "timeline", 460},
      {{{Key::inspectorWidth, pv(900.0)}}, "live", "live", 680},
      {{{Key::inspectorWidth, pv(100.0)}}, "live", "live", 400},
      {{{Key::inspectorWidth, pv(std::nan(""))}}, "live", "live", 400},
      {{{Key::inspectorWidth, pv("wide")}}, "live", "live", 460},  // wrong type: default
  };
  for (const Case& c : cases) {
    // Replaces everything stored, so keys from the case before cannot leak into this one.
    prefs->values = c.stored;
    auto built = build();
    ASSERT_TRUE(built);
    const model::Model& m = **built;
    EXPECT_EQ(layout<std::string>(m, Key::drawerTab), c.drawer);
    EXPECT_EQ(layout<std::string>(m, Key::performEditorTab), c.editor);
    EXPECT_EQ(layout<double>(m, Key::inspectorWidth), c.width);
  }
}

TEST_F(ModelTest, PanelWindowsStartClosedAndUnknownTabsFallBack) {
  // Mixes valid and invalid entries: the open window list is dropped and the unknown sidebar tab
  // becomes library, while the mode, the recent sessions and the menu bar setting are taken as
  // stored.
  prefs->values = {{Key::openPanelWindows, pv(StringArray{"panel"})},
                   {Key::drawerTab, pv("live")},
                   {Key::sidebarTab, pv("elsewhere")},
                   {Key::uiMode, pv("full")},
                   {Key::recentSessions, pv(StringArray{"/a.orvelune"})},
                   {Key::menuBarEnabled, pv(true)}};
  model::Model& m = make();
  EXPECT_TRUE(layout<StringArray>(m, Key::openPanelWindows).empty());
  // Live is the stored drawer tab, but a tab only counts as showing once the panel window is open.
  for (const char* tab : {"live", "timeline", "modulation"}) EXPECT_FALSE(m.is_panel_showing(tab));
  EXPECT_EQ(layout<std::string>(m, Key::sidebarTab), "library");
  EXPECT_EQ(layout<std::string>(m, Key::uiMode), "full");
  EXPECT_EQ(m.state.recent_sessions, StringArray{"/a.orvelune"});
  EXPECT_TRUE(m.services.menu_bar_enabled);

  m.set_panel_window_open();
  EXPECT_TRUE(m.is_panel_showing("live"));
  // Opening the window shows the selected drawer tab and not the others.
  EXPECT_FALSE(m.is_panel_showing("timeline"));
}

TEST_F(ModelTest, StoredAudioSourceFileIsNotRestored) {
  struct Case {
    std::string stored;
    std::string session;
    ov_host::AudioSource told;
  };
  // A stored "file" comes back as the movie's sound, while the other two return as stored. The
  // session and the host must agree in each case.
  const Case cases[] = {{"file", "movie", ov_host::AudioSource::Movie},
                        {"input", "input", ov_host::AudioSource::Input},
                        {"off", "off", ov_host::AudioSource::Off}};
  for (const Case& c : cases) {
    prefs->values = {{Key::audioSource, pv(c.stored)}, {Key::songInRender, pv(false)}, {Key::exportCodec, pv(std::int64_t{2})}};
    auto built = build();
    ASSERT_TRUE(built);
    EXPECT_EQ((*built)->state.session.audio_source, c.session);
    EXPECT_EQ(host->audio_source, c.told);
    EXPECT_FALSE((*built)->state.session.song_in_render);
    EXPECT_EQ((*built)->state.session.codec, 2);
  }
}

TEST_F(ModelTest, LoadsUserLooksInNaturalOrderAndSkipsTheRest) {
  std::filesystem::create_directories(paths().looks);
  const std::string json = orvelune::toJson(orvelune::CRTParameters{});
  // Only b9 and b10 may load. Natural order compares the numbers, so 9 comes before 10, where
  // plain text order would put b10 first. The ending is matched by case, which leaves out c.JSON,
  // and .json is a bare name without an extension.
  for (const char* name : {"b10.json", "b9.json", ".json", "a.txt", "c.JSON", "broken.json"}) {
    std::ofstream(paths().looks / name) << (std::string_view(name) == "broken.json" ? "{" : json);
  }
  // A folder is skipped even when its name ends like a look file.
  std::filesystem::create_directories(paths().looks / "folder.json");
  model::Model& m = make();
  std::vector<std::string> users;
  for (const auto& look : m.looks)
    if (look.is_user) users.push_back(look.name);
  EXPECT_EQ(users, (std::vector<std::string>{"b9", "b10"}));
  // User looks come after the built-in ones, so the last user look is also the last of the whole
  // list.
  EXPECT_EQ(m.looks.back().path, paths().looks / "b10.json");
  EXPECT_FALSE(m.status.problem);
}

TEST_F(ModelTest, UserLooksAreReadAsASessionReadsItsValuesAndTheRestAreNamed) {
  std::filesystem::create_directories(paths().looks);
  // A row with an intensity must load with that value, and one without must be skipped for the
  // reason given. An intensity of 7 is clamped to 1, and numbers too small to hold normally become
  // 0. Offsets count from 0: in beyond.json the number starts at character 14.
  const struct {
    const char* file;
    const char* text;
    std::optional<double> intensity;  // none: the file is skipped
    const char* why;
  } cases[] = {
      // Values a session would read are clamped into range.
      {"above.json", R"({"intensity": 7})", 1, ""},
      {"subnormal.json", R"({"intensity": 1e-310, "noise": 0.25})", 0, ""},
      {"underflow.json", R"({"intensity": -1e-400})", 0, ""},
      {"others.json", R"({"noise": 1e-320, "intensity": 0.5})", 0.5, ""},
      // What a session would not read either is refused, and said.
      {"beyond.json", R"({"intensity": 1e999})", std::nullopt,
       "invalid parameter JSON at offset 14: expected number or boolean"},
      {"broken.json", "{", std::nullopt, "invalid parameter JSON at offset 1: expected string key"},
      {"newer.json", R"({"schema": 2})", std::nullopt, "parameter JSON schema 2 is newer than supported (1)"},
  };
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the model reads the folder.
  for (const auto& c : cases) std::ofstream(paths().looks / c.file) << c.text;

  ::testing::internal::CaptureStderr();
  // Skipped looks are printed while the model is being built, so stderr is captured around this
  // call alone.
  model::Model& m = make();
  const std::string printed = ::testing::internal::GetCapturedStderr();

  std::vector<looks::SkippedLook> expected_skipped;
  for (const auto& c : cases) {
    const std::string name = std::filesystem::path(c.file).stem().string();
    const auto look = std::find_if(m.looks.begin(), m.looks.end(), [&](const auto& l) { return l.name == name; });
    if (c.intensity) {
      // Has to be an ASSERT, because the next line dereferences the iterator.
      ASSERT_NE(look, m.looks.end()) << c.file;
      EXPECT_EQ(look->values[index(find("intensity"))], *c.intensity) << c.file;
    } else {
      EXPECT_EQ(look, m.looks.end()) << c.file;
      // Collected in the order of the table and sorted by file name below, to match the order the
      // model keeps.
      expected_skipped.push_back({c.file, c.why});
    }
  }
  // In the folder's order, each once.
  std::sort(expected_skipped.begin(), expected_skipped.end(),
            [](const auto& a, const auto& b) { return a.file < b.file; });
  EXPECT_EQ(m.skipped_looks, expected_skipped);
  const auto count = [&](const std::string& text) {
    std::size_t found = 0;
    for (auto at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++found;
    return found;
  };
  for (const auto& skipped : expected_skipped)
    EXPECT_EQ(count("orvelune: looks: " + skipped.file + " was skipped: " + skipped.why + "\n"), 1u) << printed;
  // The loop above finds each expected line once. This total shows that no other look was
  // reported, such as one that was merely clamped.
  EXPECT_EQ(count("orvelune: looks: "), expected_skipped.size()) << printed;
  EXPECT_FALSE(m.status.problem);
}

TEST_F(ModelTest, RecoveryFileFromAnEarlierRunIsNoticed) {
  // A file stream does not create missing folders, so the recovery folder has to exist before the
  // file is written.
  std::filesystem::create_directories(paths().recovery.parent_path());
  std::ofstream(paths().recovery) << "{}";
  EXPECT_TRUE(make().state.recovery_pending);
}

TEST_F(ModelTest, RecentAndFavouriteLooksAreRewrittenToCurrentIds) {
  // Ids are matched without regard to case and rewritten in the look's own spelling. "user:Gone"
  // matches no look and is kept as it is.
  prefs->values = {{Key::recentLooks, pv(StringArray{"builtin:living room tv", "user:Gone"})},
                   {Key::favouriteLooks, pv(StringArray{"builtin:CLEAN SLATE"})}};
  model::Model& m = make();
  EXPECT_EQ(m.recent_looks, (StringArray{"builtin:Living Room TV", "user:Gone"}));
  // The corrected list is also written back to the preference store, not just held in the model.
  EXPECT_EQ(*prefs->values.at(Key::recentLooks).get_if<StringArray>(), m.recent_looks);
  EXPECT_EQ(layout<StringArray>(m, Key::favouriteLooks), StringArray{"builtin:Clean Slate"});

  // A value of the wrong type leaves the list empty and names the key in the problem, but the
  // model is still built.
  prefs->values = {{Key::recentLooks, pv("not a list")}};
  auto built = build();
  ASSERT_TRUE(built);
  EXPECT_TRUE((*built)->recent_looks.empty());
  EXPECT_EQ((*built)->status.problem, "recentLooks is not a StringArray");
}

TEST_F(ModelTest, SetLayoutStoresOnlyInterfacePreferences) {
  model::Model& m = make();
  // Counted after the launch, which may have written preferences of its own.
  const int writes = prefs->writes;
  m.set_layout(Key::mcpPort, pv(std::int64_t{9999}));
  // The port is not an interface preference, so set_layout ignores it and nothing reaches the
  // store.
  EXPECT_EQ(prefs->writes, writes);
  EXPECT_FALSE(prefs->values.contains(Key::mcpPort));

  m.set_layout(Key::showsLibrary, pv(true));  // unchanged: nothing written
  EXPECT_EQ(prefs->writes, writes);

  // Choosing a drawer tab that the editor also has moves the editor tab along with it, and both
  // the layout and the store must hold the new value.
  Changes changed = m.dispatch(intent::General{intent::general::SetPreference{Key::drawerTab, pv("timeline")}});
  EXPECT_EQ(layout<std::string>(m, Key::performEditorTab), "timeline");
  EXPECT_EQ(*prefs->values.at(Key::performEditorTab).get_if<std::string>(), "timeline");
  EXPECT_TRUE(changed & changes::INTERFACE);

  changed = m.dispatch(intent::General{intent::general::SetPreference{Key::drawerTab, pv("modulation")}});
  // Modulation is no editor tab, so the editor stays where the previous step put it.
  EXPECT_EQ(layout<std::string>(m, Key::performEditorTab), "timeline");

  changed = m.dispatch(intent::General{intent::general::SetPreference{Key::favouriteLooks, pv(StringArray{"x"})}});
  // Favourites count as a change to the library and must not be reported as one to the interface.
  EXPECT_EQ(changed & (changes::LIBRARY | changes::INTERFACE), changes::LIBRARY);

  prefs->failure = "disk full";
  m.dispatch(intent::General{intent::general::SetPreference{Key::showsLibrary, pv(false)}});
  EXPECT_EQ(m.status.problem, "disk full");
  // When the store refuses the write, the layout keeps its old value, so the two do not drift
  // apart.
  EXPECT_TRUE(layout<bool>(m, Key::showsLibrary));
  prefs->failure.reset();
  // An integer is not converted for a key that holds a Double: it is refused with a problem, and
  // the width stays at 236.
  m.dispatch(intent::General{intent::general::SetPreference{Key::libraryWidth, pv(std::int64_t{3})}});
  EXPECT_EQ(m.status.problem, "libraryWidth is not a Double");
  EXPECT_EQ(layout<double>(m, Key::libraryWidth), 236.0);
}

TEST_F(ModelTest, WorkspaceFollowsThePerformanceDocument) {
  model::Model& m = make();
  m.state.session.perform_document->workspace = "arrange";
  EXPECT_EQ(m.workspace(), model::Workspace::Arrange);
  // The name is matched by case, and text that matches no workspace counts as Live, as does having
  // no document.
  m.state.session.perform_document->workspace = "Arrange";
  EXPECT_EQ(m.workspace(), model::Workspace::Live);
  m.state.session.perform_document.reset();
  EXPECT_EQ(m.workspace(), model::Workspace::Live);
}

}  // namespace
}  // namespace ov_model::testing
