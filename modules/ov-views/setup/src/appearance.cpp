#include "ov_views/shell/setup/appearance.h"

#include <QCoreApplication>
#include <optional>
#include <utility>
#include <string>

#include "ov_ui/deck/drawn_finish.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/global.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::setup::appearance {
namespace {

using ov_prefs::Key;
using ov_ui::deck::Finish;

ov_ui::Global<AppearanceSettings>& global() {
  static ov_ui::Global<AppearanceSettings> settings("ov_views::shell::setup::appearance::AppearanceSettings");
  return settings;
}

// Inside an update, so that observers hear of the settings once they are
// stored. The kit's finish moves with them, so that a view rendering on the
// news before the window that would set it draws in the new finish, and the
// parts views set once when they were built take it too.
void store(const AppearanceSettings& settings) {
  ov_ui::update([&] {
    global().set(settings);
    if (settings.resolved() == ov_ui::deck::Theme::current()) return;
    ov_ui::deck::Theme::set_finish(settings.resolved());
    ov_ui::deck::refinish_all();
  });
}

// What follows the desktop; kept for the run once installed.
struct Follower {
  std::shared_ptr<SystemStyle> style;
  ov_ui::Subscription subscription;
};
std::optional<Follower>& follower() {
  static std::optional<Follower> kept;
  return kept;
}

// Whether the global holds settings that count: it cannot be emptied.
bool& installed() {
  static bool flag = false;
  return flag;
}

}  // namespace

std::string_view stored_text(FinishMode mode) {
  switch (mode) {
    case FinishMode::System: return "system";
    case FinishMode::Silver: return "silver";
    case FinishMode::Black: return "black";
  }
  return "system";
}

FinishMode stored_finish(ov_prefs::Prefs& prefs) {
  const auto stored = prefs.get(Key::finish);
  if (!stored || !*stored) return FinishMode::System;
  const auto* text = (*stored)->get_if<std::string>();
  if (!text) return FinishMode::System;
  if (*text == "black") return FinishMode::Black;
  if (*text == "silver") return FinishMode::Silver;
  return FinishMode::System;
}

LaunchFinish launch_finish(std::optional<std::string_view> option) {
  if (option == "black") return LaunchFinish::Black;
  if (option == "silver") return LaunchFinish::Silver;
  return LaunchFinish::None;
}

Finish AppearanceSettings::resolved() const {
  switch (launch_finish) {
    case LaunchFinish::Silver: return Finish::Silver;
    case LaunchFinish::Black: return Finish::Black;
    case LaunchFinish::None: break;
  }
  switch (finish) {
    case FinishMode::Black: return Finish::Black;
    case FinishMode::Silver: return Finish::Silver;
    case FinishMode::System: break;
  }
  return system_dark ? Finish::Black : Finish::Silver;
}

void AppearanceSettings::install(ModelHost& host, LaunchFinish forced, std::shared_ptr<SystemStyle> style) {
  AppearanceSettings settings;
  settings.finish = stored_finish(*host.prefs());
  settings.system_dark = style && style->is_dark();
  settings.launch_finish = forced;
  installed() = true;
  store(settings);
  follower().reset();
  if (!style) return;
  // The style is asked again on each change: the signal only says that
  // something may have changed.
  auto subscription = style->observe([weak = std::weak_ptr<SystemStyle>(style)] {
    if (auto live = weak.lock()) observe_system_style(live->is_dark());
  });
  follower() = Follower{std::move(style), std::move(subscription)};
  // The desktop is followed for the run: its connection goes before the
  // application's services do.
  static bool until_quit = false;
  if (auto* application = QCoreApplication::instance(); application && !std::exchange(until_quit, true))
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { follower().reset(); });
}

AppearanceSettings AppearanceSettings::current(ModelHost& host) {
  if (installed()) return global().get();
  return {false, stored_finish(*host.prefs()), LaunchFinish::None};
}

ov_core::Result<bool, ov_prefs::PrefError> AppearanceSettings::set_mode(ModelHost& host, FinishMode mode) {
  const auto stored = host.set_finish(stored_text(mode));
  if (!stored) return ov_core::err(stored.error());
  if (!*stored) return false;
  AppearanceSettings settings = current(host);
  settings.finish = mode;
  installed() = true;
  store(settings);
  return true;
}

ov_ui::Subscription AppearanceSettings::observe(std::function<void()> changed) {
  return global().observe(std::move(changed));
}

void AppearanceSettings::reset_for_testing() {
  follower().reset();
  installed() = false;
}

void observe_system_style(bool dark) {
  if (!installed()) return;
  AppearanceSettings settings = global().get();
  if (settings.system_dark == dark) return;
  settings.system_dark = dark;
  store(settings);
}

}  // namespace ov_views::shell::setup::appearance
