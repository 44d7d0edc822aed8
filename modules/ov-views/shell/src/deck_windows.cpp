// The registry as the other windows' forwarding of deck commands sees it.
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"

namespace ov_views::shell {
namespace {

namespace sm = secondary_menus;

// Holds the registry weakly and locks it for each call. Once the registry is gone, the queries
// answer as if no window were open: no modal, no preview target, empty handles.
class RegistryDeckWindows final : public sm::DeckWindows {
 public:
  explicit RegistryDeckWindows(std::weak_ptr<ApplicationWindows> windows) : windows_(std::move(windows)) {}

  bool modal() const override {
    const auto windows = windows_.lock();
    // The modal state is read from the model host each time, so it is never stale here.
    return windows && windows->model_host().modal_up();
  }
  sm::PreviewTarget preview_target() const override {
    const auto windows = windows_.lock();
    if (!windows) return sm::PreviewTarget::None;
    switch (windows->model_host().preview_window()) {
      case PreviewWindow::Main: return sm::PreviewTarget::Main;
      case PreviewWindow::PictureOnly: return sm::PreviewTarget::Viewer;
      case PreviewWindow::None: break;
    }
    return sm::PreviewTarget::None;
  }
  ov_ui::WindowHandle<> main_window() const override {
    const auto windows = windows_.lock();
    return ov_ui::WindowHandle<>(windows ? windows->main_window() : nullptr);
  }
  ov_ui::WindowHandle<> viewer_window() const override {
    const auto windows = windows_.lock();
    return ov_ui::WindowHandle<>(windows ? windows->viewer_window() : nullptr);
  }
  bool is_secondary_window(const QWidget* window) const override {
    const auto windows = windows_.lock();
    return windows && windows->is_secondary_window(window);
  }
  // The result is a snapshot: the focus element and the sheet state are read at the time of the
  // call, and a caller that needs later changes has to use observe_deck().
  ov_core::Result<sm::DeckView, std::string> deck(const ov_ui::WindowHandle<>& window) const override {
    auto* view = deck_of(window);
    if (view == nullptr) return ov_core::err(std::string(ov_ui::kWindowNotFound));
    return sm::DeckView{view->focus_element(), view->presents_sheet()};
  }
  ov_ui::Subscription observe(std::function<void()> changed) override {
    const auto windows = windows_.lock();
    // Without a registry the callback is dropped and an empty subscription returned, whereas
    // observe_deck() reports a missing deck as an error.
    return windows ? windows->observe(std::move(changed)) : ov_ui::Subscription();
  }
  ov_core::Result<ov_ui::Subscription, std::string> observe_deck(const ov_ui::WindowHandle<>& window,
                                                                 std::function<void()> changed) override {
    auto* view = deck_of(window);
    if (view == nullptr) return ov_core::err(std::string(ov_ui::kWindowNotFound));
    return view->observe(std::move(changed));
  }

 private:
  // Null when the window is gone or holds no deck.
  static DeckView* deck_of(const ov_ui::WindowHandle<>& window) {
    // A handle to no window, or to one that is not a shell window, casts to null. The gone() test
    // comes before the root is touched.
    const auto* shell = dynamic_cast<const ShellWindow*>(window.get());
    return shell != nullptr && !shell->gone() ? shell->root_as<DeckView>() : nullptr;
  }

  std::weak_ptr<ApplicationWindows> windows_;
};

}  // namespace

std::shared_ptr<secondary_menus::DeckWindows> ApplicationWindows::deck_windows() {
  // Made on first request and then shared by later callers. The registry owns this object, so a
  // strong reference back would form a cycle and keep both alive for good.
  if (!deck_windows_) deck_windows_ = std::make_shared<RegistryDeckWindows>(weak_from_this());
  return deck_windows_;
}

}  // namespace ov_views::shell
