// The running window as a screen reader or voice control meets it: read
// through the desktop's accessibility service (AT-SPI, on the private session
// bus this binary runs under), every adjustable control is named, takes a
// value and steps, and what it moves is what its own keys and drags move:
// the model (the interface dump says so), the undo history and the picture.
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

// A reference to an accessible object of the bus.
struct Ref {
  explicit Ref(AtspiAccessible* object = nullptr) : object(object) {}
  Ref(const Ref& other) : object(other.object) {
    if (object) g_object_ref(object);
  }
  Ref& operator=(Ref other) {
    std::swap(object, other.object);
    return *this;
  }
  ~Ref() {
    if (object) g_object_unref(object);
  }
  AtspiAccessible* object;
};

std::string text_of(gchar* text) {
  std::string kept = text ? text : "";
  g_free(text);
  return kept;
}
std::string name_of(AtspiAccessible* object) { return text_of(atspi_accessible_get_name(object, nullptr)); }

bool has(AtspiAccessible* object, AtspiStateType state) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool found = states && atspi_state_set_contains(states, state);
  if (states) g_object_unref(states);
  return found;
}

// Every showing object of `role` below `object`.
void collect_role(AtspiAccessible* object, AtspiRole role, std::vector<Ref>& found, int depth = 0) {
  if (depth > 60) return;
  const int count = atspi_accessible_get_child_count(object, nullptr);
  for (int i = 0; i < count; ++i) {
    Ref child(atspi_accessible_get_child_at_index(object, i, nullptr));
    if (!child.object || !has(child.object, ATSPI_STATE_SHOWING)) continue;
    if (atspi_accessible_get_role(child.object, nullptr) == role) found.push_back(child);
    collect_role(child.object, role, found, depth + 1);
  }
}

// The showing object below `object` that has the keyboard focus.
Ref focused_below(AtspiAccessible* object, int depth = 0) {
  if (depth > 60) return Ref();
  const int count = atspi_accessible_get_child_count(object, nullptr);
  for (int i = 0; i < count; ++i) {
    Ref child(atspi_accessible_get_child_at_index(object, i, nullptr));
    if (!child.object || !has(child.object, ATSPI_STATE_SHOWING)) continue;
    if (has(child.object, ATSPI_STATE_FOCUSED)) return child;
    if (Ref inner = focused_below(child.object, depth + 1); inner.object) return inner;
  }
  return Ref();
}

struct Number {
  double value = NAN, min = NAN, max = NAN, step = NAN;
};
Number number_of(AtspiAccessible* object) {
  AtspiValue* value = atspi_accessible_get_value_iface(object);
  if (!value) return {};
  Number n{atspi_value_get_current_value(value, nullptr), atspi_value_get_minimum_value(value, nullptr),
           atspi_value_get_maximum_value(value, nullptr), atspi_value_get_minimum_increment(value, nullptr)};
  g_object_unref(value);
  return n;
}
bool set_number(AtspiAccessible* object, double number) {
  AtspiValue* value = atspi_accessible_get_value_iface(object);
  if (!value) return false;
  const bool set = atspi_value_set_current_value(value, number, nullptr);
  g_object_unref(value);
  return set;
}
bool act(AtspiAccessible* object, const std::string& name) {
  AtspiAction* action = atspi_accessible_get_action_iface(object);
  if (!action) return false;
  bool done = false;
  const int count = atspi_action_get_n_actions(action, nullptr);
  for (int i = 0; i < count && !done; ++i)
    if (text_of(atspi_action_get_action_name(action, i, nullptr)) == name) done = atspi_action_do_action(action, i, nullptr);
  g_object_unref(action);
  return done;
}

// The objects the desktop is told take the focus, in order, as a screen
// reader hears them: their role and name, as `push button "Play"`; and the
// last of them.
class FocusListener {
 public:
  FocusListener() {
    listener_ = atspi_event_listener_new(heard, this, nullptr);
    for (const char* kind : kKinds) atspi_event_listener_register(listener_, kind, nullptr);
  }
  ~FocusListener() {
    for (const char* kind : kKinds) atspi_event_listener_deregister(listener_, kind, nullptr);
    g_object_unref(listener_);
  }
  // Forgets what was heard so far.
  void clear() {
    pump();
    heard_.clear();
    source_ = Ref();
  }
  // Waits until the last thing heard `matches`.
  bool hears(const std::function<bool(const std::string&)>& matches) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      pump();
      if (!heard_.empty() && matches(heard_.back())) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::string last() const { return heard_.empty() ? "nothing" : heard_.back(); }
  // Everything heard since the last clear(), in order.
  const std::vector<std::string>& all() {
    pump();
    return heard_;
  }
  Ref last_source() {
    pump();
    return source_;
  }

 private:
  static constexpr const char* kKinds[] = {"object:state-changed:focused", "focus:"};
  static void pump() {
    while (g_main_context_iteration(nullptr, false)) {
    }
  }
  static void heard(AtspiEvent* event, void* self) {
    auto& listener = *static_cast<FocusListener*>(self);
    auto& heard = listener.heard_;
    const bool gained = std::string(event->type).starts_with("focus") || event->detail1 == 1;
    if (gained && event->source) {
      listener.source_ = Ref(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
      const std::string now = text_of(atspi_accessible_get_role_name(event->source, nullptr)) + " \"" +
                              name_of(event->source) + "\"";
      if (heard.empty() || heard.back() != now) heard.push_back(now);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }

  AtspiEventListener* listener_;
  std::vector<std::string> heard_;
  Ref source_;
};

// The changes of name and of description the desktop is told of, as a
// screen reader that keeps what it read learns of them, by source.
class TextChangeListener {
 public:
  TextChangeListener() {
    listener_ = atspi_event_listener_new(heard, this, nullptr);
    for (const char* kind : kKinds) atspi_event_listener_register(listener_, kind, nullptr);
  }
  ~TextChangeListener() {
    for (const char* kind : kKinds) atspi_event_listener_deregister(listener_, kind, nullptr);
    g_object_unref(listener_);
  }
  // How often `source` was told its name changed.
  std::size_t names_told(AtspiAccessible* source) {
    pump();
    return std::size_t(std::count_if(changes_.begin(), changes_.end(),
                                     [&](const Change& c) { return c.name && c.source.object == source; }));
  }
  // The sources told more than once of a change of the same kind, each as
  // "role "name": N names" (or descriptions).
  std::vector<std::string> told_again() {
    pump();
    std::vector<std::string> again;
    std::vector<std::pair<AtspiAccessible*, bool>> done;
    for (const Change& change : changes_) {
      const std::pair key{change.source.object, change.name};
      if (std::find(done.begin(), done.end(), key) != done.end()) continue;
      done.push_back(key);
      const auto times = std::count_if(changes_.begin(), changes_.end(), [&](const Change& c) {
        return c.source.object == key.first && c.name == key.second;
      });
      if (times > 1)
        again.push_back(text_of(atspi_accessible_get_role_name(key.first, nullptr)) + " \"" + name_of(key.first) +
                        "\": " + std::to_string(times) + (key.second ? " names" : " descriptions"));
    }
    return again;
  }

 private:
  struct Change {
    Ref source;
    bool name;
  };
  static constexpr const char* kKinds[] = {"object:property-change:accessible-name",
                                           "object:property-change:accessible-description"};
  static void pump() {
    while (g_main_context_iteration(nullptr, false)) {
    }
  }
  static void heard(AtspiEvent* event, void* self) {
    if (event->source)
      static_cast<TextChangeListener*>(self)->changes_.push_back(
          {Ref(static_cast<AtspiAccessible*>(g_object_ref(event->source))),
           std::string(event->type).ends_with("accessible-name")});
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }

  AtspiEventListener* listener_;
  std::vector<Change> changes_;
};

// Waits until `reading` holds, as a person waits for the screen to follow.
bool eventually(const std::function<bool()>& reading) { return wait_for(reading); }

class Accessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run("command -v xdotool") || !run("command -v ffmpeg")) GTEST_SKIP() << "needs xdotool and ffmpeg";
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a session bus (dbus-run-session)";
    folder = fs::path(std::getenv("HOME")) / "accessibility";
    fs::create_directories(folder);
    ASSERT_TRUE(make_clip(folder / "clip.mp4", 20));
    ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
    // The toolkit's bridge speaks only to a desktop that asked for it.
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    ASSERT_EQ(atspi_init(), 0);
    // A question to the program waits for its interface thread, which a busy
    // machine can hold for seconds: the library's 0.8 s would read a name
    // or a role as none.
    atspi_set_timeout(60000, -1);
    program = std::make_unique<Program>(folder,
                                        std::vector<std::string>{"--open", (folder / "clip.mp4").string(),
                                                                 "--window-frame", "0,0,1600,1050", "--preview-size",
                                                                 "64x48"},
                                        "a11y");
    person = std::make_unique<Person>(*program, folder);
    ASSERT_TRUE(wait_for([&] { return !program->running() || window().object != nullptr; })) << program->err();
    ASSERT_NE(window().object, nullptr) << program->err();
    // Paused, so that only what the test does changes the picture.
    const auto ui = person->look(60);
    ASSERT_TRUE(ui && ui->window(kDeck));
    ASSERT_TRUE(person->click_until(kDeck, "transport/play", [&] { return value("transport/play") == "Off"; }));
  }
  void TearDown() override {
    person.reset();
    program.reset();
  }

  // The deck's window on the bus.
  Ref window() { return window_named(kDeck); }
  // The program's window titled `title` on the bus; any window for "".
  Ref window_named(const std::string& title) {
    // The desktop learns of new applications from the bus's signals, which
    // wait for the main loop.
    while (g_main_context_iteration(nullptr, false)) {
    }
    Ref desktop(atspi_get_desktop(0));
    // Asked again each time: an application that joined after the first
    // look is missing from the kept list of children.
    atspi_accessible_set_cache_mask(desktop.object, ATSPI_CACHE_NONE);
    atspi_accessible_clear_cache(desktop.object);
    const int apps = atspi_accessible_get_child_count(desktop.object, nullptr);
    for (int a = 0; a < apps; ++a) {
      Ref app(atspi_accessible_get_child_at_index(desktop.object, a, nullptr));
      if (!app.object || atspi_accessible_get_process_id(app.object, nullptr) != guint(program->pid())) continue;
      atspi_accessible_set_cache_mask(app.object, ATSPI_CACHE_NONE);
      const int windows = atspi_accessible_get_child_count(app.object, nullptr);
      for (int w = 0; w < windows; ++w) {
        Ref window(atspi_accessible_get_child_at_index(app.object, w, nullptr));
        if (window.object && (title.empty() || name_of(window.object) == title)) return window;
      }
    }
    return Ref();
  }
  std::vector<Ref> sliders(const std::string& title = kDeck) {
    std::vector<Ref> found;
    const Ref shown = window_named(title);
    if (shown.object) collect_role(shown.object, ATSPI_ROLE_SLIDER, found);
    return found;
  }
  // The slider named `name`, once the window on the bus shows it: a busy
  // machine builds the window's tree late.
  Ref slider(const std::string& name) {
    Ref chosen;
    eventually([&] {
      for (auto& found : sliders())
        if (name_of(found.object) == name) chosen = std::move(found);
      return chosen.object != nullptr;
    });
    return chosen;
  }
  std::string value(const std::string& id) {
    const auto ui = person->look();
    const json* window = ui ? ui->window(kDeck) : nullptr;
    const json* node = window ? by_id(*window, id) : nullptr;
    return node ? (*node)["value"].get<std::string>() : "absent";
  }
  std::vector<std::uint8_t> picture() {
    const auto ui = person->look();
    const json* window = ui ? ui->window(kDeck) : nullptr;
    const json* node = window ? by_id(*window, "monitor/picture") : nullptr;
    if (!node) return {};
    const json& at = (*node)["rect"];
    return screen_area((*window)["rect"]["x"].get<int>() + at["x"].get<int>(),
                       (*window)["rect"]["y"].get<int>() + at["y"].get<int>(), at["width"].get<int>(),
                       at["height"].get<int>());
  }

  fs::path folder;
  std::unique_ptr<Program> program;
  std::unique_ptr<Person> person;
};

// In the deck and in the Modulation panel's own window, with a route.
TEST_F(Accessibility, EveryAdjustableControlIsNamedTakesAValueAndSteps) {
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  const std::string& panel = kPanel;
  ASSERT_TRUE(eventually([&] { return person->click(panel, "modulation/recipe/0"); }));
  ASSERT_TRUE(eventually([&] { return !sliders(panel).empty(); }));
  auto all = sliders();
  ASSERT_GT(all.size(), 10u);
  for (auto& control : sliders(panel)) all.push_back(control);
  for (const auto& control : all) {
    const std::string name = name_of(control.object);
    SCOPED_TRACE(name);
    EXPECT_FALSE(name.empty());
    if (!has(control.object, ATSPI_STATE_ENABLED)) continue;
    const Number before = number_of(control.object);
    ASSERT_FALSE(std::isnan(before.value)) << "no value";
    ASSERT_LT(before.min, before.max);
    // A step up, or down from the top: through the value, as a screen
    // reader's arrow keys do.
    const double step = before.step > 0 ? before.step : (before.max - before.min) / 20;
    const double target = before.value + step <= before.max ? before.value + step : before.value - step;
    ASSERT_TRUE(set_number(control.object, target));
    EXPECT_TRUE(eventually([&] { return std::abs(number_of(control.object).value - target) <= step / 2; }))
        << "asked " << target << ", stays " << number_of(control.object).value;
  }
}

// The detached Modulation panel as a screen reader follows it: Tab takes
// the focus onto its named keys, not the panel itself, and a route's chips
// and amount are heard as the panel shows them.
TEST_F(Accessibility, ThePanelsKeysTakeTheFocusAndItsRouteIsHeardAsShown) {
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  ASSERT_TRUE(eventually([&] { return window_named(kPanel).object != nullptr; }));
  const auto focused = [&] {
    const Ref panel = window_named(kPanel);
    const Ref found = panel.object ? focused_below(panel.object) : Ref();
    return found.object ? name_of(found.object) : std::string("nothing");
  };
  for (const std::string name : {"Modulation guide", "Session sound", "Add modulator"}) {
    ASSERT_TRUE(person->press(kPanel, "Tab"));
    EXPECT_TRUE(eventually([&] { return focused() == name; })) << "focus on " << focused() << ", not " << name;
  }

  ASSERT_TRUE(person->click(kPanel, "modulation/recipe/0"));
  ASSERT_TRUE(eventually([&] { return !sliders(kPanel).empty(); }));
  const auto shown = [&](const std::string& id) {
    const auto ui = person->look();
    const json* window = ui ? ui->window(kPanel) : nullptr;
    const json* node = window ? by_id(*window, id) : nullptr;
    return node ? (*node)["value"].get<std::string>() : std::string("absent");
  };
  // "±0.75", "+0.045" or "−0.30" as a number.
  const auto number = [](std::string text) {
    const bool negative = text.rfind("\u2212", 0) == 0 || text.rfind("-", 0) == 0;
    const auto digits = text.find_first_of("0123456789");
    const double size = digits == std::string::npos ? NAN : std::atof(text.c_str() + digits);
    return negative ? -size : size;
  };
  Ref amount;
  for (auto& found : sliders(kPanel))
    if (name_of(found.object) == "Modulation Amount") amount = found;
  ASSERT_NE(amount.object, nullptr);
  const std::string amount_shown = shown("modulation/look/1/amount");
  EXPECT_NEAR(number_of(amount.object).value, number(amount_shown), 1e-6) << "the panel shows " << amount_shown;

  std::vector<Ref> buttons;
  collect_role(window_named(kPanel).object, ATSPI_ROLE_PUSH_BUTTON, buttons);
  for (const auto& [name, id] : {std::pair{"Source", "modulation/look/1/source"},
                                 std::pair{"Destination", "modulation/look/1/target"}}) {
    SCOPED_TRACE(name);
    const auto chip = std::find_if(buttons.begin(), buttons.end(), [&](const Ref& b) { return name_of(b.object) == name; });
    ASSERT_NE(chip, buttons.end());
    EXPECT_EQ(text_of(atspi_accessible_get_description(chip->object, nullptr)), shown(id));
  }
}

// The knobs the person asked for, set through the value and stepped by the
// actions; the model, the undo history and the picture follow.
TEST_F(Accessibility, AKnobsValueMovesTheModelTheHistoryAndThePicture) {
  struct Case {
    const char* name;
    const char* id;
  };
  for (const Case c : {Case{"Mix", "simple/intensity/knob"}, Case{"Bloom", "simple/bloom/knob"},
                       Case{"Color", "simple/color/knob"}}) {
    SCOPED_TRACE(c.name);
    const Ref knob = slider(c.name);
    ASSERT_NE(knob.object, nullptr);
    const Number before = number_of(knob.object);
    const std::string shown = value(c.id);
    const auto seen = picture();
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(set_number(knob.object, 0.25));
    EXPECT_TRUE(eventually([&] { return std::abs(number_of(knob.object).value - 0.25) < 1e-6; }))
        << "stays " << number_of(knob.object).value;
    EXPECT_TRUE(eventually([&] { return value(c.id) != shown; })) << "the dump still reads " << shown;
    EXPECT_TRUE(eventually([&] { return picture() != seen; })) << "the picture stays as it was";
    ASSERT_TRUE(act(knob.object, "Increase"));
    EXPECT_TRUE(eventually([&] { return number_of(knob.object).value > 0.25; }));
    // Two steps back in the history: the increase, then the value set.
    ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
    ASSERT_TRUE(person->press(kDeck, "ctrl+z ctrl+z"));
    EXPECT_TRUE(eventually([&] { return std::abs(number_of(knob.object).value - before.value) < 1e-6; }))
        << "undone to " << number_of(knob.object).value << ", was " << before.value;
  }
}

// The keys of the clock's popover drawn with a glyph alone: a screen reader
// hears what each does, not the name a bare arrow or sign falls back to.
TEST_F(Accessibility, TheClocksGlyphKeysAreHeardByWhatTheyDo) {
  ASSERT_TRUE(person->click(kDeck, "perform/clock"));
  const auto popover = [&] {
    std::vector<Ref> dialogs;
    const Ref shown = window();
    if (shown.object) collect_role(shown.object, ATSPI_ROLE_DIALOG, dialogs);
    for (auto& dialog : dialogs)
      if (name_of(dialog.object) == "Tempo, sound source and tap timing") return dialog;
    return Ref();
  };
  ASSERT_TRUE(eventually([&] { return popover().object != nullptr; }));
  std::vector<Ref> buttons;
  collect_role(popover().object, ATSPI_ROLE_PUSH_BUTTON, buttons);
  ASSERT_GE(buttons.size(), 8u);
  std::vector<std::string> names;
  for (const auto& button : buttons) names.push_back(name_of(button.object));
  for (const char* fallback : {"Increase", "Decrease", "Previous", "Next"})
    EXPECT_EQ(std::count(names.begin(), names.end(), fallback), 0) << fallback;
  for (const char* name : {"Slower", "Faster", "Nudge beat earlier", "Nudge beat later", "Half tempo", "Double tempo"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
}

// Opened under the detached panel, the clock's popover is a pop-up window of
// its own in front of it: a screen reader, which meets a pop-up window by
// the focus moving into it, hears the dialog it is, named by its title, and
// its keys.
TEST_F(Accessibility, APopoverOverThePanelIsStillADialogWithItsKeys) {
  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+o"));
  ASSERT_TRUE(eventually([&] { return window_named(kPanel).object != nullptr; }));
  const std::string title = "Tempo, sound source and tap timing";
  FocusListener heard;
  // The dialog the focus lies in, from where the focus moved to.
  const auto dialog = [&] {
    for (Ref at = heard.last_source(); at.object; at = Ref(atspi_accessible_get_parent(at.object, nullptr)))
      if (atspi_accessible_get_role(at.object, nullptr) == ATSPI_ROLE_DIALOG) return at;
    return Ref();
  };
  const auto popover_rect = [&]() -> std::optional<std::array<int, 4>> {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* node = deck ? find(*deck, [&](const json& n) { return n.value("name", "") == title; }) : nullptr;
    if (!node) return std::nullopt;
    return std::array<int, 4>{(*deck)["rect"]["x"].get<int>() + (*node)["rect"]["x"].get<int>(),
                              (*deck)["rect"]["y"].get<int>() + (*node)["rect"]["y"].get<int>(),
                              (*node)["rect"]["width"].get<int>(), (*node)["rect"]["height"].get<int>()};
  };
  // Where it opens, read with the panel clear of it; the panel then covers
  // its upper right, clear of the clock below it.
  ASSERT_TRUE(person->click(kDeck, "perform/clock"));
  ASSERT_TRUE(eventually([&] { return popover_rect().has_value(); }));
  const auto [x, y, width, height] = *popover_rect();
  ASSERT_TRUE(person->press_here("Escape"));
  ASSERT_TRUE(eventually([&] { return !popover_rect().has_value(); }));
  const auto ui = person->look();
  const json* panel = ui ? ui->window(kPanel) : nullptr;
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(person->move(kPanel, x + width / 2, std::max(0, y + height / 2 - (*panel)["rect"]["height"].get<int>())));
  ASSERT_TRUE(person->raise(kPanel));
  ASSERT_TRUE(person->shows_at(kPanel, x + width - 4, y + 4));

  heard.clear();
  ASSERT_TRUE(person->click(kDeck, "perform/clock"));
  ASSERT_TRUE(eventually([&] { return dialog().object != nullptr; })) << "the focus moved into no dialog";
  const Ref found = dialog();
  EXPECT_EQ(name_of(found.object), title);
  EXPECT_FALSE(person->shows_at(kPanel, x + width - 4, y + 4)) << "the popover lies under the panel";
  std::vector<Ref> buttons;
  collect_role(found.object, ATSPI_ROLE_PUSH_BUTTON, buttons);
  std::vector<std::string> names;
  for (const auto& button : buttons) names.push_back(name_of(button.object));
  for (const char* name : {"Slower", "Faster", "Half tempo", "Double tempo"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
}

// The library's resize groove and the movie's playhead take a value too.
TEST_F(Accessibility, TheGrooveAndThePlayheadTakeAValue) {
  const Ref groove = slider("Resize library");
  ASSERT_NE(groove.object, nullptr);
  ASSERT_TRUE(set_number(groove.object, 336));
  EXPECT_TRUE(eventually([&] { return std::abs(number_of(groove.object).value - 336) < 0.5; }))
      << "stays " << number_of(groove.object).value;

  const Ref playhead = slider("Movie playhead");
  ASSERT_NE(playhead.object, nullptr);
  const Number movie = number_of(playhead.object);
  ASSERT_FALSE(std::isnan(movie.value)) << "the playhead answers no value";
  EXPECT_EQ(movie.min, 0);
  EXPECT_NEAR(movie.max, 20, 0.5);
  ASSERT_TRUE(set_number(playhead.object, 5));
  EXPECT_TRUE(eventually([&] { return value("transport/scrub") == "00:00:05:00"; })) << value("transport/scrub");
  EXPECT_TRUE(eventually([&] { return std::abs(number_of(playhead.object).value - 5) < 0.05; }));
  EXPECT_TRUE(program->running()) << program->err();
}

// The pad's menu as a screen reader follows it: each row Down lights is
// heard by its name, and Escape closes it.
TEST_F(Accessibility, TheMenusLitRowIsHeardAndEscapeGivesTheKeysBack) {
  ASSERT_EQ(person->choose(kDeck, "Perform › Add Current Look to Session"), "");
  const auto is_pad = [](const json& n) {
    return n["id"].get<std::string>().starts_with("perform/set-strip/pads") &&
           n["name"].get<std::string>().starts_with("Session look 1,");
  };
  ASSERT_TRUE(eventually([&] {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    return deck && find(*deck, is_pad);
  }));
  const auto focused_in_deck = [&] {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* menu = deck ? by_id(*deck, "perform/set-strip/menu") : nullptr;
    if (menu) return std::string("the menu");
    const json* found = deck ? find(*deck, [](const json& n) { return has_state(n, "focused"); }) : nullptr;
    return found ? (*found)["name"].get<std::string>() : std::string("nothing");
  };
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  const std::string before = focused_in_deck();
  FocusListener heard;
  ASSERT_TRUE(person->context_click(kDeck, is_pad));
  // The menu's rows a person can choose, in order.
  std::vector<std::string> rows;
  ASSERT_TRUE(eventually([&] {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* menu = deck ? by_id(*deck, "perform/set-strip/menu") : nullptr;
    if (!menu) return false;
    rows.clear();
    const std::function<void(const json&)> gather = [&](const json& n) {
      if (n["role"] == "menu item" && !has_state(n, "disabled")) rows.push_back(n["name"]);
      for (const auto& child : n["children"]) gather(child);
    };
    gather(*menu);
    return rows.size() >= 2;
  }));
  heard.clear();
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(rows[i]);
    ASSERT_TRUE(person->press_here("Down"));
    EXPECT_TRUE(heard.hears([&](const std::string& now) { return now == "menu item \"" + rows[i] + "\""; }))
        << "heard " << heard.last();
  }

  // A menu opened by the pointer gives the keyboard back to what had it,
  // as a desktop's menus do: a press on a pad never takes it.
  ASSERT_TRUE(person->press_here("Escape"));
  std::string now;
  EXPECT_TRUE(eventually([&] { return (now = focused_in_deck()) == before; }))
      << "the keyboard is on " << now << ", not back on " << before;
  EXPECT_TRUE(program->running()) << program->err();
}

// The export review as a screen reader meets it: what takes the focus as it
// opens is heard as the sheet it is, by its title, and Tab goes on to a
// named control.
TEST_F(Accessibility, TheExportReviewIsHeardByItsTitle) {
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  FocusListener heard;
  // The desktop tells the program of a new listener in its own time, which
  // on a busy machine comes after the review has opened: the keys move
  // until the program is heard, and only then is the review asked for.
  ASSERT_TRUE(eventually([&] { return person->press(kDeck, "Tab") && !heard.all().empty(); }));
  heard.clear();
  const std::string review = "dialog \"Export Movie\"";
  ASSERT_TRUE(person->press(kDeck, "ctrl+r"));
  EXPECT_TRUE(heard.hears([&](const std::string& now) { return now == review; })) << "heard " << heard.last();
  ASSERT_TRUE(person->press(kDeck, "Tab"));
  EXPECT_TRUE(heard.hears([&](const std::string& now) { return now != review; })) << "heard " << heard.last();
  EXPECT_EQ(heard.last().find("\"\""), std::string::npos) << "an unnamed stop: " << heard.last();
  EXPECT_EQ(heard.last().find("filler"), std::string::npos) << heard.last();
  ASSERT_TRUE(person->press(kDeck, "Escape"));
  EXPECT_TRUE(eventually([&] {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    return deck && !by_id(*deck, "export/choose");
  })) << "Escape left the review open";
  EXPECT_TRUE(program->running()) << program->err();
}

// The two guides as someone without a pointer meets them: the window's
// first focus is heard as the guide, Tab lights its first key, Return
// presses the key lit, and Page Down scrolls the page.
TEST_F(Accessibility, TheGuidesAreHeardWalkedAndPressedByKeyboard) {
  const auto in = [&](const std::string& title, const std::function<bool(const json&)>& matches) -> std::optional<json> {
    const auto ui = person->look();
    const json* window = ui ? ui->window(title) : nullptr;
    const json* node = window ? find(*window, matches) : nullptr;
    if (!node) return std::nullopt;
    return *node;
  };
  const auto named = [](std::string name) { return [name](const json& n) { return n.value("name", "") == name; }; };
  struct Case {
    std::string item, title, page, first_key;
  };
  for (const Case& c : {Case{"Help › Workflow Guide…", kWorkflow, "Workflow guide", "Choose footage…"},
                        Case{"Help › Reference Guide…", kReference, "Reference guide", "Choose reference…"}}) {
    SCOPED_TRACE(c.title);
    FocusListener heard;
    ASSERT_EQ(person->choose(kDeck, c.item), "");
    ASSERT_TRUE(eventually([&] { return window_named(c.title).object != nullptr; }));
    ASSERT_TRUE(person->focus(c.title));
    EXPECT_TRUE(heard.hears([&](const std::string& now) { return now == "panel \"" + c.page + "\""; }))
        << "heard " << heard.last();
    ASSERT_TRUE(person->press(c.title, "Tab"));
    EXPECT_TRUE(heard.hears([&](const std::string& now) { return now == "push button \"" + c.first_key + "\""; }))
        << "heard " << heard.last();
    if (c.title == kWorkflow) {
      ASSERT_TRUE(person->press(c.title, "Tab Tab"));
      ASSERT_TRUE(heard.hears([](const std::string& now) { return now == "push button \"Apply Mono Promo\""; }))
          << "heard " << heard.last();
      ASSERT_TRUE(person->press(c.title, "Return"));
      EXPECT_TRUE(eventually([&] { return in(c.title, named("Current look: Mono Promo")).has_value(); }))
          << "Return applied no look";
      const auto top = [&] {
        const auto key = in(c.title, [](const json& n) { return n["id"] == "workflow/show-modulation"; });
        return key ? (*key)["rect"]["y"].get<int>() : -1;
      };
      const int before = top();
      ASSERT_GE(before, 0);
      ASSERT_TRUE(person->press(c.title, "Next"));
      EXPECT_TRUE(eventually([&] { return top() >= 0 && top() < before; })) << "the page stays where it was";
    }
    ASSERT_TRUE(person->press(c.title, "ctrl+w"));
    ASSERT_TRUE(eventually([&] { return window_named(c.title).object == nullptr; }));
  }
  EXPECT_TRUE(program->running()) << program->err();
}

// The stops a screen reader heard as nothing, or as a bare value, each
// heard now by its role and name: the first focus of the side windows and
// of the shortcut sheet (and Tab in it reaches its key without passing the
// deck's), the Save Look name field, the export review's seam keys as
// options with the one that holds checked, the set row a popover hands the
// keyboard back to (the auto-advance settings'), and the row the keys light
// in the Browse list. Escape leaves MIDI learn.
TEST_F(Accessibility, TheMendedStopsAreHeardByRoleAndName) {
  FocusListener heard;
  const auto hears = [&](const std::string& wanted) {
    return heard.hears([&](const std::string& now) { return now == wanted; });
  };
  const auto shown = [&](const std::string& id) {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    return deck && by_id(*deck, id);
  };
  struct Side {
    std::string open_item, title, heard;
  };
  for (const Side& c : {Side{"File › Render Queue…", kQueue, "panel \"Render queue\""},
                        Side{"ORVELUNE › Setup…", kSetup, "panel \"Setup\""}}) {
    SCOPED_TRACE(c.title);
    ASSERT_EQ(person->choose(kDeck, c.open_item), "");
    ASSERT_TRUE(eventually([&] { return window_named(c.title).object != nullptr; }));
    ASSERT_TRUE(person->focus(c.title));
    EXPECT_TRUE(hears(c.heard)) << "heard " << heard.last();
    ASSERT_TRUE(person->press(c.title, "ctrl+w"));
    ASSERT_TRUE(eventually([&] { return window_named(c.title).object == nullptr; }));
  }

  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "question"));
  EXPECT_TRUE(hears("dialog \"Keyboard shortcuts\"")) << "heard " << heard.last();
  heard.clear();
  ASSERT_TRUE(person->press(kDeck, "Tab"));
  EXPECT_TRUE(hears("push button \"Done\"")) << "heard " << heard.last();
  EXPECT_EQ(heard.all(), std::vector<std::string>{"push button \"Done\""}) << "heard on the way";
  ASSERT_TRUE(person->press(kDeck, "Escape"));
  ASSERT_TRUE(eventually([&] { return !shown("shortcuts"); }));

  ASSERT_TRUE(person->press(kDeck, "ctrl+shift+s"));
  EXPECT_TRUE(hears("text \"Look name\"")) << "heard " << heard.last();
  ASSERT_TRUE(person->press_here("Escape"));

  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "ctrl+r"));
  ASSERT_TRUE(hears("dialog \"Export Movie\"")) << "heard " << heard.last();
  bool option = false;
  for (int i = 0; i < 12 && !option; ++i) {
    ASSERT_TRUE(person->press(kDeck, "Tab"));
    option = heard.hears([](const std::string& now) { return now.rfind("radio button", 0) == 0; });
  }
  ASSERT_TRUE(option) << "heard " << heard.last();
  EXPECT_EQ(heard.last(), "radio button \"Off\"");
  EXPECT_TRUE(has(heard.last_source().object, ATSPI_STATE_CHECKED)) << "the seam stored is off";
  ASSERT_TRUE(person->press(kDeck, "Escape"));
  ASSERT_TRUE(eventually([&] { return !shown("export/choose"); }));

  ASSERT_TRUE(person->click(kDeck, "perform/set-menu"));
  ASSERT_TRUE(eventually([&] { return shown("perform/set-menu/items/settings"); }));
  ASSERT_TRUE(person->click(kDeck, "perform/set-menu/items/settings"));
  ASSERT_TRUE(eventually([&] { return shown("perform/settings-popover"); }));
  ASSERT_TRUE(person->press_here("Escape"));
  ASSERT_TRUE(eventually([&] { return !shown("perform/settings-popover"); }));
  EXPECT_TRUE(hears("panel \"Set\"")) << "heard " << heard.last();

  // The lit row is heard as the list takes the keyboard, and each row Down
  // lights after it.
  const auto row = [](const std::string& now) { return now.rfind("list item \"", 0) == 0; };
  ASSERT_TRUE(person->click(kDeck, "library/browse"));
  ASSERT_TRUE(heard.hears(row)) << "heard " << heard.last();
  const std::string first = heard.last();
  ASSERT_TRUE(person->press_here("Down"));
  EXPECT_TRUE(heard.hears([&](const std::string& now) { return row(now) && now != first; }))
      << "heard " << heard.last();
  ASSERT_TRUE(person->press_here("Return"));
  EXPECT_TRUE(heard.hears([](const std::string& now) { return now.rfind("push button", 0) == 0; }))
      << "heard " << heard.last();
  const auto ui = person->look();
  const json* deck = ui ? ui->window(kDeck) : nullptr;
  const json* key = deck ? by_id(*deck, "library/browse") : nullptr;
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(has_state(*key, "focused")) << "the keyboard is not back on the Browse key";

  ASSERT_TRUE(person->press(kDeck, "ctrl+alt+m"));
  ASSERT_TRUE(eventually([&] { return shown("midi/banner"); }));
  ASSERT_TRUE(person->click(kDeck, "monitor/picture"));
  ASSERT_TRUE(person->press(kDeck, "Escape"));
  EXPECT_TRUE(eventually([&] { return !shown("midi/banner"); })) << "Escape left MIDI learn on";
  EXPECT_TRUE(program->running()) << program->err();
}

// A key whose name follows the model, read by a screen reader that keeps
// what it read until told otherwise (as Orca does): once a collection is
// chosen with the keys in the Browse list, the keyboard lands on a Browse
// key heard by the collection's name, told once; and no control of the
// window is told of a new name or description twice.
TEST_F(Accessibility, ANewNameIsToldOnceAndHeardWithTheFocus) {
  const auto dump_name = [&](const std::string& id) {
    const auto ui = person->look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* node = deck ? by_id(*deck, id) : nullptr;
    return node ? (*node)["name"].get<std::string>() : std::string("absent");
  };
  const std::string before = dump_name("library/browse");
  ASSERT_NE(before, "absent");
  std::vector<Ref> buttons;
  collect_role(window().object, ATSPI_ROLE_PUSH_BUTTON, buttons);
  const auto key = std::find_if(buttons.begin(), buttons.end(), [&](const Ref& b) { return name_of(b.object) == before; });
  ASSERT_NE(key, buttons.end()) << "no key named " << before;
  // From here on the reader keeps what it read, the key's name among it.
  Ref app(atspi_accessible_get_application(key->object, nullptr));
  ASSERT_NE(app.object, nullptr);
  atspi_accessible_set_cache_mask(app.object, ATSPI_CACHE_DEFAULT);
  ASSERT_EQ(name_of(key->object), before);
  TextChangeListener changes;
  FocusListener heard;

  ASSERT_TRUE(person->click(kDeck, "library/browse"));
  ASSERT_TRUE(eventually([&] { return dump_name("library/browse/Creative") != "absent"; }));
  ASSERT_TRUE(person->press_here("Down Down Return"));
  std::string after;
  ASSERT_TRUE(eventually([&] { return (after = dump_name("library/browse")) != before; }))
      << "the key still reads " << before;
  EXPECT_EQ(after, "Creative");
  EXPECT_TRUE(heard.hears([&](const std::string& now) { return now == "push button \"" + after + "\""; }))
      << "heard " << heard.last();
  EXPECT_TRUE(eventually([&] { return name_of(key->object) == after; }))
      << "the reader still hears " << name_of(key->object);
  EXPECT_EQ(changes.names_told(key->object), 1u);
  // One choice changes a control's name or description once at most.
  const auto again = changes.told_again();
  EXPECT_TRUE(again.empty()) << again.size() << " controls told more than once, the first " << again.front();
  EXPECT_TRUE(program->running()) << program->err();
}

}  // namespace
}  // namespace ov::program_test
