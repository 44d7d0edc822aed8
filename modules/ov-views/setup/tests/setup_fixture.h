// The Setup window's views over a model host with the model's fakes, on the
// offscreen platform, with the deck faces registered and time driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model_host_fixture.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/plugins.h"

namespace ov_views::shell::setup::testing {

using model_host::testing::pv;

class SetupTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    static const bool fonts = [] {
      (void)ov_ui::deck::register_fonts();
      return true;
    }();
    (void)fonts;
    ov_ui_testing::kit();
    appearance::AppearanceSettings::reset_for_testing();
    ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
    // Installers that find nothing carried, rather than this machine's.
    plugins::Plugins::set_global(std::make_unique<plugins::Plugins>(
        "/nonexistent", std::nullopt, nullptr, [] { return std::vector<std::string>{}; }));
    make();
  }
  void TearDown() override {
    plugins::Plugins::set_global(nullptr);
    appearance::AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }

  // Runs what the last input left queued (renders at the end of updates,
  // tasks due now) and deletes what renders released.
  void settle() {
    scheduler->run_ready();
    QApplication::processEvents();
    ov_ui_testing::collect_released();
  }

  // Settles, then lets the layouts finish: a paragraph's height follows its
  // width, and each nested layout hands the change up one posted event at a
  // time.
  void lay_out() {
    settle();
    for (int depth = 0; depth < 24; ++depth) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
  // A picture of `widget` once laid out, for looking at, in the test area
  // ($ORVELUNE_TEST_TMP); written without a sync, as nothing keeps it.
  void shoot(QWidget* widget, const std::string& name) {
    lay_out();
    const char* area = std::getenv("ORVELUNE_TEST_TMP");
    const auto path = (area && *area ? std::filesystem::path(area) : std::filesystem::temp_directory_path()) /
                      (name + ".png");
    EXPECT_TRUE(ov_ui_testing::grab(widget).save(QString::fromStdString(path.string()), "PNG")) << path;
  }

  // A top-level faceplate for a page, as the window puts it on one.
  static std::unique_ptr<QWidget> plate() {
    auto face = std::make_unique<ov_ui::deck::surfaces::Faceplate>();
    face->set();
    return face;
  }

  template <class T = QWidget>
  static T* find(QWidget* root, const std::string& id) {
    return root->findChild<T*>(QString::fromStdString(id));
  }

  // The first widget below `root` of type T (whose class has no meta-object
  // of its own, so findChild cannot tell).
  template <class T>
  static T* find_type(QWidget* root) {
    for (QWidget* child : root->findChildren<QWidget*>())
      if (auto* typed = dynamic_cast<T*>(child)) return typed;
    return nullptr;
  }

  // The program's own lines of what was captured from standard error (Qt's
  // platform plugin talks there too).
  static std::string diagnostics(const std::string& captured) {
    std::string ours;
    std::size_t at = 0;
    while (at < captured.size()) {
      const std::size_t end = std::min(captured.find('\n', at), captured.size());
      const std::string line = captured.substr(at, end - at);
      if (line.starts_with("orvelune: ")) ours += line + "\n";
      at = end + 1;
    }
    return ours;
  }

  // The control sounds played since the last call, as the feedback set
  // numbers them.
  std::vector<int> sounds() { return std::exchange(host->sounds, {}); }
};

// One Setup page on a faceplate of its own, drawn as the window draws it.
template <class Page>
class PageTest : public SetupTest {
 protected:
  void TearDown() override {
    page.reset();
    window.reset();
    SetupTest::TearDown();
  }
  // The page `make` returns, shown at that size.
  template <class Make>
  Page& open_with(Make make, int width, int height) {
    window = plate();
    window->resize(width, height);
    ov_ui::update([&] {
      page = make();
      (new QVBoxLayout(window.get()))->addWidget(page.get());
      page->render();
    });
    ov_ui_testing::show_active(window.get());
    settle();
    return *page;
  }
  void redraw() {
    ov_ui::update([&] { page->render(); });
    settle();
  }
  QWidget* widget(const std::string& id) { return find(window.get(), id); }
  void press(const std::string& id) {
    auto* target = widget(id);
    ASSERT_NE(target, nullptr) << id;
    ov_ui_testing::mouse_click(target, target->rect().center());
    settle();
  }
  // What a paragraph or a deck text shows, else the first deck text in
  // the widget (a readout's).
  static QString text_in(QWidget* shown) {
    if (auto* paragraph = dynamic_cast<kit::Paragraph*>(shown)) return paragraph->props().text;
    if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(shown)) return text->props().text;
    if (shown)
      if (auto* text = find_type<ov_ui::deck::DeckText>(shown)) return text->props().text;
    return "(none)";
  }
  QString text_of(const std::string& id) { return text_in(widget(id)); }
  // Draws the page in the black finish.
  void go_black() {
    ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Black);
    static_cast<ov_ui::deck::surfaces::Faceplate*>(window.get())->set();
    redraw();
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<Page> page;
};

}  // namespace ov_views::shell::setup::testing
