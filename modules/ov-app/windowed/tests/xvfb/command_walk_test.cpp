// Every command of the menu bar as a person finds it: the program runs on a
// private X server with a short clip, and the test opens each menu of the bar
// of the deck window and of the Setup window where the accessibility tree
// places it, reading the items from the interface dump. An item that is
// missing, or off where its command can act (on with Setup in front only
// when the deck window takes it through the forwarding), fails.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using ov::program_test::Program;
using ov::program_test::read;
using ov::program_test::run;

// ---- The interface dump ----

const json* find(const json& node, const std::function<bool(const json&)>& matches) {
  if (!node.is_object() || !node.contains("children")) return nullptr;
  if (matches(node)) return &node;
  for (const auto& child : node["children"])
    if (const json* found = find(child, matches)) return found;
  return nullptr;
}
const json* by_id(const json& node, const std::string& id) {
  return find(node, [&](const json& n) { return n["id"] == id; });
}
bool has_state(const json& node, const std::string& state) {
  const auto& states = node["states"];
  return std::find(states.begin(), states.end(), state) != states.end();
}
// A menu item's label: its name without the shortcut after the tab.
std::string label_of(const json& item) {
  const std::string name = item["name"];
  return name.substr(0, name.find('\t'));
}

struct Ui {
  json dump;

  std::vector<const json*> windows() const {
    std::vector<const json*> found;
    for (const auto& window : dump["windows"]) found.push_back(&window);
    return found;
  }
  const json* window(const std::string& title) const {
    for (const auto& window : dump["windows"])
      if (window["role"] != "menu" && window["name"] == title) return &window;
    return nullptr;
  }
  // The open menus, the last opened last.
  std::vector<const json*> menus() const {
    std::vector<const json*> found;
    for (const auto& window : dump["windows"])
      if (window["role"] == "menu") found.push_back(&window);
    return found;
  }
  // What a person sees of the program's state: the windows shown and a few
  // readings of the deck.
  std::map<std::string, std::string> readings() const {
    std::map<std::string, std::string> out;
    std::vector<std::string> titles;
    for (const auto& window : dump["windows"])
      if (window["role"] != "menu") titles.push_back(window["name"]);
    std::sort(titles.begin(), titles.end());
    for (const auto& title : titles) out["windows"] += "[" + title + "]";
    const json* deck = window("Orvelune");
    if (!deck) return out;
    const auto reading = [&](const std::string& key, const std::string& id) {
      const json* node = by_id(*deck, id);
      if (!node) {
        out[key] = "absent";
        return;
      }
      std::string text = std::string((*node)["name"]) + "|" + std::string((*node)["value"]);
      for (const auto& state : (*node)["states"])
        if (state == "checked" || state == "disabled") text += "|" + std::string(state);
      out[key] = text;
    };
    reading("look", "simple/look");
    reading("mode", "deck/mode/simple");
    reading("finder", "palette/backdrop");
    reading("library", "library");
    reading("split", "monitor/split");
    reading("hold-b", "monitor/hold-b");
    reading("original", "monitor/original");
    reading("play", "transport/play");
    reading("loop", "transport/loop");
    reading("time", "transport/time");
    reading("zoom", "monitor/zoom");
    reading("source", "monitor/source-name");
    reading("midi", "header/midi");
    reading("modulation", "drawer/modulation");
    reading("hold", "perform/hold");
    reading("program", "perform/program-strip");
    reading("tempo", "perform/clock");
    reading("pad", "perform/set-strip/pads/pad-1");
    reading("undo", "header/undo");
    reading("sidebar", "sidebar/tabs/1");
    std::string sheets;
    find(*deck, [&](const json& n) {
      const std::string id = n["id"];
      if (id.starts_with("sheet") || id.starts_with("shortcut") || id.starts_with("review") ||
          id.starts_with("save-look") || id.starts_with("export-review"))
        sheets += id.substr(0, id.find('/')) + " ";
      return false;
    });
    out["sheets"] = sheets;
    return out;
  }
};

// ---- The program ----

// The interface as it is now: a test build writes the dump on SIGUSR1.
std::optional<Ui> ui_of(Program& program, const fs::path& folder, int attempts = 3) {
  const fs::path path = folder / "ui.json";
  for (int attempt = 0; attempt < attempts && program.running(); ++attempt) {
    fs::remove(path);
    ::kill(program.pid(), SIGUSR1);
    for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(20ms);
    auto dump = json::parse(read(path), nullptr, false);
    if (!dump.is_discarded()) return Ui{std::move(dump)};
  }
  return std::nullopt;
}

// ---- The walk ----

// Where a command is given.
enum class Place { Deck, Setup };
std::string title_of(Place place) { return place == Place::Deck ? "Orvelune" : "ORVELUNE Setup"; }

// A command and how a person reaches it.
struct Step {
  std::string command;
  std::string menu;  // the menu bar's menu; empty: no menu item
  std::string item;  // the item's label
  std::string keys;  // xdotool's key names; empty: no key
  bool from_setup = true;  // enabled, and acting, with the Setup window in front
  bool in_deck = true;     // enabled in the deck in the walk's state
};

class CommandWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(std::getenv("HOME")) / "command-walk";
    fs::create_directories(folder);
    has_tools = run("command -v xdotool") && run("command -v ffmpeg");
  }

  // Focuses the window named `title`: no window manager does it here.
  bool focus(const std::string& title) {
    const std::string command = "xdotool search --onlyvisible --name '^" + title + "$' >'" +
                                (folder / "found.txt").string() + "'";
    if (std::system(command.c_str()) != 0) return false;
    std::istringstream ids(read(folder / "found.txt"));
    std::string id;
    if (!std::getline(ids, id)) return false;
    return run("xdotool windowfocus --sync " + id) || run("xdotool windowfocus " + id);
  }
  bool click(const json& window, const json& node) {
    const int x = window["rect"]["x"].get<int>() + node["rect"]["x"].get<int>() + node["rect"]["width"].get<int>() / 2;
    const int y = window["rect"]["y"].get<int>() + node["rect"]["y"].get<int>() + node["rect"]["height"].get<int>() / 2;
    // A click sent with the move lands before the bar has seen the pointer.
    if (!run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y))) return false;
    std::this_thread::sleep_for(150ms);
    return run("xdotool click 1");
  }
  std::optional<Ui> settled_ui(Program& program) {
    std::this_thread::sleep_for(250ms);
    return ui_of(program, folder);
  }

  // Opens `menu` in the bar of the window named `title`; the open menu.
  std::optional<Ui> open_menu(Program& program, const std::string& title, const std::string& menu, std::string& why) {
    auto ui = ui_of(program, folder);
    if (!ui) return why = "no dump", std::nullopt;
    const json* window = ui->window(title);
    if (!window) return why = "no window " + title, std::nullopt;
    const json* bar = by_id(*window, "menu-bar");
    if (!bar) return why = "no menu bar in " + title, std::nullopt;
    const json* heading = find(*bar, [&](const json& n) { return n["role"] == "menu item" && n["name"] == menu; });
    if (!heading) return why = "no menu " + menu + " in " + title, std::nullopt;
    // A program still busy with its first pictures takes the click late.
    const json at_window = *window;
    const json at_heading = *heading;
    for (int attempt = 0; attempt < 4; ++attempt) {
      focus(title);
      click(at_window, at_heading);
      for (int i = 0; i < 6; ++i) {
        ui = settled_ui(program);
        if (ui && !ui->menus().empty()) return ui;
      }
    }
    return why = "menu " + menu + " did not open", std::nullopt;
  }

  bool ensure_setup(Program& program) {
    for (int i = 0; i < 20; ++i) {
      auto ui = ui_of(program, folder);
      if (ui && ui->window("ORVELUNE Setup")) return true;
      if (i % 10 == 0) {
        focus("Orvelune");
        run("xdotool key ctrl+comma");
      }
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  fs::path folder;
  bool has_tools = false;
};

// Every command of the menu bar. With no window manager on the test's X
// server, hiding, minimising, zooming and raising change nothing the test can
// see; the session commands open file dialogs; the rest of the steps that
// act build on each other in this order.
const std::vector<Step>& steps() {
  static const std::vector<Step> table = {
      {"orvelune::About", "ORVELUNE", "About ORVELUNE", ""},
      // No update controller on Linux, so the item stays off.
      {"orvelune::CheckForUpdates", "ORVELUNE", "Check for Updates…", "", false, false},
      {"orvelune::OpenSetup", "ORVELUNE", "Setup…", "ctrl+comma"},
      {"orvelune::Hide", "ORVELUNE", "Hide ORVELUNE", ""},
      {"orvelune::HideOthers", "ORVELUNE", "Hide Others", ""},
      {"orvelune::ShowAll", "ORVELUNE", "Show All", ""},
      {"orvelune::Quit", "ORVELUNE", "Quit ORVELUNE", ""},
      {"orvelune::TogglePalette", "File", "Finder…", "ctrl+k"},
      {"orvelune::NewSession", "File", "New Session", "ctrl+n"},
      {"orvelune::OpenMedia", "File", "Open Media…", "ctrl+o"},
      {"orvelune::OpenSession", "File", "Open Session…", "ctrl+shift+o"},
      {"orvelune::OpenRecentSession", "File", "Open Recent Session", ""},
      {"orvelune::SaveSession", "File", "Save Session", "ctrl+s"},
      {"orvelune::SaveSessionAs", "File", "Save Session As…", "ctrl+alt+s"},
      {"orvelune::OpenRenderQueue", "File", "Render Queue…", ""},
      {"orvelune::RequestExport", "File", "Export Movie…", "ctrl+r"},
      {"orvelune::CloseWindow", "File", "Close", "ctrl+w"},
      {"orvelune::CloseAllWindows", "File", "Close All", "ctrl+alt+w"},
      {"orvelune::ShowFullMode", "View", "Full Controls", "ctrl+2"},
      {"orvelune::ShowSimpleMode", "View", "Tovi", "ctrl+1"},
      {"orvelune::ResetLayout", "View", "Reset Layout", ""},
      {"orvelune::ToggleLibrary", "View", "Show Looks Library", "ctrl+shift+l"},
      {"orvelune::ToggleModulation", "View", "Show Modulation", "ctrl+alt+o"},
      {"orvelune::ResetAllParameters", "View", "Reset All Parameters", "ctrl+shift+r"},
      {"orvelune::ToggleControlSounds", "View", "Control Sounds", ""},
      {"orvelune::ToggleLargerControls", "View", "Larger Controls", ""},
      {"orvelune::ToggleViewer", "View", "Picture Only", "ctrl+shift+f"},
      {"orvelune::ZoomIn", "View", "Zoom In", "ctrl+equal"},
      {"orvelune::ZoomOut", "View", "Zoom Out", "ctrl+minus"},
      {"orvelune::Fit", "View", "Zoom to Fit", "ctrl+0"},
      {"orvelune::ToggleMidiLearn", "View", "MIDI Learn", "ctrl+alt+m"},
      {"orvelune::ToggleFullscreen", "View", "Full Screen", "", false},
      {"orvelune::PreviousLook", "Looks", "Previous Look", "bracketleft"},
      {"orvelune::NextLook", "Looks", "Next Look", "bracketright"},
      {"orvelune::ToggleSplit", "Looks", "A/B Split", "backslash"},
      {"orvelune::HoldB", "Looks", "Hold Current Look as B", "ctrl+b"},
      // Nothing is held as B yet.
      {"orvelune::ClearB", "Looks", "Compare with Original", "", false, false},
      {"orvelune::SwapAB", "Looks", "Swap A and B", "", false, false},
      {"orvelune::SaveLook", "Looks", "Save to Library…", "ctrl+shift+s"},
      {"orvelune::ToggleFavourite", "Looks", "Favourite", ""},
      {"orvelune::ImportLook", "Looks", "Import Look…", ""},
      {"orvelune::ExportLook", "Looks", "Export Look…", ""},
      {"orvelune::TakeLiveForProgram", "Perform", "Go Live", ""},
      // No set has been recorded.
      {"orvelune::TakeTimelineForProgram", "Perform", "Play Set", "", false, false},
      {"orvelune::HoldProgram", "Perform", "Hold Program", "h"},
      {"orvelune::ResumeProgram", "Perform", "Resume Program", "r"},
      {"orvelune::NextStep", "Perform", "Next Step or Change", "n"},
      {"orvelune::PreviousStep", "Perform", "Previous Step or Change", "p"},
      {"orvelune::ToggleSessionLooks", "Perform", "Show Session Looks", ""},
      {"orvelune::AddCurrentLookToSession", "Perform", "Add Current Look to Session", ""},
      {"orvelune::AddLibraryLookToSession", "Perform", "Add Library Look to Session Looks", ""},
      {"orvelune::TapTempo", "Perform", "Tap Tempo", "t"},
      {"orvelune::RestartBar", "Perform", "Restart Bar", ""},
      {"orvelune::TogglePlay", "Playback", "Pause", "space"},
      {"orvelune::NextFrame", "Playback", "Next Frame", "Right"},
      {"orvelune::PreviousFrame", "Playback", "Previous Frame", "Left"},
      {"orvelune::GoToStart", "Playback", "Go to Start", "Up"},
      {"orvelune::ToggleLoop", "Playback", "Loop Whole Movie", "l"},
      {"orvelune::Minimize", "Window", "Minimize", "ctrl+m"},
      {"orvelune::Zoom", "Window", "Zoom", ""},
      {"orvelune::OpenRenderQueue", "Window", "ORVELUNE Render Queue", ""},
      {"orvelune::ShowSetupWindow", "Window", "ORVELUNE Setup", ""},
      {"orvelune::BringAllToFront", "Window", "Bring All to Front", ""},
      {"orvelune::ShowDeck", "Window", "Orvelune", ""},
      {"orvelune::OpenWorkflowGuide", "Help", "Workflow Guide…", ""},
      {"orvelune::OpenReferenceGuide", "Help", "Reference Guide…", ""},
      {"orvelune::ShowKeyboardShortcuts", "Help", "Keyboard Shortcuts…", ""},
      {"orvelune::OpenAcknowledgements", "Help", "Acknowledgements", ""},
      // Keys alone.
      {"orvelune::ShowKeyboardShortcutsFromKey", "", "", "question", false},
  };
  return table;
}

// The items of every menu of the bar of the window `title`, by label; a
// submenu's items as "Submenu/Item". Each true when enabled.
std::map<std::string, bool> items_of(const Ui& ui) {
  std::map<std::string, bool> items;
  for (const json* menu : ui.menus())
    for (const auto& item : (*menu)["children"])
      if (item["role"] == "menu item") items[label_of(item)] = !has_state(item, "disabled");
  return items;
}

TEST_F(CommandWalk, EveryItemOfTheMenuBarIsThereAndOnWhereItsCommandActs) {
  if (!has_tools) GTEST_SKIP() << "needs xdotool for the pointer and keys and ffmpeg for the clip";
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 4));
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
  ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);

  Program program(folder, {"--open", "clip.mp4", "--window-frame", "0,0,1280,800", "--preview-size", "64x48"},
                  "walk");
  // The signal that asks for a dump ends a program that does not listen for
  // it yet: the window first.
  for (int i = 0; i < 600 && program.running() && !run("xdotool search --onlyvisible --name '^Orvelune$'"); ++i)
    std::this_thread::sleep_for(100ms);
  // The engine may compile its kernels first.
  std::optional<Ui> ui = ui_of(program, folder, 60);
  ASSERT_TRUE(ui && ui->window("Orvelune")) << (program.running() ? "running " : "ended ") << program.err();
  // Until the deck has drawn its first pictures it answers late.
  for (int i = 0; i < 120 && ui->readings().at("time") == "absent"; ++i) {
    std::this_thread::sleep_for(500ms);
    ui = ui_of(program, folder);
    ASSERT_TRUE(ui) << program.err();
  }

  for (const Place place : {Place::Deck, Place::Setup}) {
    if (place == Place::Setup) {
      ASSERT_TRUE(ensure_setup(program));
    }
    std::map<std::string, bool> shown;
    for (const std::string menu : {"ORVELUNE", "File", "Edit", "View", "Looks", "Perform", "Playback", "Window", "Help"}) {
      std::string why;
      auto opened = open_menu(program, title_of(place), menu, why);
      ASSERT_TRUE(opened) << why;
      for (const auto& [label, enabled] : items_of(*opened)) shown[menu + " › " + label] = enabled;
      run("xdotool key Escape");
    }
    for (const Step& step : steps()) {
      if (step.menu.empty()) continue;
      const std::string label = step.item.substr(0, step.item.find('>'));
      const auto found = shown.find(step.menu + " › " + label);
      if (found == shown.end()) {
        ADD_FAILURE() << step.command << ": no item " << step.menu << " › " << label << " in " << title_of(place);
        continue;
      }
      const bool acts = place == Place::Deck ? step.in_deck : step.from_setup;
      EXPECT_EQ(found->second, acts) << step.menu << " › " << label << " in " << title_of(place);
    }
  }

  EXPECT_TRUE(program.running()) << program.err();
}

}  // namespace
