/*
 * Works out the widths of the library and the right column, and answers requests to show or hide
 * them. The stored preference says whether the library is wanted, while library_over_inspector_
 * lets it take the right column's place in a narrow window. Each change ends in a dispatch, a
 * redraw or both, and the widths are computed anew from the model when asked for.
 */
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/deck_layout.h"
#include "ov_views/shell/menus/menu_state.h"

namespace ov_views::shell {
namespace {

using ov_prefs::Key;

const ov_prefs::PrefValue* layout_value(const ov_model::model::Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : &found->second;
}

bool library_wanted(const ov_model::model::Model& model) {
  const auto* value = layout_value(model, Key::showsLibrary);
  const bool* shown = value ? value->get_if<bool>() : nullptr;
  return shown != nullptr && *shown;
}

}  // namespace

SideWidths Deck::current_side_widths() const {
  if (viewer_) return {};
  const auto& model = model_host_->model();
  const double library = library_width(layout_value(model, Key::libraryWidth));
  const double inspector = inspector_width(layout_value(model, Key::inspectorWidth), menus::is_simple(model));
  const bool wanted = library_wanted(model);
  return shell::side_widths(double(width()), wanted, library, inspector, wanted && library_over_inspector_);
}

void Deck::toggle_library() {
  if (model_host_->modal_up()) return;
  const SideWidths now = current_side_widths();
  if (now.library > 0 && now.inspector == 0) {
    // The library stood in for the right column: the right column comes
    // back, and the library waits for room as before it was asked for.
    library_over_inspector_ = false;
    redraw();
  } else if (now.library > 0 || (viewer_ && library_wanted(model_host_->model()))) {
    dispatch(ov_model::intent::General{
        ov_model::intent::general::SetPreference{Key::showsLibrary, ov_prefs::PrefValue::of_bool(false)}});
  } else {
    show_library();
  }
}

void Deck::show_library() {
  if (model_host_->modal_up()) return;
  const auto& model = model_host_->model();
  if (!viewer_) {
    const double library = library_width(layout_value(model, Key::libraryWidth));
    const double inspector = inspector_width(layout_value(model, Key::inspectorWidth), menus::is_simple(model));
    // Where the window has no room for both, asking for the library must
    // still show it.
    if (!side_columns_fit(double(width()), library, inspector)) library_over_inspector_ = true;
  }
  // With the preference already on, there is nothing to dispatch; the flag set above and the
  // redraw bring the library in.
  if (!library_wanted(model)) {
    dispatch(ov_model::intent::General{
        ov_model::intent::general::SetPreference{Key::showsLibrary, ov_prefs::PrefValue::of_bool(true)}});
  }
  redraw();
}

void Deck::show_right_column() {
  if (!library_over_inspector_) return;
  library_over_inspector_ = false;
  redraw();
}

}  // namespace ov_views::shell
