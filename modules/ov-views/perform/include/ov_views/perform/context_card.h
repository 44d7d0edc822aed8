// The card that says what the performer works on: the open edit of a
// session look, else the selected step, else the selected session look.
#pragma once
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/update.h"
#include "ov_views/shell/deck_parts.h"

namespace ov_model::model {
class Model;
}
namespace ov_ui::deck {
class EditGroup;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform::saved_looks {

enum class CardKind : std::uint8_t { Editing, Step, Look };
// Which card shows; none when there is nothing to describe.
std::optional<CardKind> card_kind(const ov_model::model::Model& model);

// "SELECTED · STEP 2 · Verse" ("Missing look" for a look that is gone).
std::string step_legend(const ov_model::model::Model& model);
// "SELECTED · SESSION LOOK · KEY 3"; no key from the tenth look on.
std::string look_legend(std::size_t index);
// What saving an open edit changes: "Playback holds · Save updates 2 steps and 1 set change".
std::string editing_text(const ov_model::model::Model& model);

// "perform/step-card", "perform/look-card" or "perform/editing-card".
class ContextCard final : public QWidget {
 public:
  ContextCard(std::shared_ptr<model_host::ModelHost> host, std::shared_ptr<ov_ui::deck::EditGroup> edit_group,
              QWidget* parent = nullptr);
  ~ContextCard() override;
  void render();

 private:
  struct Parts;
  std::shared_ptr<model_host::ModelHost> host_;
  std::shared_ptr<ov_ui::deck::EditGroup> edit_group_;
  std::unique_ptr<Parts> parts_;
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
};

// The card over the main deck's right column, sharing the deck's edit group.
DeckPartFactory context_card_part();

}  // namespace ov_views::shell::perform::saved_looks
