// The windows the start-up opens, over a real model host and model: the
// finish they are drawn in, the Setup window --show asks for, and that none
// of them speaks of macOS.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "model_host_fixture.h"
#include "ov_app/launch_options.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/dump.h"
#include "ov_ui/keys.h"
#include "ov_ui/update.h"
#include "ov_ui_testing/input.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/setup_window.h"
#include "shell_window_set.h"

namespace ov_app {
namespace {

using ov_prefs::Key;
using ov_prefs::PrefValue;
using ov_ui::deck::Finish;
using ov_views::model_host::ModelHost;

class WindowSetTest : public ov_views::model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    ov_views::shell::setup::appearance::AppearanceSettings::reset_for_testing();
  }
  void TearDown() override {
    close_windows();
    ov_views::shell::setup::appearance::AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }
  // Views released by the deck can outlive their window for a while and
  // still draw from the model host, which the program keeps to the end: so
  // do the tests.
  void close_windows() {
    // A Setup window left open would take part in later tests.
    if (auto registry = ov_views::shell::current_application_windows())
      delete registry->setup_window();
    windows.reset();
    static std::vector<std::unique_ptr<ModelHost>> retired;
    if (model_host) retired.push_back(std::move(model_host));
  }
  std::shared_ptr<ModelHost> open(const std::optional<std::string>& forced) {
    auto shared = std::shared_ptr<ModelHost>(&make(), [](ModelHost*) {});
    install_appearance(*shared, forced);
    windows = std::make_shared<ShellWindowSet>(shared);
    windows->install_actions();
    return shared;
  }
  static Finish drawn_in(QWidget& window) {
    // Set the theme the other way so that only a new render can set it back.
    const Finish before = ov_ui::deck::Theme::current();
    ov_ui::deck::Theme::set_finish(before == Finish::Black ? Finish::Silver : Finish::Black);
    window.resize(window.width() + 1, window.height());
    window.repaint();
    QApplication::processEvents();
    return ov_ui::deck::Theme::current();
  }

  std::shared_ptr<ShellWindowSet> windows;
};

TEST_F(WindowSetTest, TheDeckIsDrawnInTheFinishForcedForTheRunElseTheStoredOne) {
  struct Case {
    const char* stored;
    std::optional<std::string> forced;
    Finish expected;
  };
  for (const Case& c : {Case{"silver", "black", Finish::Black}, Case{"black", "silver", Finish::Silver},
                        Case{"black", std::nullopt, Finish::Black}}) {
    SCOPED_TRACE(std::string(c.stored) + " / " + c.forced.value_or("none"));
    prefs->values.insert_or_assign(Key::finish, PrefValue::of_string(c.stored));
    open(c.forced);
    auto main = windows->open_main(std::array<float, 4>{10, 20, 1100, 700});
    ASSERT_TRUE(main) << main.error();
    EXPECT_EQ(drawn_in(**main), c.expected);
    close_windows();
    ov_views::shell::setup::appearance::AppearanceSettings::reset_for_testing();
  }
}

TEST_F(WindowSetTest, AShownSetupPageOpensTheSetupWindowAtThatPage) {
  open(std::nullopt);
  ASSERT_TRUE(windows->open_main(std::nullopt));
  ASSERT_TRUE(windows->open_setup("output"));
  QApplication::processEvents();
  ov_views::shell::setup::SetupWindow* setup = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QWidget* child : top->findChildren<QWidget*>())
      if (auto* found = dynamic_cast<ov_views::shell::setup::SetupWindow*>(child)) setup = found;
  ASSERT_NE(setup, nullptr) << "the Setup window shows a stand-in";
  EXPECT_EQ(setup->page(), ov_views::shell::setup::SetupPage::Output);
}

// A click on the picture focuses the deck that holds it: its keys then
// reach the picture's own.
TEST_F(WindowSetTest, HoldingOShowsTheOriginalAndZFitsThePicture) {
  open(std::nullopt);
  auto main = windows->open_main(std::array<float, 4>{0, 0, 1100, 700});
  ASSERT_TRUE(main) << main.error();
  QWidget* window = *main;
  ov_ui_testing::show_active(window);
  model().media.kind = ov_host::MediaKind::Still;
  QWidget* picture = window->findChild<QWidget*>("monitor/picture");
  ASSERT_NE(picture, nullptr);
  ov_ui_testing::mouse_click(picture, picture->rect().center());
  QApplication::processEvents();
  const auto marked = [&] {
    auto* marker = window->findChild<QWidget*>("preview/original-held");
    return marker != nullptr && marker->isVisibleTo(window);
  };

  ov_ui_testing::key_press(window, "o");
  QApplication::processEvents();
  EXPECT_TRUE(model().shows_original);
  EXPECT_TRUE(marked());
  ov_ui_testing::key_release(window, "o");
  QApplication::processEvents();
  EXPECT_FALSE(model().shows_original);
  EXPECT_FALSE(marked());

  ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::SetZoom{0.5, 0.5, 3}); });
  ASSERT_EQ(host->zoom.zoom, 3);
  ov_ui_testing::key_click(window, "z");
  QApplication::processEvents();
  EXPECT_EQ(host->zoom.zoom, 1);
}

// Words of macOS that a person must not read here: the names of its
// frame-sharing framework, its calling app and its menu bar, and its key
// glyphs (keys are spelled out, "Backspace", "Ctrl+S").
std::vector<std::string> foreign_words(const std::string& text) {
  static const char* const kWords[] = {"Syphon", "syphon", "SYPHON", "FaceTime", "menu bar", "Menu Bar", "MENU BAR",
                                       "menu-bar", "\u2318", "\u2325", "\u2303", "\u21e7", "\u232b", "\u2326",
                                       "\u21a9", "\u238b", "\u21e5", "\u23cf"};
  std::vector<std::string> found;
  for (const char* word : kWords)
    if (text.find(word) != std::string::npos) found.push_back(word);
  return found;
}

// Each name, value and description in a dump of the windows, with the
// element it belongs to.
void shown_texts(const nlohmann::json& node, std::vector<std::pair<std::string, std::string>>& into) {
  for (const char* field : {"name", "value", "description"})
    if (node.contains(field) && node[field].is_string())
      into.emplace_back(node.value("id", std::string()), node[field].get<std::string>());
  if (node.contains("children"))
    for (const auto& child : node["children"]) shown_texts(child, into);
}

TEST_F(WindowSetTest, NoWindowSpeaksOfMacOsInEitherFinish) {
  for (const char* finish : {"silver", "black"}) {
    open(std::string(finish));
    auto main = windows->open_main(std::array<float, 4>{0, 0, 1280, 800});
    ASSERT_TRUE(main) << main.error();
    ov_ui_testing::show_active(*main);
    QWidget* deck = (*main)->findChild<QWidget*>("deck");
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(ov_ui::dispatch_action(deck, ov_views::shell::menus::ShowKeyboardShortcuts()));
    // A text of each page, and the sheet's, so that what failed to show
    // cannot pass.
    const std::pair<const char*, const char*> pages[] = {
        {"updates", "Updates"}, {"output", "Frame share out"}, {"osc", "OSC"},
        {"midi", "MIDI"},       {"agents", "Agents"},          {"appearance", "TRAY MODE"},
    };
    for (const auto& [page, shows] : pages) {
      SCOPED_TRACE(std::string(finish) + ", Setup page " + page);
      ASSERT_TRUE(windows->open_setup(page));
      QApplication::processEvents();
      const auto dump = nlohmann::json::parse(ov_ui::ui_dump(), nullptr, false);
      ASSERT_FALSE(dump.is_discarded());
      std::vector<std::pair<std::string, std::string>> texts;
      for (const auto& window : dump["windows"]) shown_texts(window, texts);
      for (const char* expected : {shows, "Backspace / Delete"})
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.second == expected; }))
            << expected;
      for (const auto& [id, text] : texts)
        EXPECT_EQ(foreign_words(text), std::vector<std::string>{}) << id << ": " << text;
    }
    close_windows();
  }
}

// What of `root` runs past its right or left edge, or past the view of a
// panel it scrolls in: each such widget's name and where it runs to. A
// holder wider than its view whose parts all fit is not cut; a printed box
// draws its outline to its edge.
std::vector<std::string> running_past(QWidget* root) {
  std::vector<std::string> past;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(root) || widget->width() <= 0 || widget->height() <= 0) continue;
    bool holder = false;
    for (const QObject* child : widget->children())
      if (const auto* part = qobject_cast<const QWidget*>(child); part && part->isVisibleTo(root)) holder = true;
    if (holder && !dynamic_cast<ov_ui::deck::surfaces::PrintedBox*>(widget)) continue;
    const int left = widget->mapTo(root, QPoint(0, 0)).x();
    const int right = left + widget->width();
    int from = 0, to = root->width();
    for (QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(widget)) {
        const int view = area->viewport()->mapTo(root, QPoint(0, 0)).x();
        from = std::max(from, view);
        to = std::min(to, view + area->viewport()->width());
      }
    if (left < from || right > to)
      past.push_back(widget->objectName().toStdString() + " [" + std::to_string(left) + ", " + std::to_string(right) +
                     "] in [" + std::to_string(from) + ", " + std::to_string(to) + "]");
  }
  return past;
}

// Every width the grooves of the inspector and the library allow, at each
// window size, in both densities and both modes: the transport under the
// picture keeps its end clock, and nothing of the right column or the
// library runs past its edge.
TEST_F(WindowSetTest, EverySizeAndColumnWidthLaysOutWhole) {
  // Measured in the deck's own faces, as the program draws them.
  const auto fonts = ov_ui::deck::register_fonts();
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  const std::pair<int, int> sizes[] = {{1100, 700}, {1280, 800}, {1920, 1200}};
  for (const char* mode : {"full", "simple"}) {
    const bool full = std::string(mode) == "full";
    prefs->values.insert_or_assign(Key::uiMode, PrefValue::of_string(mode));
    prefs->values.insert_or_assign(Key::showsLibrary, PrefValue::of_bool(true));
    open(std::string("silver"));
    const ov_host::TransportState movie{30, 3 * 3600 + 0.5, 25, false, false};
    model().transport = movie;
    host->transport = movie;
    auto main = windows->open_main(std::array<float, 4>{0, 0, 1280, 800});
    ASSERT_TRUE(main) << main.error();
    QWidget* window = *main;
    ov_ui_testing::show_active(window);
    const auto prefer = [&](Key key, PrefValue value) {
      ov_model::intent::general::SetPreference set;
      set.key = key;
      set.value = std::move(value);
      model_host->dispatch_system(ov_model::intent::General{std::move(set)});
    };
    // The grooves' ends, and the width that once ran the cells past the edge.
    const std::vector<double> inspector_widths = full ? std::vector<double>{400, 600, 680} : std::vector<double>{460};
    for (const auto& [w, h] : sizes)
      for (const double library : {200.0, 760.0})
        for (const double inspector : inspector_widths)
          for (const bool comfortable : {false, true}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(w) + "x" + std::to_string(h) + ", library " +
                         std::to_string(int(library)) + ", inspector " + std::to_string(int(inspector)) +
                         (comfortable ? ", comfortable" : ", compact"));
            window->resize(w, h);
            ov_ui::update([&] {
              prefer(Key::libraryWidth, PrefValue::of_double(library));
              prefer(Key::inspectorWidth, PrefValue::of_double(inspector));
              prefer(Key::comfortableControls, PrefValue::of_bool(comfortable));
            });
            for (int i = 0; i < 10; ++i) QApplication::processEvents();
            QWidget* duration = window->findChild<QWidget*>("transport/duration");
            ASSERT_NE(duration, nullptr);
            EXPECT_TRUE(duration->isVisibleTo(window)) << "the end clock is left out";
            for (const char* column : {full ? "inspector" : "simple", "library"}) {
              QWidget* shown = window->findChild<QWidget*>(column);
              if (shown && shown->isVisibleTo(window))
                EXPECT_EQ(running_past(shown), std::vector<std::string>{}) << column;
            }
          }
    close_windows();
  }
}

// The Save Look question the deck asks, shown or not.
bool save_look_shown() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowTitle() == "Save Look") return true;
  return false;
}

// The inspector's header key saves the look as the menu item does, however
// a person presses it.
TEST_F(WindowSetTest, FullControlsSaveToLibraryOpensSaveLookEveryWay) {
  prefs->values.insert_or_assign(Key::uiMode, PrefValue::of_string("full"));
  open(std::string("silver"));
  auto main = windows->open_main(std::array<float, 4>{0, 0, 1280, 800});
  ASSERT_TRUE(main) << main.error();
  QWidget* window = *main;
  ov_ui_testing::show_active(window);
  QApplication::processEvents();
  for (const ov_ui_testing::Press way : ov_ui_testing::kEveryPress) {
    SCOPED_TRACE(ov_ui_testing::press_name(way));
    QWidget* key = window->findChild<QWidget*>("inspector/save-look");
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->isVisible());
    ov_ui_testing::press(key, way);
    ASSERT_TRUE(QTest::qWaitFor(save_look_shown, 60000)) << "no Save Look";
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->windowTitle() == "Save Look") top->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return !save_look_shown(); }, 60000));
    QApplication::processEvents();
  }
}

TEST(CommandLineHelp, NamesTheFrameSharingStreamBesideTheKeptOptionName) {
  std::string help(kHelpText);
  // The option and the --live kind keep their names: scripts use them. The
  // kind is named as the word to type, never as what it is.
  for (const std::string kept : {"--syphon ", "(KIND syphon)"})
    if (const auto at = help.find(kept); at != std::string::npos) help.erase(at, kept.size());
  EXPECT_EQ(foreign_words(help), std::vector<std::string>{}) << help;
  // Each option says what it does as the window does.
  for (const std::string said : {"window or frame-sharing stream", "Frame share out: "})
    EXPECT_NE(help.find(said), std::string::npos) << said;
}

}  // namespace
}  // namespace ov_app
