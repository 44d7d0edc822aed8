// The shell's port over a real model host and model.
#include <gtest/gtest.h>

#include <QWidget>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_views/shell/menus/menu_bar.h"
#include "ov_views/shell/model_host_adapter.h"

namespace ov_views::model_host::testing {
namespace {

using ov_prefs::Key;
using ov_prefs::PrefValue;
using shell::HostNotice;

// Runs the port over the fixture's model host and records the notices it sends, so a test can
// check both the state after a call and what subscribers heard.
class AdapterTest : public ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    // The fixture keeps ownership: the deleter does nothing, so dropping the last shared reference
    // leaves the host in place for the fixture's teardown.
    shared = std::shared_ptr<ModelHost>(model_host.get(), [](ModelHost*) {});
    port = shell::model_host_port(shared);
    heard = port->subscribe([this](const HostNotice& notice) { notices.push_back(notice); });
  }
  void TearDown() override {
    // The subscription's handler writes into this object and the port refers to the host, so both
    // go before the fixture is torn down.
    heard.cancel();
    port.reset();
    ModelHostTest::TearDown();
  }
  // Kind and bit must both match. The default 0 fits the kinds the port sends without a bit; a
  // Changed notice has to be asked for with its exact bit.
  bool heard_kind(HostNotice::Kind kind, std::uint32_t bit = 0) const {
    for (const HostNotice& n : notices)
      if (n.kind == kind && n.bit == bit) return true;
    return false;
  }

  std::shared_ptr<ModelHost> shared;
  std::shared_ptr<shell::ModelHostPort> port;
  ov_ui::Subscription heard;
  std::vector<HostNotice> notices;
};

TEST_F(AdapterTest, PreferenceWritesReachTheModelAndRaiseTheLayoutBit) {
  EXPECT_FALSE(port->is_panel_showing("modulation"));
  port->set_layout(Key::drawerTab, PrefValue::of_string("modulation"));
  port->set_layout(Key::openPanelWindows, PrefValue::of_string_array({"panel"}));
  EXPECT_TRUE(port->is_panel_showing("modulation"));
  ASSERT_NE(port->layout(Key::openPanelWindows), nullptr);
  EXPECT_EQ(*port->layout(Key::openPanelWindows), PrefValue::of_string_array({"panel"}));
  EXPECT_TRUE(heard_kind(HostNotice::Kind::Changed, shell::kLayoutChanged));
  // The write has to reach the preference store too, not just the model's layout map read above.
  EXPECT_EQ(prefs->values.at(Key::openPanelWindows), PrefValue::of_string_array({"panel"}));
}

TEST_F(AdapterTest, MenuBarModeAndBackgroundRenderingAreTheModels) {
  EXPECT_FALSE(port->menu_bar_mode());
  model_host->dispatch_system(ov_model::intent::Services{ov_model::intent::services::SetMenuBarMode{true}});
  EXPECT_TRUE(port->menu_bar_mode());
  port->start_background_rendering();
  EXPECT_TRUE(model().services.background_rendering);
}

TEST_F(AdapterTest, ModalDialogsBlockOtherWindowsAndAreHeard) {
  QWidget dialog;
  QWidget panel;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  ov_ui::update([] {});
  EXPECT_TRUE(port->modal_up());
  EXPECT_TRUE(port->blocks(&panel));
  EXPECT_TRUE(heard_kind(HostNotice::Kind::ModalChanged));
}

TEST_F(AdapterTest, TheSoundSwitchIsAnInterfacePreferenceEvent) {
  ASSERT_TRUE(model_host->toggle_sound());
  EXPECT_TRUE(heard_kind(HostNotice::Kind::InterfacePreference));
}

TEST_F(AdapterTest, ThePreviewDetachesFromItsWindow) {
  const ov_host::PlatformSurface view = ov_host::X11Window{7};
  ASSERT_TRUE(port->attach_preview(true, view));
  EXPECT_EQ(port->preview_window(), shell::PreviewWindow::PictureOnly);
  ASSERT_TRUE(port->detach_preview());
  EXPECT_EQ(port->preview_window(), shell::PreviewWindow::None);
  // One detach call on the port makes one on the fixture's host, neither dropped nor repeated.
  EXPECT_EQ(host->count("detach"), 1u);
}

TEST_F(AdapterTest, TheFinishPreferenceChoosesTheFinish) {
  // Stored directly and not dispatched: finish() reads the preferences anew on each call, so the
  // same port sees the change from black to silver.
  prefs->values.insert_or_assign(Key::finish, PrefValue::of_string("black"));
  EXPECT_EQ(port->finish(), ov_ui::deck::Finish::Black);
  prefs->values.insert_or_assign(Key::finish, PrefValue::of_string("silver"));
  EXPECT_EQ(port->finish(), ov_ui::deck::Finish::Silver);
}

// A finish forced for the run outranks the stored one.
TEST_F(AdapterTest, AGivenFinishSourceOutranksThePreference) {
  // The stored silver differs from the forced black, so the check can tell which source answered.
  prefs->values.insert_or_assign(Key::finish, PrefValue::of_string("silver"));
  auto forced = shell::model_host_port(shared, [] { return ov_ui::deck::Finish::Black; });
  EXPECT_EQ(forced->finish(), ov_ui::deck::Finish::Black);
}

// A model event that changes nothing the menus show leaves the bar alone;
// the palette's flag and the library's are part of the snapshot.
TEST_F(AdapterTest, TheMenuBarIsRebuiltOnlyWhenItsSnapshotChanged) {
  auto bars = std::make_shared<shell::menus::MenuBars>();
  const auto refresh = shell::menu_bar_refresh(bars, shared);
  refresh(false, false, std::nullopt);
  refresh(false, false, std::nullopt);
  // The first refresh builds the bar and the second, with the same three arguments, builds
  // nothing: two calls, one rebuild.
  EXPECT_EQ(bars->rebuilds(), 1u);
  refresh(true, false, std::nullopt);
  EXPECT_EQ(bars->rebuilds(), 2u);
  EXPECT_TRUE(bars->installed()->finder_open);
  refresh(true, true, std::nullopt);
  EXPECT_EQ(bars->rebuilds(), 3u);
  // The library's check says whether the deck shows it, when the deck knows.
  refresh(true, true, false);
  // The palette and viewer flags stay true, so only the library's flag moves, from unknown to
  // false and then to true.
  EXPECT_FALSE(bars->installed()->library_shown);
  refresh(true, true, true);
  EXPECT_TRUE(bars->installed()->library_shown);
}

}  // namespace
}  // namespace ov_views::model_host::testing
