// The kit's set-up: the platform services global and the kit's key bindings.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ov_ui/keys/action.h"
#include "ov_ui/update.h"

namespace ov_platform {
class PointerLock;
class ScrollPhases;
class HintPanelPlatform;
}  // namespace ov_platform

namespace ov_ui {

// The native services the toolkit lacks, one each per application.
struct UiPlatform {
  std::shared_ptr<ov_platform::PointerLock> pointer_lock;
  std::shared_ptr<ov_platform::ScrollPhases> scroll_phases;
  std::shared_ptr<ov_platform::HintPanelPlatform> hint_panel;

  // The installed record; before init() the program stops with a message
  // naming ov_ui::UiPlatform.
  static const UiPlatform& global();
  static const UiPlatform* try_global();
  static Subscription observe(std::function<void()> observer);
};

// Focus moves, bound to tab and shift-tab everywhere; views that own a focus
// order handle them.
struct FocusNext : UnitAction<FocusNext> {
  static constexpr std::string_view kName = "ov_ui::FocusNext";
};
struct FocusPrevious : UnitAction<FocusPrevious> {
  static constexpr std::string_view kName = "ov_ui::FocusPrevious";
};

// Once, on the UI thread, before the first window opens: installs
// `platform` as the global (observers hear of it after the update), then
// binds, in order, the text editor's 31 bindings, the context menu's 6,
// escape to DismissPopover in "OvPopover", tab and shift-tab to the focus
// moves. A later call replaces the record and binds them again.
void init(UiPlatform platform);

// Registers the actions the kit's tables name; init() does it, once.
void register_kit_actions();

}  // namespace ov_ui
