// The command palette, called the Finder: a panel over the left of the deck
// that takes the keyboard while open and finds a look, a control or an
// action by typing. Moving through the results previews looks on the
// picture; Enter applies a look, shows a control in the rack, fires a trigger
// or runs an action. The deck owns it, toggles it for TogglePalette and
// shows its element while it is open. All searching is search.h's.
#pragma once

#include <QImage>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_model/model/intent.h"
#include "ov_ui/update.h"
#include "ov_views/shell/command_palette/palette_rules.h"
#include "ov_views/shell/command_palette/search.h"

class QWidget;

namespace ov_ui {
class Action;
struct KeyDown;
namespace text_editor {
class TextEditorView;
}
}  // namespace ov_ui

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::command_palette {

class PaletteView;

// What the palette needs of the model host. UI thread only.
class PaletteHost {
 public:
  virtual ~PaletteHost() = default;
  virtual const ov_model::model::Model& model() const = 0;
  // ModelHost::dispatch_system: dropped after shut-down.
  virtual void dispatch(ov_model::Intent intent) = 0;
  // The detent sound; not played while a modal is up or after shut-down.
  virtual void detent() = 0;
  // Every event of the model host.
  virtual ov_ui::Subscription subscribe(std::function<void()> changed) = 0;
};

// The palette's host over the application's model host; it must outlive the
// palette.
std::shared_ptr<PaletteHost> palette_host(model_host::ModelHost& host);

// What running an entry reaches outside the model host. Each may be absent
// until its owner exists; the palette then sends the command the deck
// handles the same way.
struct PaletteServices {
  std::function<void()> save_session;       // the session-save flow
  std::function<void()> open_session;       // the session-open flow
  std::function<void()> toggle_modulation;  // the performance view's
  std::function<void(search::SetupPage)> set_setup_page;  // where Setup opens next
  // Shows a control in the parameter inspector of the first deck window that
  // is not showing its picture-only view.
  std::function<void(ov_model::ParamId)> reveal_control;
  // Whether the deck shows the library now; without it the preference says.
  std::function<bool()> library_on_screen;
  // A version 4 UUID; a test's stand-in makes seeds predictable.
  std::function<std::array<std::uint8_t, 16>()> uuid;
};

// The looks library's thumbnails, by look id. Asking for one that is not
// there yet puts it ahead: the rows asked for are the rows on screen.
struct LookThumbnails {
  std::function<std::optional<QImage>(const std::string& look_id)> thumbnail;
  // `changed` runs when thumbnails arrive.
  std::function<ov_ui::Subscription(std::function<void()> changed)> observe;
};

// The library's pictures from the thumbnail cache `host`'s views share.
LookThumbnails look_thumbnails(model_host::ModelHost& host);

class CommandPalette {
 public:
  explicit CommandPalette(std::shared_ptr<PaletteHost> host, PaletteServices services = {});
  ~CommandPalette();
  CommandPalette(const CommandPalette&) = delete;
  CommandPalette& operator=(const CommandPalette&) = delete;

  void set_library(LookThumbnails library);

  // Opens the palette over `window` (the deck's), or closes it.
  void toggle(QWidget* window);
  void close();
  bool is_open() const { return open_; }

  void change_scope(search::Scope scope);
  // The item at the selection, clamped to the last entry; none without
  // entries.
  std::optional<search::Item> current() const;
  void run(const search::Item& item);
  void preview_current();

  // The element: the backdrop over the whole window with the card. Shown
  // while the palette is open.
  QWidget* element() const;
  // The deck re-renders when the palette asks.
  ov_ui::Subscription observe(std::function<void()> rerender) { return rerendered_.subscribe(std::move(rerender)); }

  const std::string& query() const { return query_; }
  search::Scope scope() const { return scope_; }
  std::size_t selection() const { return selection_; }
  bool peeking() const { return peek_; }
  // The state the element draws from, read afresh.
  const ov_model::model::Model& model() const { return host_->model(); }
  search::Source source() const;
  std::vector<search::Section> sections() const;
  ov_ui::text_editor::TextEditorView* search_field() const;
  const LookThumbnails* library() const { return library_.thumbnail ? &library_ : nullptr; }
  // A look is shown on the picture without being made current.
  bool previewing() const;
  // The card follows the looks library's width while it shows.
  double card_width() const;

  // Input, from the key interception and the element.
  // A keystroke of `window`; true when the palette took it.
  bool intercept(QWidget* window, const ov_ui::KeyDown& key);
  void pointer_moved(std::size_t position, double x, double y);
  void scrolled();
  void modifiers_changed(const Modifiers& modifiers);
  void clear_search();
  void backdrop_pressed();

 private:
  void move_selection(std::int64_t step, bool wrap);
  void nudge(ov_model::ParamId param, std::int32_t direction, bool coarse);
  void query_changed();
  void send(const ov_ui::Action& command);
  void run_action(const search::ActionCommand& command);
  void render();

  std::shared_ptr<PaletteHost> host_;
  PaletteServices services_;
  LookThumbnails library_;
  std::string query_;
  search::Scope scope_ = search::Scope::All;
  std::size_t selection_ = 0;
  bool open_ = false;
  bool peek_ = false;
  HoverGate hover_;
  QPointer<QWidget> restore_focus_;
  QPointer<QWidget> window_;
  ov_ui::Subscription interception_;
  std::vector<ov_ui::Subscription> subscriptions_;
  ov_ui::Subscription library_changes_;
  ov_ui::EventEmitter<> rerendered_;
  QPointer<PaletteView> view_;  // owned by its window once opened, else by the palette
  std::unique_ptr<PaletteView> unparented_;
};

}  // namespace ov_views::shell::command_palette
