/*
 * Turns two menu choices into preference changes sent through the model host, and drops both while
 * a modal is up.
 */
#include "ov_views/shell/menus/preferences.h"

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::menus {
namespace {

using ov_model::intent::General;
using ov_model::intent::general::SetPreference;

}  // namespace

void set_ui_mode(model_host::ModelHost& host, std::string_view mode) {
  if (host.modal_up()) return;
  (void)host.dispatch_system(
      General{SetPreference{ov_prefs::Key::uiMode, ov_prefs::PrefValue::of_string(std::string(mode))}});
}

void toggle_library(model_host::ModelHost& host) {
  if (host.modal_up()) return;
  const auto& layout = host.model().state.layout;
  const auto found = layout.find(ov_prefs::Key::showsLibrary);
  // A missing entry or one that holds no bool counts as hidden, so the toggle then sends true; a
  // stored true sends false.
  const bool* shown = found == layout.end() ? nullptr : found->second.get_if<bool>();
  (void)host.dispatch_system(
      General{SetPreference{ov_prefs::Key::showsLibrary, ov_prefs::PrefValue::of_bool(!(shown && *shown))}});
}

}  // namespace ov_views::shell::menus
