/*
 * Checks the deck's keys from their pure parts up to whole widgets in a window. Tables cover the
 * spoken names, the feedback rules and the cap colours; the fixture then adds keys to a window
 * that has a global Space binding, presses them by mouse, keyboard and accessibility, and compares
 * one log in which feedback, presses and the global action stand in the order they came. Keys hold
 * no state of their own for what they show: a test changes it by calling set() with new props.
 */
#include "ov_ui/deck/keys.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/rack_keys.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/paints.h"

namespace ov_ui::deck::keys {
namespace {

using namespace ov_ui_testing;
using testing::dump_node;
using testing::has_state;
using Log = std::vector<std::string>;
using lights::Led;

// Stands for an application-wide action on Space. The fixture's handler is registered by this
// name, and the binding carries an instance, so both meet through kName.
struct TogglePlay : UnitAction<TogglePlay> {
  static constexpr std::string_view kName = "keys_test::TogglePlay";
};

TEST(KeyLabels, SymbolsAreSpokenByNameAndAnAccessibleLabelWins) {
  struct Case {
    std::optional<QString> accessible;
    QString label;
    QString name;
  };
  // Spaces around a symbol are ignored, so " + " is spoken as "Increase". The whole label has to
  // match: "++" stays as it is. The hyphen and the true minus sign share one name, and an explicit
  // accessible label beats the table.
  const Case cases[] = {
      {std::nullopt, "\u2715", "Close"},        {std::nullopt, " + ", "Increase"},
      {std::nullopt, "\u2212", "Decrease"},     {std::nullopt, "-", "Decrease"},
      {std::nullopt, "\u2039", "Previous"},     {std::nullopt, "\u2192", "Next"},
      {std::nullopt, "\u2026", "More actions"}, {std::nullopt, "++", "++"},
      {std::nullopt, "Loop", "Loop"},           {QString("Dismiss"), "\u2715", "Dismiss"},
      {QString(""), "+", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(key_label(c.accessible, c.label), c.name) << c.label.toStdString();
  // The result can be longer than the input, since the sharp s turns into two letters.
  EXPECT_EQ(uppercase("Straße"), "STRASSE");
}

TEST(SelectorPress, EachLookHasItsOwnFeedbackAndReselectRule) {
  using enum KeyFeedback;
  struct Case {
    SelectorLook look;
    bool selected;
    bool reselect;
    SelectorPress press;
  };
  // Lamp keys sink on each press, but step and select only when the option is new or reselecting
  // is allowed. Framed keys give no feedback, and small lamp keys step each time; both ignore the
  // reselect flag and select only an option that is not yet held.
  const Case cases[] = {
      {SelectorLook::Lamp, false, false, {{Press, Step}, true}},
      {SelectorLook::Lamp, true, false, {{Press}, false}},
      {SelectorLook::Lamp, true, true, {{Press, Step}, true}},
      {SelectorLook::Framed, false, false, {{}, true}},
      {SelectorLook::Framed, true, true, {{}, false}},
      {SelectorLook::SmallLamp, false, false, {{Step}, true}},
      {SelectorLook::SmallLamp, true, true, {{Step}, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(selector_press(c.look, c.selected, c.reselect), c.press)
        << int(c.look) << " selected " << c.selected << " reselect " << c.reselect;
}

TEST(RackTexts, CountsAndSummariesReadAsTheKeysAnnounceThem) {
  EXPECT_EQ(rack_section_value(false, 3), "Collapsed, 3 active controls");
  EXPECT_EQ(rack_section_value(true, 0), "Expanded, 0 active controls");
  // The label holds a "%1" of its own, which has to come through untouched. Filling the texts in
  // one after the other with QString::arg would take it for a placeholder.
  EXPECT_EQ(rack_section_description(true, "Tape %1", 2), "Close Tape %1 \u00b7 2 controls in use");
  EXPECT_EQ(rack_section_description(false, "Tape", 0), "Open Tape \u00b7 0 controls in use");
  // Padded to two digits; a longer count is shown in full and not cut.
  EXPECT_EQ(active_readout(7), "07");
  EXPECT_EQ(active_readout(12), "12");
  EXPECT_EQ(active_readout(123), "123");
  EXPECT_EQ(family_value(false, 2, 5), "Expanded, 2 of 5 stages in use");
  // Sorted by name and not kept in the order given, so the summary stays the same however the
  // stages are listed.
  EXPECT_EQ(family_summary({"Tape", "Beam", "Mask"}), "Beam \u00b7 Mask \u00b7 Tape");
  // By UTF-8 bytes: an accented capital sorts after every ASCII letter.
  EXPECT_EQ(family_summary({"\u00c9cho", "Zed", "beam"}), "Zed \u00b7 beam \u00b7 \u00c9cho");
}

TEST(KeyCapLook, AHeldCapLosesItsPressDepthOfBrightness) {
  const auto silver = KeyCap::look({std::nullopt, 3, 0.06f, false}, Finish::Silver);
  // The darkening overlay's alpha is the press depth divided by the face's lightness: 0.06 over
  // 0.91 here, and 0.06 over 0.20 on the pressed black cap. A dark cap thus needs far more of it
  // to lose the same brightness.
  EXPECT_NEAR(silver.press_alpha, 0.06 / 0.91, 1e-3);
  EXPECT_EQ(silver.shadow, (KeyCap::Shadow{0.45, 1.5, 3}));
  const auto black_down = KeyCap::look({std::nullopt, 3, 0.06f, true}, Finish::Black);
  EXPECT_NEAR(black_down.top.lightnessF(), 0.20, 1e-2);
  EXPECT_NEAR(black_down.press_alpha, 0.06 / 0.20, 1e-2);
  EXPECT_EQ(black_down.shadow, (KeyCap::Shadow{0.25, 0.5, 1}));
  const QColor dark = paint::hsla(0, 0, 0.03);
  // 0.06 over 0.03 would be 2, so the alpha stops at 1.
  EXPECT_DOUBLE_EQ(KeyCap::look({dark, 3, 0.06f, false}, Finish::Silver).press_alpha, 1.0) << "darker than the depth";
  EXPECT_DOUBLE_EQ(KeyCap::look({std::nullopt, 3, 0, false}, Finish::Silver).press_alpha, 0);
  // A tint given at half alpha stays translucent: the gradient works around its alpha, and the
  // pressed cap is a little thinner at the bottom than at the top.
  const auto tinted = KeyCap::look({paint::hsla(0.5, 1, 0.5, 0.5), 3, 0, true}, Finish::Black);
  EXPECT_NEAR(tinted.top.alphaF(), 0.44, 1e-2);
  EXPECT_NEAR(tinted.bottom.alphaF(), 0.37, 1e-2);
}

// A window with the application's global Space binding, a plain focusable
// widget and the keys under test.
class KeyWindow : public testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit();
    // The key router outlives each test, while this fixture is made anew for every one. The static
    // keeps the action and its binding from being added again. The action is registered first,
    // because the binding refers to it.
    static const bool bound = [] {
      (void)key_router().registry().add<TogglePlay>();
      // Holds inside the window's context unless a deck key is in the focus path. That exception
      // leaves Space to the focused key.
      return key_router().bind("space", TogglePlay(), "Orvelune && !OvDeckKey").ok();
    }();
    ASSERT_TRUE(bound);
    Theme::set_finish(Finish::Silver);
    window->resize(400, 200);
    // Without this context the binding's condition never holds, and Space would do nothing even on
    // the plain widget.
    set_key_context(window.get(), "Orvelune");
    layout = new QVBoxLayout(window.get());
    // A neutral place for the focus: it shows whether a press moved it, and how Space behaves away
    // from a key.
    plain = new QWidget;
    plain->setObjectName("plain");
    plain->setFocusPolicy(Qt::StrongFocus);
    plain->setFixedSize(20, 20);
    layout->addWidget(plain);
    focus_next = on_action<FocusNext>(window.get(), [this](const FocusNext&, DispatchContext&) {
      move_focus(window.get(), true);
    });
    play = on_action(window.get(), TogglePlay::kName, [this](const Action&, DispatchContext&) { log.push_back("play"); });
  }

  // The props type is nested in K, so K has to be named at the call; in return the props can be
  // written as a braced list. The window's layout makes the key a child of the window, which owns
  // it.
  template <class K>
  K* add(typename K::Props props) {
    auto* key = new K;
    layout->addWidget(key);
    key->set(std::move(props));
    return key;
  }

  FeedbackHandler feedback() {
    // Logs the enumerator's number. In the selector rows below, 2 is the press and 3 the step; for
    // toggles and checks, 1 goes with turning on and 0 with turning off.
    return [this](KeyFeedback value) { log.push_back("feedback " + std::to_string(int(value))); };
  }
  Handler note(const char* what) {
    // Only the pointer is captured, so pass a string literal or text that outlives the key.
    return [this, what] { log.push_back(what); };
  }
  QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
  QWidget* focused() const { return window->focusWidget(); }
  bool in_tab_order(QWidget* widget) const {
    const auto order = tab_order(window.get());
    return std::find(order.begin(), order.end(), widget) != order.end();
  }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QVBoxLayout* layout = nullptr;
  QWidget* plain = nullptr;
  Subscription focus_next;
  Subscription play;
  Log log;
};

TEST_F(KeyWindow, AKeyPressesByMouseSpaceAndEnterWithoutTakingFocus) {
  auto* key = add<Key>({.id = "deck/tap", .label = "Tap", .on_click = note("click"), .on_feedback = feedback()});
  show_active(window.get());
  plain->setFocus();
  mouse_click(key, QPoint(5, 5));
  EXPECT_EQ(focused(), plain) << "a press leaves focus where it was";
  EXPECT_FALSE(key->hasFocus());

  key->setFocus();
  key_click(window.get(), "space");
  // A held Space, with a repeated press before the release, counts as one press. Together with the
  // mouse, the short Space and Enter this makes four pairs in the log, each with the feedback
  // first.
  key_press(window.get(), "space");
  key_press(window.get(), "space", true);
  key_release(window.get(), "space");
  key_click(window.get(), "enter");
  EXPECT_EQ(log, (Log{"feedback 2", "click", "feedback 2", "click", "feedback 2", "click", "feedback 2", "click"}))
      << "the global Space binding never fires on a key";

  log.clear();
  plain->setFocus();
  key_click(window.get(), "space");
  // The same key press on the plain widget reaches the global action, so its absence from the log
  // above was the key's doing.
  EXPECT_EQ(log, Log{"play"});
}

TEST_F(KeyWindow, AKeyReleasedOutsideItselfDoesNotPressAndSinksOnlyWhileHeld) {
  auto* key = add<Key>({.id = "deck/tap", .label = "Tap", .on_click = note("click")});
  show_active(window.get());
  // The key's own rectangle stays put, and this inner widget carries the face and moves down by 1
  // px. A key that moved itself would slide away under the pointer and disturb the layout.
  auto* body = key->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(body, nullptr);
  mouse_press(key, QPoint(5, 5));
  EXPECT_TRUE(key->held());
  EXPECT_EQ(body->y(), 1);
  // 200 px below the key's top is outside it. Letting go there takes the press back: the key rises
  // and nothing is logged.
  mouse_release(key, QPoint(5, 200));
  EXPECT_FALSE(key->held());
  EXPECT_EQ(body->y(), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(KeyWindow, KeysAnnounceTheirNameValueAndState) {
  add<Key>({.id = "deck/close", .label = "\u2715", .on_click = note("x")});
  add<Key>({.id = "deck/loop", .label = "Loop", .help = QString("Loops the clip"), .on_click = note("x"), .lit = true,
            .has_lamp = true});
  add<Key>({.id = "deck/hold", .label = "Hold", .on_click = note("x"), .has_lamp = true});
  add<ToggleKey>({.id = "deck/mute", .label = "Mute", .on_change = [](bool) {}, .on = true});
  add<CheckKey>({.on_change = [](bool) {}, .label = "Follow look", .id = "deck/follow"});
  show_active(window.get());

  // The value depends on the lamp: a key without one has an empty value, one with a lamp says "On"
  // or "Off" after its lit state. Toggles and checks are heard as check boxes instead.
  const auto close = dump_node(window.get(), "deck/close");
  EXPECT_EQ(close["role"], "button");
  EXPECT_EQ(close["name"], "Close");
  EXPECT_EQ(close["value"], "");
  const auto loop = dump_node(window.get(), "deck/loop");
  EXPECT_EQ(loop["value"], "On");
  EXPECT_EQ(loop["description"], "Loops the clip");
  EXPECT_TRUE(has_state(loop, "checked"));
  EXPECT_EQ(dump_node(window.get(), "deck/hold")["value"], "Off");
  const auto mute = dump_node(window.get(), "deck/mute");
  EXPECT_EQ(mute["role"], "check box");
  EXPECT_EQ(mute["value"], "On");
  const auto follow = dump_node(window.get(), "deck/follow");
  EXPECT_EQ(follow["role"], "check box");
  EXPECT_FALSE(has_state(follow, "checked"));
  EXPECT_EQ(follow["actions"][0], "Press");
}

TEST_F(KeyWindow, ADisabledKeyRunsNothingTakesNoTabStopAndHasNoDeckKeyContext) {
  auto* key = add<Key>({.id = "deck/off", .label = "Off", .on_click = note("click"), .disabled = true});
  auto* toggle = add<ToggleKey>({.id = "deck/t", .label = "T", .on_change = [this](bool) { log.push_back("change"); },
                                 .disabled = true});
  show_active(window.get());
  mouse_click(key, QPoint(5, 5));
  mouse_click(toggle, QPoint(5, 5));
  key->setFocus();
  key_click(window.get(), "space");
  key_click(window.get(), "enter");
  // Calls the action directly, as a screen reader might, even though a disabled key does not offer
  // it. The key itself has to turn it down.
  accessible(key)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(log, Log{"play"}) << "only the global Space binding, as on any plain widget";
  // With its own context gone, the key no longer holds back the global binding, which is why Space
  // was logged as "play" once. Enter has no such binding.
  EXPECT_TRUE(key_contexts(key) == std::vector<std::string>{"Orvelune"});
  EXPECT_FALSE(in_tab_order(key));
  const auto node = dump_node(window.get(), "deck/off");
  EXPECT_TRUE(has_state(node, "disabled"));
  EXPECT_FALSE(node["actions"].dump().find("Press") != std::string::npos);

  // set() replaces all the props: disabled is left out here, so it falls back to its default and
  // the key works again.
  key->set({.id = "deck/off", .label = "Off", .on_click = note("click")});
  EXPECT_EQ(key_contexts(key), (std::vector<std::string>{"Orvelune", "OvDeckKey"}));
  EXPECT_TRUE(in_tab_order(key));
}

// A key given no press only shows something (a count with its lamp): the
// keyboard passes it by, and it is heard as what it says, not as a button
// that would do nothing.
TEST_F(KeyWindow, AKeyWithNoPressIsAReadOutTheKeyboardPassesBy) {
  auto* shown = add<Key>({.id = "deck/count", .label = "Count 2", .lit = true, .has_lamp = true});
  show_active(window.get());
  EXPECT_FALSE(in_tab_order(shown));
  EXPECT_EQ(shown->focusPolicy(), Qt::NoFocus);
  const auto node = dump_node(window.get(), "deck/count");
  EXPECT_EQ(node["role"], "static text");
  EXPECT_EQ(node["name"], "Count 2");
  EXPECT_EQ(node["value"], "On");
  EXPECT_FALSE(node["actions"].dump().find("Press") != std::string::npos);

  // The role follows the props, not the widget: giving the same key a press turns it into a button
  // and a Tab stop.
  shown->set({.id = "deck/count", .label = "Count 2", .on_click = note("click")});
  EXPECT_TRUE(in_tab_order(shown));
  EXPECT_EQ(dump_node(window.get(), "deck/count")["role"], "button");
}

TEST_F(KeyWindow, TogglesAndChecksReportTheNewStateAfterTheirFeedback) {
  auto* toggle = add<ToggleKey>({.id = "deck/t", .label = "T",
                                 .on_change = [this](bool on) { log.push_back(on ? "on" : "off"); },
                                 .on_feedback = feedback()});
  auto* check = add<CheckKey>({.on_feedback = feedback(),
                               .on_change = [this](bool on) { log.push_back(on ? "checked" : "unchecked"); },
                               .label = "C", .id = "deck/c", .checked = true});
  show_active(window.get());
  mouse_click(toggle, QPoint(5, 5));
  mouse_click(check, QPoint(5, 5));
  // The new state is worked out from the props: the toggle was off and reports on, the check was
  // on and reports unchecked. Neither changes its own props, so a second click without a set()
  // would report the same again.
  EXPECT_EQ(log, (Log{"feedback 1", "on", "feedback 0", "unchecked"})) << "keys show only what their caller gives";
}

// The ring lies 2 px outside the key, also where the key sits in a wrapper
// of its own size (as the header's keys sit in their help areas), which
// clips what its children draw, and where it stands on a sheet laid over the
// window and its overlays, which covers whatever lies under it.
TEST_F(KeyWindow, TheFocusRingShowsAroundTheKeyAfterKeyboardInputOnly) {
  enum class Place { Row, Wrapper, Sheet };
  for (const Place place : {Place::Row, Place::Wrapper, Place::Sheet}) {
    SCOPED_TRACE(place == Place::Row ? "in a roomy row" : place == Place::Wrapper ? "in a wrapper of its own size" : "on a sheet");
    auto* key = new Key;
    QWidget* placed = key;
    std::unique_ptr<QWidget> host;
    if (place == Place::Wrapper) {
      placed = new QWidget;
      auto* inner = new QVBoxLayout(placed);
      inner->setContentsMargins(0, 0, 0, 0);
      inner->addWidget(key);
    }
    if (place == Place::Sheet) {
      host = std::make_unique<QWidget>(window.get());
      // Takes the object name of the window's overlay host and lies below the sheet that is raised
      // over it. A ring drawn down there would be hidden by the sheet's filled background.
      host->setObjectName("ov-overlay-host");
      host->setGeometry(window->rect());
      placed = new QWidget(window.get());
      placed->setAutoFillBackground(true);
      placed->setGeometry(window->rect());
      auto* inner = new QVBoxLayout(placed);
      inner->addWidget(key, 0, Qt::AlignCenter);
      host->show();
      placed->show();
      placed->raise();
    } else {
      layout->addWidget(placed);
    }
    key->set({.id = "deck/k", .label = "K", .on_click = note("k")});
    show_active(window.get());
    // Reads one pixel just left of the key and one 2 px above it. The whole window is rendered,
    // since the ring lies outside the key's own rectangle, and pending events run first so that
    // layout and ring are up to date.
    const auto ring = [&] {
      QCoreApplication::processEvents();
      const QPoint left_edge = key->mapTo(window.get(), QPoint(-1, key->height() / 2));
      const QPoint above = key->mapTo(window.get(), QPoint(key->width() / 2, -2));
      const QImage shown = testing::render(*window);
      return std::pair{shown.pixel(left_edge), shown.pixel(above)};
    };
    // Taken before any keyboard input, as the picture without a ring that the later ones are
    // measured against.
    const auto before = ring();
    plain->setFocus();
    key_click(window.get(), "tab");
    ASSERT_TRUE(key->hasFocus());
    const auto focused = ring();
    EXPECT_NE(focused.first, before.first);
    EXPECT_NE(focused.second, before.second);
    // The key keeps its focus but loses the ring: the last input came from the mouse, and only the
    // keyboard brings the ring out.
    mouse_click(plain, QPoint(1, 1));
    EXPECT_TRUE(key->hasFocus()) << "the press on a plain widget";
    EXPECT_EQ(ring(), before);
    // Takes the key along, in the wrapper and on the sheet too. Left in the window, it would be
    // the first stop for Tab in the next round.
    delete placed;
  }
}

// Panels set every key on each render: a key set again as it was must not be
// drawn again, or each render redraws every key of the deck.
TEST_F(KeyWindow, AKeySetAgainAsItWasIsNotDrawnAgain) {
  const Key::Props props{.id = "deck/k", .label = "K", .on_click = note("k")};
  auto* key = add<Key>(props);
  show_active(window.get());
  ov_ui_testing::PaintWatch paints(plain);
  paints.watch(key);
  const auto key_drawn_after = [&](const std::function<void()>& act) { return paints.drawn_after(key, act); };
  EXPECT_FALSE(key_drawn_after([&] { key->set(props); }));
  // The counterpart: a changed label must be drawn. Without it the check above would also pass if
  // the watch saw no painting at all.
  EXPECT_TRUE(key_drawn_after([&] {
    Key::Props renamed = props;
    renamed.label = "L";
    key->set(renamed);
  }));
}

TEST_F(KeyWindow, TwoTriggerPressesWithinASecondStayLitUntilASecondAfterTheFirst) {
  // Stands in for the real timers, so it is made before the trigger can start one.
  ScopedFakeScheduler clock;
  auto* trigger = add<TriggerKey>({.on_press = note("press"), .on_feedback = feedback(), .label = "Hit",
                                   .id = "deck/hit", .lit = true});
  auto* lamp = testing::kit_child<lights::Led>(trigger);
  ASSERT_NE(lamp, nullptr);
  show_active(window.get());
  EXPECT_FALSE(trigger->flashing());
  mouse_click(trigger, QPoint(5, 5));
  EXPECT_TRUE(trigger->flashing());
  clock->advance(std::chrono::milliseconds(600));
  mouse_click(trigger, QPoint(5, 5));
  // The second press came at 600 ms, so this is 999 ms after the first. The next millisecond ends
  // the flash although the second press is only 400 ms old: pressing again does not extend it.
  clock->advance(std::chrono::milliseconds(399));
  EXPECT_TRUE(trigger->flashing());
  EXPECT_FLOAT_EQ(lamp->props().level, 1.0f);
  EXPECT_TRUE(testing::kit_child<KeyCap>(trigger)->props().pressed);
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(trigger->flashing());
  EXPECT_EQ(log, (Log{"feedback 1", "press", "feedback 1", "press"}));
  ASSERT_NE(lamp, nullptr);
  // The flash lights the lamp at full level and presses the cap in. Afterwards the lamp returns to
  // the lower level of a key that is simply lit.
  EXPECT_FLOAT_EQ(lamp->props().level, 0.6f) << "the steady lamp";
  EXPECT_TRUE(lamp->props().lit);

  // A key released with its flash pending ends without trouble.
  mouse_click(trigger, QPoint(5, 5));
  delete trigger;
  // Runs past the end of the pending flash, which must not reach the deleted key.
  clock->advance(std::chrono::seconds(2));
}

TEST_F(KeyWindow, SelectorRowsGiveEachLooksFeedbackAndNameTheirOptionsByIndex) {
  struct Case {
    SelectorLook look;
    bool reselect;
    std::size_t pressed;
    Log expected;
  };
  const Case cases[] = {
      {SelectorLook::Lamp, false, 1, {"feedback 2"}},
      {SelectorLook::Lamp, true, 1, {"feedback 2", "feedback 3", "select 1"}},
      {SelectorLook::Lamp, false, 0, {"feedback 2", "feedback 3", "select 0"}},
      {SelectorLook::Framed, false, 1, {}},
      {SelectorLook::Framed, false, 2, {"select 2"}},
      {SelectorLook::SmallLamp, false, 1, {"feedback 3"}},
  };
  // One row serves all the cases and is given new props in each. It never moves its own selection,
  // so index 1 is held at the start of every case.
  auto* row = add<SelectorKeys>({});
  show_active(window.get());
  for (const auto& c : cases) {
    log.clear();
    row->set({.selected = 1,
              .options = {{.label = "A"}, {.label = "\u2039", .detail = QString("prev")}, {.label = "C"}},
              .id = "inspector/mode",
              .label = "Mode",
              .on_select = [this](std::size_t i) { log.push_back("select " + std::to_string(i)); },
              .on_feedback = feedback(),
              .reselect = c.reselect,
              .look = c.look});
    // Pressed through the option's own key, by its index in the list. The handler gets that same
    // index.
    mouse_click(row->option_key(c.pressed), QPoint(4, 4));
    EXPECT_EQ(log, c.expected) << int(c.look) << " pressed " << c.pressed;
  }
  EXPECT_EQ(dump_node(window.get(), "inspector/mode")["role"], "group");
  EXPECT_EQ(dump_node(window.get(), "inspector/mode")["name"], "Mode");
  // Each option is heard as one of the row's: which holds, and its place.
  const auto previous = dump_node(window.get(), "inspector/mode/1");
  EXPECT_EQ(previous["name"], "Previous");
  EXPECT_EQ(previous["role"], "radio button");
  EXPECT_TRUE(has_state(previous, "checked"));
  // The index is spoken from one, so option 1 is the second of three. The row still has the small
  // lamp look of the last case, which the check on "selected" below needs.
  EXPECT_EQ(previous["position"], (nlohmann::json{{"index", 2}, {"size", 3}}));
  EXPECT_TRUE(has_state(previous, "selected")) << "small lamp keys report selection";
  EXPECT_FALSE(has_state(dump_node(window.get(), "inspector/mode/2"), "checked"));

  // The list shrinks from three options to one, and the keys beyond it go: option_key answers null
  // for them. A selection outside the list is no error and simply holds nothing.
  row->set({.selected = 7, .options = {{.label = "A"}}, .id = "inspector/mode", .label = "Mode", .disabled = true});
  const auto only = dump_node(window.get(), "inspector/mode/0");
  EXPECT_EQ(only["value"], "Off") << "an index beyond the list lights nothing";
  EXPECT_TRUE(has_state(only, "disabled"));
  EXPECT_EQ(row->option_key(1), nullptr);
  row->set({.id = "inspector/mode", .label = "Mode"});
  EXPECT_EQ(row->option_key(0), nullptr);
}

TEST_F(KeyWindow, IconAndDeckKeysTakeTheirGivenSizes) {
  auto* bare = add<IconKey>({.on_click = note("i"), .label = "Add", .id = "deck/add", .width = 30, .height = 22});
  auto* legend = add<IconKey>({.on_click = note("i"), .label = "Add", .legend = "Add", .id = "deck/add-legend",
                               .width = 30, .height = 22, .glyph_size = 10});
  auto* narrow = add<DeckKey>({.on_click = note("d"), .label = "Split", .id = "deck/split"});
  auto* wide = add<DeckKey>({.on_click = note("d"), .label = "Split", .id = "deck/split-wide", .active = true,
                             .wide = true});
  EXPECT_EQ(bare->size(), QSize(30, 22));
  const float text = deck_text_width("ADD", DeckFont{9, 650, 115, false}, 0.8f);
  // With a legend the width follows the contents and not the given 30: 8 px of margin, the 10 px
  // glyph, a gap of 6, the text and 8 again. The legend is measured in capitals, as it is shown,
  // and the tolerance covers rounding.
  EXPECT_NEAR(legend->width(), 8 + 10 + 6 + text + 8, 1.5);
  EXPECT_EQ(narrow->size(), QSize(32, 26));
  EXPECT_EQ(wide->size(), QSize(44, 26));
  auto* lamp = testing::kit_child<lights::Led>(wide);
  ASSERT_NE(lamp, nullptr);
  // The window is not shown in this test, so isVisible() would be false for all. isVisibleTo asks
  // whether the lamp would show if its key did. A key without a lit lamp still has one, hidden.
  EXPECT_TRUE(lamp->isVisibleTo(wide));
  EXPECT_EQ(lamp->y(), 3);
  EXPECT_FALSE(testing::kit_child<lights::Led>(narrow)->isVisibleTo(narrow));
  mouse_click(bare, QPoint(3, 3));
  EXPECT_EQ(log, Log{"i"}) << "an icon key gives no feedback";
}

// The texts a key shows, in layout order.
QStringList shown_texts(QWidget* key) {
  QStringList texts;
  for (auto* text : testing::kit_children<DeckText>(key))
    if (text->isVisibleTo(key)) texts << text->props().text;
  return texts;
}

TEST_F(KeyWindow, RackSectionAndFamilyKeysSummariseTheirContents) {
  auto* section = add<RackSectionKey>({.on_feedback = feedback(), .on_toggle = note("toggle"), .active = 7,
                                       .label = "Tape", .id = "rack/tape", .expanded = true, .show_action = true});
  auto* family = add<FamilyKey>({.stages = {"Tape", "Beam", "Mask"}, .id = "rack/family", .label = "Signal",
                                 .on_click = note("family"), .total = 5, .in_use = 2, .on_feedback = feedback(),
                                 .collapsed = true});
  show_active(window.get());
  EXPECT_EQ(section->height(), 36);
  // The count takes two digits, and the last text names what a press would do now: an expanded
  // section offers to hide.
  EXPECT_EQ(shown_texts(section), (QStringList{"TAPE", "ACTIVE", "07", "HIDE"}));
  const auto node = dump_node(window.get(), "rack/tape");
  EXPECT_EQ(node["value"], "Expanded, 7 active controls");
  EXPECT_EQ(node["description"], "Close Tape \u00b7 7 controls in use");
  EXPECT_TRUE(has_state(node, "expanded"));
  EXPECT_EQ(shown_texts(family), (QStringList{"SIGNAL", "Beam \u00b7 Mask \u00b7 Tape"}));
  EXPECT_TRUE(testing::kit_child<lights::Lamp>(family)->isVisibleTo(family));
  EXPECT_EQ(dump_node(window.get(), "rack/family")["value"], "Collapsed, 2 of 5 stages in use");
  mouse_click(section, QPoint(5, 5));
  mouse_click(family, QPoint(5, 5));
  EXPECT_EQ(log, (Log{"feedback 2", "toggle", "feedback 3", "family"}));

  // With no active controls and the action text left out, only the title remains; the spoken value
  // still gives the zero.
  section->set({.active = 0, .label = "Tape", .id = "rack/tape"});
  EXPECT_EQ(shown_texts(section), QStringList{"TAPE"});
  EXPECT_EQ(dump_node(window.get(), "rack/tape")["value"], "Collapsed, 0 active controls");
  auto* title = new DeckText({"Own title", DeckFont{}, Qt::black, 0, 1, std::nullopt});
  family->set({.stages = {"Tape"}, .id = "rack/family", .label = "Signal", .title = title, .collapsed = false});
  EXPECT_EQ(shown_texts(family), QStringList{"Own title"}) << "expanded: no summary, the caller's title";
  EXPECT_FALSE(testing::kit_child<lights::Lamp>(family)->isVisibleTo(family));
  // The key is still announced by its label, so a title widget of the caller's own changes only
  // what is seen.
  EXPECT_EQ(dump_node(window.get(), "rack/family")["name"], "Signal");
}

TEST_F(KeyWindow, APanelButtonPressesOnSpaceButNotOnEnter) {
  auto* button = add<rack::PanelButton>(
      {.on_feedback = [this](rack::ButtonEvent value) { log.push_back("feedback " + std::to_string(value)); },
       .on_click = note("click"),
       .label = "Apply",
       .id = "panel/apply",
       .feedback = 3});
  show_active(window.get());
  button->setFocus();
  key_click(window.get(), "enter");
  // Unlike the deck keys, a panel button lets Enter pass; only Space and the mouse press it.
  EXPECT_TRUE(log.empty());
  key_click(window.get(), "space");
  EXPECT_EQ(log, (Log{"feedback 3", "click"}));
  mouse_click(button, QPoint(4, 4));
  // Two presses with two entries each, the feedback and the click.
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(KeyWindow, APanelButtonsRoleAndValueFollowItsState) {
  struct Case {
    std::optional<bool> on;
    std::optional<a11y::Role> role;
    std::optional<QString> value_text;
    std::string role_name;
    std::string value;
    bool lamp;
  };
  // Giving an on state at all, even false, makes the button a check box with a lamp and an "On" or
  // "Off" value. An explicit role or value text takes precedence, but lamp and pressed look still
  // follow the on state.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "button", "", false},
      {false, std::nullopt, std::nullopt, "check box", "Off", true},
      {true, std::nullopt, std::nullopt, "check box", "On", true},
      {true, a11y::Role::Button, QString("Armed"), "button", "Armed", true},
  };
  auto* button = add<rack::PanelButton>({});
  show_active(window.get());
  for (const auto& c : cases) {
    button->set({.on_click = note("click"), .value_text = c.value_text, .label = "\u00d7", .id = "panel/b",
                 .role = c.role, .on = c.on});
    const auto node = dump_node(window.get(), "panel/b");
    EXPECT_EQ(node["role"], c.role_name);
    EXPECT_EQ(node["value"], c.value);
    EXPECT_EQ(node["name"], "Close");
    EXPECT_EQ(testing::kit_child<lights::Led>(button)->isVisibleTo(button), c.lamp);
    EXPECT_EQ(testing::kit_child<KeyCap>(button)->props().pressed, c.on.value_or(false));
  }
}

TEST_F(KeyWindow, ADisabledPanelButtonIgnoresEveryPressButKeepsItsExpandAction) {
  auto* button = add<rack::PanelButton>({.on_click = note("click"), .label = "Bands", .id = "panel/bands",
                                         .expanded = false, .disabled = true});
  show_active(window.get());
  mouse_click(button, QPoint(4, 4));
  button->setFocus();
  key_click(window.get(), "space");
  // A disabled button leaves Space to the global binding, just as a disabled deck key does.
  EXPECT_EQ(log, Log{"play"});
  EXPECT_FALSE(in_tab_order(button));

  log.clear();
  // Leaves out disabled, so the button is live for the rest of the test.
  button->set({.on_click = note("click"), .label = "Bands", .id = "panel/bands", .expanded = false});
  auto* actions = accessible(button)->actionInterface();
  EXPECT_TRUE(actions->actionNames().contains("expand"));
  // The action runs the ordinary click handler. The button does not change its own state: it
  // offers "collapse" only once the caller has set it as expanded.
  actions->doAction("expand");
  button->set({.on_click = note("click"), .label = "Bands", .id = "panel/bands", .expanded = true});
  EXPECT_TRUE(accessible(button)->actionInterface()->actionNames().contains("collapse"));
  EXPECT_EQ(log, Log{"click"});
}

}  // namespace
}  // namespace ov_ui::deck::keys
