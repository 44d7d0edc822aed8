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
#include "ov_ui/question.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/accessibility/capture.h"
#include "ov_views/shell/deck_layout.h"
#include "ov_views/shell/deck_parts.h"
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
struct IdleCard;
}  // namespace ov_views::shell::monitor
namespace ov_views::shell::command_palette {
class CommandPalette;
}
namespace ov_views::shell::shortcuts {
class ShortcutSheet;
}
namespace ov_views::shell::sheet {
class SheetContainer;
class SheetFocus;
}  // namespace ov_views::shell::sheet

namespace ov_views::shell {

class ApplicationWindows;
class ShellWindow;
struct DeckChildren;
class DeckLayout;
struct SourceStripProps;
struct StatusStripProps;

// What the recording overlays' keys ask of the deck.
struct RecordingDeckEvent {
  enum class Kind : std::uint8_t { Cancel, Done, ShowInFolder };
  Kind kind = Kind::Cancel;
  std::string path;  // ShowInFolder
};

// The sheet a deck shows over its panels.
enum class DeckSheet : std::uint8_t { ExportReview, ShortcutSheet };

class Deck final : public DeckView {
 public:
  Deck(bool viewer, std::shared_ptr<ApplicationWindows> windows, std::shared_ptr<model_host::ModelHost> model_host,
       ShellWindow& window, DeckOptions options = {});
  ~Deck() override;

  // The shell's constructor of deck views over `model_host`.
  static std::function<DeckView*(bool, const std::shared_ptr<ApplicationWindows>&, ShellWindow&)> factory(
      std::shared_ptr<model_host::ModelHost> model_host, DeckOptions options);
  static std::function<DeckView*(bool, const std::shared_ptr<ApplicationWindows>&, ShellWindow&)> factory(
      std::shared_ptr<model_host::ModelHost> model_host, DropHandler on_drop = {});

  // ---- DeckView ----
  bool command_palette_open() const override;
  std::optional<bool> shows_library() const override {
    return viewer_ ? std::nullopt : std::optional(library_on_screen());
  }
  std::shared_ptr<ModulationPanel> modulation_drawer() const override;
  QWidget* focus_element() override { return this; }
  bool presents_sheet() const override { return presented_sheet().has_value(); }
  ov_ui::Subscription observe(std::function<void()> changed) override { return rendered_.subscribe(std::move(changed)); }

  bool viewer() const { return viewer_; }
  model_host::ModelHost& model_host() const { return *model_host_; }
  const std::shared_ptr<model_host::ModelHost>& model_host_handle() const { return model_host_; }
  // Drops the launch that waits for the clock.
  void cancel_launch();

  // ---- The idle screen's keys (items 1 open, 2 live, 3 plugins) ----

  // The keys are laid over the card: the main deck's picture with no source.
  bool idle_mounted() const;
  const monitor::IdleCard& idle() const { return *idle_; }
  void set_idle_item(std::uint8_t item, bool hovered);
  void set_idle_focus(std::uint8_t item, bool focused);
  void set_idle_pressed(std::uint8_t item, bool down);
  void activate_idle_key(std::uint8_t item);
  // Stores uiMode (dropped while a dialog is up).
  void set_ui_mode(const std::string& mode);
  // The model's undo, or redo.
  void undo_step(bool redo);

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
  // The look `delta` places away: in the library's visible order while it
  // is shown, else in the model's look list, round the ends.
  void step_look(std::int32_t delta);
  // Opens or closes the picture-only window after the current event.
  void toggle_viewer();

  // ---- The side columns ----

  // The side columns this window shows now.
  SideWidths current_side_widths() const;
  // The library is on screen, beside or in the place of the right column.
  bool library_on_screen() const { return current_side_widths().library > 0; }
  // Shows the library, in the right column's place where the window has no
  // room for both, or hides it (giving the right column back first).
  void toggle_library();
  // Shows the library whatever it showed before.
  void show_library();
  // The right column back where the library stood in for it; else nothing.
  void show_right_column();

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

  // ---- Sheets, the palette and settling ----

  // The sheet the deck presents, and the one it shows: under a modal dialog
  // only the export review holding the slot with its own grant shows.
  std::optional<DeckSheet> presented_sheet() const;
  std::optional<DeckSheet> visible_sheet() const;
  void dismiss_sheet();
  // Closes the palette and the unprocessed view first.
  void show_shortcut_sheet();
  void toggle_palette();
  command_palette::CommandPalette* command_palette() const { return palette_.get(); }
  shortcuts::ShortcutSheet* shortcut_sheet() const { return shortcut_sheet_; }
  ExportReviewPart* export_review() const;
  // Shows a control in the inspector of the first main deck of `windows`.
  static void reveal_control(const std::shared_ptr<ApplicationWindows>& windows, ov_schema::ParamId param);
  // Ends what is half done in this deck: the edit group's pending edits
  // first (false, touching nothing else, when one fails to commit), then the
  // child views' gestures and the deck's own drags.
  bool settle_ui();
  // This deck, then the main window's and the picture-only window's decks.
  bool settle_before_modal();
  const std::shared_ptr<ov_ui::deck::EditGroup>& edit_group() const { return edit_group_; }

  // ---- File tasks and the save-look flow ----

  void open_media();
  // Imports a look file.
  void open_document();
  void export_look();
  // Saves the processed frame as a PNG.
  void export_image();
  // A still saves its frame; a movie opens the export review.
  void request_export();
  // Closes the live dock's clock popover; a deck without a dock has none.
  void dismiss_live_clock();
  // Asks for a name and saves the current settings as a user look, after
  // asking whether to replace a user look of that name.
  void present_save_look();
  bool save_look_open() const { return save_look_.has_value(); }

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
  // The names of the commands the last render attached listeners for.
  const std::vector<std::string_view>& answered_commands() const { return answered_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend struct DeckCommandTable;

  void render();
  void bind_menu_actions(const std::optional<menus::MenuState>& menu);
  void look_file_failed(const std::string& text);
  void save_named_look(std::uint64_t flow, const std::string& name);
  bool save_answer_current(std::uint64_t flow, std::uint64_t serial) const;
  void finish_save_look(std::uint64_t flow);
  void build_sheets();
  void render_sheets();
  void toggle_finish();
  void toggle_control_sounds();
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
  void start_idle_card();
  void update_idle_highlight();
  void start_idle_glitch(std::uint8_t item);
  void step_idle_glitch(std::uint8_t item, std::uint32_t step);
  void publish_idle_state();
  void send_idle_word(std::uint64_t word);
  void reset_unmounted_idle_menu();
  SourceStripProps source_strip(const menus::MenuState& menu, bool dark);
  StatusStripProps status_strip();
  ov_core::Result<accessibility::Json, std::string> window_entry();

  const bool viewer_;
  DeckServices services_;
  PictureKeys picture_keys_;
  std::weak_ptr<ApplicationWindows> windows_;
  std::shared_ptr<model_host::ModelHost> model_host_;
  QPointer<ShellWindow> window_;
  // The same window by address, for its events: while it is being destroyed
  // it is a ShellWindow no more, and `window_` may not be read.
  const QObject* window_object_ = nullptr;
  std::shared_ptr<ov_ui::deck::EditGroup> edit_group_;
  std::unique_ptr<DeckChildren> children_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::unique_ptr<command_palette::CommandPalette> palette_;
  shortcuts::ShortcutSheet* shortcut_sheet_ = nullptr;  // a child of the sheet container
  sheet::SheetContainer* sheet_container_ = nullptr;  // a child of the deck
  std::unique_ptr<sheet::SheetFocus> sheet_focus_;
  ov_ui::Question sheet_question_;  // while a sheet shows
  std::vector<ov_ui::Subscription> command_listeners_;
  std::vector<std::string_view> answered_;
  DeckPrompts prompts_;
  // The save-look flow while one of its questions is up: the hidden widget
  // under which it holds the modal slot (gone, the slot is released), the
  // question's serial and how to take it down, and the focus to give back.
  struct SaveLookState {
    std::uint64_t flow = 0;
    std::uint64_t serial = 0;
    QPointer<QWidget> owner;
    DeckPrompts::Presentation cancel;
    QPointer<QWidget> restore_focus;
  };
  std::optional<SaveLookState> save_look_;
  std::uint64_t save_counter_ = 0;
  std::shared_ptr<std::optional<QRectF>> picture_bounds_ = std::make_shared<std::optional<QRectF>>();
  std::shared_ptr<std::optional<SideWidths>> side_widths_ = std::make_shared<std::optional<SideWidths>>();
  // The library was asked for where it had given way for room: it stands in
  // the right column's place until asked away or no longer shown. Not kept.
  bool library_over_inspector_ = false;
  QPointer<QWidget> focus_before_modal_;
  std::optional<std::string> error_text_;
  std::optional<menus::MenuState> last_menu_state_;
  std::optional<QPointF> pan_anchor_;
  std::optional<QPointF> preview_menu_at_;
  bool wipe_dragging_ = false;
  bool drawn_elsewhere_ = false;  // the last render showed the picture as elsewhere
  bool was_visible_ = false;
  bool first_activation_seen_ = false;
  std::unique_ptr<DeckLayout> layout_;
  monitor::PictureArea* picture_ = nullptr;
  std::unique_ptr<ov_ui::ElementScope> menu_scope_;
  std::unique_ptr<ov_ui::ElementScope> modal_scope_;
  ov_ui::EventEmitter<> rendered_;
  ov_ui::RenderRequest render_request_;
  // Last, so that they stop first.
  std::unique_ptr<monitor::IdleCard> idle_;
  ov_ui::Task idle_blink_first_;
  ov_ui::Task idle_blink_;
  bool blink_phase_ = true;
};

}  // namespace ov_views::shell
