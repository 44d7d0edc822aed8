/*
 * Keeps the program's one Updater, which knows the running version, the update channel and, if
 * there is one, the controller that does the checking. install() settles the channel from the
 * preferences at the start; later calls go through global().
 */
#include "ov_views/shell/setup/updater.h"

#include <cstdio>

#include "ov_prefs/prefs.h"

namespace ov_views::shell::setup::updater {
namespace {

// Empty until an updater is set, which is how global() knows that it has to make one.
std::optional<Updater>& slot() {
  static std::optional<Updater> updater;
  return updater;
}

void report(const std::string& message) { std::fprintf(stderr, "orvelune: updates: %s\n", message.c_str()); }

std::string or_unknown(const char* text) { return text[0] != '\0' ? std::string(text) : std::string("?"); }

}  // namespace

Updater Updater::from_build(bool beta) {
  Updater made;
  made.version = or_unknown(ORVELUNE_VERSION);
  made.build = or_unknown(ORVELUNE_BUILD_NUMBER);
  made.label = ORVELUNE_RELEASE_LABEL;
  made.beta = beta;
  return made;
}

// A stored bool wins. With none, a pre-release build turns beta on and stores that, while a
// release build stays on stable and stores nothing. After a failed read the build's own default
// applies, for this run only.
void Updater::install(ov_prefs::Prefs& prefs) {
  // A pre-release build is on the beta channel unless the user chose.
  const bool prerelease = ORVELUNE_RELEASE_LABEL[0] != '\0';
  bool beta = prerelease;
  bool chosen = false;
  if (auto stored = prefs.get(ov_prefs::Key::betaUpdates); !stored) {
    report(stored.error().text());
    chosen = true;  // unreadable: nothing is written over it
  } else if (*stored) {
    if (const bool* value = (**stored).get_if<bool>()) {
      beta = *value;
      chosen = true;
    }
  }
  if (prerelease && !chosen)
    if (auto written = prefs.set(ov_prefs::Key::betaUpdates, ov_prefs::PrefValue::of_bool(true)); !written)
      report(written.error().text());
  set_global(from_build(beta));
}

Updater& Updater::global() {
  // Without install() the channel follows the build alone and no preference is read.
  if (!slot()) slot() = from_build(ORVELUNE_RELEASE_LABEL[0] != '\0');
  return *slot();
}

void Updater::set_global(Updater updater) { slot() = std::move(updater); }

void Updater::set_beta_updates(bool on) {
  beta = on;
  // The new channel may offer another version, so a check starts at once.
  if (controller) controller->check_in_background();
}

// Without a controller automatic checks read as off, and turning them on has no effect.
bool Updater::automatic_checks() const { return controller && controller->automatic_checks(); }

void Updater::set_automatic_checks(bool on) {
  if (controller) controller->set_automatic_checks(on);
}

std::optional<std::string> Updater::last_checked() const {
  if (!controller) return std::nullopt;
  return controller->last_checked();
}

}  // namespace ov_views::shell::setup::updater
