// The application's updater. A Linux build carries no update feed: updates
// come from the package manager, so the updater has no controller and only
// says which version this is; the beta choice is kept for a build that has
// one. The global lives for the whole run and is used on the UI thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ov_prefs {
class Prefs;
}

namespace ov_views::shell::setup::updater {

// What an update framework offers. None exists in this build; the Updates
// page shows its controls only when one is given.
class UpdateController {
 public:
  virtual ~UpdateController() = default;
  // The user asked: the framework shows its own windows.
  virtual void check_for_updates() = 0;
  virtual void check_in_background() = 0;
  virtual bool automatic_checks() const = 0;
  virtual void set_automatic_checks(bool on) = 0;
  // When the last check ran, said relative to now; none before the first.
  virtual std::optional<std::string> last_checked() const = 0;
};

struct Updater {
  std::string version = "?";
  std::string build = "?";
  // The build's pre-release label ("beta.7"); empty for a release.
  std::string label;
  std::shared_ptr<UpdateController> controller;
  bool beta = false;
  // The build names an update feed and the key that signs it.
  bool has_feed = false;

  // This build's updater: its version and build number, no feed, no
  // controller.
  static Updater from_build(bool beta);
  // Reads the beta choice (a build with a pre-release label defaults to it
  // and stores it) and sets the global. Called once at start-up.
  static void install(ov_prefs::Prefs& prefs);
  // The global; one without a controller when start-up set none.
  static Updater& global();
  static void set_global(Updater updater);

  void set_beta_updates(bool on);
  bool automatic_checks() const;
  void set_automatic_checks(bool on);
  std::optional<std::string> last_checked() const;
};

}  // namespace ov_views::shell::setup::updater
