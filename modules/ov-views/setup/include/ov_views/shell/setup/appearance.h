// Which deck finish is in force: the user's stored choice (preference
// `finish`), the desktop's light or dark colour scheme and a finish forced
// for one run by --finish. Installed once at start-up, it follows the
// desktop while the application runs; every window reads it when it draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "ov_core/result.h"
#include "ov_prefs/prefs.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/update.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::setup::appearance {

using ov_views::model_host::ModelHost;

enum class FinishMode : std::uint8_t { System = 0, Silver = 1, Black = 2 };
// Silver or black forced by --finish for this run, or none.
enum class LaunchFinish : std::uint8_t { Silver = 0, Black = 1, None = 2 };

// "system", "silver", "black": the stored text.
std::string_view stored_text(FinishMode mode);
// Exactly "black" or "silver"; anything else, nothing stored, another type
// or a failed read is System.
FinishMode stored_finish(ov_prefs::Prefs& prefs);
// --finish's value: "black" or "silver", else none.
LaunchFinish launch_finish(std::optional<std::string_view> option);

// The desktop's colour scheme. The application's source asks the desktop
// portal; tests give their own.
class SystemStyle {
 public:
  virtual ~SystemStyle() = default;
  // The desktop prefers dark; false when nobody can say.
  virtual bool is_dark() = 0;
  // `changed` runs on the UI thread after the scheme may have changed.
  virtual ov_ui::Subscription observe(std::function<void()> changed) = 0;
};

// The desktop portal's org.freedesktop.appearance color-scheme on the
// session bus: dark for "prefer dark", light for anything else and where no
// bus or portal answers.
std::shared_ptr<SystemStyle> desktop_style();

struct AppearanceSettings {
  bool system_dark = false;
  FinishMode finish = FinishMode::System;
  LaunchFinish launch_finish = LaunchFinish::None;

  // The finish shown: a forced one first, then the stored choice, with
  // System following the desktop.
  ov_ui::deck::Finish resolved() const;
  bool dark() const { return resolved() == ov_ui::deck::Finish::Black; }

  // Sets the global from the stored finish, the desktop's scheme and
  // `forced`, and follows `style` for the rest of the run.
  static void install(ModelHost& host, LaunchFinish forced, std::shared_ptr<SystemStyle> style);
  // The global; before install, one made from the preferences with the
  // desktop counted as light and nothing forced.
  static AppearanceSettings current(ModelHost& host);
  // Stores `mode` through the model host. False when it refused (a modal
  // dialog is up, or it has shut down); then nothing changes. A forced
  // finish stays in force for the run.
  static ov_core::Result<bool, ov_prefs::PrefError> set_mode(ModelHost& host, FinishMode mode);
  // Runs after every change of the global.
  static ov_ui::Subscription observe(std::function<void()> changed);
  // Forgets the global and stops following the desktop (tests start over).
  static void reset_for_testing();

  bool operator==(const AppearanceSettings&) const = default;
};

// Applies a change of the desktop's scheme to the global, when there is one
// and its flag differs.
void observe_system_style(bool dark);

}  // namespace ov_views::shell::setup::appearance
