// The Setup window: page keys, the rail's lamps, page switching from the
// rail, the keyboard and the shared page state, and the About text.
#include <QAccessible>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_ui_testing/ring.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_views/shell/setup/setup_window.h"
#include "ov_views/shell/setup/shell_view.h"
#include "plugin_bundles.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

using ov_prefs::Key;

// Matching is exact: case, a leading or trailing space and the empty string each turn a key into
// nullopt, so "MIDI" and "osc " name no page. The second loop sends each page through page_key and
// back, which fails if two pages share a key or one has none that from_key knows.
TEST(SetupPageTest, KeysMatchExactly) {
  const std::vector<std::pair<std::string_view, std::optional<SetupPage>>> cases = {
      {"midi", SetupPage::Midi}, {"osc", SetupPage::Osc},   {"output", SetupPage::Output},
      {"MIDI", std::nullopt},    {" osc", std::nullopt},    {"osc ", std::nullopt},
      {"", std::nullopt},        {"Output", std::nullopt},
  };
  for (const auto& [key, page] : cases) EXPECT_EQ(from_key(key), page) << '"' << key << '"';
  for (const SetupPage page : kSetupPages) EXPECT_EQ(from_key(page_key(page)), page);
}

// The shell has its own SetupPage enum beside this one. The keys must agree as well as the
// conversions: a page added to one enum and mapped wrongly would show up either as a different key
// or as a round trip that ends on another page.
TEST(SetupPageTest, TheShellsPagesAreTheSame) {
  for (const SetupPage page : kSetupPages) {
    EXPECT_EQ(shell::setup_page_key(to_shell(page)), page_key(page));
    EXPECT_EQ(from_shell(to_shell(page)), page);
  }
}

class RailLampTest : public SetupTest {};

TEST_F(RailLampTest, FollowsTheServicesPreferences) {
  // One row holds the preferences to store, the page asked about and whether its lamp should be
  // lit.
  struct Case {
    std::vector<std::pair<Key, ov_prefs::PrefValue>> stored;
    SetupPage page;
    bool lit;
  };
  // One enabled output is enough for the Output lamp: syphonOutput stored as false beside ndiOut
  // as true still expects lit. The last two rows turn on services that belong to other pages and
  // expect Midi and Appearance to stay dark.
  const std::vector<Case> cases = {
      {{}, SetupPage::Output, false},
      {{{Key::syphonOutput, pv(false)}, {Key::ndiOut, pv(true)}}, SetupPage::Output, true},
      {{{Key::cameraOut, pv(true)}}, SetupPage::Output, true},
      // Stored as text: unreadable, so off.
      {{{Key::displayOut, pv("yes")}}, SetupPage::Output, false},
      {{{Key::oscEnabled, pv(true)}}, SetupPage::Osc, true},
      {{{Key::oscEnabled, pv(false)}}, SetupPage::Osc, false},
      {{{Key::mcpEnabled, pv(true)}}, SetupPage::Agents, true},
      {{{Key::oscEnabled, pv(true)}, {Key::mcpEnabled, pv(true)}, {Key::ndiOut, pv(true)}}, SetupPage::Midi, false},
      {{{Key::oscEnabled, pv(true)}, {Key::mcpEnabled, pv(true)}}, SetupPage::Appearance, false},
  };
  for (const Case& c : cases) {
    // The rows share one preference store, so it is emptied first; otherwise ndiOut from the
    // second row would still light Output in the fourth.
    prefs->values.clear();
    for (const auto& [key, value] : c.stored) prefs->values.insert_or_assign(key, value);
    EXPECT_EQ(rail_lamp(c.page, *prefs, {}), c.lit) << page_name(c.page) << " with " << c.stored.size();
  }
  // The Updates lamp takes its answer from the third argument and not from a preference. With an
  // empty function it is off, and with one that returns true it is lit, whatever the last row left
  // in the store.
  EXPECT_FALSE(rail_lamp(SetupPage::Updates, *prefs, {}));
  EXPECT_TRUE(rail_lamp(SetupPage::Updates, *prefs, [] { return true; }));
}

// A page with one field, so that focus has somewhere to go.
class FieldPage : public QWidget {
 public:
  // The button is a child of the page, so Qt deletes it along with the page. StrongFocus lets it
  // take focus by Tab as well as by click, and its object name is what the keyboard test looks
  // for.
  FieldPage() : field(new QPushButton("field", this)) {
    field->setObjectName("test/field");
    field->setFocusPolicy(Qt::StrongFocus);
    (new QVBoxLayout(this))->addWidget(field);
  }
  QPushButton* field;
};

class SetupWindowTest : public SetupTest {
 protected:
  // Builds a window whose services are under the test's control, shows it as the active window so
  // that key presses and focus work, and settles before handing it over. The lambda for the
  // installers holds the fixture's address, which is fine because each window is a local of the
  // test body and goes before the fixture does.
  std::unique_ptr<SetupWindow> open(SetupPage page = SetupPage::Output) {
    SetupServices services;
    services.refresh_installers = [this] { ++refreshes; };
    // Gives the Agents page exactly one known place for focus, so the Tab order after the rail can
    // be written down in full.
    services.agents_page = [](ModelHost&) { return new FieldPage; };
    auto window = std::make_unique<SetupWindow>(*model_host, page, std::move(services));
    window->resize(780, 600);
    ov_ui_testing::show_active(window.get());
    settle();
    return window;
  }
  // Reads the selection through the accessibility interface, so the tests check what a screen
  // reader is told and not just what is painted. The item must exist and have such an interface,
  // as neither is checked here.
  static bool selected(QWidget* item) {
    return QAccessible::queryAccessibleInterface(item)->state().selected;
  }
  // The rail items whose tab is marked selected.
  static std::vector<std::string> selected_tabs(QWidget* window) {
    // The ids come in the order of kSetupPages. Comparing the whole list with a single id catches
    // a tab that stayed selected after a switch as well as one that was never selected.
    std::vector<std::string> ids;
    for (const SetupPage page : kSetupPages) {
      const std::string id = "setup/nav/" + std::string(page_key(page));
      if (auto* item = find(window, id); item && selected(item)) ids.push_back(id);
    }
    return ids;
  }
  // ASSERT_NE leaves by a plain return, which is why this helper returns void; it ends the helper
  // and not the test that called it. The click goes to the middle of the item, and settle() lets
  // its effects arrive before the caller looks.
  void click_rail(QWidget* window, SetupPage page) {
    auto* item = find(window, "setup/nav/" + std::string(page_key(page)));
    ASSERT_NE(item, nullptr);
    ov_ui_testing::mouse_click(item, item->rect().center());
    settle();
  }

  // Counts the calls of refresh_installers. GoogleTest makes a new fixture for every test, so each
  // starts from zero.
  int refreshes = 0;
};

TEST_F(SetupWindowTest, OpensOnTheAskedPageAndMirrorsIt) {
  auto window = open();
  EXPECT_EQ(window->page(), SetupPage::Output);
  EXPECT_EQ(selected_tabs(window.get()), std::vector<std::string>{"setup/nav/output"});
  // Opening the window also writes the asked page to the shared state, so whoever reads that state
  // agrees with the window from the start.
  EXPECT_EQ(setup_page_state().get(), SetupPage::Output);
  EXPECT_TRUE(window->page_view(SetupPage::Output)->isVisible());
  EXPECT_FALSE(window->page_view(SetupPage::Agents)->isVisible());
  auto* nav = find(window.get(), "setup/nav");
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->width(), 204);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(nav)->text(QAccessible::Name), "SETUP");
  // The accessible name is the label a user reads, "Video out", while the id keeps the page's key,
  // "output". Renaming the label must not touch the key.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(find(window.get(), "setup/nav/output"))->text(QAccessible::Name),
            "Video out");
}

TEST_F(SetupWindowTest, TheSharedPageStateSwitchesThePage) {
  auto window = open();
  // Here control runs the other way from a rail click: the state is set first and the window
  // follows. The set is wrapped in ov_ui::update and followed by settle(), so the checks see the
  // page after the change has reached it.
  ov_ui::update([] { setup_page_state().set(SetupPage::Agents); });
  settle();
  EXPECT_EQ(window->page(), SetupPage::Agents);
  EXPECT_EQ(selected_tabs(window.get()), std::vector<std::string>{"setup/nav/agents"});
  EXPECT_TRUE(window->page_view(SetupPage::Agents)->isVisible());

  // The page shown already: nothing to do, not even a refresh.
  ov_ui::update([] { setup_page_state().set(SetupPage::Agents); });
  settle();
  EXPECT_EQ(window->page(), SetupPage::Agents);
  EXPECT_EQ(refreshes, 0);

  // Once the window is gone the state still holds the last page.
  window.reset();
  // Setting the state after the window is destroyed must reach no callback of that window; a
  // subscription left behind would call into freed memory here.
  ov_ui::update([] { setup_page_state().set(SetupPage::Osc); });
  settle();
  EXPECT_EQ(setup_page_state().get(), SetupPage::Osc);
}

TEST_F(SetupWindowTest, TheRailSwitchesPagesWithAClick) {
  auto window = open();
  click_rail(window.get(), SetupPage::Updates);
  EXPECT_EQ(window->page(), SetupPage::Updates);
  // The window opened on Output without a refresh, so this one comes from showing Updates.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(setup_page_state().get(), SetupPage::Updates);
  // Each reading expects just the sounds made since the one before: three clicks in this test give
  // {2} three times and not a growing list. A check left out would therefore add its sound to the
  // next one.
  EXPECT_EQ(sounds(), std::vector<int>{2});
  // A press does not take focus from where it is.
  EXPECT_NE(QApplication::focusWidget(), find(window.get(), "setup/nav/updates"));

  // The page shown again: the sound plays and the page is shown anew.
  click_rail(window.get(), SetupPage::Updates);
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(sounds(), std::vector<int>{2});

  click_rail(window.get(), SetupPage::Appearance);
  // Only showing Updates asks for a refresh, so going to Appearance leaves the count at 2.
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(sounds(), std::vector<int>{2});

  // With a dialog up elsewhere the page switches without a sound.
  QWidget dialog;
  // The dialog is never shown; claiming the modal place in the model host is what silences the
  // click. The claim is given back at the end while the dialog still exists, since the host was
  // handed its address.
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  click_rail(window.get(), SetupPage::Midi);
  EXPECT_EQ(window->page(), SetupPage::Midi);
  EXPECT_EQ(sounds(), std::vector<int>{});
  model_host->release_modal(&dialog);
}

TEST_F(SetupWindowTest, TheKeyboardMovesThroughTheRailAndIntoThePage) {
  // Opens on Agents because that is the page holding test/field, the stop expected after the rail.
  auto window = open(SetupPage::Agents);
  auto* field = find(window.get(), "test/field");
  ASSERT_NE(field, nullptr);
  // From the window's own focus, Tab reaches the rail items in order.
  std::vector<std::string> visited;
  // Seven presses: six rail items and then the field. Focus is read after every settle(), and an
  // empty string is noted when nothing has it, so a gap shows up at its place in the list.
  for (int i = 0; i < 7; ++i) {
    ov_ui_testing::key_click(window.get(), "tab");
    settle();
    visited.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"setup/nav/updates", "setup/nav/output", "setup/nav/osc",
                                               "setup/nav/midi", "setup/nav/agents", "setup/nav/appearance",
                                               "test/field"}));

  // Three steps back from the field pass appearance and agents and end on midi.
  for (int i = 0; i < 3; ++i) ov_ui_testing::key_click(window.get(), "shift-tab");
  settle();
  ASSERT_EQ(QApplication::focusWidget(), find(window.get(), "setup/nav/midi"));
  // Space with Shift held must not activate the item: focus is on midi, yet the page stays Agents.
  // Plain Enter just below does switch it, which shows the item was ready to be activated.
  ov_ui_testing::key_click(window.get(), "shift-space");
  settle();
  EXPECT_EQ(window->page(), SetupPage::Agents);
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  EXPECT_EQ(window->page(), SetupPage::Midi);
  // One step back from midi is osc, so this also shows that switching the page by keyboard left
  // the focus on the rail item and did not move it into the new page.
  ov_ui_testing::key_click(window.get(), "shift-tab");
  ov_ui_testing::key_click(window.get(), "space");
  settle();
  EXPECT_EQ(window->page(), SetupPage::Osc);
}

// In a window 600 px high the lower fields of a page are scrolled to when
// the keyboard reaches them.
TEST_F(SetupWindowTest, AFieldTheKeyboardReachesIsScrolledIntoView) {
  auto window = open(SetupPage::Output);
  auto* area = dynamic_cast<QScrollArea*>(find(window.get(), "setup/page"));
  ASSERT_NE(area, nullptr);
  QWidget* name = find(window.get(), "output/ndi-name");
  ASSERT_NE(name, nullptr);
  // Maps the field's box into the viewport's coordinates and asks for the whole box, so a field
  // showing only its upper edge counts as not shown. It measures afresh on each call, so it serves
  // before and after the scroll.
  const auto shown = [&] {
    const QRect box(name->mapTo(area->viewport(), QPoint()), name->size());
    return area->viewport()->rect().contains(box);
  };
  // A precondition: were the field in view from the start, the check after the focus change would
  // pass without any scrolling.
  ASSERT_FALSE(shown()) << "the field starts below the visible part";
  name->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_TRUE(shown());
}

TEST_F(SetupWindowTest, TheSourceNameFieldWearsTheKeyboardRing) {
  auto window = open(SetupPage::Output);
  QWidget* name = find(window.get(), "output/ndi-name");
  ASSERT_NE(name, nullptr);
  // Focus is given with the Tab reason, as the keyboard would give it, because the ring looked for
  // is the keyboard's.
  name->setFocus(Qt::TabFocusReason);
  settle();
  const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(name);
  EXPECT_TRUE(seen.around()) << seen;
}

TEST_F(SetupWindowTest, TheShellsViewSwitchesThePage) {
  // make_setup_view returns a plain pointer, and the test takes ownership of it at once. From here
  // on the view is used through the shell's interface and the shell's own page enum; only the last
  // check looks at the shared state with this module's enum.
  std::unique_ptr<shell::SetupView> view(make_setup_view(*model_host, shell::SetupPage::Midi, {}));
  view->resize(780, 600);
  ov_ui_testing::show_active(view.get());
  settle();
  EXPECT_EQ(view->page(), shell::SetupPage::Midi);
  ov_ui::update([&] { view->set_page(shell::SetupPage::Appearance); });
  settle();
  EXPECT_EQ(view->page(), shell::SetupPage::Appearance);
  EXPECT_EQ(setup_page_state().get(), SetupPage::Appearance);
}

TEST_F(SetupWindowTest, AStoredPreferenceRedrawsTheLamps) {
  auto window = open();
  // A missing item or lamp reads as not lit, so the EXPECT_TRUE after the preference is stored can
  // pass only if both were found. The lamp is looked up anew on each call, which holds even if a
  // redraw replaces it.
  const auto lamp_lit = [&](SetupPage page) {
    auto* item = find(window.get(), "setup/nav/" + std::string(page_key(page)));
    auto* led = item ? find_type<ov_ui::deck::lights::Led>(item) : nullptr;
    return led && led->props().lit;
  };
  EXPECT_FALSE(lamp_lit(SetupPage::Agents));
  // Goes through the model host and not straight into prefs->values as the rail lamp test does,
  // because here the window has to hear of the change and redraw by itself.
  ov_ui::update([&] { ASSERT_TRUE(model_host->store_preference(Key::mcpEnabled, pv(true))); });
  settle();
  EXPECT_TRUE(lamp_lit(SetupPage::Agents));
  EXPECT_FALSE(lamp_lit(SetupPage::Osc));
}

TEST_F(SetupWindowTest, WithoutServicesTheUpdatesPageAndLampFollowTheInstallers) {
  PluginFolder folder;
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  // The global Plugins must be in place before the window is built, since with empty services that
  // is where the page and the lamp get their state. No runner is given, as nothing is installed
  // through the window in this test.
  plugins::Plugins::set_global(std::make_unique<plugins::Plugins>(folder.root, folder.carried, nullptr,
                                                                  [] { return std::vector<std::string>{}; }));
  auto window = std::make_unique<SetupWindow>(*model_host, SetupPage::Output, SetupServices{});
  window->resize(780, 600);
  ov_ui_testing::show_active(window.get());
  settle();
  const auto lamp_lit = [&] {
    auto* led = find_type<ov_ui::deck::lights::Led>(find(window.get(), "setup/nav/updates"));
    return led && led->props().lit;
  };
  // Version 1.1 (11) is carried and nothing is installed, so there is something to install and the
  // lamp is lit.
  EXPECT_TRUE(lamp_lit());

  // Shown again, the page reads the disk again.
  PluginFolder::bundle(folder.installed(), "new", "1.1", "11");
  // The bundle has just been written behind the window's back. Showing Updates reads the disk,
  // finds the same 1.1 (11) installed as carried, turns the lamp off and offers reinstall.
  click_rail(window.get(), SetupPage::Updates);
  EXPECT_FALSE(lamp_lit());
  EXPECT_NE(find(window.get(), "setup/updates/resolve/reinstall"), nullptr);
}

TEST_F(SetupWindowTest, AClickAfterTheWindowIsGoneDoesNothing) {
  auto window = open();
  auto* item = find(window.get(), "setup/nav/osc");
  ASSERT_NE(item, nullptr);
  // Activates the item the way assistive technology does, without a mouse event; the result tells
  // whether the item took the click.
  const bool clicked = ov_ui::click(item, ov_ui::ClickSource::Accessibility);
  settle();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(window->page(), SetupPage::Osc);
  // on_press ties a handler to its window. The press is kept and called after the window is
  // destroyed, and must then skip the handler: the state staying at Osc and not Midi shows that it
  // did not run.
  auto press = kit::on_press(window.get(), [](SetupWindow& w) { w.set_page(SetupPage::Midi); });
  window.reset();
  press();
  EXPECT_EQ(setup_page_state().get(), SetupPage::Osc);
}

TEST_F(SetupWindowTest, ScreenshotsOfEveryPageInBothFinishes) {
  auto window = open();
  EXPECT_EQ(window->page(), SetupPage::Output);
  // The finish given here only goes into the file name, as in "setup-midi-window-silver". The
  // finish itself has to be changed between the two calls, which is what installing the settings
  // does.
  const auto every_page = [&](const char* finish) {
    for (const SetupPage page : kSetupPages) {
      window->set_page(page);
      settle();
      shoot(window.get(), "setup-" + std::string(page_key(page)) + "-window-" + finish);
    }
  };
  every_page("silver");
  appearance::AppearanceSettings::install(*model_host, appearance::LaunchFinish::Black, nullptr);
  settle();
  EXPECT_EQ(ov_ui::deck::Theme::current(), ov_ui::deck::Finish::Black);
  every_page("black");
}

// Notes every paragraph painted shorter than its text at its width: a frame
// that shows a text cut, however soon a later layout mends it.
class CutParagraphs : public QObject {
 public:
  // A filter on the application object sees the events of every widget, including ones made later,
  // so paragraphs need not be registered one by one.
  CutParagraphs() { qApp->installEventFilter(this); }
  ~CutParagraphs() override { qApp->removeEventFilter(this); }
  std::vector<std::string> seen;

 protected:
  // Runs before the widget handles its paint event, so the height is the one that frame is drawn
  // with. It returns false on each path, because true would swallow the event and the widget would
  // not be painted.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* paragraph = dynamic_cast<kit::Paragraph*>(watched);
    if (!paragraph) return false;
    const int needed = paragraph->heightForWidth(paragraph->width());
    // A height equal to the needed one is whole. A paragraph given 20 px where its width needs 60
    // is noted as its name followed by "20 of 60 px".
    if (paragraph->height() < needed)
      seen.push_back(paragraph->objectName().toStdString() + " " + std::to_string(paragraph->height()) + " of " +
                     std::to_string(needed) + " px");
    return false;
  }
};

// Every text a page wraps (blurbs, help lines, notes, errors) is given the
// height its width needs inside the window's scrolling page area, in every
// frame drawn: as a failure comes and as pages switch, at the window's own, a
// larger and a screen-filling size, in both finishes. A page tested on its
// own at its own width passes while the window draws it cut.
TEST_F(SetupWindowTest, EveryPageShowsItsWrappedTextsWhole) {
  PluginFolder folder;
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  plugins::Done fail;
  // The runner does nothing but keep the completion callback in fail, so the test decides when the
  // installation ends and with what message.
  plugins::Plugins::set_global(std::make_unique<plugins::Plugins>(
      folder.root, folder.carried, [&](std::vector<std::string>, plugins::Done done) { fail = std::move(done); },
      [] { return std::vector<std::string>{}; }));
  SetupServices services;
  services.refresh_installers = [] { plugins::Plugins::global().refresh_installed(); };
  // Created before the window so that its very first frames are watched too.
  CutParagraphs cut;
  auto window = std::make_unique<SetupWindow>(*model_host, SetupPage::Updates, std::move(services));
  window->resize(780, 600);
  ov_ui_testing::show_active(window.get());
  settle();
  auto* install = find(window.get(), "setup/updates/resolve/install");
  ASSERT_NE(install, nullptr);
  ov_ui_testing::mouse_click(install, install->rect().center());
  settle();
  // The click must have reached the runner, as fail is empty until then and is called next.
  ASSERT_TRUE(fail);
  ov_ui::update([&] {
    fail("Installing plugins for all users needs a system-wide install of Orvelune (sudo cmake --install build); "
         "nothing was changed. Others than root can change " +
         (folder.included() / "Contents" / "Linux-x86-64" / "Orvelune.ofx").string() + ".");
  });
  // Measures the layout as it stands now, while CutParagraphs covers the frames drawn on the way
  // to it. Paragraphs of hidden pages are skipped, but those merely scrolled out of sight count as
  // visible and are measured.
  const auto check_page = [&](const std::string& where, SetupPage page) {
    int wrapped = 0;
    for (auto* child : window->findChildren<QWidget*>()) {
      auto* paragraph = dynamic_cast<kit::Paragraph*>(child);
      if (!paragraph || !paragraph->isVisibleTo(window.get())) continue;
      const int needed = paragraph->heightForWidth(paragraph->width());
      // At a width of 100000 the text takes no wrapping, so needing more height than that means it
      // wraps at its real width. The count makes sure the failure text tests wrapping at all, even
      // at the widest size.
      if (needed > paragraph->heightForWidth(100000)) ++wrapped;
      EXPECT_GE(paragraph->height(), needed)
          << where << ", " << page_name(page) << ": " << paragraph->objectName().toStdString() << " \""
          << paragraph->props().text.left(40).toStdString() << "\"";
    }
    if (page == SetupPage::Updates) {
      EXPECT_GT(wrapped, 0) << where << ": the failure does not wrap";
    }
  };
  // As it comes, on the page shown.
  lay_out();
  check_page("as it comes", SetupPage::Updates);
  EXPECT_EQ(cut.seen, std::vector<std::string>{});
  cut.seen.clear();

  const auto check = [&](const std::string& where) {
    for (const SetupPage page : kSetupPages) {
      window->set_page(page);
      lay_out();
      check_page(where, page);
    }
  };
  const std::pair<int, int> sizes[] = {{780, 600}, {1100, 700}, {1920, 1200}};
  // Two finishes by three sizes make six rounds through the pages. Silver runs first because the
  // black finish, once installed, stays for the rest of the test.
  for (const bool black : {false, true}) {
    if (black) {
      appearance::AppearanceSettings::install(*model_host, appearance::LaunchFinish::Black, nullptr);
      settle();
    }
    for (const auto& [width, height] : sizes) {
      const std::string where =
          std::string(black ? "black" : "silver") + " " + std::to_string(width) + "x" + std::to_string(height);
      window->resize(width, height);
      check(where);
      EXPECT_EQ(cut.seen, std::vector<std::string>{}) << where;
      // Emptied after each round so that a cut text is reported under the finish and size where it
      // happened and not again in later ones.
      cut.seen.clear();
    }
  }
  EXPECT_NE(find(window.get(), "setup/appearance/menu-bar/row"), nullptr);
  window.reset();
}

TEST(AboutTest, ShowsTheBetaNumberWhenTheBuildHasOne) {
  // A beta number is added only for a version of three parts and a label without a leading zero:
  // "2.1.0" with "beta.7" gives "2.1.0 beta 7", while "beta.07", or the short version "2.1",
  // leaves the version alone.
  const std::vector<std::tuple<std::string_view, std::string_view, std::string>> cases = {
      {"2.1.0", "beta.7", "2.1.0 beta 7"},
      {"2.1.0", "", "2.1.0"},
      {"2.1.0", "beta.07", "2.1.0"},
      {"2.1", "beta.7", "2.1"},
  };
  for (const auto& [version, label, shown] : cases) EXPECT_EQ(about_version(version, label), shown) << label;

  show_about_panel("2.1.0", "beta.7");
  // Asked for twice on purpose: the count below expects one visible panel, so the second call may
  // not open another.
  show_about_panel("2.1.0", "beta.7");
  QMessageBox* panel = nullptr;
  int panels = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) panel = box, ++panels;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panels, 1);
  EXPECT_TRUE(panel->text().contains("Version 2.1.0 beta 7"));
  EXPECT_FALSE(panel->isModal());
  // The panel is a top-level window of its own and not owned by this test, so it is closed here to
  // keep it off the screen for tests that follow.
  panel->close();
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
