// Deck commands given in the secondary windows and in the detached panel
// window reach the deck window, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/panel_window/forwarding.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"

namespace ov_views::shell {
namespace {

using secondary_menus::DeckView;
using secondary_menus::PreviewTarget;
using secondary_menus::SecondaryMenuBinding;
namespace editor = ov_ui::text_editor;

// The name is checked before each cast, as the cast itself checks nothing. The path is put in
// quotes so that an empty one still shows, as ''.
std::string describe(const ov_ui::Action& command) {
  std::string text(command.name());
  if (command.name() == menus::TriggerSessionLook::kName)
    text += " " + std::to_string(static_cast<const menus::TriggerSessionLook&>(command).position);
  if (command.name() == menus::OpenRecentSession::kName)
    text += " '" + static_cast<const menus::OpenRecentSession&>(command).path + "'";
  return text;
}

// Every command the deck view handles, and the text editor's Undo and Redo.
std::vector<std::string_view> deck_commands() {
  // Undo and Redo belong to the text editor and are not in the command set, so they are added by
  // hand.
  std::vector<std::string_view> names = {editor::Undo::kName, editor::Redo::kName};
  for (const auto& info : menus::command_set())
    if (info.kind == menus::CommandKind::Deck) names.push_back(info.name);
  return names;
}

// A window whose root view stands for a deck: its root element listens for
// every deck command; a text field inside it listens for Undo.
struct DeckWindow {
  // The layouts make the window the parent of the root and the root the parent of the field, so
  // deleting the window deletes all three.
  DeckWindow() {
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(root);
    new QVBoxLayout(root);
    root->layout()->addWidget(field);
    field->setFocusPolicy(Qt::StrongFocus);
    for (auto name : deck_commands()) listen(name);
    // Reports "field" instead of the command's name, so a test can tell whether an Undo began at
    // the focused field or at the deck's root.
    field_undo = ov_ui::on_action(field, editor::Undo::kName, [this](const ov_ui::Action&, ov_ui::DispatchContext&) {
      received.push_back("field");
    });
  }
  // Subscriptions are kept by name: erasing one makes the deck stop taking that command, and
  // calling this again makes it take it anew. The listener holds a pointer to this object, which
  // therefore must stay where it is.
  void listen(std::string_view name) {
    listeners[std::string(name)] =
        ov_ui::on_action(root, name, [this](const ov_ui::Action& command, ov_ui::DispatchContext&) {
          received.push_back(describe(command));
        });
  }
  ov_ui::WindowHandle<> handle() const { return ov_ui::WindowHandle<>(window.get()); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* root = new QWidget;
  QWidget* field = new QWidget;
  std::map<std::string, ov_ui::Subscription> listeners;
  ov_ui::Subscription field_undo;
  // Whether a sheet is open on this deck; read when the deck is looked up, so a test can change it
  // between draws.
  bool sheet = false;
  std::vector<std::string> received;
};

// Stands in for the shell's window manager. Tests set its fields directly, and a change takes
// effect when the code under test next asks. It points at the deck windows but does not own them.
class FakeWindows final : public secondary_menus::DeckWindows {
 public:
  bool modal() const override { return is_modal; }
  PreviewTarget preview_target() const override { return target; }
  // Without a window this gives an empty handle, which is how a closed picture-only window looks
  // from outside.
  ov_ui::WindowHandle<> main_window() const override { return main ? main->handle() : ov_ui::WindowHandle<>(); }
  ov_ui::WindowHandle<> viewer_window() const override {
    return viewer ? viewer->handle() : ov_ui::WindowHandle<>();
  }
  bool is_secondary_window(const QWidget* window) const override {
    return std::find(secondaries.begin(), secondaries.end(), window) != secondaries.end();
  }
  // Finds the deck by comparing window handles and skips a window that is not set. A handle that
  // matches neither gives the window-not-found error.
  ov_core::Result<DeckView, std::string> deck(const ov_ui::WindowHandle<>& window) const override {
    for (const DeckWindow* deck : {main, viewer})
      if (deck && window == deck->handle()) return DeckView{deck->root, deck->sheet};
    return ov_core::err(std::string(ov_ui::kWindowNotFound));
  }
  ov_ui::Subscription observe(std::function<void()> changed_) override { return changed.subscribe(std::move(changed_)); }
  ov_core::Result<ov_ui::Subscription, std::string> observe_deck(const ov_ui::WindowHandle<>& window,
                                                                 std::function<void()> changed_) override {
    // A window that is not a deck is refused before anything is written down, so observed lists
    // just the subscriptions that were made.
    if (!deck(window)) return ov_core::err(std::string(ov_ui::kWindowNotFound));
    observed.push_back(window.get());
    return deck_changed.subscribe(std::move(changed_));
  }

  bool is_modal = false;
  PreviewTarget target = PreviewTarget::Main;
  DeckWindow* main = nullptr;
  DeckWindow* viewer = nullptr;
  std::vector<const QWidget*> secondaries;
  // One entry for each subscription, in order; a deck observed twice would appear twice.
  std::vector<const QWidget*> observed;
  // Two separate events: one for the set of windows, the other for a deck that is being observed.
  ov_ui::EventEmitter<> changed;
  ov_ui::EventEmitter<> deck_changed;
};

// A Setup-like window: content with a focusable element, and its binding.
class Secondary : public ::testing::Test {
 protected:
  // The first draw happens inside an update, where the binding is not ready and handles nothing.
  // Its deferred step runs when the update ends and asks for one redraw; the draw after that puts
  // the handlers in place.
  Secondary() {
    windows->main = &main;
    windows->secondaries = {window.get()};
    content->setObjectName("setup");
    new QVBoxLayout(content);
    content->layout()->addWidget(field);
    ov_ui::update([&] {
      binding = std::make_unique<SecondaryMenuBinding>(
          window.get(), "Setup", [this] { ++redraws; },
          [this](std::function<void()> redraw) { return model_events.subscribe(std::move(redraw)); }, windows);
      draw();
      EXPECT_FALSE(handles(menus::TogglePlay::kName)) << "ready before its deferred step";
    });
    // Exactly one, so the deferred step neither went missing nor ran twice.
    EXPECT_EQ(redraws, 1);
    draw();
  }

  // Each draw decides anew which commands are handled, so a test that changes the windows' state
  // has to draw before it sees a difference.
  void draw() { binding->bind(content); }
  bool handles(std::string_view name) const { return ov_ui::is_handled_on_path(binding->root(), name); }
  // Dispatched in the secondary window as a key or its menu bar would.
  bool give(const ov_ui::Action& command) { return ov_ui::dispatch_action(field, command); }

  // Declared before the binding and so destroyed after it: the binding goes first, while the
  // decks, the windows and the event source still exist.
  DeckWindow main, viewer;
  // Shared, so that one test can let go of it while the binding lives on.
  std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* content = new QWidget;
  QWidget* field = new QWidget;
  ov_ui::EventEmitter<> model_events;
  // Counts how often the binding asks for a redraw. The callback does not draw by itself; tests
  // call draw().
  int redraws = 0;
  std::unique_ptr<SecondaryMenuBinding> binding;
};

TEST_F(Secondary, TheRootWrapsTheContentAndTakesTheFocus) {
  EXPECT_EQ(binding->root()->objectName(), "secondary-menu-root");
  // bind() moves the content under the binding's own root, so commands given in the content pass
  // the root on their way up.
  EXPECT_EQ(content->parentWidget(), binding->root());
  EXPECT_EQ(window->focusWidget(), binding->root());
  // Its own, for the Escape that closes it; the deck's keys come only by
  // forwarding.
  EXPECT_EQ(ov_ui::key_contexts(field), std::vector<std::string>{"OvUtilityWindow"});
  EXPECT_TRUE(handles(menus::TogglePlay::kName));
}

// As the shell makes them: the view and its binding first, then the window
// it is put into, which the move leaves with nothing focused.
TEST_F(Secondary, AViewPutIntoItsWindowLaterGivesTheRootTheKeyboardWhenShown) {
  // A plain widget that is in no window yet, so the focus the binding gives its root is lost when
  // the view moves into the shell.
  auto* view = new QWidget;
  SecondaryMenuBinding late(view, "Setup", [] {}, [this](std::function<void()> redraw) {
    return model_events.subscribe(std::move(redraw));
  }, windows);
  late.bind(new QWidget);
  new QVBoxLayout(view);
  view->layout()->addWidget(late.root());
  auto shell = std::make_unique<QWidget>();
  new QVBoxLayout(shell.get());
  shell->layout()->addWidget(view);
  // Makes sure the move really left nothing focused; otherwise the check after showing would prove
  // nothing.
  ASSERT_EQ(shell->focusWidget(), nullptr);
  ov_ui_testing::show_active(shell.get());
  EXPECT_EQ(shell->focusWidget(), late.root());
}

// The window's keyboard rests on the root until Tab moves it on: a screen
// reader hears it by the window's name, and from it Tab walks the window's
// stops and the page keys scroll its page.
TEST_F(Secondary, FromTheNamedRootTabWalksTheStopsAndThePageKeysScroll) {
  ov_ui_testing::kit();
  auto* page = new QScrollArea;
  // Keeps the scroll area itself out of the Tab order, so the two stops are all that Tab can
  // reach. The fixture's field has no focus policy and is skipped too.
  page->setFocusPolicy(Qt::NoFocus);
  auto* column = new QWidget;
  // Far taller than the 300 high window, so there is something to scroll.
  column->setFixedHeight(2000);
  new QVBoxLayout(column);
  std::vector<QWidget*> stops;
  for (const char* name : {"first", "second"}) {
    auto* stop = new QWidget(column);
    stop->setObjectName(name);
    stop->setFocusPolicy(Qt::TabFocus);
    stop->setFixedHeight(30);
    column->layout()->addWidget(stop);
    stops.push_back(stop);
  }
  page->setWidget(column);
  content->layout()->addWidget(page);
  window->resize(400, 300);
  ov_ui_testing::show_active(window.get());
  // The walk has to begin at the root, which is where the window's keyboard rests.
  binding->root()->setFocus();
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(binding->root());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->role(), QAccessible::Grouping);
  // The name is the title that was given to the binding's constructor.
  EXPECT_EQ(root->text(QAccessible::Name), "Setup");

  // The third Tab wraps from the second stop to the first and does not stop at the root again.
  for (QWidget* stop : {stops[0], stops[1], stops[0]}) {
    ov_ui_testing::key_click(window.get(), "tab");
    EXPECT_EQ(window->focusWidget(), stop);
  }
  ov_ui_testing::key_click(window.get(), "shift-tab");
  // Going back from the first stop wraps to the last.
  EXPECT_EQ(window->focusWidget(), stops[1]);

  QScrollBar* bar = page->verticalScrollBar();
  // With nothing to scroll, maximum and value would both be 0 and the "end" and "home" cases would
  // pass without testing anything.
  ASSERT_GT(bar->maximum(), 0);
  struct Case {
    const char* key;
    std::function<bool(int before, int after)> moved;
  };
  // The cases share one scroll bar and depend on their order: the two pages down leave room for
  // the page up, and "home" starts from the end.
  const std::vector<Case> cases = {
      {"pagedown", [](int before, int after) { return after > before; }},
      {"pagedown", [](int before, int after) { return after > before; }},
      {"pageup", [](int before, int after) { return after < before; }},
      {"end", [bar](int, int after) { return after == bar->maximum(); }},
      {"home", [](int, int after) { return after == 0; }},
  };
  for (const auto& c : cases) {
    const int before = bar->value();
    ov_ui_testing::key_click(window.get(), c.key);
    EXPECT_TRUE(c.moved(before, bar->value())) << c.key << ": " << before << " to " << bar->value();
  }
}

TEST_F(Secondary, CommandsGoToTheDeckThePreviewIsOn) {
  // One state of the windows and what each deck should receive. Two empty lists mean that the
  // command is not handled at all.
  struct Case {
    const char* what;
    PreviewTarget target;
    bool viewer_open, modal, main_sheet, viewer_sheet;
    std::vector<std::string> main_gets, viewer_gets;
  };
  const std::vector<std::string> play = {"orvelune::TogglePlay"};
  // Only a sheet on the deck that would receive the command counts: with the preview in picture
  // only, a sheet on the main deck changes nothing. A Viewer target without its window does not
  // fall back to the main deck.
  for (const auto& c : std::vector<Case>{
           {"main window", PreviewTarget::Main, true, false, false, false, play, {}},
           {"picture only", PreviewTarget::Viewer, true, false, false, false, {}, play},
           {"a sheet on the main deck, preview in picture only", PreviewTarget::Viewer, true, false, true, false, {},
            play},
           {"picture only without its window", PreviewTarget::Viewer, false, false, false, false, {}, {}},
           {"no preview", PreviewTarget::None, true, false, false, false, {}, {}},
           {"a modal", PreviewTarget::Main, true, true, false, false, {}, {}},
           {"a sheet on the deck", PreviewTarget::Main, true, false, true, false, {}, {}},
           {"a sheet on the picture-only deck", PreviewTarget::Viewer, true, false, false, true, {}, {}},
       }) {
    SCOPED_TRACE(c.what);
    windows->target = c.target;
    windows->viewer = c.viewer_open ? &viewer : nullptr;
    windows->is_modal = c.modal;
    main.sheet = c.main_sheet;
    viewer.sheet = c.viewer_sheet;
    main.received.clear();
    viewer.received.clear();
    // The state above has to be complete by now, since the draw is what decides whether handlers
    // are made.
    draw();
    // Taken from the expected lists: if either deck gets the command there has to be a handler,
    // and dispatching has to report it as handled.
    const bool forwarding = !c.main_gets.empty() || !c.viewer_gets.empty();
    EXPECT_EQ(handles(menus::TogglePlay::kName), forwarding);
    EXPECT_EQ(give(menus::TogglePlay()), forwarding);
    EXPECT_EQ(main.received, c.main_gets);
    EXPECT_EQ(viewer.received, c.viewer_gets);
  }
}

TEST_F(Secondary, AHandlerOfAnEarlierDrawConsumesWhatItCannotForward) {
  // Listens at the application, where a command ends up if no window keeps it. It passes the
  // command on, so it would record one without consuming it.
  std::vector<std::string> app;
  auto app_listener = ov_ui::key_router().on_app_action(
      menus::TogglePlay::kName, ov_ui::Phase::Bubble,
      [&](const ov_ui::Action&, ov_ui::DispatchContext& context) {
        app.push_back("app");
        context.propagate();
      });
  windows->is_modal = true;  // since the draw
  // The handler from the draw before is still there. It reports the command as handled although no
  // deck received it, so nothing reaches the application either.
  EXPECT_TRUE(give(menus::TogglePlay()));
  windows->is_modal = false;
  // The second way to go stale: the deck is free again but has dropped its own listener since the
  // draw.
  main.listeners.erase(std::string(menus::TogglePlay::kName));  // the deck stopped taking it
  EXPECT_TRUE(give(menus::TogglePlay()));
  EXPECT_TRUE(main.received.empty());
  EXPECT_TRUE(app.empty());
  // The next draw leaves the command out.
  draw();
  EXPECT_FALSE(handles(menus::TogglePlay::kName));
}

TEST_F(Secondary, TheHandlersFollowWhatTheDeckTakes) {
  // Takes one command away from the deck, which must make exactly that one disappear from the
  // secondary window.
  main.listeners.erase(std::string(menus::ZoomIn::kName));
  draw();
  const std::set<std::string_view> forwarded(secondary_menus::forwarded_commands().begin(),
                                             secondary_menus::forwarded_commands().end());
  for (auto name : deck_commands()) {
    SCOPED_TRACE(name);
    // Checks both directions: a forwarded command the deck takes must be handled, and a deck
    // command that is not forwarded, or that the deck dropped, must not.
    EXPECT_EQ(handles(name), forwarded.contains(name) && name != menus::ZoomIn::kName);
  }
  // The four deck commands that belong to the deck's own window and stay out of the forwarded
  // list.
  for (auto never : {menus::ToggleFullscreen::kName, menus::CloseViewer::kName, menus::ToggleMidiLearn::kName,
                     menus::ShowKeyboardShortcutsFromKey::kName})
    EXPECT_FALSE(forwarded.contains(never)) << never;
}

TEST_F(Secondary, ForwardedCommandsKeepTheirData) {
  give(menus::OpenRecentSession("/home/me/Shows/Friday.orvelune"));
  // An empty path is data too and has to arrive as it is; the log shows it as ''.
  give(menus::OpenRecentSession(""));
  give(menus::TriggerSessionLook(4));
  EXPECT_EQ(main.received, (std::vector<std::string>{"orvelune::OpenRecentSession '/home/me/Shows/Friday.orvelune'",
                                                     "orvelune::OpenRecentSession ''",
                                                     "orvelune::TriggerSessionLook 4"}));
}

TEST_F(Secondary, UndoGoesToTheFirstElementThatTakesIt) {
  // A text field focused in the deck window does not catch a forwarded Undo.
  main.field->setFocus();
  give(editor::Undo());
  // The entry is the command's name and not "field", so the forwarded Undo was taken at the deck's
  // root.
  EXPECT_EQ(main.received, std::vector<std::string>{"ov_text_editor::Undo"});
  // A text field of the secondary window takes its own.
  std::vector<std::string> own;
  auto field_undo = ov_ui::on_action(field, editor::Undo::kName, [&](const ov_ui::Action&, ov_ui::DispatchContext&) {
    own.push_back("setup field");
  });
  give(editor::Undo());
  EXPECT_EQ(own, std::vector<std::string>{"setup field"});
  // Still the one entry from before: the field's own Undo was not forwarded as well.
  EXPECT_EQ(main.received.size(), 1u);
}

TEST_F(Secondary, OnlyTheRecordedSecondaryWindowsForward) {
  // With the list empty the window is not known as a secondary one, and the draw makes no handlers
  // although the deck itself is ready.
  windows->secondaries.clear();
  draw();
  EXPECT_FALSE(handles(menus::TogglePlay::kName));
  windows->secondaries = {window.get()};
  draw();
  EXPECT_TRUE(handles(menus::TogglePlay::kName));
  // The fixture lets go of its share while the binding lives on; drawing then has to work without
  // the windows and leave the commands unhandled.
  windows.reset();  // the window manager is gone
  draw();
  EXPECT_FALSE(handles(menus::TogglePlay::kName));
}

TEST_F(Secondary, ItRedrawsWhenWhatItDependsOnChanges) {
  const int before = redraws;
  // Three sources change in one update, and each one asks for its own redraw, hence three more.
  ov_ui::update([&] {
    model_events.send();
    windows->changed.send();
    windows->deck_changed.send();
  });
  EXPECT_EQ(redraws, before + 3);
  // The fixture has drawn twice by now, yet the main deck was observed once.
  EXPECT_EQ(windows->observed, std::vector<const QWidget*>{main.window.get()});
  draw();
  EXPECT_EQ(windows->observed.size(), 1u) << "the same deck observed again";
  // Moves the preview to the other window, so the next draw has to observe a second deck.
  windows->viewer = &viewer;
  windows->target = PreviewTarget::Viewer;
  draw();
  EXPECT_EQ(windows->observed, (std::vector<const QWidget*>{main.window.get(), viewer.window.get()}));
  // Shows that the commands moved to the newly observed deck too.
  give(menus::NextLook());
  EXPECT_EQ(viewer.received, std::vector<std::string>{"orvelune::NextLook"});
}

TEST(SecondaryMenus, ForwardingAgreesWithTheCommandSet) {
  // Collects the names whose given flag is set, so one function serves both forwarding columns.
  // Undo and Redo are added because the command set does not list them.
  const auto expected = [](bool menus::CommandInfo::*column) {
    std::set<std::string_view> names = {editor::Undo::kName, editor::Redo::kName};
    for (const auto& info : menus::command_set())
      if (info.*column) names.insert(info.name);
    return names;
  };
  const auto secondary = secondary_menus::forwarded_commands();
  const auto panel = panel_window::forwarded_commands();
  // The 54 forwarded commands of the set and the editor's two make 56. The size also catches a
  // repeated name, which the comparison as sets below would hide.
  EXPECT_EQ(secondary.size(), 56u);
  EXPECT_EQ(panel.size(), 56u);
  EXPECT_EQ(std::set<std::string_view>(secondary.begin(), secondary.end()),
            expected(&menus::CommandInfo::forwarded_from_secondary));
  EXPECT_EQ(std::set<std::string_view>(panel.begin(), panel.end()), expected(&menus::CommandInfo::forwarded_from_panel));
}

// The detached panel window: its root, a focusable element in it, and the
// handlers of its last draw.
class Panel : public ::testing::Test {
 protected:
  Panel() {
    new QVBoxLayout(window.get());
    window->layout()->addWidget(field);
  }
  // Stands for one draw of the panel window. It looks at the deck and its sheet as they are now,
  // so changes to the deck take effect with the next call.
  void draw(bool modal = false) {
    // The old handlers go before new ones are made; a plain assignment would keep both alive while
    // the new ones are being registered.
    handlers.clear();
    handlers = panel_window::take_deck_commands(window.get(), modal, deck.handle(),
                                                DeckView{deck.root, deck.sheet});
  }
  bool handles(std::string_view name) const { return ov_ui::is_handled_on_path(window.get(), name); }
  bool give(const ov_ui::Action& command) { return ov_ui::dispatch_action(field, command); }

  DeckWindow deck;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* field = new QWidget;
  // Declared last and so destroyed first, while the window they listen on still exists.
  std::vector<ov_ui::Subscription> handlers;
};

TEST_F(Panel, ForwardsItsCommandsToItsDeck) {
  deck.sheet = true;  // sheets do not stop the panel window
  draw();
  // The panel window gets the deck's key context, whereas a secondary window has one of its own.
  EXPECT_EQ(ov_ui::key_contexts(field), std::vector<std::string>{"Orvelune"});
  for (auto name : panel_window::forwarded_commands()) EXPECT_TRUE(handles(name)) << name;
  // What Setup forwards, Export Movie among them; never what belongs to the
  // deck's own window.
  for (auto name : {menus::RequestExport::kName, menus::ExportImage::kName, menus::RecoverSession::kName,
                    menus::OpenRecentSession::kName, menus::TogglePalette::kName})
    EXPECT_TRUE(handles(name)) << name;
  for (auto name : {menus::ToggleFullscreen::kName, menus::CloseViewer::kName, menus::ToggleMidiLearn::kName})
    EXPECT_FALSE(handles(name)) << name;
  EXPECT_TRUE(give(menus::TogglePlay()));
  EXPECT_TRUE(give(menus::TriggerSessionLook(4)));
  EXPECT_TRUE(give(menus::SaveSessionAs()));
  EXPECT_TRUE(give(menus::RequestExport()));
  // The commands arrive once each, in the order given, and the look keeps its position 4.
  EXPECT_EQ(deck.received, (std::vector<std::string>{"orvelune::TogglePlay", "orvelune::TriggerSessionLook 4",
                                                     "orvelune::SaveSessionAs", "orvelune::RequestExport"}));
}

TEST_F(Panel, WhatTheDeckDoesNotTakeTravelsOn) {
  std::vector<std::string> app;
  // Listens at the application and keeps the command, so the dispatch below counts as handled
  // although the deck does not take it.
  auto app_listener = ov_ui::key_router().on_app_action(
      menus::TapTempo::kName, ov_ui::Phase::Bubble, [&](const ov_ui::Action&, ov_ui::DispatchContext&) {
        app.push_back("app");
      });
  deck.listeners.erase(std::string(menus::TapTempo::kName));
  draw();
  EXPECT_TRUE(give(menus::TapTempo()));
  // Unlike a secondary window, the panel lets a command its deck cannot take travel on to the
  // application.
  EXPECT_EQ(app, std::vector<std::string>{"app"});
  EXPECT_FALSE(handles(menus::TapTempo::kName)) << "the panel's bar offers it off, as the deck's";
  // Taken again, from the next draw on.
  deck.listen(menus::TapTempo::kName);
  draw();
  give(menus::TapTempo());
  // The application's count stays at 1, as the deck takes the command again and it goes no
  // further.
  EXPECT_EQ(app.size(), 1u);
  EXPECT_EQ(deck.received, std::vector<std::string>{"orvelune::TapTempo"});
  // Deletes the deck's window while the panel's handlers from the last draw are still in place.
  // They have to notice that it is gone and let the command travel on, which brings the
  // application's count to 2.
  deck.window.reset();  // closed since the draw
  give(menus::TapTempo());
  EXPECT_EQ(app.size(), 2u);
}

TEST_F(Panel, AModalLeavesItWithoutContextOrHandlers) {
  // A modal takes away the key context as well as the handlers, so keys bound to that context find
  // nothing here.
  draw(true);
  EXPECT_TRUE(ov_ui::key_contexts(field).empty());
  EXPECT_FALSE(handles(menus::TogglePlay::kName));
  // Called directly because draw() passes a deck that was found. When the deck lookup failed, the
  // window keeps its key context but gets no handlers.
  handlers = panel_window::take_deck_commands(window.get(), false, deck.handle(),
                                              ov_core::err(std::string(ov_ui::kWindowNotFound)));
  EXPECT_EQ(ov_ui::key_contexts(field), std::vector<std::string>{"Orvelune"});
  EXPECT_FALSE(handles(menus::TogglePlay::kName));
}

TEST_F(Panel, UndoInAFocusedTextFieldStaysThere) {
  draw();
  std::vector<std::string> own;
  auto field_undo = ov_ui::on_action(field, editor::Undo::kName, [&](const ov_ui::Action&, ov_ui::DispatchContext&) {
    own.push_back("panel field");
  });
  // Dispatched at the field, whose own listener comes before the panel's handler on the way up and
  // keeps the Undo.
  give(editor::Undo());
  EXPECT_EQ(own, std::vector<std::string>{"panel field"});
  // Dispatched at the window itself, the path leaves the field out, so the same Undo is forwarded
  // to the deck.
  ov_ui::dispatch_action(window.get(), editor::Undo());
  EXPECT_EQ(deck.received, std::vector<std::string>{"ov_text_editor::Undo"});
}

}  // namespace
}  // namespace ov_views::shell
