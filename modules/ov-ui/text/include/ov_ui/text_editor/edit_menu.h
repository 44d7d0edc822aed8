// The editor's edit menu as data, and the seam through which a context menu
// shows it: the editor builds the rows on every render while the menu is
// open; a presenter installed by the menu's module draws them at the anchor
// and reports the choice and the dismissal back.
#pragma once

#include <QPointF>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ov_ui::text_editor {

struct EditMenuEntry {
  std::string id;  // empty for a separator
  std::string label;
  bool enabled = false;

  bool separator() const { return id.empty(); }
  friend bool operator==(const EditMenuEntry&, const EditMenuEntry&) = default;
};

struct EditMenu {
  std::string id = "edit-menu";
  std::string label = "Edit";
  QPointF anchor;  // window coordinates
  std::vector<EditMenuEntry> entries;
  // The chosen row's identifier; the menu dismisses itself after it.
  std::function<void(std::string_view id)> on_select;
  std::function<void()> on_dismiss;
};

// Called on every refresh of `editor`: with the menu while it is open, with
// nothing once it is closed (and when the editor goes).
using EditMenuPresenter = std::function<void(QWidget* editor, const std::optional<EditMenu>& menu)>;

// Installs the presenter (null removes it). Without one the menu's state is
// kept but nothing is drawn.
void set_edit_menu_presenter(EditMenuPresenter presenter);
const EditMenuPresenter& edit_menu_presenter();

}  // namespace ov_ui::text_editor
