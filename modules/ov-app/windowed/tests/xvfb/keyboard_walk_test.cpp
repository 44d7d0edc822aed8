// The keyboard as a person uses it on the running program: each kind of
// focusable control is reached by a click or Tab and given its own keys,
// and every letter and digit typed into each text field arrives there. The
// interface dump tells what the control did and that no deck command fired
// meanwhile (the transport, the look, the picture's modes stay as they were).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "interface_person.hpp"
#include "program_under_test.hpp"
#include "screen_capture.hpp"

namespace ov::program_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// What the deck's commands change, read together: while a control or a
// field has the keys, none of it may move.
const std::vector<std::string> kDeckReadings = {"transport/play", "transport/loop", "transport/scrub", "simple/look",
                                                "monitor/split",  "monitor/hold-b", "monitor/original"};

class KeyboardWalk : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& args) {
    if (!run("command -v xdotool") || !run("command -v ffmpeg")) GTEST_SKIP() << "needs xdotool and ffmpeg";
    folder = fs::path(std::getenv("HOME")) / "keyboard-walk";
    fs::create_directories(folder);
    ASSERT_TRUE(make_clip(folder / "clip.mp4", 20));
    ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
    std::vector<std::string> words = args;
    for (auto& word : words)
      if (word == "CLIP") word = (folder / "clip.mp4").string();
    words.insert(words.end(), {"--window-frame", "0,0,1600,1050", "--preview-size", "64x48"});
    program = std::make_unique<Program>(folder, words, "keys");
    person = std::make_unique<Person>(*program, folder);
    program->wait_for_deck_window();
    const auto ready = [&] { return shown("simple/look") == "shown" ? "ready" : std::string("waiting"); };
    ASSERT_EQ(poll(ready, [](const std::string& now) { return now == "ready"; }, kPatience), "ready") << program->err();
  }

  // ---- Readings ----

  std::optional<Ui> ui() { return person->look(); }
  const json* node(const Ui& seen, const std::string& id, const std::string& title = kDeck) {
    const json* window = seen.window(title);
    return window ? by_id(*window, id) : nullptr;
  }
  std::string value(const std::string& id, const std::string& title = kDeck) {
    const auto seen = ui();
    const json* found = seen ? node(*seen, id, title) : nullptr;
    return found ? (*found)["value"].get<std::string>() : "absent";
  }
  std::string shown(const std::string& id, const std::string& title = kDeck) {
    const auto seen = ui();
    return seen && node(*seen, id, title) ? "shown" : "absent";
  }
  // The element that has the keyboard in `title`: its id and its value.
  std::string focused(const std::string& title = kDeck) {
    const auto seen = ui();
    const json* window = seen ? seen->window(title) : nullptr;
    const json* found = window ? find(*window, [](const json& n) { return has_state(n, "focused"); }) : nullptr;
    return found ? (*found)["id"].get<std::string>() + "=" + (*found)["value"].get<std::string>() : "nothing";
  }
  std::string deck_state() {
    const auto seen = ui();
    std::string state;
    for (const auto& id : kDeckReadings) {
      const json* found = seen ? node(*seen, id) : nullptr;
      state += id + "=" + (found ? (*found)["value"].get<std::string>() : "absent") + " ";
    }
    return state;
  }
  std::string settled(const std::function<std::string()>& reading, const std::string& want) {
    return poll(reading, [&](const std::string& now) { return now == want; }, kPatience);
  }
  // A reading once it has stopped changing.
  std::string steady(const std::function<std::string()>& reading) {
    std::string before = reading();
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(300ms);
      const std::string now = reading();
      if (now == before) return now;
      before = now;
    }
    return before;
  }

  void pause() {
    person->click_until(kDeck, "transport/play", [&] { return value("transport/play") == "Off"; });
    ASSERT_EQ(settled([&] { return value("transport/play"); }, "Off"), "Off");
  }

  // Types every letter and digit into the field that has the keys in
  // `title`, checks that they arrived whole and that the deck did nothing.
  void type_everything(const std::string& title, const std::string& field, const std::string& before) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(person->type(title, kLetters));
    EXPECT_EQ(settled([&] { return focused(title); }, field + "=" + kLetters), field + "=" + kLetters);
    EXPECT_EQ(deck_state(), before);
  }

  fs::path folder;
  std::unique_ptr<Program> program;
  std::unique_ptr<Person> person;
};

// Knobs clicked or reached with Tab turn with the arrows, Delete puts them
// back, Return opens a linked entry; keys press with Space and Return; a rack
// choice's list moves with the arrows; the deck's own fields keep every
// letter; the transport hears none of it.
TEST_F(KeyboardWalk, TheDecksControlsAndFieldsKeepTheirKeys) {
  start({"--open", "CLIP"});
  pause();
  const std::string quiet = steady([&] { return deck_state(); });

  struct Turn {
    const char* keys;
    const char* moves;  // "up", "down" or "home": where the value goes
  };
  const std::vector<Turn> turns = {{"Up", "up"}, {"Right", "up"}, {"Down", "down"}, {"Left", "down"}};
  for (const std::string knob : {"simple/halo/knob", "simple/bloom/knob"}) {
    SCOPED_TRACE(knob);
    const std::string home = value(knob);
    if (knob == "simple/halo/knob") {
      ASSERT_TRUE(person->click(kDeck, knob));
    } else {
      // The next knob, reached from the one before with Tab.
      ASSERT_TRUE(person->press(kDeck, "Tab"));
    }
    ASSERT_EQ(settled([&] { return focused().substr(0, knob.size()); }, knob), knob);
    for (const auto& turn : turns) {
      SCOPED_TRACE(turn.keys);
      const double before = std::atof(value(knob).c_str());
      ASSERT_TRUE(person->press(kDeck, turn.keys));
      const auto moved = [&] {
        const double now = std::atof(value(knob).c_str());
        return std::string(now > before ? "up" : now < before ? "down" : "still");
      };
      EXPECT_EQ(settled(moved, turn.moves), turn.moves);
      EXPECT_EQ(deck_state(), quiet);
    }
    ASSERT_TRUE(person->press(kDeck, "Up Up"));
    ASSERT_TRUE(person->press(kDeck, "Delete"));
    EXPECT_EQ(settled([&] { return value(knob); }, home), home);
    ASSERT_TRUE(person->press(kDeck, "Up BackSpace"));
    EXPECT_EQ(settled([&] { return value(knob); }, home), home);
    EXPECT_EQ(deck_state(), quiet);
  }

  // A key reached with Tab presses with Space and with Return, and Space
  // does not play the movie.
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  for (int i = 0; i < 80 && focused().rfind("monitor/split=", 0) != 0; ++i) ASSERT_TRUE(person->press(kDeck, "Tab"));
  ASSERT_EQ(focused(), "monitor/split=Off");
  ASSERT_TRUE(person->press(kDeck, "space"));
  EXPECT_EQ(settled([&] { return value("monitor/split"); }, "On"), "On");
  ASSERT_TRUE(person->press(kDeck, "Return"));
  EXPECT_EQ(settled([&] { return value("monitor/split"); }, "Off"), "Off");
  EXPECT_EQ(value("transport/play"), "Off");

  // A rack choice opens its list with Return, moves with the arrows, chooses
  // with Return and closes with Escape.
  const std::string tape = value("simple/tapeFormat/menu");
  ASSERT_TRUE(person->click(kDeck, "simple/tapeFormat/menu"));
  ASSERT_EQ(settled([&] { return shown("simple/tapeFormat/menu/list"); }, "shown"), "shown");
  ASSERT_TRUE(person->press(kDeck, "Down Return"));
  EXPECT_NE(steady([&] { return value("simple/tapeFormat/menu"); }), tape);
  EXPECT_EQ(shown("simple/tapeFormat/menu/list"), "absent");
  ASSERT_TRUE(person->click(kDeck, "simple/tapeFormat/menu"));
  ASSERT_EQ(settled([&] { return shown("simple/tapeFormat/menu/list"); }, "shown"), "shown");
  ASSERT_TRUE(person->press(kDeck, "Escape"));
  EXPECT_EQ(settled([&] { return shown("simple/tapeFormat/menu/list"); }, "absent"), "absent");
  const std::string chosen = steady([&] { return deck_state(); });

  // The deck's own text fields: the finder and the library's search.
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "ctrl+k"));
  ASSERT_EQ(settled([&] { return focused(); }, "palette/search="), "palette/search=");
  type_everything(kDeck, "palette/search", chosen);
  ASSERT_TRUE(person->press(kDeck, "Escape"));
  ASSERT_TRUE(person->click(kDeck, "library/search/editor"));
  type_everything(kDeck, "library/search/editor", chosen);

  // The inspector's knob, its linked entry, and digits typed into it.
  ASSERT_TRUE(person->press(kDeck, "ctrl+a BackSpace Escape"));
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "ctrl+2"));
  const std::string contrast = "inspector/preContrast/control";
  ASSERT_EQ(settled([&] { return shown(contrast); }, "shown"), "shown");
  const std::string full = steady([&] { return deck_state(); });
  ASSERT_TRUE(person->click(kDeck, contrast));
  const std::string start_value = value(contrast);
  ASSERT_TRUE(person->press(kDeck, "Up Right"));
  EXPECT_GT(std::atof(steady([&] { return value(contrast); }).c_str()), std::atof(start_value.c_str()));
  ASSERT_TRUE(person->press(kDeck, "Return"));
  ASSERT_EQ(settled([&] { return focused().substr(0, 36); }, "inspector/preContrast/numeric/editor"),
            "inspector/preContrast/numeric/editor");
  ASSERT_TRUE(person->type(kDeck, "1.5"));
  ASSERT_TRUE(person->press(kDeck, "Return"));
  EXPECT_EQ(settled([&] { return value(contrast); }, "1.500"), "1.500");
  EXPECT_EQ(settled([&] { return focused(); }, contrast + "=1.500"), contrast + "=1.500") << "Return gives the knob back";
  ASSERT_TRUE(person->press(kDeck, "Delete"));
  EXPECT_EQ(settled([&] { return value(contrast); }, "1.000"), "1.000");
  EXPECT_EQ(deck_state(), full);
  EXPECT_TRUE(program->running()) << program->err();
}

// Tab walks down a panel longer than the window: every control it reaches
// is scrolled into the panel's view, so the person sees what has the keys.
TEST_F(KeyboardWalk, TabShowsEveryControlItReachesInALongPanel) {
  start({"--open", "CLIP"});
  pause();
  ASSERT_TRUE(person->click(kDeck, "simple/halo/knob"));
  ASSERT_EQ(settled([&] { return focused().substr(0, 16); }, "simple/halo/knob"), "simple/halo/knob");
  // Where the focused element lies against the panel's view, once settled.
  const auto placed = [&] {
    const auto seen = ui();
    const json* window = seen ? seen->window(kDeck) : nullptr;
    const json* panel = window ? by_id(*window, "deck/right-column") : nullptr;
    const json* found = window ? find(*window, [](const json& n) { return has_state(n, "focused"); }) : nullptr;
    if (!panel || !found) return std::string("nothing");
    const int top = (*panel)["rect"]["y"], bottom = top + (*panel)["rect"]["height"].get<int>();
    const int y = (*found)["rect"]["y"], end = y + (*found)["rect"]["height"].get<int>();
    return (*found)["id"].get<std::string>() + (y >= top && end <= bottom ? " in view" : " out of view");
  };
  int reached = 0;
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(person->press(kDeck, "Tab"));
    const std::string now = steady(placed);
    if (now.rfind("simple/", 0) != 0) break;
    ++reached;
    EXPECT_EQ(now.substr(now.size() - 7), "in view") << now;
  }
  EXPECT_GE(reached, 12) << "Tab left the panel before its fold";
  EXPECT_TRUE(program->running()) << program->err();
}

// Tab goes once round the deck as it is laid out: each stop is a control a
// screen reader names, the movie's playhead among them, and the Modulation
// key takes its turn between Tap and the outputs key beside it.
TEST_F(KeyboardWalk, TabGoesRoundTheDeckByNamedControlsInTheirPlaces) {
  start({"--open", "CLIP"});
  pause();
  // The focused element: its id and name, "unnamed" when a screen reader
  // hears nothing there.
  const auto stop = [&] {
    const auto seen = ui();
    const json* window = seen ? seen->window(kDeck) : nullptr;
    const json* found = window ? find(*window, [](const json& n) { return has_state(n, "focused"); }) : nullptr;
    if (!found) return std::string("nothing");
    const std::string name = (*found)["name"];
    return (*found)["id"].get<std::string>() + (name.empty() ? " unnamed" : "");
  };
  std::vector<std::string> stops;
  std::string before = stop();
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(person->press(kDeck, "Tab"));
    // The interface may take a Tab late; one that moves nothing ends the walk.
    const std::string now = poll(stop, [&](const std::string& s) { return s != before; }, 30s);
    if (std::find(stops.begin(), stops.end(), now) != stops.end()) break;
    stops.push_back(before = now);
  }
  for (const auto& reached : stops) {
    EXPECT_EQ(reached.find(" unnamed"), std::string::npos) << reached;
    EXPECT_NE(reached, "nothing") << "a Tab stop outside every named control";
  }
  const auto at = [&](const std::string& id) { return std::find(stops.begin(), stops.end(), id) - stops.begin(); };
  const auto end = std::ptrdiff_t(stops.size());
  EXPECT_LT(at("transport/scrub"), end) << "Tab never reaches the playhead";
  ASSERT_LT(at("perform/toolbar-tap"), end);
  EXPECT_EQ(at("drawer/modulation"), at("perform/toolbar-tap") + 1);
  EXPECT_EQ(at("perform/outputs"), at("drawer/modulation") + 1);
  EXPECT_TRUE(program->running()) << program->err();
}

// With the focus on the picture, the text editing items of the Edit menu
// are there to choose, and a header key reached with Tab wears its ring.
TEST_F(KeyboardWalk, TheEditItemsAreOnAndAFocusedKeyShowsItsRing) {
  start({"--open", "CLIP"});
  pause();
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  std::string why;
  const auto opened = person->open_menu(kDeck, "Edit", why);
  ASSERT_TRUE(opened) << why;
  for (const json* menu : opened->menus())
    for (const auto& item : (*menu)["children"]) {
      const std::string label = label_of(item);
      if (item["role"] != "menu item" || label == "Undo" || label == "Redo") continue;
      EXPECT_FALSE(has_state(item, "disabled")) << label;
    }
  person->close_menus(true);

  // The ring lies 2 px outside the key: the row above the key changes when
  // the key takes the keyboard.
  const auto seen = ui();
  ASSERT_TRUE(seen);
  const json* key = node(*seen, "header/finder");
  ASSERT_NE(key, nullptr);
  const json& at = (*key)["rect"];
  const json& window = (*seen->window(kDeck))["rect"];
  const int x = window["x"].get<int>() + at["x"].get<int>();
  const int y = window["y"].get<int>() + at["y"].get<int>() - 2;
  const int width = at["width"].get<int>();
  const auto row = [&] { return screen_row(x + 4, y, width - 8); };
  const auto before = row();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  for (int i = 0; i < 40 && focused().rfind("header/finder=", 0) != 0; ++i) ASSERT_TRUE(person->press(kDeck, "Tab"));
  ASSERT_EQ(focused().rfind("header/finder=", 0), 0u);
  // The ring comes with the next paint, which a busy machine holds.
  EXPECT_TRUE(wait_for([&] { return row() != before; })) << "no ring above the focused key";
}

// The Modulation panel in its own window: a route's destination search and
// the new route's search keep every letter, typed at once after the click
// that opens them, and the deck's letter keys ("o" holds the original, "z"
// fits the picture) stay out of them.
TEST_F(KeyboardWalk, ThePanelWindowsSearchesKeepEveryLetter) {
  start({"--open", "CLIP"});
  pause();
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  ASSERT_EQ(settled([&] { return shown("modulation/recipe/0", kPanel); }, "shown"), "shown");
  ASSERT_TRUE(person->click(kPanel, "modulation/recipe/0"));
  ASSERT_EQ(settled([&] { return shown("modulation/look/1/target", kPanel); }, "shown"), "shown");
  const std::string quiet = steady([&] { return deck_state(); });

  for (const std::string opener : {"modulation/look/1/target", "modulation/add-route"}) {
    SCOPED_TRACE(opener);
    ASSERT_TRUE(person->click(kPanel, opener));
    type_everything(kPanel, "modulation/destination-search/editor", quiet);
    ASSERT_TRUE(person->press(kPanel, "Escape"));
    EXPECT_EQ(settled([&] { return shown("modulation/destination-search", kPanel); }, "absent"), "absent");
  }
  EXPECT_EQ(shown("preview/original-held"), "absent");
  EXPECT_TRUE(program->running()) << program->err();
}

// The detached Modulation panel by the keys alone: Tab rings its keys and
// cards in order, round its end and back with Shift+Tab; Space presses the
// ringed card, with nothing ringed nothing, and never reaches the movie's
// transport; a new route's "What drives it?" opens on its first row, takes
// the arrows, Escape closes it with the keys back on Add modulator, and
// Return chooses.
TEST_F(KeyboardWalk, TheModulationPanelIsWorkedByTheKeys) {
  start({"--open", "CLIP"});
  pause();
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  ASSERT_EQ(settled([&] { return shown("modulation/recipe/0", kPanel); }, "shown"), "shown");
  const auto on = [&] {
    const std::string now = focused(kPanel);
    return now.substr(0, now.find('='));
  };
  // The ring: the row of pixels just above the key changes when it takes the keys.
  const auto above = [&](const std::string& id) {
    const auto seen = ui();
    const json* window = seen ? seen->window(kPanel) : nullptr;
    const json* key = window ? by_id(*window, id) : nullptr;
    if (!key) return std::vector<std::uint8_t>{};
    const json& at = (*key)["rect"];
    return screen_row((*window)["rect"]["x"].get<int>() + at["x"].get<int>() + 4,
                      (*window)["rect"]["y"].get<int>() + at["y"].get<int>() - 2, at["width"].get<int>() - 8);
  };
  const auto unringed = above("modulation/add-route");
  ASSERT_FALSE(unringed.empty());
  // Nothing ringed yet: Space presses nothing, the movie stays paused.
  ASSERT_TRUE(person->press(kPanel, "space"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(value("transport/play"), "Off") << "Space reached the transport";
  for (const std::string stop : {"drawer/guide", "modulation/sound-chip", "modulation/add-route",
                                 "modulation/routes-menu", "modulation/recipe/0", "modulation/recipe/1",
                                 "modulation/recipe/2", "drawer/guide"}) {
    ASSERT_TRUE(person->press(kPanel, "Tab"));
    ASSERT_EQ(settled(on, stop), stop);
    if (stop == "modulation/add-route") {
      EXPECT_TRUE(wait_for([&] { return above(stop) != unringed; })) << "no ring round the key with the keys";
    }
  }
  ASSERT_TRUE(person->press(kPanel, "shift+Tab"));
  ASSERT_EQ(settled(on, "modulation/recipe/2"), "modulation/recipe/2");
  ASSERT_TRUE(person->press(kPanel, "space"));
  EXPECT_EQ(settled([&] { return shown("modulation/route/look/1", kPanel); }, "shown"), "shown") << "the card adds its route";
  EXPECT_EQ(value("transport/play"), "Off") << "Space stays in the panel";

  for (int i = 0; i < 30 && on() != "modulation/add-route"; ++i) ASSERT_TRUE(person->press(kPanel, "Tab"));
  ASSERT_EQ(on(), "modulation/add-route");
  const auto what_drives_it = [&] {
    ASSERT_TRUE(person->press(kPanel, "Return"));
    ASSERT_EQ(settled(on, "modulation/destination-search/editor"), "modulation/destination-search/editor");
    ASSERT_TRUE(person->type(kPanel, "glow"));
    ASSERT_TRUE(person->press(kPanel, "Return"));
    ASSERT_EQ(settled(on, "modulation/add-source/0"), "modulation/add-source/0");
  };
  what_drives_it();
  ASSERT_TRUE(person->press(kPanel, "Down"));
  EXPECT_EQ(settled(on, "modulation/add-source/1"), "modulation/add-source/1");
  ASSERT_TRUE(person->press(kPanel, "Escape"));
  EXPECT_EQ(settled([&] { return shown("modulation/add-source", kPanel); }, "absent"), "absent");
  EXPECT_EQ(settled(on, "modulation/add-route"), "modulation/add-route") << "the keys go back where they came from";

  what_drives_it();
  ASSERT_TRUE(person->press(kPanel, "Down Down Return"));
  EXPECT_EQ(settled([&] { return shown("modulation/add-source", kPanel); }, "absent"), "absent");
  EXPECT_EQ(settled([&] { return value("modulation/look/3/source", kPanel); }, "Bass"), "Bass") << "Audio band";
  EXPECT_EQ(value("transport/play"), "Off");
  EXPECT_TRUE(program->running()) << program->err();
}

// With no picture the idle card's keys come first on Tab, and its live key
// opens the source picker by Return and by a click, as the Input key does;
// the arrows move through the picker either way.
TEST_F(KeyboardWalk, TheIdleCardsKeysComeFirstAndOpenThePicker) {
  start({});
  ASSERT_EQ(settled([&] { return shown("live"); }, "shown"), "shown");
  ASSERT_TRUE(person->press(kDeck, "Tab"));
  EXPECT_EQ(settled([&] { return focused(); }, "open="), "open=");
  ASSERT_TRUE(person->press(kDeck, "Tab"));
  ASSERT_EQ(settled([&] { return focused(); }, "live="), "live=");
  ASSERT_TRUE(person->press(kDeck, "Return"));
  EXPECT_EQ(settled([&] { return shown("source/picker"); }, "shown"), "shown");
  ASSERT_TRUE(person->press(kDeck, "Escape"));
  ASSERT_EQ(settled([&] { return shown("source/picker"); }, "absent"), "absent");
  ASSERT_TRUE(person->click(kDeck, "live"));
  EXPECT_EQ(settled([&] { return shown("source/picker"); }, "shown"), "shown");
  // Opened by the pointer, the popover holds the keys: Down goes on into
  // the picker, as in a menu.
  ASSERT_TRUE(person->press(kDeck, "Down"));
  const auto on = [&] {
    const std::string now = focused();
    return now.substr(0, now.find('='));
  };
  EXPECT_EQ(settled(on, "source/file"), "source/file");
  EXPECT_TRUE(program->running()) << program->err();
}

}  // namespace
}  // namespace ov::program_test
