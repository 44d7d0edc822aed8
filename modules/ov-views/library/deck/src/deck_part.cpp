/*
 * Builds the library widget with a callback that looks up the deck's latest sidebar width on each
 * call.
 */
#include "ov_views/shell/library/deck_part.h"

#include "ov_views/shell/library/look_library.h"

namespace ov_views::shell::library {

DeckPartFactory deck_part() {
  return [](const DeckPartContext& context) -> QWidget* {
    auto live_width = [widths = std::weak_ptr<std::optional<SideWidths>>(context.side_widths)]() -> std::optional<double> {
      const auto cell = widths.lock();
      // A gone cell, no value or a width of 0 leaves the libraryWidth preference in force.
      if (!cell || !*cell || (*cell)->library <= 0) return std::nullopt;
      return (*cell)->library;
    };
    return new LookLibrary(context.model_host, std::move(live_width), context.parent);
  };
}

}  // namespace ov_views::shell::library
