// The menus' preference switches on a real model host.
#include "ov_views/shell/menus/preferences.h"

#include <QWidget>

#include "model_host_fixture.h"
#include "ov_views/shell/menus/menu_state.h"

namespace ov_views::shell::menus {
namespace {

using Preferences = model_host::testing::ModelHostTest;

// Returns a pointer into the model's own map, or null when the key was never stored, so a missing
// value can be told from a stored false.
const ov_prefs::PrefValue* cached(const ov_model::model::Model& model, ov_prefs::Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : &found->second;
}

TEST_F(Preferences, ModeAndLibrarySwitchUnlessADialogIsUp) {
  auto& host = make();
  // Seeds a known false, so the first toggle must give true and the second false again.
  model().state.layout.insert_or_assign(ov_prefs::Key::showsLibrary, ov_prefs::PrefValue::of_bool(false));
  toggle_library(host);
  ASSERT_TRUE(cached(host.model(), ov_prefs::Key::showsLibrary));
  EXPECT_EQ(*cached(host.model(), ov_prefs::Key::showsLibrary), ov_prefs::PrefValue::of_bool(true));
  toggle_library(host);
  EXPECT_EQ(*cached(host.model(), ov_prefs::Key::showsLibrary), ov_prefs::PrefValue::of_bool(false));
  set_ui_mode(host, ov_prefs::kFullInterfaceMode);
  EXPECT_FALSE(is_simple(host.model()));

  QWidget dialog;
  // While a dialog holds the modal claim, both switches leave the preferences as they are: the
  // library stays hidden and the mode stays full.
  ASSERT_TRUE(host.claim_modal(&dialog, model_host::modal::Dialog{}));
  toggle_library(host);
  set_ui_mode(host, "simple");
  EXPECT_EQ(*cached(host.model(), ov_prefs::Key::showsLibrary), ov_prefs::PrefValue::of_bool(false));
  EXPECT_FALSE(is_simple(host.model()));
  // Released with the same widget that claimed it; after that the mode switch works again.
  host.release_modal(&dialog);
  set_ui_mode(host, "simple");
  EXPECT_TRUE(is_simple(host.model()));
}

}  // namespace
}  // namespace ov_views::shell::menus
