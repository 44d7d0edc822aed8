/*
 * Tracks, for each plugin kind, whether the bundle carried with the program is installed, and
 * builds the commands that install or remove it. A PluginInstaller compares files on disk in
 * refresh() and caches the result as its status, which the argument builders rely on. run() hands
 * a command to the runner and refreshes when the answer arrives. Plugins holds one installer per
 * kind behind a replaceable global.
 */
#include "ov_views/shell/setup/plugins.h"

#include <system_error>

namespace ov_views::shell::setup::plugins {
namespace fs = std::filesystem;
namespace {

// In PluginKind order.
const std::array<KindInfo, 3>& kinds() {
  static const std::array<KindInfo, 3> table{{
      {"setup/updates/resolve", "Resolve plugin", "OFX/Plugins", {"Orvelune.ofx.bundle"}, {"resolve"}, {}},
      {"setup/updates/adobe",
       "After Effects / Premiere Pro plugin",
       {},
       {"Orvelune.plugin", "OrveluneHalden.plugin"},
       {},
       {"After Effects", "Premiere Pro"}},
      {"setup/updates/final-cut",
       "Final Cut Pro plugin",
       {},
       {"ORVELUNE TOVI"},
       {},
       {"Final Cut Pro"}},
  }};
  return table;
}

bool present(const fs::path& path) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as absent.
  return fs::exists(path, error);
}

bool is_link(const fs::path& path) {
  std::error_code error;
  // Looks at the link itself instead of its target, so a link whose target is gone still counts.
  return fs::is_symlink(fs::symlink_status(path, error));
}

bool has_host(PluginKind kind) { return !kind_info(kind).install_folder.empty(); }

std::unique_ptr<Plugins>& slot() {
  static std::unique_ptr<Plugins> plugins;
  return plugins;
}

}  // namespace

const KindInfo& kind_info(PluginKind kind) { return kinds()[std::size_t(kind)]; }

PluginInstaller::PluginInstaller(PluginKind kind, fs::path root, std::optional<fs::path> plugins, Runner runner,
                                 ProcessList processes)
    : kind_(kind),
      root_(std::move(root)),
      plugins_(std::move(plugins)),
      runner_(std::move(runner)),
      processes_(std::move(processes)) {
  // Runs last because it reads the members set above; the status is therefore valid from
  // construction on.
  refresh();
}

fs::path PluginInstaller::folder() const {
  if (!has_host(kind_)) return {};
  return root_ / kind_info(kind_).install_folder;
}

// Empty both when there is no plugins folder and when the named bundle is not in it.
std::optional<fs::path> PluginInstaller::bundled(std::string_view name) const {
  if (!plugins_) return std::nullopt;
  fs::path path = *plugins_ / name;
  if (!present(path)) return std::nullopt;
  return path;
}

// Names must match exactly. Without a process list, or for a kind that lists no host programs, the
// answer is false.
bool PluginInstaller::host_running() const {
  const auto& hosts = kind_info(kind_).host_programs;
  if (hosts.empty() || !processes_) return false;
  for (const std::string& name : processes_())
    for (const std::string_view host : hosts)
      if (name == host) return true;
  return false;
}

// The first test that applies decides. A link is recognised before any version is read, and a
// bundle that is not carried is reported before the installed one is looked at.
void PluginInstaller::refresh() {
  status_ = [&]() -> PluginStatus {
    if (!has_host(kind_)) return status::NoHost{};
    const KindInfo& info = kind_info(kind_);
    const fs::path target = folder() / info.bundle_names.front();
    if (is_link(target)) return status::DevelopmentLink{};
    const auto source = bundled(info.bundle_names.front());
    if (!source) return status::NotIncluded{};
    const auto included = bundle_version(*source);
    if (!included) return status::NotIncluded{};
    if (!present(target)) return status::NotInstalled{};
    // Each carried bundle must be in place, so a missing companion makes the whole kind not
    // installed.
    for (const std::string_view name : info.bundle_names)
      if (bundled(name) && !present(folder() / name)) return status::NotInstalled{};
    // An installed bundle with no readable version counts as build 0, so any carried build above 0
    // is offered as an update. Likewise installed 12 against carried 15 is an update, and 15
    // against 12 is newer.
    const BundleVersion installed = bundle_version(target).value_or(BundleVersion{"unknown", 0});
    if (installed.build == included->build) return status::Installed{installed.text};
    if (installed.build > included->build) return status::InstalledNewer{installed.text};
    return status::UpdateReady{installed.text, included->text};
  }();
}

// Works from the cached status. A newer build, a development link or a missing carried bundle
// yields no command, while an equal build still does, which allows a reinstall.
std::optional<std::vector<std::string>> PluginInstaller::install_arguments() const {
  if (!has_host(kind_)) return std::nullopt;
  if (std::holds_alternative<status::InstalledNewer>(status_) ||
      std::holds_alternative<status::DevelopmentLink>(status_) || std::holds_alternative<status::NotIncluded>(status_))
    return std::nullopt;
  const auto source = bundled(kind_info(kind_).bundle_names.front());
  if (!source) return std::nullopt;
  return std::vector<std::string>{"install", source->string(), folder().string()};
}

std::optional<std::vector<std::string>> PluginInstaller::uninstall_arguments() const {
  if (!has_host(kind_) || std::holds_alternative<status::DevelopmentLink>(status_)) return std::nullopt;
  return std::vector<std::string>{"remove", folder().string(), std::string(kind_info(kind_).bundle_names.front())};
}

// One run at a time: a call made while busy, or without a runner, does nothing and does not call
// `changed`.
void PluginInstaller::run(std::vector<std::string> arguments, std::function<void()> changed) {
  if (busy_ || !runner_) return;
  // Set before `changed`, so that a view redrawn from it sees the busy state, and before the
  // runner, so that an immediate answer can clear it.
  busy_ = true;
  if (changed) changed();
  // The installer lives as long as the global; the answer is dropped if
  // the global was replaced meanwhile.
  const std::weak_ptr<bool> alive = alive_;
  runner_(std::move(arguments), [this, alive, changed](std::optional<std::string> message) {
    // Must come before any member is touched, since `this` may be gone by now.
    if (!alive.lock()) return;
    // An answer without a message clears the previous error. The status is refreshed before
    // `changed` so the view reads the new one.
    error_ = std::move(message);
    busy_ = false;
    refresh();
    if (changed) changed();
  });
}

Plugins::Plugins(fs::path root, std::optional<fs::path> plugins, Runner runner, ProcessList processes) {
  // The arguments are copied, not moved, because every kind needs its own set.
  for (const PluginKind kind : kPluginKinds) installers_.emplace_back(kind, root, plugins, runner, processes);
}

// Sets up the global; no plugin is installed here. The previous global is destroyed, so references
// obtained from global() must not be kept across this call.
void Plugins::install(fs::path root) {
  set_global(std::make_unique<Plugins>(std::move(root), carried_plugins_folder(), elevated_runner({helper_path()})));
}

Plugins& Plugins::global() {
  if (!slot()) install("/usr");
  return *slot();
}

void Plugins::set_global(std::unique_ptr<Plugins> plugins) { slot() = std::move(plugins); }

// Uses the cached statuses, so call refresh_installed() first if the disk may have changed.
bool Plugins::need_attention() const {
  for (const PluginInstaller& installer : installers_)
    if (std::holds_alternative<status::NotInstalled>(installer.status()) ||
        std::holds_alternative<status::UpdateReady>(installer.status()))
      return true;
  return false;
}

void Plugins::refresh_installed() {
  for (PluginInstaller& installer : installers_) installer.refresh();
}

}  // namespace ov_views::shell::setup::plugins
