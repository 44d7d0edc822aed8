// The deck in the main window: its regions, the side columns for the window
// and the preferences, the strips' texts, foreign modals, the menu bar's
// refresh, visibility, the recording overlays' keys.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "deck_children.h"
#include "deck_fixture.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/command_palette/command_palette.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell::testing {
namespace {

using ov_prefs::Key;
using ov_prefs::PrefValue;

QString text_of(const QWidget* widget) {
  const auto* text = static_cast<const ov_ui::deck::DeckText*>(widget);
  return text ? text->props().text : QString();
}

// The text of the element the strips show under that id.
class DeckViewTest : public DeckTest {
 protected:
  QString shown_text(const char* id) const {
    for (QWidget* found : main_window->findChildren<QWidget*>(id))
      if (found->isVisibleTo(main_window)) return text_of(found);
    return {};
  }
};

TEST_F(DeckViewTest, LaysOutItsRegionsByElementId) {
  open();
  EXPECT_EQ(deck().objectName(), "deck");
  for (const char* id : {"header", "deck/body", "deck/panels", "deck/sidebar", "library", "monitor/bezel",
                         "monitor/source-strip", "monitor/picture", "perform/program-strip", "monitor/status-strip",
                         "simple", "deck/bottom-strip", "perform/live-dock"})
    EXPECT_TRUE(shown(id)) << id;
  // What the model does not ask for is not there.
  for (const char* id : {"perform/saved-looks", "inspector", "midi/banner", "monitor/transport", "deck/status",
                         "library/save-modal", "monitor/context-menu", "monitor/zoom-readout", "monitor/wipe"})
    EXPECT_FALSE(shown(id)) << id;
  EXPECT_EQ(shown_text("monitor/source-name"), "NO INPUT");
  EXPECT_EQ(shown_text("monitor/preview-status"), "NO INPUT");
}

TEST_F(DeckTest, SideColumnsFollowTheWindowAndThePreferences) {
  Deck& shown_deck = open({0, 0, 1400, 900});
  // A new model shows the library beside the compact panel.
  EXPECT_EQ(*shown_deck.side_widths(), (SideWidths{236, 332}));
  set_preference(Key::uiMode, PrefValue::of_string("full"));
  EXPECT_EQ(*shown_deck.side_widths(), (SideWidths{236, 460}));
  EXPECT_EQ(element("deck/sidebar")->width(), 236);
  EXPECT_EQ(element("deck/right-column")->width(), 460);
  EXPECT_TRUE(shown("inspector"));
  EXPECT_FALSE(shown("simple"));

  main_window->resize(1300, 900);
  settle();
  EXPECT_EQ(*shown_deck.side_widths(), (SideWidths{236, 460}));
  set_preference(Key::inspectorWidth, PrefValue::of_double(900));
  EXPECT_EQ(*shown_deck.side_widths(), (SideWidths{200, 552}));
  EXPECT_EQ(element("deck/sidebar")->width(), 200);
  // The smallest window keeps the picture and the clock their room: the
  // library gives way beside the full inspector.
  main_window->resize(1100, 900);
  settle();
  EXPECT_EQ(*shown_deck.side_widths(), (SideWidths{0, 560}));
  EXPECT_FALSE(shown("deck/sidebar"));
  main_window->resize(1300, 900);
  settle();

  set_preference(Key::sidebarTab, PrefValue::of_string("saved"));
  EXPECT_TRUE(shown("perform/saved-looks"));
  EXPECT_FALSE(shown("library"));

  set_preference(Key::uiMode, PrefValue::of_string("simple"));
  EXPECT_EQ(element("deck/right-column")->width(), 332);
  EXPECT_TRUE(shown("simple"));
  set_preference(Key::showsLibrary, PrefValue::of_bool(false));
  EXPECT_FALSE(shown("deck/sidebar"));
  EXPECT_EQ(*shown_deck.side_widths(), (SideWidths{0, 332}));
}

// Where the library gave way for room, its key, the menu's check and the
// Finder's entry say so, and asking for it shows it in the inspector's place.
TEST_F(DeckViewTest, TheLibraryAskedForWhereItGaveWayTakesTheInspectorsPlace) {
  Deck& shown_deck = open({0, 0, 1100, 700});
  set_preference(Key::uiMode, PrefValue::of_string("full"));
  const auto looks_lamp = [&] {
    QWidget* key = nullptr;
    for (QWidget* found : main_window->findChildren<QWidget*>("monitor/looks"))
      if (found->isVisibleTo(main_window)) key = found;
    return key ? QAccessible::queryAccessibleInterface(key)->text(QAccessible::Value) : QStringLiteral("<none>");
  };
  const auto finder_says = [&] {
    return shown_deck.command_palette()->source().library_shown;
  };
  // The shortcut, the menu item and the Finder's entry send the command.
  const auto press = [&] {
    ov_ui::update([&] { return ov_ui::dispatch_action(&shown_deck, menus::ToggleLibrary()); });
    settle();
  };
  const auto press_key = [&] {
    QWidget* key = nullptr;
    for (QWidget* found : main_window->findChildren<QWidget*>("monitor/looks"))
      if (found->isVisibleTo(main_window)) key = found;
    ASSERT_NE(key, nullptr);
    const QPoint at = key->mapTo(main_window, key->rect().center());
    QWidget* hit = main_window->childAt(at);
    ASSERT_NE(hit, nullptr);
    ov_ui_testing::mouse_click(hit, hit->mapFrom(main_window, at));
    settle();
  };
  const auto wanted = [&] {
    const bool* shows = model().state.layout.at(Key::showsLibrary).get_if<bool>();
    return shows != nullptr && *shows;
  };
  struct State {
    SideWidths widths;
    QString lamp;
  };
  const auto expect = [&](const State& state, int line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(*shown_deck.side_widths(), state.widths);
    EXPECT_EQ(shown("deck/sidebar"), state.widths.library > 0);
    EXPECT_EQ(shown("inspector"), state.widths.inspector > 0);
    EXPECT_EQ(looks_lamp(), state.lamp);
    const bool on = state.lamp == "On";
    ASSERT_TRUE(shown_deck.last_menu_state().has_value());
    EXPECT_EQ(shown_deck.last_menu_state()->library_shown, on);
    EXPECT_EQ(menu_library_on_screen, std::optional(on));
    EXPECT_EQ(finder_says(), on);
  };

  expect({{0, 460}, "Off"}, __LINE__);
  // The focus is in the inspector when it gives way.
  auto* field = new QWidget(element("inspector"));
  field->setFocusPolicy(Qt::StrongFocus);
  field->show();
  ov_ui::update([&] { field->setFocus(); });
  ASSERT_TRUE(field->hasFocus());
  press_key();
  expect({{236, 0}, "On"}, __LINE__);
  EXPECT_TRUE(wanted());
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == &shown_deck || element("deck/sidebar")->isAncestorOf(focus))
      << (focus ? focus->objectName().toStdString() : "no focus");

  // Room for all three shows all three; back in the small window the library
  // is still where it was asked for.
  main_window->resize(1400, 700);
  settle();
  expect({{236, 460}, "On"}, __LINE__);
  main_window->resize(1100, 700);
  settle();
  expect({{236, 0}, "On"}, __LINE__);

  // Asked away, the inspector comes back and the library waits for room.
  press();
  expect({{0, 460}, "Off"}, __LINE__);
  EXPECT_TRUE(wanted());
  main_window->resize(1400, 700);
  settle();
  expect({{236, 460}, "On"}, __LINE__);
  press();
  expect({{0, 460}, "Off"}, __LINE__);
  EXPECT_FALSE(wanted());
  main_window->resize(1100, 700);
  settle();
  // Hidden by the preference, asked for in the small window.
  press();
  expect({{236, 0}, "On"}, __LINE__);
  EXPECT_TRUE(wanted());
  // The lit FULL CONTROLS key asks for the controls: they come back.
  ov_ui_testing::mouse_click(element("deck/mode/full"), element("deck/mode/full")->rect().center());
  settle();
  expect({{0, 460}, "Off"}, __LINE__);
  EXPECT_TRUE(wanted());
  press();
  expect({{236, 0}, "On"}, __LINE__);
  // The sidebar's own close key hides it and gives the inspector back.
  set_preference(Key::showsLibrary, PrefValue::of_bool(false));
  expect({{0, 460}, "Off"}, __LINE__);
  set_preference(Key::showsLibrary, PrefValue::of_bool(true));
  expect({{0, 460}, "Off"}, __LINE__);

  // "Show Session Looks" where the library gave way shows the session looks.
  set_preference(Key::sidebarTab, PrefValue::of_string("saved"));
  ASSERT_FALSE(shown_deck.last_menu_state()->perform.session_looks_shown);
  ov_ui::update([&] { return ov_ui::dispatch_action(&shown_deck, menus::ToggleSessionLooks()); });
  settle();
  EXPECT_TRUE(shown("perform/saved-looks"));
  EXPECT_EQ(*shown_deck.side_widths(), (SideWidths{236, 0}));
  EXPECT_TRUE(shown_deck.last_menu_state()->perform.session_looks_shown);
}

TEST_F(DeckViewTest, StripsShowTheSourceAndWhatThePreviewShows) {
  open();
  load_still("/Movies/clip.mov");
  EXPECT_EQ(shown_text("monitor/source-name"), "CLIP.MOV");
  EXPECT_EQ(shown_text("monitor/preview-status"), "PROCESSED");
  dispatch(ov_model::intent::General{ov_model::intent::general::SetSplit{true}});
  EXPECT_EQ(shown_text("monitor/preview-status"), "A/B SPLIT");
  dispatch(ov_model::intent::SetShowsOriginal{true});
  EXPECT_EQ(shown_text("monitor/preview-status"), "ORIGINAL · HOLD O");
}

TEST_F(DeckTest, AForeignModalBlocksTheDeckAndGivesTheFocusBack) {
  Deck& shown_deck = open();
  load_still("/Movies/clip.png");
  dispatch(ov_model::intent::SetZoom{0.5, 0.5, 2.0});
  ov_ui_testing::mouse_press(element("monitor/picture"), {40, 40});
  ASSERT_TRUE(shown_deck.pan_anchor().has_value());
  // A field of a side panel has the focus.
  auto* field = new QWidget(element("simple"));
  field->setFocusPolicy(Qt::StrongFocus);
  field->show();
  field->setFocus();
  EXPECT_EQ(ov_ui::key_contexts(&shown_deck), std::vector<std::string>{"Orvelune"});

  QWidget other;
  ov_ui::update([&] { model_host->claim_modal(&other, model_host::modal::Dialog{}); });
  settle();
  EXPECT_TRUE(ov_ui::key_contexts(&shown_deck).empty());
  EXPECT_TRUE(shown("library/save-modal"));
  EXPECT_EQ(main_window->focusWidget(), &shown_deck);
  EXPECT_FALSE(shown_deck.pan_anchor().has_value());
  // Intents from the deck wait for no dialog.
  shown_deck.zoom(2);
  EXPECT_EQ(model().zoom.zoom, 2.0);

  ov_ui::update([&] { model_host->release_modal(&other); });
  settle();
  EXPECT_EQ(ov_ui::key_contexts(&shown_deck), std::vector<std::string>{"Orvelune"});
  EXPECT_FALSE(shown("library/save-modal"));
  EXPECT_EQ(main_window->focusWidget(), field);

  // The preview menu closes for good.
  shown_deck.open_preview_menu({200, 200});
  settle();
  EXPECT_TRUE(shown("monitor/context-menu"));
  ov_ui::update([&] { model_host->claim_modal(&other, model_host::modal::Dialog{}); });
  ov_ui::update([&] { model_host->release_modal(&other); });
  settle();
  EXPECT_FALSE(shown("monitor/context-menu"));
}

TEST_F(DeckTest, ARenameInItsOwnWindowDoesNotBlockIt) {
  Deck& shown_deck = open();
  dispatch(ov_model::intent::General{ov_model::intent::general::AddCue{"Intro"}});
  ASSERT_TRUE(model().state.session.cues && !model().state.session.cues->empty());
  const auto cue = model().state.session.cues->front().id;
  ASSERT_TRUE(ov_ui::update([&] { return model_host->claim_modal(main_window, model_host::modal::RenameLook{cue}); }));
  settle();
  EXPECT_FALSE(shown("library/save-modal"));
  EXPECT_EQ(ov_ui::key_contexts(&shown_deck), std::vector<std::string>{"Orvelune"});
  // A dialog of its own window is a dialog all the same.
  ov_ui::update([&] { model_host->release_modal(main_window); });
  ov_ui::update([&] { model_host->claim_modal(main_window, model_host::modal::Dialog{}); });
  settle();
  EXPECT_TRUE(shown("library/save-modal"));
}

TEST_F(DeckTest, TheMenuBarIsRefreshedOnlyWhenItsSnapshotChanges) {
  Deck& shown_deck = open();
  ASSERT_TRUE(shown_deck.last_menu_state().has_value());
  const int before = menu_refreshes;
  ov_ui::update([&] { shown_deck.render_now(); });
  ov_ui::update([&] { shown_deck.render_now(); });
  EXPECT_EQ(menu_refreshes, before);
  model().state.split_on = true;  // as the split key would, without its event
  ov_ui::update([&] { shown_deck.render_now(); });
  EXPECT_EQ(menu_refreshes, before + 1);
  EXPECT_TRUE(shown_deck.last_menu_state()->split);
}

TEST_F(DeckTest, OnlyTheDeckHoldingThePreviewTellsItsVisibility) {
  open();
  deck_host->visibility.clear();
  ov_ui::update([&] { main_window->showMinimized(); });
  settle();
  ov_ui::update([&] { main_window->showNormal(); });
  settle();
  EXPECT_EQ(deck_host->visibility, (std::vector<bool>{false, true}));

  ov_ui::update([&] { (void)windows->toggle_viewer(); });
  settle();
  deck_host->visibility.clear();
  ov_ui::update([&] { main_window->showMinimized(); });
  settle();
  EXPECT_TRUE(deck_host->visibility.empty());
}

TEST_F(DeckTest, RecordingOverlayKeys) {
  Deck& shown_deck = open();
  ov_ui::update([&] { shown_deck.recording_event({RecordingDeckEvent::Kind::ShowInFolder, "/Videos/Take 1.mov"}); });
  ASSERT_FALSE(deck_host->loaded.empty());
  EXPECT_EQ(deck_host->loaded.back(), "/Videos/Take 1.mov");
  EXPECT_EQ(deck_host->calls.back(), "reveal_recording");
  // With no render running, cancel and done change nothing.
  const auto calls = deck_host->calls.size();
  ov_ui::update([&] { shown_deck.recording_event({RecordingDeckEvent::Kind::Cancel, {}}); });
  ov_ui::update([&] { shown_deck.recording_event({RecordingDeckEvent::Kind::Done, {}}); });
  EXPECT_EQ(deck_host->calls.size(), calls);
}

TEST_F(DeckTest, TheStatusBarShowsTheDecksError) {
  Deck& shown_deck = open();
  ov_ui::update([&] { shown_deck.set_error_text("Could not export the look: disk full"); });
  settle();
  ASSERT_TRUE(shown("deck/status"));
  EXPECT_EQ(text_of(element("deck/status/text")), "Could not export the look: disk full");
  ov_ui::update([&] { shown_deck.set_error_text(std::nullopt); });
  settle();
  EXPECT_FALSE(shown("deck/status"));
}

TEST_F(DeckTest, FilesDroppedOnTheBezelAreOpenedInTheirOrder) {
  open();
  QWidget* bezel = element("monitor/bezel");
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/Movies/b.mov"), QUrl("https://example.org/x.png"),
                 QUrl::fromLocalFile("/Looks/a.json"), QUrl::fromLocalFile("/Sessions/c.orvelune")});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  ov_ui::update([&] { QApplication::sendEvent(bezel, &enter); });
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  ov_ui::update([&] { QApplication::sendEvent(bezel, &drop); });
  EXPECT_EQ(drops, (std::vector<std::vector<std::filesystem::path>>{
                       {"/Movies/b.mov", "/Looks/a.json", "/Sessions/c.orvelune"}}));

  // Text alone is no file.
  QMimeData text;
  text.setText("clip.mov");
  QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  ov_ui::update([&] { QApplication::sendEvent(bezel, &refused); });
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(DeckTest, ChildViewsPerKindOfDeck) {
  open();
  ov_ui::update([&] { (void)windows->toggle_viewer(); });
  settle();
  const Deck* viewer = windows->viewer_window()->root_as<Deck>();
  ASSERT_NE(viewer, nullptr);
  for (const Deck* each : std::vector<const Deck*>{&deck(), viewer}) {
    const DeckChildren& c = each->children();
    const bool main = !each->viewer();
    EXPECT_EQ(bool(c.look_library), main);
    EXPECT_EQ(bool(c.controls), main);
    EXPECT_EQ(bool(c.simple_panel), main);
    EXPECT_EQ(bool(c.saved_looks), main);
    EXPECT_EQ(bool(c.live_dock), main);
    EXPECT_TRUE(c.transport && c.no_signal && c.mode_hint);
  }
}

}  // namespace
}  // namespace ov_views::shell::testing
