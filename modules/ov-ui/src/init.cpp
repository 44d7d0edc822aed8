/*
 * Sets up the kit: init() stores the platform services, registers the kit's actions with the key
 * router and binds their default keys. Registration has to come before binding, because the router
 * refuses a binding whose action it does not know, and a refused kit binding ends the program.
 */
#include "ov_ui/init.h"

#include <cstdio>
#include <cstdlib>

#include "ov_platform/services.h"
#include "ov_ui/global.h"
#include "ov_ui/keys/key_router.h"
#include "ov_ui/menu/actions.h"
#include "ov_ui/popover/actions.h"
#include "ov_ui/text_editor/actions.h"

namespace ov_ui {
namespace {

// Built on first use, so it can be reached from other static initialisers whatever their order.
Global<UiPlatform>& ui_platform() {
  static Global<UiPlatform> global("ov_ui::UiPlatform");
  return global;
}

// The kit's tables are fixed texts: one that cannot be bound is a
// programming error.
void bind_or_stop(const BindingRow& row) {
  auto bound = key_router().bind(row);
  if (bound) return;
  std::fprintf(stderr, "orvelune: ui: %s\n", bound.error().c_str());
  std::abort();
}

template <class A>
BindingRow kit_row(std::string keystroke, std::string context = {}) {
  return BindingRow{std::move(keystroke), std::make_shared<A>(), std::move(context)};
}

}  // namespace

const UiPlatform& UiPlatform::global() { return ui_platform().get(); }

const UiPlatform* UiPlatform::try_global() { return ui_platform().try_get(); }

Subscription UiPlatform::observe(std::function<void()> observer) { return ui_platform().observe(std::move(observer)); }

void register_kit_actions() {
  static bool registered = false;
  // Callable on its own ahead of init(), which calls it again; the flag makes later calls do
  // nothing.
  if (registered) return;
  registered = true;
  auto& registry = key_router().registry();
  text_editor::register_actions(registry);
  menu::register_actions(registry);
  (void)registry.add<popover::DismissPopover>();
  (void)registry.add<FocusNext>();
  (void)registry.add<FocusPrevious>();
}

void init(UiPlatform platform) {
  ui_platform().set(std::move(platform));
  register_kit_actions();
  for (const auto& row : text_editor::key_bindings()) bind_or_stop(row);
  for (const auto& row : menu::key_bindings()) bind_or_stop(row);
  // Escape is tied to the "OvPopover" context, while tab and shift-tab carry none and rank below
  // bindings that match by context.
  bind_or_stop(kit_row<popover::DismissPopover>("escape", "OvPopover"));
  bind_or_stop(kit_row<FocusNext>("tab"));
  bind_or_stop(kit_row<FocusPrevious>("shift-tab"));
}

}  // namespace ov_ui
