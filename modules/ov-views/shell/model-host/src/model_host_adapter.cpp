/*
 * Joins the application shell to a model host: a port whose calls forward to the host or read its
 * model, and a closure that refreshes the menu bars. Reads look at the model, the host or the
 * stored preferences on each call and keep no copy here. Writes go the other way, as intents
 * dispatched to the host, and changes come back to subscribers as notices. The port and the
 * closure both share ownership of the host.
 */
#include "ov_views/shell/model_host_adapter.h"

#include <QGuiApplication>
#include <QPalette>

#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/menu_bar.h"
#include "ov_views/shell/menus/menu_state.h"

namespace ov_views::shell {
namespace {

namespace mh = model_host;
using ov_ui::deck::Finish;

// The system's appearance as Qt shows it: a dark window colour.
bool system_dark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

class ModelHostAdapter final : public ModelHostPort {
 public:
  ModelHostAdapter(std::shared_ptr<mh::ModelHost> host, std::function<Finish()> finish)
      : host_(std::move(host)), finish_(std::move(finish)) {}

  ov_host::HostResult<void> attach_preview(bool picture_only, const ov_host::PlatformSurface& surface) override {
    return host_->attach_preview(picture_only, surface);
  }
  ov_host::HostResult<void> detach_preview() override { return host_->detach_preview(); }
  // The host and the shell have separate enums of the same name, so the value is translated case
  // by case; None leaves the switch and reaches the return below it.
  PreviewWindow preview_window() const override {
    switch (host_->preview_window()) {
      case mh::PreviewWindow::Main: return PreviewWindow::Main;
      case mh::PreviewWindow::PictureOnly: return PreviewWindow::PictureOnly;
      case mh::PreviewWindow::None: break;
    }
    return PreviewWindow::None;
  }

  bool menu_bar_mode() const override { return host_->model().services.menu_bar_enabled; }
  bool is_panel_showing(std::string_view panel) const override { return host_->model().is_panel_showing(panel); }
  // Points into the model's layout map instead of copying, so use the result before a later write
  // can change the entry; null means the key has no entry.
  const ov_prefs::PrefValue* layout(ov_prefs::Key key) const override {
    const auto& cache = host_->model().state.layout;
    const auto found = cache.find(key);
    return found == cache.end() ? nullptr : &found->second;
  }
  void set_layout(ov_prefs::Key key, ov_prefs::PrefValue value) override {
    ov_model::intent::general::SetPreference write;
    write.key = key;
    write.value = std::move(value);
    host_->dispatch_system(ov_model::intent::General{std::move(write)});
  }
  void start_background_rendering() override {
    host_->dispatch_system(ov_model::intent::Services{ov_model::intent::services::SetBackgroundRendering{true}});
  }

  bool modal_up() const override { return host_->modal_up(); }
  bool blocks(const QWidget* window) const override { return host_->blocks(window); }

  // The finish preference: "black" or "silver", anything else follows the
  // system.
  Finish finish() const override {
    // A given source decides alone: neither the stored preference nor the system palette is then
    // consulted.
    if (finish_) return finish_();
    const auto stored = host_->prefs()->get(ov_prefs::Key::finish);
    // A failed read, an absent value and one that is not a string all give null here and so follow
    // the system.
    const std::string* name = stored && *stored ? (*stored)->get_if<std::string>() : nullptr;
    if (name != nullptr && *name == "black") return Finish::Black;
    if (name != nullptr && *name == "silver") return Finish::Silver;
    // The palette's lightness runs from 0 to 255: a window colour of 127 gives Black, one of 128
    // Silver.
    return system_dark() ? Finish::Black : Finish::Silver;
  }

  ov_ui::Subscription subscribe(std::function<void(const HostNotice&)> handler) override {
    return host_->subscribe([handler = std::move(handler)](const mh::ModelEvent& event) {
      handler(std::visit(
          [](const auto& e) -> HostNotice {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, mh::event::SoundChanged>) {
              return {HostNotice::Kind::InterfacePreference, 0};
            } else if constexpr (std::is_same_v<E, mh::event::Changed>) {
              return {HostNotice::Kind::Changed, e.bit};
            } else if constexpr (std::is_same_v<E, mh::event::ModalChanged>) {
              return {HostNotice::Kind::ModalChanged, 0};
            } else {
              // Catches each remaining event type, so one added to the variant still compiles and
              // arrives as Other.
              return {HostNotice::Kind::Other, 0};
            }
          },
          event));
    });
  }
  void shutdown() override { host_->shutdown(); }

 private:
  std::shared_ptr<mh::ModelHost> host_;
  std::function<Finish()> finish_;
};

}  // namespace

std::shared_ptr<ModelHostPort> model_host_port(std::shared_ptr<model_host::ModelHost> host,
                                               std::function<Finish()> finish) {
  return std::make_shared<ModelHostAdapter>(std::move(host), std::move(finish));
}

std::function<void(bool, bool, std::optional<bool>)> menu_bar_refresh(std::shared_ptr<menus::MenuBars> bars,
                                                                      std::shared_ptr<model_host::ModelHost> host) {
  return [bars = std::move(bars), host = std::move(host)](bool palette_open, bool viewer_open,
                                                          std::optional<bool> library_on_screen) {
    menus::CaptureContext context;
    context.finder_open = palette_open;
    context.viewer_open = viewer_open;
    context.library_on_screen = library_on_screen;
    // A new snapshot is captured on each call; whether it differs from the installed one is for
    // the bars to decide.
    bars->refresh(menus::capture(host->model(), context));
  };
}

}  // namespace ov_views::shell
