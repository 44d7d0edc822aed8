// The look library: the deck's left sidebar listing the model's looks as
// preview tiles in titled sections, with the search, the collection chips and
// browse list, the look actions, thumbnails rendered by the engine and the
// resize groove. It reads the model through the model host and changes it
// only by intents; it keeps presentation state alone.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/host_error.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/library/chrome_rules.h"
#include "ov_views/shell/library/navigation.h"
#include "ov_views/shell/library/resize_groove.h"
#include "ov_views/shell/library/sections.h"
#include "ov_views/shell/library/thumbnail_batch.h"

class QScrollArea;
class QVBoxLayout;

namespace ov_model {
struct Intent;
}
namespace ov_ui {
class ElementScope;
}
namespace ov_ui::deck::surfaces {
class SmokedGlass;
}
namespace ov_ui::text_editor {
class TextEditorView;
}
namespace ov_views::model_host {
class ModelHost;
class ThumbnailCache;
}

namespace ov_views::shell::library {

// The rename in progress; dropping it ends the editor's subscriptions.
struct LookRename {
  std::string look_id;
  QPointer<ov_ui::text_editor::TextEditorView> editor;
  std::vector<ov_ui::Subscription> subscriptions;
};

struct TileMenuState {
  std::string look_id;
  QPointF anchor;  // window pixels
};

// Asks the user to confirm a deletion; `answer` gets the chosen button's
// index (0 "Delete", 1 "Cancel"), or none when the prompt ended otherwise.
using ConfirmPrompt = std::function<void(QWidget* window, const QString& message, const QString& detail,
                                         std::function<void(std::optional<int>)> answer)>;

enum class ExploreMode : std::uint8_t { Surprise = 0, Mutate = 1 };

class LookLibrary final : public QWidget {
 public:
  // `live_width`: the width the deck gives the sidebar now, which overrides
  // the libraryWidth preference while it holds one.
  LookLibrary(std::shared_ptr<model_host::ModelHost> model_host, std::function<std::optional<double>()> live_width,
              QWidget* parent = nullptr);
  ~LookLibrary() override;

  // The prompt behind "Delete Look"; a window-modal message box by default.
  void set_confirm_prompt(ConfirmPrompt prompt) { confirm_ = std::move(prompt); }

  // ---- Actions ----
  void apply_look(std::string id);
  void set_audition(std::optional<std::size_t> target);
  void start_rename(const std::string& id, const std::string& name);
  void finish_rename(bool commit);
  void move_from_tile(std::size_t position, MoveDirection direction);
  void step_look(std::int32_t step);
  void explore(ExploreMode mode);
  void choose_browse_filter(const std::string& filter, bool by_keyboard = false);
  void open_browse();
  void choose_chip(const std::string& filter);
  void use_this_frame();
  void start_from_scratch();
  void tile_menu_chosen(const std::string& look_id, const std::string& look_name, const std::optional<std::string>& item);

  // ---- Thumbnails and hover ----
  void refresh_thumbnails(bool force);
  void hover_tile(std::size_t look_index, bool entered);

  // ---- Used by the tiles ----
  void open_tile_menu(const std::string& look_id, QPointF window_point);
  void record_tile_bounds(const std::string& slot_key, const QRectF& bounds) { tile_bounds_[slot_key] = bounds; }
  // Plays control feedback unless a dialog or shut-down stops it.
  void feedback(std::uint8_t kind);
  // Sends an intent unless a dialog holds the model host.
  void dispatch(ov_model::Intent intent);
  const std::vector<Look>& model_looks() const;

  // ---- What the last render and the handlers left ----
  const std::vector<TileSlot>& tile_slots() const { return tile_slots_; }
  const std::map<std::string, QRectF>& tile_bounds() const { return tile_bounds_; }
  // The picture of a look from the shared cache; none while it is waiting
  // or when the engine gave none.
  const QImage* thumbnail(const std::string& look_id) const;
  bool thumbnail_waiting(const std::string& look_id) const;
  model_host::ThumbnailCache& thumbnail_cache() const { return *cache_; }
  // The library's own failure, else the cache's.
  std::optional<std::string> thumbnail_error() const;
  const std::optional<std::size_t>& audition() const { return audition_; }
  const std::string& browse_filter() const { return browse_filter_; }
  const std::string& search_text() const { return search_text_; }
  bool browse_open() const { return browse_open_; }
  std::size_t browse_cursor() const { return browse_cursor_; }
  const std::optional<TileMenuState>& tile_menu() const { return tile_menu_; }
  const std::optional<LookRename>& rename() const { return rename_; }
  bool hover_pending() const { return hover_task_.has_value(); }
  // The width the last render laid the sidebar out for.
  double width_shown() const { return width_; }
  QWidget* looks_area() const { return looks_; }

  void render_now() { render(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The deck narrows the sidebar as the window narrows, with no change of
  // the model: the grid and the keys are laid out anew for the width.
  void resizeEvent(QResizeEvent* event) override;

 private:
  class BrowseList;

  void redraw() { render_request_.request(); }
  void render();
  void render_header(bool dark, bool searching, std::size_t look_count, std::size_t session_looks, bool sidebar_saved);
  // The Browse key, named for the collection shown.
  void render_browse_key();
  void render_looks(const std::vector<CardSection>& sections, const Grid& grid, std::size_t current, bool modified,
                    const std::vector<std::string>& favourites, bool searching);
  void render_footer(bool dark, bool has_media);
  void render_overlays(bool dark);
  void render_browse_list(ov_ui::ElementScope& scope, bool dark);
  void focus_changed(QWidget* now);
  void start_hover(std::optional<std::size_t> target, std::chrono::milliseconds delay);
  void pick_answered(std::uint64_t media, std::optional<ov_core::Result<bool, ov_host::HostError>> answer);
  const Look* look_by_id(const std::string& id) const;
  // The tiles inside the looks area's viewport now, top first, go ahead of
  // the others.
  void ask_visible_thumbnails();
  void set_error(std::string message);

  std::shared_ptr<model_host::ModelHost> model_host_;
  std::function<std::optional<double>()> live_width_;
  ConfirmPrompt confirm_;

  // Presentation state.
  std::string browse_filter_ = "Featured";
  std::string search_text_;
  bool browse_open_ = false;
  std::size_t browse_cursor_ = 0;
  std::optional<QRectF> browse_anchor_;
  QPointer<QWidget> return_focus_;
  std::optional<std::size_t> audition_;
  std::optional<std::size_t> hovered_tile_;
  std::optional<ov_ui::Task> hover_task_;
  std::optional<TileMenuState> tile_menu_;
  std::optional<LookRename> rename_;
  std::optional<GrooveDrag> groove_drag_;

  // Thumbnails.
  std::shared_ptr<model_host::ThumbnailCache> cache_;
  ThumbnailSource thumbnail_source_;
  std::optional<std::uint64_t> thumbnail_media_;
  std::optional<std::uint64_t> representative_media_;
  std::optional<std::string> thumbnail_error_;

  // The last render.
  std::vector<TileSlot> tile_slots_;
  std::map<std::string, QRectF> tile_bounds_;
  std::map<std::string, QPointer<QWidget>> tile_focus_;  // each slot's face
  double width_ = kLibraryDefaultWidth;

  // Widgets.
  QWidget* column_ = nullptr;
  ov_ui::deck::surfaces::SmokedGlass* inset_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* looks_ = nullptr;  // "library/looks", the library's own focus
  QVBoxLayout* looks_layout_ = nullptr;
  struct Parts;  // the header's and footer's fixed controls
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<ov_ui::ElementScope> looks_scope_;
  std::unique_ptr<ov_ui::ElementScope> overlay_scope_;
  ResizeGroove* groove_ = nullptr;

  std::vector<ov_ui::Subscription> subscriptions_;
  ov_ui::RenderRequest render_request_;
  // Answers from other threads and timers find the library through this.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ov_views::shell::library
