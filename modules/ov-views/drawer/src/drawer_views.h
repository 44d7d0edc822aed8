// The widgets of the drawer's faces: the panel's content and bar, and the
// deck's face with the key that shows and hides the panel.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ov_ui/element_scope.h"
#include "ov_ui/menu/menu_rows.h"
#include "ov_views/shell/deck_parts.h"
#include "ov_views/shell/modulation/drawer_state.h"

class QScrollArea;

namespace ov_ui::deck {
class DeckText;
}
namespace ov_ui::text_input {
class TextInput;
}

namespace ov_views::shell::modulation {

class ModulationDrawer;
class Box;

// A menu's rows from the drawer's entries: a header, a separator for an
// entry without id, else an item ("remove" drawn as destructive).
std::shared_ptr<std::vector<ov_ui::menu::MenuItem>> menu_items(const std::vector<RouteMenuItem>& entries);
namespace style {
class DrawerKey;
}

class DrawerContent final : public QWidget {
 public:
  explicit DrawerContent(QWidget* parent = nullptr);
  ~DrawerContent() override;
  void render(ModulationDrawer& drawer);

 private:
  void render_header(ModulationDrawer& drawer);
  void render_sections(ModulationDrawer& drawer, const std::vector<RouteSummary>& rows);
  void render_empty(ModulationDrawer& drawer);

  style::DrawerKey* sound_;
  style::DrawerKey* add_;
  style::DrawerKey* menu_;
  QScrollArea* scroll_;
  Box* rows_;
};

class DrawerBar final : public QWidget {
 public:
  explicit DrawerBar(QWidget* parent = nullptr);
  void render(ModulationDrawer& drawer);

 private:
  ov_ui::deck::DeckText* title_;
  style::DrawerKey* guide_;
};

// The open popover or menu, drawn over the panel window; it lets the
// pointer through to the content, the kit's overlays take their own input.
class DrawerOverlayView final : public QWidget {
 public:
  explicit DrawerOverlayView(QWidget* parent = nullptr);
  // False when the open overlay has nothing to show here.
  bool render(ModulationDrawer& drawer, QWidget* window);

 private:
  void render_picker(ModulationDrawer& drawer, const DrawerOverlay& overlay, QWidget* window);
  // After a choice, and before the step that follows the picker opens: the
  // keys go back to where they were when the first overlay opened.
  void give_focus_back();
  // Once the popover has taken the keys, its row `first_row_` takes them.
  void focus_first_row();

  ov_ui::ElementScope scope_;
  std::optional<ov_ui::Subscription> picker_keys_;
  QPointer<ov_ui::text_input::TextInput> search_;
  std::optional<OverlayKind> shown_kind_;
  QPointer<QWidget> opener_;
  QPointer<QWidget> first_row_;
};

// In the deck: the Modulation key, and the drawer's gestures to settle.
class DrawerFace final : public QWidget, public DeckPart {
 public:
  explicit DrawerFace(std::weak_ptr<ModulationDrawer> drawer, QWidget* parent = nullptr);
  void render();
  void finish_interactions() override;

 private:
  std::weak_ptr<ModulationDrawer> drawer_;
  ov_ui::ElementScope scope_;
};

}  // namespace ov_views::shell::modulation
