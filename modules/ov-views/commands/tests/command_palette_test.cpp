// The palette over a real model with the engine's looks and parameters, in a
// deck-like window on the offscreen platform; what it sends to the model host
// is written down instead of applied.
#include "ov_views/shell/command_palette/command_palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell::command_palette {
namespace {

namespace intent = ov_model::intent;
using Log = std::vector<std::string>;

// Copies the key into a string of its own, so it can be joined with other text.
std::string key_of(ov_model::ParamId id) { return std::string(id.key()); }

// Turns an intent into a short line that tests can compare as text. An intent without a case here
// becomes "other", so an unexpected one still shows up in the log and breaks an exact comparison.
std::string describe(const ov_model::Intent& sent) {
  const auto& value = sent.value;
  if (const auto* i = std::get_if<intent::Interface>(&value)) {
    // The index is optional: without one the intent ends the preview, which is logged as "preview
    // none".
    if (const auto* p = std::get_if<intent::interface::PreviewLook>(&i->intent))
      return p->index ? "preview " + std::to_string(*p->index) : "preview none";
    if (const auto* r = std::get_if<intent::interface::RevealParameter>(&i->intent)) return "reveal " + key_of(r->param);
    // The direction keeps its sign, so a coarse step down ends in " -1 coarse" and a plain step up
    // in " 1".
    if (const auto* n = std::get_if<intent::interface::NudgeParameter>(&i->intent))
      return "nudge " + key_of(n->param) + " " + std::to_string(n->direction) + (n->coarse ? " coarse" : "");
  }
  if (const auto* g = std::get_if<intent::General>(&value)) {
    if (const auto* a = std::get_if<intent::general::ApplyLookById>(&g->intent)) return "apply " + a->id;
    if (const auto* f = std::get_if<intent::general::Fire>(&g->intent)) return "fire " + key_of(f->param);
    if (const auto* s = std::get_if<intent::general::SetSplit>(&g->intent)) return s->on ? "split on" : "split off";
    if (std::holds_alternative<intent::general::HoldB>(g->intent)) return "hold B";
    if (std::holds_alternative<intent::general::ClearB>(g->intent)) return "clear B";
    if (std::holds_alternative<intent::general::RevertLook>(g->intent)) return "revert";
  }
  if (const auto* s = std::get_if<intent::Services>(&value)) {
    if (const auto* e = std::get_if<intent::services::Explore>(&s->intent))
      return "explore " + std::to_string(e->seed) + (e->mutate ? " mutate" : "");
    if (const auto* t = std::get_if<intent::services::ShowStatus>(&s->intent)) return "status " + t->text;
  }
  if (const auto* c = std::get_if<intent::ChooseLook>(&value)) return "choose " + c->name;
  if (std::holds_alternative<intent::ResetZoom>(value)) return "reset zoom";
  return "other";
}

// Records what the palette sends without applying it, so the model stays as the test set it up.
// Intents and detents share one log, which lets a test check their order as well as their number.
class RecordingHost final : public PaletteHost {
 public:
  explicit RecordingHost(ov_model::model::Model& model) : model_(model) {}
  const ov_model::model::Model& model() const override { return model_; }
  void dispatch(ov_model::Intent sent) override { log.push_back(describe(sent)); }
  void detent() override { log.push_back("detent"); }
  ov_ui::Subscription subscribe(std::function<void()> changed) override { return events.subscribe(std::move(changed)); }

  // A reference, so the model has to outlive the host.
  ov_model::model::Model& model_;
  Log log;
  ov_ui::EventEmitter<> events;
};

// Puts the palette in a window beside one focusable widget. Two logs are kept apart: host->log has
// what went to the model host, sent has the commands that reached the window and the Setup page
// that was asked for.
class Palette : public ov_model::testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ov_ui_testing::kit();
    (void)ov_ui::deck::register_fonts();
    make();
    host = std::make_shared<RecordingHost>(*model);
    PaletteServices services;
    services.set_setup_page = [this](search::SetupPage page) {
      sent.push_back("setup page " + std::string(search::page_name(page)));
    };
    // A fixed id, zero but for a last byte of 42, makes the exploring entries repeatable: they are
    // logged as "explore 42".
    services.uuid = [] {
      std::array<std::uint8_t, 16> uuid{};
      uuid[15] = 42;
      return uuid;
    };
    palette = std::make_unique<CommandPalette>(host, services);
    window->resize(900, 600);
    ov_ui::set_key_context(window.get(), "Orvelune");
    auto* layout = new QVBoxLayout(window.get());
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(other);
    // These are the commands that EnterRunsTheCurrentEntry expects at the window. Another command
    // given there leaves no trace in sent unless the test adds a listener for it.
    for (auto name : {menus::OpenSetup::kName, menus::OpenMedia::kName, menus::ToggleLibrary::kName,
                      menus::OpenWorkflowGuide::kName, menus::OpenReferenceGuide::kName})
      listeners.push_back(ov_ui::on_action(window.get(), name, [this](const ov_ui::Action& a, ov_ui::DispatchContext&) {
        sent.push_back(std::string(a.name()));
      }));
    ov_ui_testing::show_active(window.get());
    // Gives the palette a focus to take away and hand back; the first test checks that it returns
    // here.
    other->setFocus();
  }
  // Goes backwards through SetUp: the listeners and the palette are dropped while the window they
  // work on still exists, and the base fixture comes last.
  void TearDown() override {
    listeners.clear();
    palette.reset();
    window.reset();
    ModelTest::TearDown();
  }

  // Toggles, so the palette has to be closed before the call; on an open one this would close it.
  // The log is cleared to leave out what opening itself sends.
  void open() {
    palette->toggle(window.get());
    host->log.clear();
  }
  // Typed through the input method, which commits it whole.
  void type(const std::string& text) {
    // Typing changes the entries and may send previews, so the log is cleared afterwards and a
    // test sees just what its next key does.
    ov_ui::update([&] { ov_ui_testing::commit(palette->search_field(), QString::fromStdString(text)); });
    host->log.clear();
  }
  // Goes to the window and not to the search field, so a key also tests where the focus is.
  void key(std::string_view keystroke) { ov_ui_testing::key_click(window.get(), keystroke); }
  // Flattens the sections into one list, whose order is the one that selection() counts in.
  std::vector<search::Entry> entries() const { return search::entries(palette->sections()); }
  std::size_t position_of(std::string_view id) const {
    for (const auto& entry : entries())
      if (entry.id == id) return entry.position;
    ADD_FAILURE() << "no entry " << id;
    return 0;
  }

  std::shared_ptr<RecordingHost> host;
  std::unique_ptr<CommandPalette> palette;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* other = new QWidget;
  std::vector<ov_ui::Subscription> listeners;
  // Commands and Setup pages in the order they arrived.
  Log sent;
};

TEST_F(Palette, OpensFreshTakesTheKeyboardAndGivesItBack) {
  open();
  EXPECT_TRUE(palette->is_open());
  EXPECT_TRUE(palette->element()->isVisible());
  EXPECT_EQ(window->focusWidget(), palette->search_field());
  type("warm");
  EXPECT_EQ(palette->query(), "warm");
  // The scope and the query are both moved off their defaults, so that the second open() proves
  // they are reset.
  palette->change_scope(search::Scope::Looks);
  key("escape");
  EXPECT_FALSE(palette->is_open());
  EXPECT_FALSE(palette->element()->isVisible());
  EXPECT_EQ(window->focusWidget(), other);
  // Closing ends a running preview, so no look stays shown from a palette that is gone.
  EXPECT_EQ(host->log.back(), "preview none");
  open();
  EXPECT_EQ(palette->query(), "");
  EXPECT_EQ(palette->scope(), search::Scope::All);
  EXPECT_EQ(palette->selection(), 0u);
  EXPECT_EQ(palette->search_field()->editor().buffer.text, "");
}

// In the program the deck's handlers sit on its root, a child of the window
// beside the palette: a command given in the search field, as a global key
// gives it there, reaches them, and Ctrl+K closes the palette again.
TEST_F(Palette, ACommandGivenInTheSearchFieldReachesTheDecksRoot) {
  // The window's layout takes the widget as a child of the window, which then deletes it.
  auto* deck = new QWidget;
  window->layout()->addWidget(deck);
  ov_ui::set_key_context(deck, "Orvelune");
  listeners.push_back(ov_ui::on_action(deck, menus::TogglePalette::kName,
                                       [this](const ov_ui::Action& a, ov_ui::DispatchContext&) {
                                         sent.push_back("deck " + std::string(a.name()));
                                       }));
  open();
  ov_ui::dispatch_action(palette->search_field(), menus::TogglePalette{});
  // A single entry shows that the command reached the deck once.
  EXPECT_EQ(sent, Log{"deck orvelune::TogglePalette"});
}

// A command chosen in the finder while nothing had the keyboard before it
// opened still reaches the deck's handlers: the window holds the deck beside
// the palette, so a command given at the window passed them by.
TEST_F(Palette, AChosenCommandReachesTheDeckWithNothingFocused) {
  auto* deck = new QWidget;
  window->layout()->addWidget(deck);
  ov_ui::set_key_context(deck, "Orvelune");
  // The fixture does not listen for this command at the window, so an entry in sent can come from
  // the deck alone.
  listeners.push_back(ov_ui::on_action(deck, menus::ToggleFinish::kName,
                                       [this](const ov_ui::Action& a, ov_ui::DispatchContext&) {
                                         sent.push_back("deck " + std::string(a.name()));
                                       }));
  // SetUp focused this widget. Clearing it creates the case under test, and the assertion after it
  // makes sure that nothing else took the focus.
  other->clearFocus();
  ASSERT_EQ(window->focusWidget(), nullptr);
  open();
  type("switch finish");
  key("return");
  EXPECT_EQ(sent, Log{"deck " + std::string(menus::ToggleFinish::kName)});
}

TEST_F(Palette, ArrowsWrapPagesClampAndEachMovePreviews) {
  open();
  const auto count = entries().size();
  // The page steps below need a list well longer than two pages of 8, or clamping would hide a
  // wrong step.
  ASSERT_GT(count, 20u);
  // From entry 0 a step up wraps to count - 1, and the step down wraps back to 0.
  key("up");
  EXPECT_EQ(palette->selection(), count - 1);
  key("down");
  EXPECT_EQ(palette->selection(), 0u);
  // Two steps down reach entry 2. A page up from there would land at -6 and stops at 0 instead of
  // wrapping.
  key("down");
  key("down");
  key("pageup");
  EXPECT_EQ(palette->selection(), 0u);
  key("pagedown");
  EXPECT_EQ(palette->selection(), 8u);
  // Forty pages of 8 entries would cover 320 positions, so the selection has to stop at the last
  // entry and stay there.
  for (int i = 0; i < 40; ++i) key("pagedown");
  EXPECT_EQ(palette->selection(), count - 1);
  // A look entry previews its look, an action ends the preview; every move ticks.
  host->log.clear();
  // open() toggles, so the palette is closed first; opening it again puts the selection back on
  // entry 0.
  palette->close();
  open();
  key("down");  // the second of "Suggested"
  EXPECT_EQ(host->log, (Log{"preview none", "detent"}));
  host->log.clear();
  // The selection is on entry 1, so five steps reach entry 6. The suggestions take 0 to 4, which
  // puts 6 inside the first category.
  for (int i = 0; i < 5; ++i) key("down");  // past the five suggestions into the first category
  const auto item = palette->current();
  ASSERT_TRUE(item && item->kind == search::Item::Kind::Look);
  // A move logs its preview first and its detent second, so the preview is the last entry but one.
  EXPECT_EQ(host->log[host->log.size() - 2], "preview " + std::to_string(item->look));
}

TEST_F(Palette, TabCyclesTheScopesButNotWithCtrl) {
  open();
  // All is the first scope and Actions the last, so going back from All wraps to Actions and going
  // forward returns. Controls follows All.
  key("shift-tab");
  EXPECT_EQ(palette->scope(), search::Scope::Actions);
  key("tab");
  EXPECT_EQ(palette->scope(), search::Scope::All);
  key("tab");
  EXPECT_EQ(palette->scope(), search::Scope::Controls);
  // Three scope changes give three pairs: the preview ends, then the detent ticks.
  EXPECT_EQ(host->log, (Log{"preview none", "detent", "preview none", "detent", "preview none", "detent"}));
  // With Ctrl or Alt held, Tab neither changes the scope nor moves the focus out of the search
  // field.
  key("secondary-tab");
  key("alt-tab");
  EXPECT_EQ(palette->scope(), search::Scope::Controls);
  EXPECT_EQ(window->focusWidget(), palette->search_field());
}

TEST_F(Palette, LeftAndRightNudgeOnlyAControl) {
  open();
  palette->change_scope(search::Scope::Controls);
  type("roll");
  ASSERT_EQ(palette->current()->kind, search::Item::Kind::Control);
  // Read from the selected entry, so the test does not depend on which parameter "roll" finds
  // first.
  const auto param = key_of(palette->current()->control);
  key("right");
  key("shift-left");
  // The arrow gives the sign and Shift makes the step coarse. Each nudge is followed by one
  // detent.
  EXPECT_EQ(host->log, (Log{"nudge " + param + " 1", "detent", "nudge " + param + " -1 coarse", "detent"}));
  EXPECT_EQ(palette->search_field()->editor().buffer.text, "roll");
  // On an action the arrows move the caret.
  palette->change_scope(search::Scope::Actions);
  type("");
  host->log.clear();
  key("left");
  EXPECT_TRUE(host->log.empty());
}

TEST_F(Palette, EnterRunsTheCurrentEntry) {
  // One query with what it should send to the host, what should reach the window, and whether the
  // palette stays open. The scope is All unless a case names another.
  struct Case {
    std::string query;
    Log intents;
    Log commands;
    bool stays_open;
    search::Scope scope = search::Scope::All;
  };
  // The leading "preview none" comes from closing: the case that stays open has none. For "setup ›
  // osc" the page is set before OpenSetup is given, so sent holds "setup page Osc" first and the
  // command second.
  for (const auto& c : std::vector<Case>{
           {"clean", {"preview none", "apply builtin:Clean Slate"}, {}, false},
           // The action Degauss outranks the control of the same name.
           {"degauss", {"preview none", "fire degaussAt"}, {}, false},
           {"degauss", {"fire degaussAt"}, {}, true, search::Scope::Controls},
           {"surprise", {"preview none", "explore 42"}, {}, false},
           {"mutate", {"preview none", "explore 42 mutate"}, {}, false},
           {"start from", {"preview none", "choose Clean Slate"}, {}, false},
           {"a/b compare", {"preview none", "split on"}, {}, false},
           {"setup › osc", {"preview none"}, {"setup page Osc", "orvelune::OpenSetup"}, false},
           {"looks library", {"preview none"}, {"orvelune::ToggleLibrary"}, false},
           {"workflow guide", {"preview none"}, {"orvelune::OpenWorkflowGuide"}, false},
           {"reference guide", {"preview none"}, {"orvelune::OpenReferenceGuide"}, false},
           {"check for updates", {"preview none", "status Check for Updates is unavailable in this build."}, {},
            false},
       }) {
    SCOPED_TRACE(c.query);
    open();
    palette->change_scope(c.scope);
    type(c.query);
    // Drops the commands of the case before; type() has already cleared the host's log.
    sent.clear();
    key("enter");
    EXPECT_EQ(host->log, c.intents);
    EXPECT_EQ(sent, c.commands);
    EXPECT_EQ(palette->is_open(), c.stays_open);
    // The next case starts with open(), which would close a palette that was left open.
    if (palette->is_open()) palette->close();
  }
}

TEST_F(Palette, AComposingInputMethodKeepsItsKeys) {
  open();
  // Leaves "e" uncommitted in the field, the state in which Enter belongs to the input method and
  // not to the palette.
  ov_ui_testing::preedit(palette->search_field(), "e");
  ASSERT_TRUE(palette->search_field()->editor().buffer.composing());
  key("enter");
  // The composition took the key; nothing ran.
  EXPECT_TRUE(palette->is_open());
  // The text did not come through type(), so previews may still be in the log. Anything else there
  // would mean that Enter ran an entry.
  for (const auto& sent : host->log) EXPECT_TRUE(sent.starts_with("preview")) << sent;
}

TEST_F(Palette, HoverSelectsOnlyAfterARealMove) {
  open();
  // The first report only sets the place to measure from. At 103 the pointer is 3 away, which is
  // too little; at 105 it is 5 away and row 3 is selected. The distance counts from the first
  // place, as the last step alone was 2.
  palette->pointer_moved(3, 100, 100);
  palette->pointer_moved(3, 103, 100);
  EXPECT_EQ(palette->selection(), 0u);
  palette->pointer_moved(3, 105, 100);
  EXPECT_EQ(palette->selection(), 3u);
  // Moves the selection from 3 to 4. The next report has row 6 under a pointer that did not move,
  // as when a list scrolls beneath it, and must not select it.
  key("down");  // a key move asks for a real move again
  palette->pointer_moved(6, 105, 100);
  EXPECT_EQ(palette->selection(), 4u);
}

TEST_F(Palette, AltAlonePeeksAndTheKeysStillWork) {
  open();
  auto* card = palette->element()->findChild<QWidget*>("palette/card");
  ASSERT_TRUE(card);
  // Peeking hides the card and leaves the palette's element visible, so the palette is still open
  // and takes keys.
  palette->modifiers_changed({.alt = true});
  EXPECT_TRUE(palette->peeking());
  EXPECT_FALSE(card->isVisible());
  EXPECT_TRUE(palette->element()->isVisible());
  key("down");
  EXPECT_EQ(palette->selection(), 1u);
  // Alt has to be the only modifier: Shift added to it ends the peek and brings the card back.
  palette->modifiers_changed({.alt = true, .shift = true});
  EXPECT_FALSE(palette->peeking());
  EXPECT_TRUE(card->isVisible());
  key("escape");
  EXPECT_FALSE(palette->is_open());
}

TEST_F(Palette, APressBesideTheCardCloses) {
  open();
  // The window is 900 wide, and 800 lies to the right of the card but still on the palette's
  // element.
  ov_ui_testing::mouse_click(palette->element(), QPoint(800, 300));
  EXPECT_FALSE(palette->is_open());
}

// The tab key's legend stays on the first line where the card has room for
// it: on a line of its own it reads as a line that wrapped.
TEST_F(Palette, TheLegendIsOneLineWhenTheCardHasRoom) {
  struct Case {
    double library;  // the shown library's width, the card's
    const char* typed;
    bool tabs_first;  // the tab key on the first line
  };
  // Written straight into the model, since the recording host applies no intents.
  model->state.layout.insert_or_assign(ov_prefs::Key::showsLibrary, ov_prefs::PrefValue::of_bool(true));
  // An action, then a control: its Enter says more and its adjust key shows.
  for (const Case& c : {Case{380, "", true}, Case{520, "saturation", true}, Case{380, "saturation", false}}) {
    SCOPED_TRACE(std::to_string(int(c.library)) + " " + c.typed);
    model->state.layout.insert_or_assign(ov_prefs::Key::libraryWidth, ov_prefs::PrefValue::of_double(c.library));
    open();
    // With nothing typed, the fresh palette stays on its first entry, an action.
    if (*c.typed) type(c.typed);
    // Lets Qt carry out the pending layout work, or the positions read below could be those of
    // before.
    QApplication::processEvents();
    auto* card = palette->element()->findChild<QWidget*>("palette/card");
    ASSERT_TRUE(card);
    // Maps an item into the card's coordinates, so that items with different parents can be
    // compared. A missing item fails the test and gives an empty rectangle instead of a null
    // access.
    const auto at = [&](const char* id) {
      auto* item = card->findChild<QWidget*>(QStringLiteral("palette/legend/") + id);
      EXPECT_TRUE(item) << id;
      return item ? QRect(item->mapTo(card, QPoint()), item->size()) : QRect();
    };
    const QRect select = at("select"), tabs = at("tabs"), close = at("close");
    // Items on one line share their top edge, so equal tops stand for the same line.
    EXPECT_EQ(tabs.top() == select.top(), c.tabs_first);
    for (const QRect& item : {select, tabs, close})
      EXPECT_TRUE(card->rect().adjusted(16, 0, -16, 0).contains(item)) << "within the card's padding";
    // Holds in both arrangements, whether or not the tab key moved to a line of its own.
    EXPECT_GE(close.left(), tabs.right()) << "Close stays at the right";
    palette->close();
  }
}

TEST_F(Palette, TheCardInBothFinishes) {
  model->state.layout.insert_or_assign(ov_prefs::Key::showsLibrary, ov_prefs::PrefValue::of_bool(true));
  model->state.layout.insert_or_assign(ov_prefs::Key::libraryWidth, ov_prefs::PrefValue::of_double(450));
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::update([&] { ov_ui::deck::Theme::set_finish(finish); });
    open();
    type("tape");
    key("down");
    auto* card = palette->element()->findChild<QWidget*>("palette/card");
    ASSERT_TRUE(card);
    // The card sits 8 in from the window's edge and is as wide as the library, 450. Its height is
    // the window's 600 less 8 above and below, 584.
    EXPECT_EQ(card->geometry(), QRect(8, 8, 450, 584));
    // The clear button shows because text was typed.
    EXPECT_TRUE(palette->element()->findChild<QWidget*>("palette/clear")->isVisible());
    QApplication::processEvents();
    ov_ui_testing::save_png(window.get(), finish == ov_ui::deck::Finish::Black ? "palette-black"
                                                                               : "palette-silver");
    palette->close();
  }
  // The finish is static state of the theme and would carry over into later tests.
  ov_ui::update([&] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver); });
}

}  // namespace
}  // namespace ov_views::shell::command_palette
