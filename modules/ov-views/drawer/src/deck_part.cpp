/*
 * Supplies the factory that creates a modulation drawer for the deck and returns its face together
 * with the drawer, which the face itself refers to only weakly.
 */
#include "ov_views/shell/modulation/deck_part.h"

#include "ov_views/shell/modulation/modulation_drawer.h"

namespace ov_views::shell::modulation {

DrawerPartFactory deck_part() {
  return [](const DeckPartContext& context) {
    std::optional<ov_ui::deck::EditGroup> edits;
    if (context.edit_group) edits = *context.edit_group;
    auto drawer = ModulationDrawer::create(context.model_host, std::move(edits));
    return DrawerPiece{drawer->face(), drawer};
  };
}

}  // namespace ov_views::shell::modulation
