// The library in a window of its own over a real model host and model, with
// the model's fake engine host keeping the thumbnail requests it gets so that
// a test answers them when it likes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/library/look_library.h"

namespace ov_views::shell::library::testing {

using model_host::testing::ModelHostTest;
using Images = std::vector<std::optional<std::vector<std::uint8_t>>>;

class ThumbnailHost : public model_host::testing::FeedbackHost {
 public:
  // One request as it arrived, plus the callback that answers it. The test owns the answer:
  // nothing here runs `done`, so the request stays open until a test calls it.
  struct Batch {
    std::size_t count = 0;
    std::vector<ov_host::Values> sets;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ov_host::RenderedImagesDone done;
  };
  HostResult<void> render_thumbnails(std::span<const ov_host::Values> sets, std::uint32_t width, std::uint32_t height,
                                     ov_host::RenderedImagesDone done) override {
    // The base class gets the request first, with a null callback, so that a failure it reports
    // comes back as a refusal and leaves no batch behind. Only `batches` holds the real callback.
    if (auto refused = FeedbackHost::render_thumbnails(sets, width, height, nullptr); !refused) return refused;
    // The sets are copied because a span owns nothing: the caller's values may be gone by the time
    // a test looks at the batch.
    batches.push_back({sets.size(), {sets.begin(), sets.end()}, width, height, std::move(done)});
    return {};
  }
  HostResult<void> pick_thumbnail_source(ov_host::ThumbnailSourcePicked done) override {
    if (auto refused = FeedbackHost::pick_thumbnail_source(nullptr); !refused) return refused;
    picks.push_back(std::move(done));
    return {};
  }
  std::vector<Batch> batches;
  std::vector<ov_host::ThumbnailSourcePicked> picks;
};

// `open()` has to come before `element()` or `click()`, since both search inside `window`, which
// is null until then.
class LibraryTest : public ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    thumbnail_host = std::make_shared<ThumbnailHost>();
    host = thumbnail_host;
    ModelHostTest::SetUp();
    make();
    // `model_host` stays the owner, hence the empty deleter: a normal one would delete the model
    // host a second time. This pointer therefore doesn't keep the model host alive.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
  }
  void TearDown() override {
    // The window goes before the base tears down, as the library in it uses a model host that
    // `shared` doesn't keep alive. Where a test opened nothing the pointer is null and the delete
    // does nothing.
    delete window.data();
    QApplication::processEvents();
    ov_ui_testing::collect_released();
    ModelHostTest::TearDown();
  }

  // The library `width` wide in a window, shown and laid out.
  LookLibrary& open(double width = 420) {
    window = new QWidget;
    window->resize(int(width), 900);
    live_width = width;
    library = ov_ui::update([&] {
      // The callback reads `live_width` at each call, so a test can change or reset the width
      // after the library is built.
      return new LookLibrary(shared, [this]() -> std::optional<double> { return live_width; }, window);
    });
    library->setGeometry(0, 0, int(width), 900);
    ov_ui_testing::show_active(window);
    settle();
    return *library;
  }

  // One round may not be enough: a scheduled task can post Qt events, and handling those can
  // schedule more. The rounds are fixed at three, so this doesn't wait for work that is due later.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler->run_ready();
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }

  void dispatch(ov_model::Intent intent) {
    ov_ui::update([&] { model_host->dispatch_system(std::move(intent)); });
    settle();
  }
  void save_look(const std::string& name) {
    dispatch(ov_model::intent::General{ov_model::intent::general::SaveLook{name}});
  }
  void in_update(const std::function<void()>& fn) {
    ov_ui::update(fn);
    settle();
  }

  // Null means missing, hidden within the window, or not a `W`, so a test expecting null also
  // passes for a widget that exists but is hidden.
  template <class W = QWidget>
  W* element(const std::string& id) const {
    for (QWidget* found : window->findChildren<QWidget*>(QString::fromStdString(id)))
      if (auto* typed = dynamic_cast<W*>(found); typed && found->isVisibleTo(window)) return typed;
    return nullptr;
  }
  // An overlay (menu, popover) lives in the window's overlay host.
  QWidget* anywhere(const std::string& id) const {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* found : top->findChildren<QWidget*>(QString::fromStdString(id)))
        if (found->isVisible()) return found;
    return nullptr;
  }
  void click(const std::string& id, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* target = element(id);
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_NE(target, nullptr) << id;
    ov_ui_testing::mouse_click(target, target->rect().center(), button);
    settle();
  }
  std::size_t index_of(const std::string& id) const {
    const auto& looks = model_host->model().looks;
    for (std::size_t i = 0; i < looks.size(); ++i)
      if (looks[i].id == id) return i;
    // The test is marked as failed but goes on with index 0, so calling this for its check alone
    // is enough to assert that a look exists.
    ADD_FAILURE() << "no look " << id;
    return 0;
  }
  const std::string& current_id() const { return model_host->model().looks[model_host->model().look_index].id; }

  std::shared_ptr<ThumbnailHost> thumbnail_host;
  std::shared_ptr<model_host::ModelHost> shared;
  QPointer<QWidget> window;
  QPointer<LookLibrary> library;
  std::optional<double> live_width;
};

}  // namespace ov_views::shell::library::testing
