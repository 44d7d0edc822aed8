// A deck in the shell's main window over a real model host and model, with
// the model's fake engine host recording what the deck asks of the preview.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/element_scope.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/model_host_adapter.h"
#include "ov_views/shell/stub_views.h"
#include "qstring_print.h"

namespace ov_views::shell::testing {

using model_host::testing::ModelHostTest;

class DeckHost : public model_host::testing::FeedbackHost {
 public:
  HostResult<ov_host::ZoomState> zoom_by(double factor, double x, double y) override {
    zooms_by.push_back({factor, x, y});
    return FeedbackHost::zoom_by(factor, x, y);
  }
  HostResult<ov_host::ZoomState> pan_by(double dx, double dy) override {
    pans.push_back({dx, dy});
    return FeedbackHost::pan_by(dx, dy);
  }
  HostResult<void> set_preview_frame(double x, double y, double width, double height, double scale) override {
    frames.push_back({x, y, width, height, scale});
    return FeedbackHost::set_preview_frame(x, y, width, height, scale);
  }
  HostResult<void> show_idle(const ov_host::IdleCard& card) override {
    idle_cards.push_back(card);
    return FeedbackHost::show_idle(card);
  }
  HostResult<void> set_preview_visible(bool visible) override {
    visibility.push_back(visible);
    return FeedbackHost::set_preview_visible(visible);
  }

  struct ZoomBy {
    double factor, x, y;
  };
  std::vector<ZoomBy> zooms_by;
  std::vector<std::pair<double, double>> pans;
  std::vector<model_host::PreviewFrame> frames;
  std::vector<bool> visibility;
  std::vector<ov_host::IdleCard> idle_cards;
};

// Preferences that remember the order of their writes.
class RecordingPrefs : public ov_model::testing::FakePrefs {
 public:
  ov_core::Result<void, ov_prefs::PrefError> set(ov_prefs::Key key, ov_prefs::PrefValue value) override {
    written.emplace_back(key, value);
    return FakePrefs::set(key, std::move(value));
  }
  std::vector<std::pair<ov_prefs::Key, ov_prefs::PrefValue>> written;
};

// The deck's panels, answered by the test: each question is kept until the
// test answers it.
struct ScriptedPrompts {
  struct Asked {
    std::string kind;  // "open", "new", "png", "name", "replace"
    std::vector<std::string> texts;
    std::function<void(std::optional<std::string>)> answer;
    std::function<void(std::string)> fail;
    bool taken_down = false;
  };
  std::optional<std::string> refusal;  // every panel fails to show with this
  std::vector<std::shared_ptr<Asked>> asked;

  std::shared_ptr<Asked> last(const std::string& kind) const {
    for (auto it = asked.rbegin(); it != asked.rend(); ++it)
      if ((*it)->kind == kind) return *it;
    return nullptr;
  }

  DeckPrompts prompts() {
    DeckPrompts prompts;
    const auto path_panel = [this](std::string kind, std::vector<std::string> texts,
                                   PathAnswered answered) -> ov_core::Result<void, std::string> {
      if (refusal) return ov_core::err(*refusal);
      auto entry = std::make_shared<Asked>();
      entry->kind = std::move(kind);
      entry->texts = std::move(texts);
      entry->answer = [answered](std::optional<std::string> path) { answered(std::move(path)); };
      entry->fail = [answered](std::string text) { answered(ov_core::err(std::move(text))); };
      asked.push_back(entry);
      return {};
    };
    prompts.open_file = [path_panel](QWidget*, const std::string& button, PathAnswered answered) {
      return path_panel("open", {button}, std::move(answered));
    };
    prompts.new_file = [path_panel](QWidget*, const std::string& directory, const std::string& name,
                                    PathAnswered answered) {
      return path_panel("new", {directory, name}, std::move(answered));
    };
    prompts.png_file = [path_panel](QWidget*, const std::string& name, PathAnswered answered) {
      return path_panel("png", {name}, std::move(answered));
    };
    const auto question = [this](std::string kind, std::vector<std::string> texts,
                                 DeckPrompts::TextAnswered answered) -> std::optional<DeckPrompts::Presentation> {
      if (refusal) return std::nullopt;
      auto entry = std::make_shared<Asked>();
      entry->kind = std::move(kind);
      entry->texts = std::move(texts);
      entry->answer = std::move(answered);
      asked.push_back(entry);
      return [entry] { entry->taken_down = true; };
    };
    prompts.look_name = [question](QWidget*, DeckPrompts::TextAnswered answered) {
      return question("name", {}, std::move(answered));
    };
    prompts.replace_look = [question](QWidget*, const std::string& existing, const std::string& name,
                                      DeckPrompts::TextAnswered answered) {
      return question("replace", {existing, name}, std::move(answered));
    };
    return prompts;
  }
};

class DeckTest : public ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    deck_host = std::make_shared<DeckHost>();
    host = deck_host;
    prefs = recording_prefs;
    ModelHostTest::SetUp();
    make();
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    Views views = stubs::stub_views();
    DeckOptions options;
    options.on_drop = [this](const std::vector<std::filesystem::path>& paths) { drops.push_back(paths); };
    options.prompts = scripted.prompts();
    options.parts = parts;
    views.deck = Deck::factory(shared, std::move(options));
    views.refresh_menu_bar = [this](bool, bool, std::optional<bool> library_on_screen) {
      ++menu_refreshes;
      menu_library_on_screen = library_on_screen;
    };
    windows = ApplicationWindows::create(model_host_port(shared, port_finish), std::move(views),
                                         [] { return std::vector<Frame>{{0, 0, 1920, 1080}}; });
  }
  void TearDown() override {
    windows.reset();
    std::vector<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (dynamic_cast<ShellWindow*>(widget) != nullptr) open.emplace_back(widget);
    for (const auto& widget : open) delete widget.data();
    QApplication::processEvents();
    ModelHostTest::TearDown();
  }

  // The main deck window at `frame`, shown and laid out.
  Deck& open(Frame frame = {0, 0, 1400, 900}) {
    auto opened = ov_ui::update([&] { return windows->open_main(frame); });
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    main_window = *opened;
    ov_ui_testing::show_active(main_window);
    settle();
    return *main_window->root_as<Deck>();
  }
  Deck& deck() { return *main_window->root_as<Deck>(); }

  // Lets the deck render and paint.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }

  void dispatch(ov_model::Intent intent) {
    ov_ui::update([&] { model_host->dispatch_system(std::move(intent)); });
    settle();
  }
  void set_preference(ov_prefs::Key key, ov_prefs::PrefValue value) {
    dispatch(ov_model::intent::General{ov_model::intent::general::SetPreference{key, std::move(value)}});
  }
  // A still of `width` × `height` at `path`, loaded as the user would, and
  // its first picture shown.
  void load_still(const std::string& path, std::uint32_t width = 1920, std::uint32_t height = 1080) {
    open_media({ov_host::MediaKind::Still, width, height}, path);
    media_ready();
    picture_drawn(true);
  }
  // Media opened as the user would; the renderer holds its picture back
  // until the test tells it is there.
  void open_media(ov_host::MediaInfo info, const std::string& path = "/p/a.png") {
    info.generation = ++media_generation;
    deck_host->media_to_load = info;
    dispatch(ov_model::intent::OpenMedia{path, {}});
  }
  // The engine's word that the media's first picture is there.
  void media_ready() {
    ov_host::MediaEvent ready;
    ready.kind = ov_host::MediaEventKind::Ready;
    ready.info = model().media;
    dispatch(ov_model::intent::EngineEvent{ready});
  }
  // A preview picture done; `latest`: of the values set last.
  void picture_drawn(bool latest, bool smaller = false) {
    dispatch(ov_model::intent::EngineEvent{ov_host::event::FrameTimed{5.0, latest, smaller}});
  }
  std::uint64_t media_generation = 0;

  // The element of that id and type; an overlay's panel may share its id.
  template <class W = QWidget>
  W* element(const char* id) const {
    if (!main_window) return nullptr;
    for (QWidget* found : main_window->findChildren<QWidget*>(id))
      if (auto* typed = dynamic_cast<W*>(found)) return typed;
    return nullptr;
  }
  // The name assistive technology reads.
  static QString name_of(QWidget* widget) {
    auto* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
  }
  bool shown(const char* id) const {
    const QWidget* found = element(id);
    return found != nullptr && found->isVisibleTo(main_window);
  }

  std::shared_ptr<RecordingPrefs> recording_prefs = std::make_shared<RecordingPrefs>();
  ScriptedPrompts scripted;
  DeckParts parts;  // set before SetUp by a test's fixture
  // The finish the windows draw; none: the stored preference, as the port reads it.
  std::function<ov_ui::deck::Finish()> port_finish;
  std::shared_ptr<DeckHost> deck_host;
  std::shared_ptr<model_host::ModelHost> shared;
  std::shared_ptr<ApplicationWindows> windows;
  QPointer<ShellWindow> main_window;
  int menu_refreshes = 0;
  std::optional<bool> menu_library_on_screen;  // as the last menu bar refresh was told
  std::vector<std::vector<std::filesystem::path>> drops;
};

}  // namespace ov_views::shell::testing
