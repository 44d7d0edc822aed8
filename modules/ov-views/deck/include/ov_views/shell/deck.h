// The deck: the root view of the main window and, built with `viewer` set,
// of the picture-only window. It lays the window out from the model on every
// render, stands over the engine's preview with the picture area, and sends
// every change as one intent through the model host. The views of other
// areas that it places are built by their own modules; until they exist,
// stand-ins with their element ids hold their places.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/update.h"
#include "ov_views/accessibility/capture.h"
#include "ov_views/shell/deck_layout.h"
#include "ov_views/shell/menus/menu_state.h"
#include "ov_views/shell/views.h"

namespace ov_model {
struct Intent;
}
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell::monitor {
class PictureArea;
struct PictureProps;
}  // namespace ov_views::shell::monitor

namespace ov_views::shell {

class ApplicationWindows;
class ShellWindow;
struct DeckChildren;
class DeckLayout;

// What the recording overlays' keys ask of the deck.
struct RecordingDeckEvent {
  enum class Kind : std::uint8_t { Cancel, Done, ShowInFolder };
  Kind kind = Kind::Cancel;
  std::string path;  // ShowInFolder
};

class Deck final : public DeckView {
 public:
  // Without `on_drop` the bezel takes no files.
  Deck(bool viewer, std::shared_ptr<ApplicationWindows> windows, std::shared_ptr<model_host::ModelHost> model_host,
       ShellWindow& window, DropHandler on_drop = {});
  ~Deck() override;

  // The shell's constructor of deck views over `model_host`.
  static std::function<DeckView*(bool, const std::shared_ptr<ApplicationWindows>&, ShellWindow&)> factory(
      std::shared_ptr<model_host::ModelHost> model_host, DropHandler on_drop = {});

  // ---- DeckView ----
  bool command_palette_open() const override;
  std::shared_ptr<ModulationPanel> modulation_drawer() const override;
  QWidget* focus_element() override { return this; }
  bool presents_sheet() const override { return false; }
  ov_ui::Subscription observe(std::function<void()> changed) override { return rendered_.subscribe(std::move(changed)); }

  bool viewer() const { return viewer_; }

  // ---- The picture (the readout, the preview menu and the commands run
  // these) ----

  // The zoom the model holds; 1 is the whole picture.
  double zoom_scale() const;
  // The scale times `factor` about the current centre.
  void zoom(double factor);
  void fit();
  // Zooms about a point of the window; relative to the picture's last
  // painted origin, or as given before the first paint.
  void zoom_at(double factor, QPointF window_point);
  void pan_by(QPointF delta);
  // The wipe under a pointer at window x; nothing before the first paint or
  // without a picture.
  void move_wipe(float window_x);
  void set_shows_original(bool on);
  // The look `delta` places away in the model's look list, round the ends.
  void step_look(std::int32_t delta);
  // Opens or closes the picture-only window after the current event.
  void toggle_viewer();

  // ---- Gestures on the picture ----

  void open_preview_menu(QPointF window_point);
  const std::optional<QPointF>& preview_menu_at() const { return preview_menu_at_; }
  void begin_pan(QPointF window_point);
  const std::optional<QPointF>& pan_anchor() const { return pan_anchor_; }
  void begin_wipe_drag(float window_x);
  bool wipe_dragging() const { return wipe_dragging_; }
  // A move with the left button held (`held`), or without it.
  void drag_to(QPointF window_point, bool held);
  void end_drags(bool redraw);
  // The picture area painted at `window_rect`: kept, and the preview placed
  // there when this deck's window holds it.
  void picture_painted(const QRectF& window_rect, double scale);
  const std::optional<QRectF>& picture_bounds() const { return *picture_bounds_; }
  const std::shared_ptr<std::optional<QRectF>>& picture_bounds_cell() const { return picture_bounds_; }

  // ---- Shared with the side panels ----

  // The side columns as the last render of the main window laid them out.
  const std::shared_ptr<std::optional<SideWidths>>& side_widths() const { return side_widths_; }
  const std::optional<std::string>& error_text() const { return error_text_; }
  void set_error_text(std::optional<std::string> text);

  // ---- The recording overlays' keys ----
  void recording_event(const RecordingDeckEvent& event);

  // ---- Interface dumps ----

  // Makes the window's accessibility tree exist for later queries.
  ov_core::Result<void, std::string> activate_accessibility();
  // {"windows": [{"id", "frame", "tree"}]}
  ov_core::Result<accessibility::Json, std::string> accessibility_dump();
  // {"windows": [{"id", "frame", "text": [{"text", "frame"}]}]}
  ov_core::Result<accessibility::Json, std::string> text_dump();

  // Renders now instead of at the end of the update.
  void render_now() { render(); }
  // The menu snapshot of the last render of the main deck.
  const std::optional<menus::MenuState>& last_menu_state() const { return last_menu_state_; }
  const DeckChildren& children() const { return *children_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void build_viewer();
  void render_viewer();
  void render_preview_menu(bool shown);
  void preview_menu_event(const std::string& chosen);
  void redraw() { render_request_.request(); }
  void dispatch(ov_model::Intent intent);
  void modal_changed();
  void focus_lost();
  void visibility_changed(bool visible);
  void set_preview_menu_at(std::optional<QPointF> at);
  bool blocked() const;
  bool holds_preview() const;
  bool has_picture() const;
  std::optional<QSizeF> picture_size() const;
  monitor::PictureProps picture_props() const;
  ov_core::Result<accessibility::Json, std::string> window_entry();

  const bool viewer_;
  std::weak_ptr<ApplicationWindows> windows_;
  std::shared_ptr<model_host::ModelHost> model_host_;
  QPointer<ShellWindow> window_;
  std::unique_ptr<DeckChildren> children_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::shared_ptr<std::optional<QRectF>> picture_bounds_ = std::make_shared<std::optional<QRectF>>();
  std::shared_ptr<std::optional<SideWidths>> side_widths_ = std::make_shared<std::optional<SideWidths>>();
  QPointer<QWidget> focus_before_modal_;
  std::optional<std::string> error_text_;
  std::optional<menus::MenuState> last_menu_state_;
  std::optional<QPointF> pan_anchor_;
  std::optional<QPointF> preview_menu_at_;
  bool wipe_dragging_ = false;
  bool drawn_elsewhere_ = false;  // the last render showed the picture as elsewhere
  bool was_visible_ = false;
  std::unique_ptr<DeckLayout> layout_;
  monitor::PictureArea* picture_ = nullptr;
  std::unique_ptr<ov_ui::ElementScope> menu_scope_;
  std::unique_ptr<ov_ui::ElementScope> modal_scope_;
  ov_ui::EventEmitter<> rendered_;
  ov_ui::RenderRequest render_request_;
};

}  // namespace ov_views::shell
