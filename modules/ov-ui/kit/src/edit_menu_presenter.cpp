/*
 * Shows a text editor's edit menu as a ContextMenu that is a direct child of the editor. The
 * presenter opens a menu when none is showing, updates the one that is, and closes it when given
 * no menu. It keeps no state of its own: the open menu is found among the editor's children on
 * every call.
 */
#include "ov_ui/menu/edit_menu_presenter.h"

#include "ov_ui/menu/context_menu.h"
#include "ov_ui/text_editor/edit_menu.h"

namespace ov_ui::menu {
namespace {

// The menu open over `editor`, a child element of the editor's own.
ContextMenu* open_menu(QWidget* editor) {
  for (auto* child : editor->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (auto* menu = dynamic_cast<ContextMenu*>(child); menu && !menu->isHidden()) return menu;
  return nullptr;
}

void present(QWidget* editor, const std::optional<text_editor::EditMenu>& menu) {
  ContextMenu* shown = open_menu(editor);
  if (!menu) {
    if (shown) {
      // Deletion waits for the event loop, so hiding comes first: open_menu skips hidden menus and
      // will not pick this one up again.
      shown->hide();
      shown->deleteLater();
    }
    return;
  }
  if (!shown) {
    shown = new ContextMenu(editor);
    shown->show();
  }
  auto rows = std::make_shared<std::vector<MenuItem>>();
  for (const auto& entry : menu->entries) {
    if (entry.separator()) {
      rows->emplace_back(std::in_place_type<Separator>);
      continue;
    }
    Item item;
    item.id = entry.id;
    item.label = QString::fromStdString(entry.label);
    item.enabled = entry.enabled;
    rows->emplace_back(std::move(item));
  }
  ContextMenu::Props props;
  props.items = std::move(rows);
  props.id = menu->id;
  props.label = QString::fromStdString(menu->label);
  props.position = menu->anchor;
  // The callbacks are copied, so the handler does not depend on the menu argument outliving this
  // call.
  props.on_event = [on_select = menu->on_select, on_dismiss = menu->on_dismiss](const ContextMenuEvent& event) {
    if (event.kind == ContextMenuEvent::Kind::Selected) {
      if (on_select) on_select(event.id);
    } else if (on_dismiss) {
      on_dismiss();
    }
  };
  shown->set(std::move(props));
}

}  // namespace

void install_edit_menu_presenter() { text_editor::set_edit_menu_presenter(present); }

}  // namespace ov_ui::menu
