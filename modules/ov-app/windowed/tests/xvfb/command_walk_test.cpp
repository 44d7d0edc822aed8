// Every command as a person reaches it: each case runs the program on a
// private X server with a short clip and an earlier run's copy of its work.
// The first case opens each menu of the bar of the deck window and of the
// Setup window and reads the items from the interface dump: an item that is
// missing, or off where its command can act (on with Setup in front only
// when the deck window takes it through the forwarding), fails. The walks
// choose the items and press the keys, in the deck and, for the keys the deck
// takes from every window, with Setup in front, and wait for what each
// changes on screen; the table's case fails a command that no item, key or
// finder entry reaches, or that no walk gives by each of its ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_walk.hpp"
#include "interface_person.hpp"
#include "program_under_test.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace ov::program_test;

// A command of the program and how a person reaches it.
struct Command {
  std::string name{};
  std::string menu{};  // the bar's menu; empty: no item
  std::string item{};  // the item's label
  std::string keys{};  // its binding in xdotool's key names; empty: none
  bool from_setup = true;  // the item is on with Setup in front: the deck takes it from there
  bool in_deck = true;     // the item is on in the deck as the program starts
  bool sometimes = false;  // the item is there only in some states (none at the start)
  bool forwarded_key = false;  // the key reaches the deck from Setup as well
  std::string finder{};        // the finder's entry, for a command with neither item nor key
  std::string not_walked{};    // why the walk only finds it on, if it does not choose it
};

// Every command. With no window manager on the test's X server, hiding,
// minimising, zooming and raising change nothing a person could see.
const std::vector<Command>& commands() {
  static const std::string no_window_manager = "acts on the window manager, which the test's X server has none of";
  static const std::vector<Command> table = {
      {.name = "orvelune::About", .menu = "ORVELUNE", .item = "About ORVELUNE"},
      // No update controller on Linux, so the item stays off.
      {.name = "orvelune::CheckForUpdates", .menu = "ORVELUNE", .item = "Check for Updates…", .from_setup = false,
       .in_deck = false, .not_walked = "off: no update controller on Linux"},
      {.name = "orvelune::OpenSetup", .menu = "ORVELUNE", .item = "Setup…", .keys = "ctrl+comma"},
      {.name = "orvelune::Hide", .menu = "ORVELUNE", .item = "Hide ORVELUNE", .not_walked = no_window_manager},
      {.name = "orvelune::HideOthers", .menu = "ORVELUNE", .item = "Hide Others", .not_walked = no_window_manager},
      {.name = "orvelune::ShowAll", .menu = "ORVELUNE", .item = "Show All", .not_walked = no_window_manager},
      {.name = "orvelune::Quit", .menu = "ORVELUNE", .item = "Quit ORVELUNE", .keys = "ctrl+q"},
      {.name = "orvelune::TogglePalette", .menu = "File", .item = "Finder…", .keys = "ctrl+k", .forwarded_key = true},
      {.name = "orvelune::NewSession", .menu = "File", .item = "New Session", .keys = "ctrl+n", .forwarded_key = true},
      {.name = "orvelune::OpenMedia", .menu = "File", .item = "Open Media…", .keys = "ctrl+o", .forwarded_key = true},
      {.name = "orvelune::OpenSession", .menu = "File", .item = "Open Session…", .keys = "ctrl+shift+o",
       .forwarded_key = true},
      {.name = "orvelune::OpenRecentSession", .menu = "File", .item = "Open Recent Session"},
      {.name = "orvelune::SaveSession", .menu = "File", .item = "Save Session", .keys = "ctrl+s",
       .forwarded_key = true},
      {.name = "orvelune::SaveSessionAs", .menu = "File", .item = "Save Session As…", .keys = "ctrl+alt+s",
       .forwarded_key = true},
      // Present only while an earlier run's copy waits.
      {.name = "orvelune::RecoverSession", .menu = "File", .item = "Recover Last Session…", .sometimes = true},
      // A run finds one earlier copy: the session walk recovers it, the
      // other windows' walk discards it.
      {.name = "orvelune::DiscardSessionRecovery", .menu = "File", .item = "Discard Last Session Recovery",
       .sometimes = true},
      {.name = "orvelune::OpenRenderQueue", .menu = "File", .item = "Render Queue…"},
      {.name = "orvelune::RequestExport", .menu = "File", .item = "Export Movie…", .keys = "ctrl+r",
       .forwarded_key = true},
      {.name = "orvelune::ExportImage", .keys = "ctrl+e", .forwarded_key = true},
      {.name = "orvelune::CloseWindow", .menu = "File", .item = "Close", .keys = "ctrl+w"},
      {.name = "orvelune::CloseAllWindows", .menu = "File", .item = "Close All", .keys = "ctrl+alt+w"},
      {.name = "orvelune::ShowFullMode", .menu = "View", .item = "Full Controls", .keys = "ctrl+2",
       .forwarded_key = true},
      {.name = "orvelune::ShowSimpleMode", .menu = "View", .item = "Tovi", .keys = "ctrl+1", .forwarded_key = true},
      {.name = "orvelune::ResetLayout", .menu = "View", .item = "Reset Layout"},
      {.name = "orvelune::ToggleLibrary", .menu = "View", .item = "Show Looks Library", .keys = "ctrl+shift+l",
       .forwarded_key = true},
      {.name = "orvelune::ToggleModulation", .menu = "View", .item = "Show Modulation", .keys = "ctrl+alt+o",
       .forwarded_key = true},
      {.name = "orvelune::ResetAllParameters", .menu = "View", .item = "Reset All Parameters", .keys = "ctrl+shift+r",
       .forwarded_key = true},
      {.name = "orvelune::ToggleControlSounds", .menu = "View", .item = "Control Sounds"},
      {.name = "orvelune::ToggleLargerControls", .menu = "View", .item = "Larger Controls"},
      {.name = "orvelune::ToggleViewer", .menu = "View", .item = "Picture Only", .keys = "ctrl+shift+f",
       .forwarded_key = true},
      {.name = "orvelune::CloseViewer", .keys = "Escape"},
      {.name = "orvelune::ZoomIn", .menu = "View", .item = "Zoom In", .keys = "ctrl+equal", .forwarded_key = true},
      {.name = "orvelune::ZoomOut", .menu = "View", .item = "Zoom Out", .keys = "ctrl+minus", .forwarded_key = true},
      {.name = "orvelune::Fit", .menu = "View", .item = "Zoom to Fit", .keys = "ctrl+0", .forwarded_key = true},
      {.name = "orvelune::ToggleMidiLearn", .menu = "View", .item = "MIDI Learn", .keys = "ctrl+alt+m"},
      {.name = "orvelune::ToggleFullscreen", .menu = "View", .item = "Full Screen", .from_setup = false},
      {.name = "orvelune::PreviousLook", .menu = "Looks", .item = "Previous Look", .keys = "bracketleft"},
      {.name = "orvelune::NextLook", .menu = "Looks", .item = "Next Look", .keys = "bracketright"},
      {.name = "orvelune::ToggleSplit", .menu = "Looks", .item = "A/B Split", .keys = "backslash"},
      {.name = "orvelune::HoldB", .menu = "Looks", .item = "Hold Current Look as B", .keys = "ctrl+b",
       .forwarded_key = true},
      // Nothing is held as B yet.
      {.name = "orvelune::ClearB", .menu = "Looks", .item = "Compare with Original", .from_setup = false,
       .in_deck = false},
      {.name = "orvelune::SwapAB", .menu = "Looks", .item = "Swap A and B", .from_setup = false, .in_deck = false},
      {.name = "orvelune::SaveLook", .menu = "Looks", .item = "Save to Library…", .keys = "ctrl+shift+s"},
      {.name = "orvelune::ToggleFavourite", .menu = "Looks", .item = "Favourite"},
      {.name = "orvelune::ImportLook", .menu = "Looks", .item = "Import Look…"},
      {.name = "orvelune::ExportLook", .menu = "Looks", .item = "Export Look…"},
      {.name = "orvelune::ToggleFinish", .finder = "Switch Finish"},
      {.name = "orvelune::TakeLiveForProgram", .menu = "Perform", .item = "Go Live"},
      // No set has been recorded.
      {.name = "orvelune::TakeTimelineForProgram", .menu = "Perform", .item = "Play Set", .from_setup = false,
       .in_deck = false},
      {.name = "orvelune::HoldProgram", .menu = "Perform", .item = "Hold Program", .keys = "h"},
      {.name = "orvelune::ResumeProgram", .menu = "Perform", .item = "Resume Program", .keys = "r"},
      {.name = "orvelune::NextStep", .menu = "Perform", .item = "Next Step or Change", .keys = "n"},
      {.name = "orvelune::PreviousStep", .menu = "Perform", .item = "Previous Step or Change", .keys = "p"},
      {.name = "orvelune::ToggleSessionLooks", .menu = "Perform", .item = "Show Session Looks"},
      {.name = "orvelune::AddCurrentLookToSession", .menu = "Perform", .item = "Add Current Look to Session"},
      {.name = "orvelune::AddLibraryLookToSession", .menu = "Perform", .item = "Add Library Look to Session Looks"},
      // The session's looks are listed once there are some.
      {.name = "orvelune::TriggerSessionLook", .menu = "Perform", .item = "VHS Tape", .keys = "2",
       .sometimes = true},
      {.name = "orvelune::NextSessionLook", .menu = "Perform", .item = "Next Session Look", .sometimes = true},
      {.name = "orvelune::PreviousSessionLook", .menu = "Perform", .item = "Previous Session Look",
       .sometimes = true},
      {.name = "orvelune::TapTempo", .menu = "Perform", .item = "Tap Tempo", .keys = "t"},
      {.name = "orvelune::RestartBar", .menu = "Perform", .item = "Restart Bar"},
      // "Pause" while the movie plays.
      {.name = "orvelune::TogglePlay", .menu = "Playback", .item = "Play|Pause", .keys = "space"},
      {.name = "orvelune::NextFrame", .menu = "Playback", .item = "Next Frame", .keys = "Right"},
      {.name = "orvelune::PreviousFrame", .menu = "Playback", .item = "Previous Frame", .keys = "Left"},
      {.name = "orvelune::GoToStart", .menu = "Playback", .item = "Go to Start", .keys = "Up"},
      {.name = "orvelune::ToggleLoop", .menu = "Playback", .item = "Loop Whole Movie", .keys = "l"},
      {.name = "orvelune::Minimize", .menu = "Window", .item = "Minimize", .keys = "ctrl+m",
       .not_walked = no_window_manager},
      {.name = "orvelune::Zoom", .menu = "Window", .item = "Zoom", .not_walked = no_window_manager},
      {.name = "orvelune::OpenRenderQueue", .menu = "Window", .item = "ORVELUNE Render Queue"},
      {.name = "orvelune::ShowSetupWindow", .menu = "Window", .item = "ORVELUNE Setup"},
      {.name = "orvelune::BringAllToFront", .menu = "Window", .item = "Bring All to Front",
       .not_walked = no_window_manager},
      {.name = "orvelune::ShowDeck", .menu = "Window", .item = "Orvelune"},
      {.name = "orvelune::OpenWorkflowGuide", .menu = "Help", .item = "Workflow Guide…"},
      {.name = "orvelune::OpenReferenceGuide", .menu = "Help", .item = "Reference Guide…"},
      {.name = "orvelune::ShowKeyboardShortcuts", .menu = "Help", .item = "Keyboard Shortcuts…"},
      {.name = "orvelune::OpenAcknowledgements", .menu = "Help", .item = "Acknowledgements"},
      {.name = "orvelune::ShowKeyboardShortcutsFromKey", .keys = "question", .from_setup = false},
      {.name = "shortcut_sheet::DismissShortcutSheet", .keys = "Escape"},
      {.name = "sheet::DismissSheet", .keys = "Escape"},
  };
  return table;
}

// ---- The program, shared by the cases ----

inline const std::string kFirstBeat = "Beat 1 of 4";

class CommandWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    has_tools = run("command -v xdotool") && run("command -v ffmpeg");
    if (!has_tools) return;
    folder = fs::path(std::getenv("HOME")) / "command-walk";
    fs::create_directories(folder);
    // Long enough that a set recorded from its start is not ended by the
    // movie looping back while it is recorded.
    if (!make_clip(folder / "clip.mp4", 20)) return void(failure = "no clip");
    std::ofstream(folder / "Show.orvelune")
        << R"({"audioSource":"movie","codec":0,"feedbackWarmup":0,"hits":[],"lanes":[],)"
           R"("lookID":"builtin:Clean Slate","loopBlend":0,"looping":true,"macros":{},)"
           R"("media":{"path":")" << (folder / "clip.mp4").string()
        << R"("},"modulationTargets":{},"parameters":{},"playhead":0,"songIn":0,)"
           R"("songInRender":true,"songOffset":0,"songOut":0,"version":3})";
    const fs::path config = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen";
    fs::create_directories(config);
    std::ofstream(config / "studio.quillfen.orvelune.json")
        << R"({"outputHeight": 120, "recentSessions.v1": [")" << (folder / "Show.orvelune").string() << R"("]})";
    // An earlier run's copy of its work, which the program offers to
    // recover as it starts.
    const fs::path recovery = fs::path(std::getenv("XDG_DATA_HOME")) / "Quillfen/Orvelune/Recovery";
    fs::create_directories(recovery);
    std::ofstream(recovery / "Last Session.orvelune")
        << R"({"audioSource":"movie","codec":0,"feedbackWarmup":0,"hits":[],"lanes":[],)"
           R"("lookID":"builtin:VHS Tape","loopBlend":0,"looping":true,"macros":{},)"
           R"("media":{"path":")" << (folder / "clip.mp4").string()
        << R"("},"modulationTargets":{},"parameters":{},"playhead":0,"songIn":0,)"
           R"("songInRender":true,"songOffset":0,"songOut":0,"version":3})";
    ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
    // The desktop's opener, in its place: it notes what it was handed.
    const fs::path opener = folder / "opener";
    fs::create_directories(opener);
    std::ofstream(opener / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (folder / "opened").string()
                                       << "'\n";
    fs::permissions(opener / "xdg-open", fs::perms::owner_all, fs::perm_options::replace);
    fs::remove(folder / "opened");
    ::setenv("PATH", (opener.string() + ":" + std::getenv("PATH")).c_str(), 1);

    program = std::make_unique<Program>(
        folder, std::vector<std::string>{"--open", "clip.mp4", "--window-frame", "0,0,1280,800", "--preview-size", "64x48"},
        "walk");
    person = std::make_unique<Person>(*program, folder);
    // The signal that asks for a dump ends a program that does not listen for
    // it yet: the window first.
    program->wait_for_deck_window();
    // The engine may compile its kernels first; until the deck has drawn its
    // first pictures it answers late.
    std::optional<Ui> ui = person->look(60);
    for (int i = 0; i < 120 && ui && ui->window(kDeck) && !by_id(*ui->window(kDeck), "transport/time"); ++i) {
      std::this_thread::sleep_for(500ms);
      ui = person->look();
    }
    if (!ui || !ui->window(kDeck) || !by_id(*ui->window(kDeck), "transport/time")) {
      failure = std::string(program->running() ? "running " : "ended ") + program->err();
      return;
    }
    // The offer is put off: the copy stays for the menu's items.
    const auto offer = [] {
      const auto ui = person->look();
      return ui ? ui->asking(kRecoveryOffer) : std::string();
    };
    const std::string asking = poll(offer, [](const std::string& now) { return !now.empty(); }, kPatience);
    if (asking.empty()) return void(failure = "no recovery offered");
    person->click(asking, "session/prompt/2");
    if (!poll(offer, [](const std::string& now) { return now.empty(); }, kPatience).empty())
      failure = "the recovery offer stayed";
  }
  static void TearDownTestSuite() {
    person.reset();
    program.reset();
  }
  void SetUp() override {
    if (!has_tools) GTEST_SKIP() << "needs xdotool for the pointer and keys and ffmpeg for the clip";
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(program->running()) << program->err();
  }

  static bool ensure_setup() {
    for (int i = 0; i < 40; ++i) {
      auto ui = person->look();
      if (ui && ui->window(kSetup)) return true;
      if (i % 10 == 0) person->press(kDeck, "ctrl+comma");
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  static inline bool has_tools = false;
  static inline std::string failure;
  static inline fs::path folder;
  static inline std::unique_ptr<Program> program;
  static inline std::unique_ptr<Person> person;
};

// ---- The items, on where their commands act ----

// The items of every open menu, by label; each true when enabled.
std::map<std::string, bool> items_of(const Ui& ui) {
  std::map<std::string, bool> items;
  for (const json* menu : ui.menus())
    for (const auto& item : (*menu)["children"])
      if (item["role"] == "menu item") items[label_of(item)] = !has_state(item, "disabled");
  return items;
}

TEST_F(CommandWalk, EveryItemOfTheMenuBarIsThereAndOnWhereItsCommandActs) {
  for (const std::string& title : {kDeck, kSetup}) {
    if (title == kSetup) {
      ASSERT_TRUE(ensure_setup());
    }
    std::map<std::string, bool> shown;
    for (const std::string menu : {"ORVELUNE", "File", "Edit", "View", "Looks", "Perform", "Playback", "Window", "Help"}) {
      std::string why;
      auto opened = person->open_menu(title, menu, why);
      ASSERT_TRUE(opened) << why;
      for (const auto& [label, enabled] : items_of(*opened)) shown[menu + " › " + label] = enabled;
      person->close_menus(true);
    }
    for (const Command& command : commands()) {
      if (command.menu.empty() || command.sometimes) continue;
      auto found = shown.end();
      for (std::size_t from = 0; found == shown.end() && from <= command.item.size();) {
        const std::size_t bar = std::min(command.item.find('|', from), command.item.size());
        found = shown.find(command.menu + " › " + command.item.substr(from, bar - from));
        from = bar + 1;
      }
      if (found == shown.end()) {
        ADD_FAILURE() << command.name << ": no item " << command.menu << " › " << command.item << " in " << title;
        continue;
      }
      const bool acts = title == kDeck ? command.in_deck : command.from_setup;
      EXPECT_EQ(found->second, acts) << command.menu << " › " << command.item << " in " << title;
    }
  }
  EXPECT_TRUE(program->running()) << program->err();
}

// The deck's own commands, in an order in which each move leaves the program
// as the next one expects.
std::vector<Move> deck_moves(Walk& w) {
  const auto play = w.value("transport/play");
  const auto time = w.value("transport/scrub");
  const auto look = w.value("simple/look");
  const std::string start = "00:00:00:00";
  return {
      // The picture holds the keyboard, as after a click on it.
      w.stage_click("monitor/picture"),

      // Paused first: a playing movie's menu is rebuilt as it loops, which
      // can take an open menu away.
      w.stage([&w, play] {
        if (play() == "On") w.make(w.stage_key("space", play, "Off"));
      }),
      w.item("orvelune::TogglePlay", "Playback › Play|Pause", play),
      w.key("orvelune::TogglePlay", "space", play),
      w.stage([&w, play] {
        if (play() == "On") w.make(w.stage_key("space", play, "Off"));
      }),
      w.stage_key("Up", time, start),
      w.item("orvelune::NextFrame", "Playback › Next Frame", time),
      w.key("orvelune::NextFrame", "Right", time),
      w.item("orvelune::PreviousFrame", "Playback › Previous Frame", time),
      w.key("orvelune::GoToStart", "Up", time, start),
      w.stage_key("Right Right", time, ""),
      w.key("orvelune::PreviousFrame", "Left", time),
      w.item("orvelune::GoToStart", "Playback › Go to Start", time, start),
      w.item("orvelune::ToggleLoop", "Playback › Loop Whole Movie", w.value("transport/loop")),
      w.key("orvelune::ToggleLoop", "l", w.value("transport/loop")),

      w.item("orvelune::NextLook", "Looks › Next Look", look),
      w.item("orvelune::PreviousLook", "Looks › Previous Look", look),
      w.key("orvelune::NextLook", "bracketright", look),
      w.key("orvelune::PreviousLook", "bracketleft", look),
      w.item("orvelune::ToggleSplit", "Looks › A/B Split", w.value("monitor/split")),
      w.key("orvelune::ToggleSplit", "backslash", w.value("monitor/split")),
      // B holds one look's settings while A moves on to the next look's:
      // swapping trades the settings on the controls.
      w.item("orvelune::HoldB", "Looks › Hold Current Look as B", w.value("monitor/hold-b"), "On"),
      w.stage_key("bracketright", look, ""),
      w.item("orvelune::SwapAB", "Looks › Swap A and B", w.knobs()),
      w.item("orvelune::ClearB", "Looks › Compare with Original", w.value("monitor/hold-b"), "Off"),
      w.key("orvelune::HoldB", "ctrl+b", w.value("monitor/hold-b"), "On"),
      w.item("orvelune::ClearB", "Looks › Compare with Original", w.value("monitor/hold-b"), "Off"),
      w.item("orvelune::ToggleFavourite", "Looks › Favourite", w.favourites()),

      w.item("orvelune::ZoomIn", "View › Zoom In", w.name("monitor/zoom")),
      w.item("orvelune::ZoomOut", "View › Zoom Out", w.name("monitor/zoom")),
      w.key("orvelune::ZoomIn", "ctrl+equal", w.name("monitor/zoom")),
      w.item("orvelune::Fit", "View › Zoom to Fit", w.name("monitor/zoom")),
      w.key("orvelune::ZoomIn", "ctrl+equal", w.name("monitor/zoom")),
      w.key("orvelune::ZoomOut", "ctrl+minus", w.name("monitor/zoom")),
      w.stage_key("ctrl+equal", w.name("monitor/zoom"), ""),
      w.key("orvelune::Fit", "ctrl+0", w.name("monitor/zoom")),
      w.item("orvelune::ShowFullMode", "View › Full Controls", w.value("deck/mode/simple"), "Off"),
      w.item("orvelune::ShowSimpleMode", "View › Tovi", w.value("deck/mode/simple"), "On"),
      w.key("orvelune::ShowFullMode", "ctrl+2", w.value("deck/mode/simple"), "Off"),
      w.key("orvelune::ShowSimpleMode", "ctrl+1", w.value("deck/mode/simple"), "On"),
      w.stage_click("monitor/picture"),
      w.item("orvelune::ToggleLibrary", "View › Show Looks Library", w.value("monitor/looks"), "Off"),
      w.key("orvelune::ToggleLibrary", "ctrl+shift+l", w.value("monitor/looks"), "On"),
      w.stage_key("ctrl+shift+l", w.value("monitor/looks"), "Off"),
      w.item("orvelune::ResetLayout", "View › Reset Layout", w.value("monitor/looks"), "On"),
      w.item("orvelune::ToggleModulation", "View › Show Modulation|Hide Modulation", w.value("drawer/modulation")),
      w.key("orvelune::ToggleModulation", "ctrl+alt+o", w.value("drawer/modulation")),
      // A changed control, which resetting the look takes back.
      w.stage_click("simple/bend/picker/1"),
      w.stage_click("monitor/picture"),
      w.item("orvelune::ResetAllParameters", "View › Reset All Parameters", w.selected("simple/bend/picker"),
             "simple/bend/picker/0 "),
      w.stage_click("simple/bend/picker/1"),
      w.stage_click("monitor/picture"),
      w.key("orvelune::ResetAllParameters", "ctrl+shift+r", w.selected("simple/bend/picker"),
            "simple/bend/picker/0 "),
      // Checks in the menu are all these show.
      w.item("orvelune::ToggleControlSounds", "View › Control Sounds", w.item(kDeck, "View › Control Sounds")),
      w.item("orvelune::ToggleLargerControls", "View › Larger Controls", w.item(kDeck, "View › Larger Controls")),
      w.item("orvelune::ToggleLargerControls", "View › Larger Controls", w.item(kDeck, "View › Larger Controls")),
      w.item("orvelune::ToggleFullscreen", "View › Full Screen", w.item(kDeck, "View › Full Screen"), "on"),
      w.item("orvelune::ToggleFullscreen", "View › Full Screen", w.item(kDeck, "View › Full Screen"), "off"),
      w.item("orvelune::ToggleMidiLearn", "View › MIDI Learn", w.value("header/midi")),
      w.key("orvelune::ToggleMidiLearn", "ctrl+alt+m", w.value("header/midi")),
      w.item("orvelune::ToggleViewer", "View › Picture Only", w.window(kViewer), "shown"),
      w.key("orvelune::CloseViewer", "Escape", w.window(kViewer), "absent", kViewer),
      w.key("orvelune::ToggleViewer", "ctrl+shift+f", w.window(kViewer), "shown"),
      w.key("orvelune::CloseViewer", "Escape", w.window(kViewer), "absent", kViewer),
      w.stage_click("monitor/picture"),

      w.item("orvelune::TogglePalette", "File › Finder…", w.shown("palette/search"), "shown"),
      w.key("orvelune::TogglePalette", "ctrl+k", w.shown("palette/search"), "absent"),
      w.key("orvelune::TogglePalette", "ctrl+k", w.shown("palette/search"), "shown"),
      w.stage_key("ctrl+k", w.shown("palette/search"), "absent"),
      w.finder("orvelune::ToggleFinish", "Switch Finish", w.preference("finish")),
      w.stage_click("monitor/picture"),
      w.item("orvelune::ShowKeyboardShortcuts", "Help › Keyboard Shortcuts…", w.shown("shortcuts"), "shown"),
      w.key("shortcut_sheet::DismissShortcutSheet", "Escape", w.shown("shortcuts"), "absent"),
      w.key("orvelune::ShowKeyboardShortcutsFromKey", "question", w.shown("shortcuts"), "shown"),
      w.key("shortcut_sheet::DismissShortcutSheet", "Escape", w.shown("shortcuts"), "absent"),
      w.item("orvelune::RequestExport", "File › Export Movie…|Export Timeline…|Save Frame…", w.shown("export/choose"),
             "shown"),
      w.key("sheet::DismissSheet", "Escape", w.shown("export/choose"), "absent"),
      w.key("orvelune::RequestExport", "ctrl+r", w.shown("export/choose"), "shown"),
      w.key("sheet::DismissSheet", "Escape", w.shown("export/choose"), "absent"),
      // The file dialogs are dismissed unanswered.
      w.key("orvelune::ExportImage", "ctrl+e", w.window("Save As"), "shown"),
      w.dismiss("Save As"),
      w.item("orvelune::SaveLook", "Looks › Save to Library…", w.window("Save Look"), "shown"),
      w.dismiss("Save Look"),
      w.key("orvelune::SaveLook", "ctrl+shift+s", w.window("Save Look"), "shown"),
      w.dismiss("Save Look"),
      w.item("orvelune::OpenMedia", "File › Open Media…", w.window("Open"), "shown"),
      w.dismiss("Open"),
      w.key("orvelune::OpenMedia", "ctrl+o", w.window("Open"), "shown"),
      w.dismiss("Open"),
      w.item("orvelune::OpenSession", "File › Open Session…", w.window("Open"), "shown"),
      w.dismiss("Open"),
      w.key("orvelune::OpenSession", "ctrl+shift+o", w.window("Open"), "shown"),
      w.dismiss("Open"),
      w.item("orvelune::ImportLook", "Looks › Import Look…", w.windows()),
      w.dismiss_other(),
      w.item("orvelune::ExportLook", "Looks › Export Look…", w.windows()),
      w.dismiss_other(),
      w.item("orvelune::SaveSessionAs", "File › Save Session As…", w.windows()),
      w.dismiss_other(),
      w.key("orvelune::SaveSessionAs", "ctrl+alt+s", w.windows()),
      w.dismiss_other(),
  };
}

// The session's commands and the performance's, from the copy an earlier
// run left.
std::vector<Move> session_moves(Walk& w, const fs::path& folder) {
  const fs::path session = folder / "Show.orvelune";
  const auto look = w.value("simple/look");
  const auto hold = w.value("perform/hold");
  // The look the program shows, as the strip under the picture names it.
  const auto on_screen = w.deck("perform/program-strip", [](const json& strip) {
    const std::string name = strip["name"];
    const std::string lead = "On screen: ";
    return name.starts_with(lead) ? name.substr(lead.size(), name.rfind(". ") - lead.size()) : name;
  });
  // The sequence's steps, and the one on air ("Step 2").
  const auto steps = w.deck("perform/live-sequence", [](const json& sequence) {
    int count = 0;
    find(sequence, [&](const json& n) {
      count += n["id"].get<std::string>().starts_with("perform/step-");
      return false;
    });
    return std::to_string(count);
  });
  const auto on_air = w.deck("perform/live-sequence", [](const json& sequence) {
    const json* step = find(sequence, [](const json& n) { return n["name"].get<std::string>().ends_with(", on air"); });
    return step ? (*step)["name"].get<std::string>().substr(0, (*step)["name"].get<std::string>().find(',')) : "none";
  });
  const std::string pad = "perform/set-strip/pads/pad-";
  const auto recording = w.value("perform/record-take");
  const auto play_set = w.value("perform/play-set");
  const auto play_set_key = w.deck("perform/play-set", [](const json& key) {
    return std::string(has_state(key, "disabled") ? "off" : "on");
  });
  const auto play = w.value("transport/play");
  // The lit lamp of the four beside the tempo.
  const auto beat = w.value("perform/clock");
  // One tap alone starts a series and sets nothing: the item's tap and a
  // key's after it set the tempo. A series ends two seconds after its last
  // tap and a tap within a fifth of a second of the last is a bounce; a
  // loaded program may take the key more than two seconds after the item,
  // so the pair is tapped again, once the series has ended, as a person
  // would when the tempo did not take, for as long as a busy machine may
  // hold the two taps apart.
  const auto clock = w.name("perform/clock");
  const auto tapped = std::make_shared<std::string>("not set");
  Move tap_pair = w.stage([&w, clock, tapped] {
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (*tapped != "set" && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(2100ms);
      w.forget();
      const std::string before = clock();
      if (!w.make(w.item("orvelune::TapTempo", "Perform › Tap Tempo", {})).empty()) continue;
      std::this_thread::sleep_for(250ms);
      w.make(w.stage_key("t", {}, ""));
      const auto now = [&] {
        w.forget();
        return clock();
      };
      if (poll(now, [&](const std::string& tempo) { return tempo != before; }, 10s) != before) *tapped = "set";
    }
  });
  tap_pair.command = "orvelune::TapTempo";
  tap_pair.way = Way::Item;
  tap_pair.what = "Perform › Tap Tempo";
  return {
      w.stage_click("monitor/picture"),
      // A change, so that each session that replaces this one asks first;
      // its work is let go. The earlier run's copy comes back, then the
      // recent session replaces it.
      w.stage_key("bracketright", look, ""),
      w.item("orvelune::RecoverSession", "File › Recover Last Session…", w.question(kReplace), "shown"),
      w.answer(kReplace, "session/prompt/1"),
      w.expect(look, "VHS Tape"),
      w.stage_key("bracketright", look, ""),
      w.item("orvelune::OpenRecentSession", "File › Open Recent Session › Show.orvelune", w.question(kReplace),
             "shown"),
      w.answer(kReplace, "session/prompt/1"),
      w.expect(look, "Clean Slate"),
      // The question of a new session is turned down.
      w.stage_key("bracketright", look, ""),
      w.item("orvelune::NewSession", "File › New Session", w.question(kReplace), "shown"),
      w.answer(kReplace, "session/prompt/2"),
      w.key("orvelune::NewSession", "ctrl+n", w.question(kReplace), "shown"),
      w.answer(kReplace, "session/prompt/2"),
      w.item("orvelune::SaveSession", "File › Save Session…|Save Session", w.written(session)),
      w.stage_key("bracketright", look, ""),
      w.key("orvelune::SaveSession", "ctrl+s", w.written(session)),

      // The performance runs with the movie: a launched look lands on the
      // beat clock, which stands while the movie is paused.
      w.stage([&w] {
        if (w.value("transport/play")() != "On") w.make(w.stage_key("space", w.value("transport/play"), "On"));
      }),
      // Two session looks: VHS Tape and the library's look before it.
      w.stage_finder("VHS Tape", look, "VHS Tape"),
      w.stage_click("monitor/picture"),
      w.item("orvelune::AddCurrentLookToSession", "Perform › Add Current Look to Session", w.session_looks()),
      w.stage_key("bracketleft", look, ""),
      w.item("orvelune::AddLibraryLookToSession", "Perform › Add Library Look to Session Looks", w.session_looks()),
      w.item("orvelune::TriggerSessionLook", "Perform › VHS Tape", on_screen, "VHS Tape"),
      w.key("orvelune::TriggerSessionLook", "2", on_screen),
      w.item("orvelune::NextSessionLook", "Perform › Next Session Look", on_screen, "VHS Tape"),
      w.item("orvelune::PreviousSessionLook", "Perform › Previous Session Look", on_screen),
      w.item("orvelune::HoldProgram", "Perform › Hold Program", hold, "On"),
      w.item("orvelune::ResumeProgram", "Perform › Resume Program", hold, "Off"),
      w.key("orvelune::HoldProgram", "h", hold, "On"),
      w.key("orvelune::ResumeProgram", "r", hold, "Off"),
      // Going live lets a held program follow the pads again.
      w.stage_key("h", hold, "On"),
      w.item("orvelune::TakeLiveForProgram", "Perform › Go Live", hold, "Off"),
      w.item("orvelune::ToggleSessionLooks", "Perform › Show Session Looks", w.shown("perform/saved-look-list"),
             "shown"),
      w.item("orvelune::ToggleSessionLooks", "Perform › Show Looks Library", w.shown("perform/saved-look-list"),
             "absent"),

      // A sequence of both session looks, each added from its pad's menu,
      // stepped through from VHS Tape, its first step: the step on air
      // moves, and the picture with it.
      w.stage_context(pad, "Session look 1,", "perform/set-strip/menu/add"),
      w.expect(steps, "1"),
      w.stage_context(pad, "Session look 2,", "perform/set-strip/menu/add"),
      w.expect(steps, "2"),
      w.stage_key("1", on_air, "Step 1"),
      w.expect(on_screen, "VHS Tape"),
      w.item("orvelune::NextStep", "Perform › Next Step or Change", on_air, "Step 2"),
      w.item("orvelune::PreviousStep", "Perform › Previous Step or Change", on_air, "Step 1"),
      w.expect(on_screen, "VHS Tape"),
      w.key("orvelune::NextStep", "n", on_air, "Step 2"),
      w.key("orvelune::PreviousStep", "p", on_air, "Step 1"),

      tap_pair,
      w.expect([tapped] { return *tapped; }, "set"),
      w.key("orvelune::TapTempo", "t t t", clock),

      // A short set, recorded as a person records one: from the movie's
      // start, two pads pressed while it plays, then stopped, which makes the
      // recording the set. Playing it gives the program to the set's
      // timeline, which its key's lamp shows; going live takes it back.
      w.stage([&w, play] {
        if (play() == "On") w.make(w.stage_key("space", play, "Off"));
      }),
      w.stage_key("Up", w.value("transport/scrub"), "00:00:00:00"),
      w.stage_key("space", play, "On"),
      // A key pressed while the playhead still settles offers the options
      // and says why not yet: the person closes them and presses again.
      w.stage([&w, recording] {
        for (int attempt = 0; attempt < 3; ++attempt) {
          w.make(w.stage_click("perform/record-take"));
          const auto now = [&w, recording] {
            w.forget();
            return recording();
          };
          if (poll(now, [](const std::string& reads) { return reads == "On"; }, 30s) == "On") return;
          const auto options = w.shown("perform/start-take");
          if (options() == "shown") w.make(w.stage_key("Escape", options, "absent"));
        }
      }),
      w.expect(recording, "On"),
      w.stage_click("monitor/picture"),
      w.stage_key("2", on_screen, ""),
      w.stage_key("1", on_screen, "VHS Tape"),
      // The movie's loop ends a take by itself: the key then starts another.
      w.stage([&w, recording] {
        if (recording() == "On") w.make(w.stage_click("perform/record-take"));
      }),
      w.expect(recording, "Off"),
      w.expect(play_set_key, "on"),
      w.stage_click("monitor/picture"),
      w.item("orvelune::TakeTimelineForProgram", "Perform › Play Set", play_set, "On"),
      w.item("orvelune::TakeLiveForProgram", "Perform › Go Live", play_set, "Off"),

      // The beat moves on by itself while the movie plays and stands while
      // it is paused: paused off the bar's first beat, restarting the bar
      // brings the lit lamp back to it.
      w.stage([&w, beat, play] {
        const auto now = [&w, beat] {
          w.forget();
          return beat();
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
          if (now() != kFirstBeat && play() == "Off") return;
          if (play() != "On") w.make(w.stage_key("space", play, "On"));
          poll(now, [](const std::string& reads) { return reads.starts_with("Beat ") && reads != kFirstBeat; }, 30s);
          w.make(w.stage_key("space", play, "Off"));
        }
      }),
      w.expect([beat] { return std::string(beat() == kFirstBeat ? "on the first beat" : "off the first beat"); },
               "off the first beat"),
      w.item("orvelune::RestartBar", "Perform › Restart Bar", beat, kFirstBeat),
  };
}

// The other windows, the detached Modulation panel's bar and keys, and the
// deck's keys given with Setup in front; the last quit is left asking.
std::vector<Move> window_moves(Walk& w, const fs::path& folder) {
  const auto look = w.value("simple/look");
  // What the program handed the desktop's opener, which the case stands in
  // for: the acknowledgements when it names that file and the file is there.
  const auto handed = [opened = folder / "opened"] {
    const std::string said = read(opened);
    if (said.empty()) return std::string("nothing");
    const std::string first = said.substr(0, said.find('\n'));
    const std::string scheme = "file://";
    const fs::path file = first.starts_with(scheme) ? first.substr(scheme.size()) : first;
    std::error_code error;
    const bool there = file.filename() == "Acknowledgements.txt" && fs::is_regular_file(file, error);
    return there ? std::string("acknowledgements") : "\"" + first + "\"";
  };
  return {
      w.stage_click("monitor/picture"),
      // Without the earlier run's copy, a new session asks only about the
      // unsaved change.
      w.item("orvelune::DiscardSessionRecovery", "File › Discard Last Session Recovery",
             w.item(kDeck, "File › Recover Last Session…"), "absent"),
      // The other windows, each closed by the command that closes the window
      // in front.
      w.item("orvelune::OpenRenderQueue", "File › Render Queue…", w.window(kQueue), "shown"),
      w.key("orvelune::CloseWindow", "ctrl+w", w.window(kQueue), "absent", kQueue),
      w.item("orvelune::OpenRenderQueue", "Window › ORVELUNE Render Queue", w.window(kQueue), "shown"),
      w.item("orvelune::CloseWindow", "File › Close", w.window(kQueue), "absent", kQueue),
      // Escape closes a utility window as well.
      w.item("orvelune::OpenRenderQueue", "File › Render Queue…", w.window(kQueue), "shown"),
      w.key("orvelune::CloseWindow", "Escape", w.window(kQueue), "absent", kQueue),
      w.item("orvelune::OpenWorkflowGuide", "Help › Workflow Guide…", w.window(kWorkflow), "shown"),
      w.key("orvelune::CloseWindow", "ctrl+w", w.window(kWorkflow), "absent", kWorkflow),
      w.item("orvelune::OpenWorkflowGuide", "Help › Workflow Guide…", w.window(kWorkflow), "shown"),
      w.key("orvelune::CloseWindow", "Escape", w.window(kWorkflow), "absent", kWorkflow),
      w.item("orvelune::OpenReferenceGuide", "Help › Reference Guide…", w.window(kReference), "shown"),
      w.key("orvelune::CloseWindow", "ctrl+w", w.window(kReference), "absent", kReference),
      w.item("orvelune::OpenReferenceGuide", "Help › Reference Guide…", w.window(kReference), "shown"),
      w.key("orvelune::CloseWindow", "Escape", w.window(kReference), "absent", kReference),
      w.item("orvelune::OpenAcknowledgements", "Help › Acknowledgements", handed, "acknowledgements"),
      w.item("orvelune::About", "ORVELUNE › About ORVELUNE", w.window("About Orvelune"), "shown"),
      w.dismiss("About Orvelune"),
      w.item("orvelune::OpenSetup", "ORVELUNE › Setup…", w.window(kSetup), "shown"),
      w.key("orvelune::CloseWindow", "ctrl+w", w.window(kSetup), "absent", kSetup),
      w.key("orvelune::OpenSetup", "ctrl+comma", w.window(kSetup), "shown"),
      w.key("orvelune::CloseWindow", "Escape", w.window(kSetup), "absent", kSetup),
      w.item("orvelune::ShowSetupWindow", "Window › ORVELUNE Setup", w.window(kSetup), "shown"),
      // The deck comes to the front and takes the keyboard: a key only the
      // deck's own window binds acts.
      w.deck_key_after(w.item("orvelune::ShowDeck", "Window › Orvelune", w.value("monitor/split"), "", kSetup),
                       "backslash"),
      w.stage_key("backslash", w.value("monitor/split"), ""),

      // The Modulation panel in its own window: its bar's items and keys
      // reach the deck, and it closes by its own bar and key.
      w.key("orvelune::ToggleModulation", "ctrl+alt+o", w.window(kPanel), "shown"),
      w.item("orvelune::NextLook", "Looks › Next Look", look, "", kPanel),
      w.key("orvelune::ToggleSplit", "backslash", w.value("monitor/split"), "", kPanel),
      w.stage_key("backslash", w.value("monitor/split"), "", kPanel),
      w.item("orvelune::CloseWindow", "File › Close", w.window(kPanel), "absent", kPanel),
      w.key("orvelune::ToggleModulation", "ctrl+alt+o", w.window(kPanel), "shown"),
      w.key("orvelune::CloseWindow", "ctrl+w", w.window(kPanel), "absent", kPanel),
      w.key("orvelune::ToggleModulation", "ctrl+alt+o", w.window(kPanel), "shown"),
      w.key("orvelune::CloseWindow", "Escape", w.window(kPanel), "absent", kPanel),
      w.stage_click("monitor/picture"),

      // The keys the deck takes from every window, given with Setup in front.
      w.key("orvelune::TogglePalette", "ctrl+k", w.shown("palette/search"), "shown", kSetup),
      w.key("orvelune::TogglePalette", "ctrl+k", w.shown("palette/search"), "absent", kSetup),
      w.key("orvelune::ToggleLibrary", "ctrl+shift+l", w.value("monitor/looks"), "Off", kSetup),
      w.key("orvelune::ToggleLibrary", "ctrl+shift+l", w.value("monitor/looks"), "On", kSetup),
      w.key("orvelune::ToggleModulation", "ctrl+alt+o", w.value("drawer/modulation"), "", kSetup),
      w.key("orvelune::ToggleModulation", "ctrl+alt+o", w.value("drawer/modulation"), "", kSetup),
      w.key("orvelune::ShowFullMode", "ctrl+2", w.value("deck/mode/simple"), "Off", kSetup),
      w.key("orvelune::ShowSimpleMode", "ctrl+1", w.value("deck/mode/simple"), "On", kSetup),
      w.key("orvelune::ZoomIn", "ctrl+equal", w.name("monitor/zoom"), "", kSetup),
      w.key("orvelune::ZoomOut", "ctrl+minus", w.name("monitor/zoom"), "", kSetup),
      w.stage_key("ctrl+equal", w.name("monitor/zoom"), "", kSetup),
      w.key("orvelune::Fit", "ctrl+0", w.name("monitor/zoom"), "", kSetup),
      w.key("orvelune::HoldB", "ctrl+b", w.value("monitor/hold-b"), "On", kSetup),
      w.item("orvelune::ClearB", "Looks › Compare with Original", w.value("monitor/hold-b"), "Off", kSetup),
      w.stage_click("simple/bend/picker/1"),
      w.key("orvelune::ResetAllParameters", "ctrl+shift+r", w.selected("simple/bend/picker"),
            "simple/bend/picker/0 ", kSetup),
      w.key("orvelune::ToggleViewer", "ctrl+shift+f", w.window(kViewer), "shown", kSetup),
      w.key("orvelune::ToggleViewer", "ctrl+shift+f", w.window(kViewer), "absent", kSetup),
      w.key("orvelune::RequestExport", "ctrl+r", w.shown("export/choose"), "shown", kSetup),
      w.key("sheet::DismissSheet", "Escape", w.shown("export/choose"), "absent"),
      w.key("orvelune::ExportImage", "ctrl+e", w.window("Save As"), "shown", kSetup),
      w.dismiss("Save As"),
      w.key("orvelune::OpenMedia", "ctrl+o", w.window("Open"), "shown", kSetup),
      w.dismiss("Open"),
      w.key("orvelune::OpenSession", "ctrl+shift+o", w.window("Open"), "shown", kSetup),
      w.dismiss("Open"),
      w.key("orvelune::SaveSessionAs", "ctrl+alt+s", w.windows(), "", kSetup),
      w.dismiss_other(),
      w.stage_key("bracketright", look, ""),
      w.key("orvelune::NewSession", "ctrl+n", w.question(kReplace), "shown", kSetup),
      w.answer(kReplace, "session/prompt/2"),
      // The program was started with a movie, not a session file: saving
      // asks where.
      w.stage_key("bracketright", look, ""),
      w.key("orvelune::SaveSession", "ctrl+s", w.windows(), "", kSetup),
      w.dismiss_other(),

      // Closing everything and quitting ask about the unsaved change first;
      // the last quit is let through without saving.
      w.stage_key("bracketright", look, ""),
      w.item("orvelune::CloseAllWindows", "File › Close All", w.text(kQuitQuestion), "shown"),
      w.key("sheet::DismissSheet", "Escape", w.text(kQuitQuestion), "absent"),
      w.key("orvelune::CloseAllWindows", "ctrl+alt+w", w.text(kQuitQuestion), "shown"),
      w.key("sheet::DismissSheet", "Escape", w.text(kQuitQuestion), "absent"),
      w.item("orvelune::Quit", "ORVELUNE › Quit ORVELUNE", w.text(kQuitQuestion), "shown"),
      w.key("sheet::DismissSheet", "Escape", w.text(kQuitQuestion), "absent"),
      w.key("orvelune::Quit", "ctrl+q", w.text(kQuitQuestion), "shown"),
  };
}

// Makes every move; the program must take each.
void walk_through(Person& person, Walk& walk, const std::vector<Move>& moves, Program& program) {
  for (const Move& move : moves) {
    const std::string wrong = walk.make(move);
    if (!wrong.empty()) {
      ADD_FAILURE() << describe(move) << ": " << wrong;
      person.close_menus();
    }
    ASSERT_TRUE(program.running()) << describe(move) << " ended the program: " << program.err();
  }
}

TEST_F(CommandWalk, TheDeckTakesEachItemAndKey) {
  Walk walk(*person, folder);
  walk_through(*person, walk, deck_moves(walk), *program);
}

TEST_F(CommandWalk, TheSessionAndThePerformanceTakeEachItemAndKey) {
  Walk walk(*person, folder);
  walk_through(*person, walk, session_moves(walk, folder), *program);
}

TEST_F(CommandWalk, TheOtherWindowsOpenAndCloseAndTheDecksKeysActFromSetup) {
  Walk walk(*person, folder);
  walk_through(*person, walk, window_moves(walk, folder), *program);
  // Without saving, the quit ends the program.
  person->click_button(kDeck, "Don't Save");
  const auto ended = program->wait(kPatience);
  EXPECT_TRUE(ended) << "the quit did not end the program";
  if (ended) {
    EXPECT_EQ(*ended, 0) << program->err();
  }
}

// The walks together reach every command as a person can: by each item, each
// key, each key the deck takes from Setup as well, and by the finder's entry
// when a command has neither item nor key.
TEST(CommandWalkTable, EveryCommandIsWalkedByEachWayToIt) {
  Program none(fs::temp_directory_path(), {"--help"}, "walk-table");
  Person person(none, fs::temp_directory_path());
  Walk walk(person, fs::temp_directory_path());
  std::vector<Move> all = deck_moves(walk);
  for (const auto& more : {session_moves(walk, "."), window_moves(walk, ".")})
    all.insert(all.end(), more.begin(), more.end());
  const auto reached = [&](const std::string& name, Way way, const std::optional<std::string>& place = std::nullopt) {
    return std::any_of(all.begin(), all.end(), [&](const Move& move) {
      return move.command == name && move.way == way && (!place || move.where == *place);
    });
  };
  std::set<std::string> listed;
  for (const Command& command : commands()) {
    if (!listed.insert(command.name).second) continue;
    if (command.menu.empty() && command.keys.empty() && command.finder.empty()) {
      ADD_FAILURE() << command.name << ": no item, no key and no finder entry reach it";
    }
    if (!command.not_walked.empty()) continue;
    if (!command.menu.empty()) {
      EXPECT_TRUE(reached(command.name, Way::Item)) << command.name << " is not chosen from its item";
    }
    if (!command.keys.empty()) {
      EXPECT_TRUE(reached(command.name, Way::Key)) << command.name << " is not given by its key";
    }
    if (command.forwarded_key) {
      EXPECT_TRUE(reached(command.name, Way::Key, kSetup)) << command.name << " is not given by its key from Setup";
    }
    if (!command.finder.empty()) {
      EXPECT_TRUE(reached(command.name, Way::Finder)) << command.name << " is not given from the finder";
    }
  }
}

}  // namespace
