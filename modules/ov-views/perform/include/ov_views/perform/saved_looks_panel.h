// The sidebar of the session's own looks: the Library/Session tabs, the add
// keys, one row per session look (thumbnail, pad number, name and state,
// with Add and Show Now keys), the look menu, renaming and the width groove.
#pragma once
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "ov_model/session/id.h"
#include "ov_ui/update.h"
#include "ov_views/shell/deck_parts.h"
#include "ov_views/shell/library/resize_groove.h"

namespace ov_model::model {
class Model;
}
namespace ov_ui {
class ElementScope;
}

namespace ov_views::shell::perform {
namespace preview {
class CuePreviews;
}
namespace rename {
class RenameLookDialog;
}

namespace saved_looks {

struct RowState {
  bool selected = false;
  bool on_screen = false;
  bool queued = false;
  bool editing = false;
  std::size_t steps = 0;
  std::size_t changes = 0;
};
RowState row_state(const ov_model::model::Model& model, const ov_model::session::Id& look);
// "Editing", "On screen", "Queued · next bar", "2 steps · 1 change", "Ready to launch".
std::string status_text(const RowState& row, std::uint8_t launch);
// "Session look 3, Name, on screen, queued".
std::string row_label(std::size_t number, const std::string& name, const RowState& row);
// The shared cell's width, else libraryWidth, else 236.
double sidebar_width(const ov_model::model::Model& model, const std::shared_ptr<std::optional<SideWidths>>& shared);

// "perform/saved-looks".
class SavedLooksPanel final : public QWidget, public DeckPart {
 public:
  SavedLooksPanel(std::shared_ptr<model_host::ModelHost> host, std::shared_ptr<std::optional<SideWidths>> shared_width,
                  QWidget* parent = nullptr);
  ~SavedLooksPanel() override;
  void render();
  void finish_interactions() override;

  // Closes the menu, runs the look action and opens the rename dialog
  // when it asks for one.
  void action(const ov_model::session::Id& look, const std::string& name);
  void open_menu(const ov_model::session::Id& look, QPointF at);
  void hover(const ov_model::session::Id& look, bool inside);
  // A click on a row: a second click of a double-click renames, any other
  // toggles the selection.
  void row_clicked(const ov_model::session::Id& look, int click_count);
  bool menu_open() const { return menu_.has_value(); }
  rename::RenameLookDialog* rename_dialog() const { return rename_.get(); }

 private:
  struct Parts;
  std::shared_ptr<model_host::ModelHost> host_;
  std::shared_ptr<std::optional<SideWidths>> shared_width_;
  std::shared_ptr<preview::CuePreviews> previews_;
  std::unique_ptr<Parts> parts_;
  std::optional<library::GrooveDrag> groove_drag_;
  std::optional<std::pair<ov_model::session::Id, QPointF>> menu_;
  std::optional<ov_model::session::Id> hovered_;
  std::unique_ptr<rename::RenameLookDialog> rename_;
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
  ov_ui::Subscription previews_changed_;
  ov_ui::Subscription finish_;
};

// The deck's session-looks sidebar place.
DeckPartFactory deck_part();

}  // namespace saved_looks
}  // namespace ov_views::shell::perform
