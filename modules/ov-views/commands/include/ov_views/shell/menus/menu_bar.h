// The menu bar in the windows that show one (on Linux the deck window's
// QMenuBar), rebuilt only when a captured MenuState differs from the one
// installed. Items send their command through the key router in the bar's
// window, as a key would: to its focused element, else to its root. Shortcut
// texts come from the key table and are shown only; the router takes keys.
//
// The shell's entry point: keep one MenuBars, attach() the deck window's
// bar, and call refresh(capture(model, context)) on the model host's events
// and when the deck asks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ov_views/shell/menus/menu_state.h"

class QMenuBar;

namespace ov_views::shell::menus {

class MenuBars {
 public:
  MenuBars();
  ~MenuBars();
  MenuBars(const MenuBars&) = delete;
  MenuBars& operator=(const MenuBars&) = delete;

  // Fills `bar` with the menus now installed (the start-up bar until the
  // first refresh) and keeps it current until it is destroyed.
  void attach(QMenuBar* bar);
  // Rebuilds every attached bar unless `state` equals the state installed
  // last; the first refresh always rebuilds. True when it rebuilt. A bar
  // with an open menu is rebuilt when the menu closes.
  bool refresh(const MenuState& state);
  // None before the first refresh.
  const std::optional<MenuState>& installed() const { return installed_; }
  std::uint64_t rebuilds() const { return rebuilds_; }

 private:
  struct Bar;
  void fill(Bar& bar);

  std::optional<MenuState> installed_;
  std::uint64_t rebuilds_ = 0;
  std::vector<std::unique_ptr<Bar>> bars_;
  // Lets a rebuild put off until a menu closes find the bars still there.
  std::shared_ptr<char> alive_;
};

}  // namespace ov_views::shell::menus
