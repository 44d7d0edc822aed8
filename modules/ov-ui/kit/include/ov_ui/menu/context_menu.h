// The application's own pop-up command list. The owner renders it by
// element id while it wants it open and stops once told it was dismissed.
// Arrows (round the ends), Return, Space, Escape, a typed letter, hover,
// click and a right-button press-drag-release drive it; a press outside
// closes it without reaching what lies beneath.
#pragma once

#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/menu/menu_rows.h"
#include "ov_ui/popover/overlay.h"
#include "ov_ui/update.h"

namespace ov_ui::menu {

struct ContextMenuEvent {
  enum class Kind { Selected, Dismissed };
  Kind kind = Kind::Dismissed;
  std::string id;  // the chosen item's, for Selected
  bool operator==(const ContextMenuEvent&) const = default;
};

// Per opening: the highlighted row and when the menu opened.
struct MenuState {
  std::optional<RowIndex> highlighted;
  double opened_at = 0;  // ov_ui::now()
};

// A right-button release this soon after opening is the one of the click
// that opened the menu, not a choice.
inline constexpr double kRightReleaseGuard = 0.25;

class ContextMenu final : public popover::OverlayElement {
 public:
  struct Props {
    std::shared_ptr<const std::vector<MenuItem>> items = std::make_shared<std::vector<MenuItem>>();
    std::string id;
    QString label;  // the menu's accessible name
    // The top-left corner, in window pixels, when there is no anchor.
    QPointF position;
    std::function<void(const ContextMenuEvent&)> on_event;
    std::optional<popover::PopoverAnchor> anchor;
    // False: the menu dismisses itself.
    bool open = true;
  };

  explicit ContextMenu(QWidget* parent = nullptr);
  ~ContextMenu() override;
  void set(Props props);

  const MenuState& menu_state() const { return menu_; }
  // The row widgets, in row order.
  const std::vector<QWidget*>& rows() const { return rows_; }

 private:
  class Panel;
  class Row;
  class DragWatch;
  friend class Panel;
  friend class Row;
  friend class DragWatch;

  void closed_from_outside() override;
  void render_rows();
  void highlight(std::optional<RowIndex> row);
  void move(int step);
  bool type_ahead(const QString& typed);
  void select(RowIndex row);
  void cancel();
  void report(const ContextMenuEvent& event) const;
  // The enabled item row under `global`, if any.
  std::optional<RowIndex> row_at(QPointF global) const;

  Props props_;
  MenuState menu_;
  QPointer<Panel> panel_;
  std::vector<QWidget*> rows_;
  std::vector<std::size_t> kinds_;  // of the rows as made
  bool check_column_ = false;
  std::unique_ptr<DragWatch> drag_watch_;
  std::vector<Subscription> listeners_;
};

}  // namespace ov_ui::menu
