// The workflow guide window on the offscreen platform over a real model, and
// the dispatch of its two deck keys into a stand-in window manager.
#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <fstream>

#include "model_host_fixture.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/guides/deck_dispatch.h"
#include "ov_views/guides/workflow_guide.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"
#include "ov_views/shell/setup/appearance.h"

namespace ov_views::shell::guides {
namespace {

using setup::appearance::AppearanceSettings;
namespace sm = secondary_menus;

// A main deck window and a picture-only one, each a plain widget whose
// root listens for the two commands the guide sends.
class FakeDeckWindows final : public sm::DeckWindows {
 public:
  bool modal() const override { return false; }
  sm::PreviewTarget preview_target() const override { return sm::PreviewTarget::Main; }
  // The handle is made anew from the pointer at each call, so a test can set main or viewer after
  // the guide has opened.
  ov_ui::WindowHandle<> main_window() const override { return ov_ui::WindowHandle<>(main); }
  ov_ui::WindowHandle<> viewer_window() const override { return ov_ui::WindowHandle<>(viewer); }
  bool is_secondary_window(const QWidget*) const override { return false; }
  ov_core::Result<sm::DeckView, std::string> deck(const ov_ui::WindowHandle<>& window) const override {
    // A null main or viewer ends here, as a window that can't be found.
    if (!window) return ov_core::err(std::string(ov_ui::kWindowNotFound));
    return sm::DeckView{window.get(), false};
  }
  // The callback is dropped, so the guide is never told when a test swaps the windows.
  ov_ui::Subscription observe(std::function<void()>) override { return {}; }
  ov_core::Result<ov_ui::Subscription, std::string> observe_deck(const ov_ui::WindowHandle<>&,
                                                                 std::function<void()>) override {
    return ov_ui::Subscription();
  }

  QWidget* main = nullptr;
  QWidget* viewer = nullptr;
};

class DeckStandIn {
 public:
  // The handlers capture this, so a DeckStandIn has to stay where it was built.
  explicit DeckStandIn(std::string name) : window(std::make_unique<QWidget>()), name_(std::move(name)) {
    window->resize(200, 100);
    for (std::string_view command : {menus::OpenMedia::kName, menus::RequestExport::kName})
      listening.push_back(ov_ui::on_action(window.get(), command, [this](const ov_ui::Action& action, ov_ui::DispatchContext&) {
        heard->push_back(name_ + " " + std::string(action.name()));
      }));
  }
  // Declared before listening: members are destroyed in reverse order, so the subscriptions go
  // while the widget still exists.
  std::unique_ptr<QWidget> window;
  std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
  std::vector<ov_ui::Subscription> listening;

 private:
  std::string name_;
};

class WorkflowGuideTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    // A static local is initialised once, so the fonts are registered a single time however many
    // tests run in the process.
    static const bool fonts = [] {
      (void)ov_ui::deck::register_fonts();
      return true;
    }();
    (void)fonts;
    ov_ui_testing::kit();
    AppearanceSettings::reset_for_testing();
    make();
    // The fixture goes on owning the host; the empty deleter only lends it to the window as a
    // shared_ptr. The window must therefore be gone before the host is.
    shared_host = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    windows = std::make_shared<FakeDeckWindows>();
  }
  // Tests set up the model first where the page's first drawing depends on it; later direct
  // changes need redraw().
  void open() {
    window = std::make_unique<WorkflowGuideWindow>(shared_host, windows);
    window->resize(580, 680);
    window->show();
    settle();
  }
  void TearDown() override {
    // The window goes first, while the host it was lent is still there; the base class tears down
    // last.
    window.reset();
    AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }
  // Scheduled work can post Qt events and Qt events can schedule work, so the two queues are run
  // in turn for a few rounds. Checks made before this could still see the old page.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler->run_ready();
      QApplication::processEvents();
    }
    ov_ui_testing::collect_released();
  }
  QWidget* find(const std::string& id) { return window->findChild<QWidget*>(QString::fromStdString(id)); }
  // A missing widget gives "(none)" instead of a crash, so a failed comparison shows what went
  // wrong.
  QString name_of(const std::string& id) {
    QWidget* found = find(id);
    QAccessibleInterface* a11y = found ? QAccessible::queryAccessibleInterface(found) : nullptr;
    return a11y ? a11y->text(QAccessible::Name) : "(none)";
  }
  // A missing key counts as disabled, so expecting false also proves that the key exists, while
  // expecting true does not.
  bool disabled(const std::string& id) {
    QWidget* found = find(id);
    return !found || QAccessible::queryAccessibleInterface(found)->state().disabled;
  }
  void press(const std::string& id) {
    QWidget* target = find(id);
    // A fatal failure in a helper leaves only the helper; the calling test runs on after it.
    ASSERT_NE(target, nullptr) << id;
    ov_ui_testing::mouse_click(target, target->rect().center());
    settle();
  }
  std::string current_look() const { return model_host->model().looks[model_host->model().look_index].name; }
  // Any event of the model host draws the page again.
  void redraw() {
    // Writing to model() directly raises no event, so tests call this afterwards. The preference
    // is just a means of raising one.
    ov_ui::update([&] { ASSERT_TRUE(model_host->store_preference(ov_prefs::Key::viewerCaptureCompatibility, model_host::testing::pv(true))); });
    settle();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> shown;
    for (const QString& text : window->texts()) shown.push_back(text.toStdString());
    return shown;
  }

  std::shared_ptr<model_host::ModelHost> shared_host;
  std::shared_ptr<FakeDeckWindows> windows;
  std::unique_ptr<WorkflowGuideWindow> window;
};

TEST_F(WorkflowGuideTest, ThePageReadsInOrder) {
  open();
  const std::vector<std::string> shown = texts();
  // The headings and keys in reading order, and the texts whose wording
  // was carried over to this platform's keys.
  std::vector<std::string> outline;
  // The limit counts QString's UTF-16 units, not UTF-8 bytes, so an arrow or a middle dot counts
  // as one. Longer texts are body copy and are checked by fragments below.
  for (const std::string& text : shown)
    if (QString::fromStdString(text).size() < 48) outline.push_back(text);
  EXPECT_EQ(outline, (std::vector<std::string>{
                         "Source \u2192 Look \u2192 Shape \u2192 Save or deliver",
                         "Choose footage\u2026",
                         "Current look: Living Room TV",
                         "Typography \u00b7 bright type \u00b7 dark background",
                         "SOURCE", "LOOK", "Apply Orvelune", "Apply Mono Promo", "SHAPE",
                         "Audio & session looks \u00b7 a playable response",
                         "SOURCE", "LOOK", "Apply CRT RGB", "RESPONSE", "Show modulation", "RECALL",
                         "Camcorder footage \u00b7 camera \u2192 tape \u2192 CRT",
                         "SOURCE", "LOOK", "Apply VHS-C on CRT", "Apply Hi8 Camcorder", "Apply VHS Tape", "SHAPE",
                         "Keep & deliver \u00b7 finish the workflow",
                         "Save session\u2026", "Save Frame\u2026",
                     }));
  const auto has = [&](const std::string& part) {
    return std::any_of(shown.begin(), shown.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("open Setup (Ctrl+,) \u2192 Video out"));
  EXPECT_TRUE(has("Save Session (Ctrl+S) keeps"));
  EXPECT_TRUE(has("Save to Library (Ctrl+Shift+S)"));
  EXPECT_TRUE(has("the full rack\u2019s Footage"));
  EXPECT_TRUE(has("from the header's \u22ef menu"));
  // Seventeen long texts stay out of the outline; counting them catches a paragraph added or lost
  // that no fragment above names.
  EXPECT_EQ(shown.size(), outline.size() + 17);
}

TEST_F(WorkflowGuideTest, TheExportKeyFollowsTheFootageAndTheExport) {
  open();
  // Without footage the key is disabled but still shown, under its still-frame name.
  EXPECT_TRUE(disabled("workflow/export"));
  EXPECT_EQ(name_of("workflow/export"), "Save Frame\u2026");

  model().media = ov_host::MediaInfo{.kind = ov_host::MediaKind::Movie, .width = 64, .height = 48, .duration = 2};
  redraw();
  EXPECT_FALSE(disabled("workflow/export"));
  EXPECT_EQ(name_of("workflow/export"), "Export Movie\u2026");

  // A running export locks the key that would start another and the one that would change the
  // footage; saving, modulation and looks stay available.
  model().services.export_running = true;
  redraw();
  for (const char* id : {"workflow/export", "workflow/choose-footage"}) EXPECT_TRUE(disabled(id)) << id;
  for (const char* id : {"workflow/save-session", "workflow/show-modulation", "workflow/apply-look/CRT RGB"})
    EXPECT_FALSE(disabled(id)) << id;
}

TEST_F(WorkflowGuideTest, StartingLooksApplyTheBuiltInLookUnlessADialogIsUp) {
  // A user look of the same name, listed first, is not the one applied.
  ov_model::looks::Look impostor = model().looks.front();
  impostor.id = "user:Mono Promo";
  impostor.name = "Mono Promo";
  impostor.is_user = true;
  model().looks.insert(model().looks.begin(), impostor);
  open();
  press("workflow/apply-look/Mono Promo");
  // Both looks carry the same name, so only the id tells which one was applied.
  EXPECT_EQ(model().looks[model().look_index].id, "builtin:Mono Promo");
  EXPECT_EQ(name_of("workflow/apply-look/Mono Promo"), "Apply Mono Promo");
  // An applied look makes one sound. The count staying at 1 further down shows that a refused
  // press is silent too.
  EXPECT_EQ(host->sounds.size(), 1u);

  QWidget dialog;
  // The dialog is never shown: the claim alone is what blocks the keys, until release_modal is
  // called with the same widget.
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  press("workflow/apply-look/CRT RGB");
  EXPECT_EQ(current_look(), "Mono Promo");
  EXPECT_EQ(host->sounds.size(), 1u);
  model_host->release_modal(&dialog);
  press("workflow/apply-look/CRT RGB");
  EXPECT_EQ(current_look(), "CRT RGB");
  const auto now = texts();
  EXPECT_NE(std::find(now.begin(), now.end(), "Current look: CRT RGB"), now.end());

  // A look the model doesn't have leaves its place empty.
  std::erase_if(model().looks, [](const auto& look) { return look.name == "VHS Tape"; });
  redraw();
  // This id names the place around the key, not the key itself, whose id begins with
  // "workflow/apply-look/". The place stays in the tree and is hidden, so find still returns it.
  EXPECT_TRUE(find("workflow/apply/VHS Tape")->isHidden());
}

TEST_F(WorkflowGuideTest, DeckKeysGoToTheMainDeckAndNeverThePictureOnlyWindow) {
  DeckStandIn main("main");
  DeckStandIn viewer("viewer");
  // Only the picture-only window exists at first, which would expose a fallback to it when there
  // is no main deck.
  windows->viewer = viewer.window.get();
  viewer.window->show();
  // Set before open(), so the export key is already enabled when the page is first drawn.
  model().media = ov_host::MediaInfo{.kind = ov_host::MediaKind::Movie, .width = 64, .height = 48, .duration = 2};
  open();
  // No deck window: nothing is heard.
  press("workflow/choose-footage");
  EXPECT_TRUE(viewer.heard->empty());

  // The guide is already open and gets no notice of this, so the press has to look up the main
  // window at that moment.
  windows->main = main.window.get();
  main.window->show();
  press("workflow/choose-footage");
  press("workflow/export");
  EXPECT_EQ(*main.heard, (std::vector<std::string>{"main orvelune::OpenMedia", "main orvelune::RequestExport"}));
  EXPECT_TRUE(viewer.heard->empty());
  // Sending a command also brings the main deck to the front.
  EXPECT_EQ(QApplication::activeWindow(), main.window.get());
}

// Without a pointer: the window's first focus is heard as the guide, Tab
// walks its keys in the page's order, Return presses the one lit, and the
// page keys scroll the page.
TEST_F(WorkflowGuideTest, TheKeyboardWalksThePressesAndScrollsThePage) {
  DeckStandIn main("main");
  windows->main = main.window.get();
  main.window->show();
  open();
  // Lower than the usual 680, so that the page is taller than its window and has something to
  // scroll.
  window->resize(580, 400);
  // Keyboard focus belongs to the active window, so the guide has to be active before
  // focusWidget() can report one of its widgets.
  ov_ui_testing::show_active(window.get());
  settle();
  const auto heard = [] {
    QWidget* focused = QApplication::focusWidget();
    QAccessibleInterface* a11y = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    return a11y ? a11y->text(QAccessible::Name).toStdString() : std::string("nothing");
  };
  EXPECT_EQ(heard(), "Workflow guide");
  std::vector<std::string> walked;
  // Nine keys can be reached, so the tenth Tab shows the walk wrapping round to the first.
  for (int i = 0; i < 10; ++i) {
    ov_ui_testing::key_click(window.get(), "tab");
    walked.push_back(heard());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"Choose footage\u2026", "Apply Orvelune", "Apply Mono Promo",
                                              "Apply CRT RGB", "Show modulation", "Apply VHS-C on CRT",
                                              "Apply Hi8 Camcorder", "Apply VHS Tape", "Save session\u2026",
                                              "Choose footage\u2026"}))
      << "the export key is left out while it is unavailable";

  // The wrap left the focus on "Choose footage…", so Return sends OpenMedia.
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  EXPECT_EQ(*main.heard, std::vector<std::string>{"main orvelune::OpenMedia"});

  auto* page = window->findChild<QScrollArea*>();
  ASSERT_NE(page, nullptr);
  // The command just sent activates the main deck, so the guide must be made active again before
  // it can take keys.
  window->activateWindow();
  find("workflow/choose-footage")->setFocus();
  // Starting from the top makes any value above 0 the work of the page key.
  page->verticalScrollBar()->setValue(0);
  ov_ui_testing::key_click(window.get(), "pagedown");
  EXPECT_GT(page->verticalScrollBar()->value(), 0);
  ov_ui_testing::key_click(window.get(), "end");
  EXPECT_EQ(page->verticalScrollBar()->value(), page->verticalScrollBar()->maximum());
}

TEST(Acknowledgements, OnlyARegularFileBesideTheProgramIsOpened) {
  // The process id keeps test runs that share the temporary directory apart.
  const auto base = std::filesystem::temp_directory_path() / ("ov-ack-" + std::to_string(::getpid()));
  // The program file is never created; the lookup needs only its path, from which it reaches
  // ../share/orvelune.
  const auto program = base / "bin" / "orvelune";
  const auto shared = base / "share" / "orvelune";
  std::filesystem::create_directories(shared);
  EXPECT_EQ(acknowledgements_file(program), std::nullopt);
  // A directory of the right name exists but is no regular file, so it is refused. It has to be
  // removed before the file can take its name.
  std::filesystem::create_directory(shared / "Acknowledgements.txt");
  EXPECT_EQ(acknowledgements_file(program), std::nullopt);
  std::filesystem::remove(shared / "Acknowledgements.txt");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the lookup.
  std::ofstream(shared / "Acknowledgements.txt") << "Qt\n";
  EXPECT_EQ(acknowledgements_file(program), shared / "Acknowledgements.txt");
  // A bare program name has no directory to start from, so nothing is found.
  EXPECT_EQ(acknowledgements_file("orvelune"), std::nullopt);
  std::filesystem::remove_all(base);
}

// Writes one picture per finish and compares neither with anything; the only check is that the
// finish could be changed.
TEST_F(WorkflowGuideTest, Screenshots) {
  open();
  ov_ui_testing::save_png(window.get(), "workflow-guide-silver");
  ASSERT_TRUE(AppearanceSettings::set_mode(*model_host, setup::appearance::FinishMode::Black));
  // The new finish has to be drawn before the second picture is taken.
  settle();
  ov_ui_testing::save_png(window.get(), "workflow-guide-black");
}

}  // namespace
}  // namespace ov_views::shell::guides
