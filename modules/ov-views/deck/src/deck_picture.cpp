// What the hand does to the picture: zoom, pan, the A/B wipe, the preview
// menu, stepping looks and the picture-only window; and where the engine's
// preview goes when the picture area has painted.
#include "deck_children.h"
#include "deck_report.h"
#include "main_layout.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/menus/commands.h"
#include "picture_area.h"

namespace ov_views::shell {

namespace intent = ov_model::intent;

// Keeps the current centre and multiplies the scale: a factor of 2 at 1.5 asks for 3. No limit is
// applied here.
void Deck::zoom(double factor) {
  const auto& state = model_host_->model().zoom;
  dispatch(intent::SetZoom{state.center_x, state.center_y, state.zoom * factor});
}

void Deck::fit() { dispatch(intent::ResetZoom{}); }

void Deck::zoom_at(double factor, QPointF window_point) {
  // The point is made relative to the picture area: with the area at (100, 50), a pointer at (340,
  // 170) becomes (240, 120). While no bounds are known the point is used as it is.
  const QPointF at = *picture_bounds_ ? window_point - (*picture_bounds_)->topLeft() : window_point;
  dispatch(intent::ZoomBy{double(float(at.x())), double(float(at.y())), factor});
}

void Deck::pan_by(QPointF delta) { dispatch(intent::PanBy{delta.x(), delta.y()}); }

void Deck::move_wipe(float window_x) {
  if (!has_picture()) return;
  // No position comes back when the point can't be placed on the picture, and the split then stays
  // where it was.
  const auto position = monitor::wipe_position_at(window_x, *picture_bounds_, picture_size());
  if (position) dispatch(intent::General{intent::general::SetSplitPosition{*position}});
}

void Deck::set_shows_original(bool on) { dispatch(intent::SetShowsOriginal{on}); }

void Deck::step_look(std::int32_t delta) {
  // What the user sees decides: the library's order when it is shown, in
  // the main window's deck for the picture-only one too.
  const Deck* holder = this;
  // A picture-only deck borrows the main window's deck to find the library. If the registry or
  // that window is gone, holder is null and the step goes through the model instead.
  if (viewer_) {
    const auto windows = windows_.lock();
    const ShellWindow* main = windows ? windows->main_window() : nullptr;
    holder = main ? main->root_as<Deck>() : nullptr;
  }
  QWidget* library = holder ? holder->children_->look_library.data() : nullptr;
  const auto& layout = model_host_->model().state.layout;
  const auto shows = layout.find(ov_prefs::Key::showsLibrary);
  const auto tab = layout.find(ov_prefs::Key::sidebarTab);
  // A missing entry and one of another type both read as null, so the library counts as shown only
  // when true is stored.
  const bool* shown = shows == layout.end() ? nullptr : shows->second.get_if<bool>();
  const std::string* tab_name = tab == layout.end() ? nullptr : tab->second.get_if<std::string>();
  // The library has actions for one step either way; larger steps, a hidden library and the saved
  // tab all go to the StepLook intent.
  if (library && shown && *shown && !(tab_name && *tab_name == "saved") && (delta == 1 || delta == -1)) {
    if (delta > 0) ov_ui::dispatch_action(library, menus::NextLook());
    else ov_ui::dispatch_action(library, menus::PreviousLook());
    return;
  }
  dispatch(intent::General{intent::general::StepLook{delta}});
}

void Deck::toggle_viewer() {
  // Deferred so that the key or menu handler that asked can return first. The closure holds the
  // window registry weakly and not this deck, so it doesn't depend on either staying alive.
  ov_ui::defer([weak = windows_] {
    auto windows = weak.lock();
    if (!windows) return deck_detail::report("viewer", "entity released");
    if (auto toggled = windows->toggle_viewer(); !toggled) deck_detail::report("viewer", toggled.error());
  });
}

void Deck::open_preview_menu(QPointF window_point) { set_preview_menu_at(window_point); }

void Deck::set_preview_menu_at(std::optional<QPointF> at) {
  // An empty position means no menu; render_preview_menu reads it on the next draw.
  preview_menu_at_ = at;
  redraw();
}

void Deck::begin_pan(QPointF window_point) {
  // The press takes the keyboard focus even when the picture isn't zoomed in and no pan begins.
  setFocus(Qt::MouseFocusReason);
  if (!monitor::zoomed_in(zoom_scale())) return;
  pan_anchor_ = window_point;
  redraw();
}

void Deck::begin_wipe_drag(float window_x) {
  setFocus(Qt::MouseFocusReason);
  wipe_dragging_ = true;
  // A wipe drag and a pan exclude each other, so a leftover anchor is dropped. The split then
  // jumps to the pointer at once, before the first move.
  pan_anchor_.reset();
  move_wipe(window_x);
}

void Deck::drag_to(QPointF window_point, bool held) {
  if (!held) {
    // A move without the button ends whatever the button began, quietly.
    pan_anchor_.reset();
    wipe_dragging_ = false;
    return;
  }
  if (wipe_dragging_) return move_wipe(float(window_point.x()));
  // Zoom is checked on each move too, so a pan does nothing once the picture is back to fit.
  if (!monitor::zoomed_in(zoom_scale()) || !pan_anchor_) return;
  const QPointF delta = window_point - *pan_anchor_;
  // The anchor follows the pointer, so pan_by gets steps and not the distance from the start: x
  // going 100, 110, 125 pans by 10 and then 15.
  pan_anchor_ = window_point;
  pan_by(delta);
}

void Deck::end_drags(bool redraw_after) {
  pan_anchor_.reset();
  wipe_dragging_ = false;
  if (redraw_after) redraw();
}

void Deck::picture_painted(const QRectF& window_rect, double scale) {
  // Only a changed area asks for a redraw; without this test each paint would request the next
  // one.
  if (*picture_bounds_ != window_rect) {
    *picture_bounds_ = window_rect;
    // The faceplate's hole and the wipe follow the area.
    if (layout_) layout_->faceplate().update();
    redraw();
  }
  // The windows registry repaints a deck window when the preview comes or
  // goes.
  if (drawn_elsewhere_ == holds_preview()) redraw();
  // Just the deck that holds the preview may place it, or two windows would compete for the frame.
  if (!holds_preview()) return;
  // The rectangle comes in window coordinates and the frame's origin is given in the deck's own.
  // Only the corner needs mapping, as the shift leaves the size unchanged.
  const QPointF origin = mapFrom(window(), window_rect.topLeft());
  const model_host::PreviewFrame frame{origin.x(), origin.y(), window_rect.width(), window_rect.height(), scale};
  if (auto placed = model_host_->set_preview_frame(frame); !placed)
    deck_detail::report("preview frame", placed.error().message);
}

void Deck::render_preview_menu(bool shown) {
  // The scope is made on first use and kept. Each render runs its begin and end, also when no menu
  // is shown.
  if (!menu_scope_) menu_scope_ = std::make_unique<ov_ui::ElementScope>(this);
  menu_scope_->begin();
  if (shown && preview_menu_at_) {
    const auto row = [](const char* id, const char* label, std::optional<bool> checked = std::nullopt) {
      ov_ui::menu::Item item;
      item.id = id;
      item.label = QString::fromUtf8(label);
      item.checked = checked;
      return ov_ui::menu::MenuItem(std::move(item));
    };
    // These ids are what preview_menu_event compares, so a renamed row must be changed there too,
    // or choosing it does nothing.
    auto items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>(std::vector<ov_ui::menu::MenuItem>{
        row("fit", "Fit"),
        row("zoom-in", "Zoom In"),
        row("zoom-out", "Zoom Out"),
        row("original", "Show Original", model_host_->model().shows_original),
        row("viewer", "Picture Only"),
    });
    ov_ui::menu::ContextMenu::Props props;
    props.items = std::move(items);
    props.id = "monitor/context-menu";
    props.label = QStringLiteral("Preview");
    props.position = *preview_menu_at_;
    // The QPointer turns events that arrive after the deck is gone into no-ops. A selection runs
    // its command and returns; other events clear the position, which takes the menu away on the
    // next render.
    props.on_event = [self = QPointer<Deck>(this)](const ov_ui::menu::ContextMenuEvent& event) {
      if (!self) return;
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected) return self->preview_menu_event(event.id);
      self->set_preview_menu_at(std::nullopt);
    };
    menu_scope_->child<ov_ui::menu::ContextMenu>("monitor/context-menu").set(std::move(props));
  }
  menu_scope_->end();
}

void Deck::preview_menu_event(const std::string& chosen) {
  // Show Original flips the model's value at the time of the choice, not the check mark drawn when
  // the menu opened.
  if (chosen == "fit") fit();
  else if (chosen == "zoom-in") zoom(2.0);
  else if (chosen == "zoom-out") zoom(0.5);
  else if (chosen == "original") set_shows_original(!model_host_->model().shows_original);
  else if (chosen == "viewer") toggle_viewer();
}

}  // namespace ov_views::shell
