// The editor plug-ins this application carries, and their installation for
// all users. On Linux only the OpenFX bundle has hosts; it goes into
// /usr/OFX/Plugins, where they look. Installing and removing run our own
// fixed helper script as root through pkexec, its paths given as arguments:
// the helper stages the copy beside the installed one, verifies it and
// rolls back on failure. Root runs and copies only what root alone can
// change: a helper or bundle in a folder a user can write (an install into
// the home folder) could be swapped before the administrator authenticates.
// One installer per kind, in a global used on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace ov_views::shell::setup::plugins {

enum class PluginKind : std::uint8_t { Resolve = 0, Adobe = 1, FinalCut = 2 };
inline constexpr std::array<PluginKind, 3> kPluginKinds{PluginKind::Resolve, PluginKind::Adobe, PluginKind::FinalCut};

struct KindInfo {
  std::string_view box_id;
  std::string_view title;
  // Relative to the installers' root; empty for a kind with no Linux host.
  std::string_view install_folder;
  // The first is the one whose version counts.
  std::vector<std::string_view> bundle_names;
  // Process names (as /proc/<pid>/comm gives them) of the kind's hosts.
  std::vector<std::string_view> host_programs;
  // The hosts, by name, of a kind none of whose hosts run on Linux.
  std::vector<std::string_view> hosts_elsewhere;
};
const KindInfo& kind_info(PluginKind kind);

namespace status {
struct NotInstalled {
  bool operator==(const NotInstalled&) const = default;
};
struct Installed {
  std::string version;
  bool operator==(const Installed&) const = default;
};
struct UpdateReady {
  std::string installed;
  std::string included;
  bool operator==(const UpdateReady&) const = default;
};
struct InstalledNewer {
  std::string version;
  bool operator==(const InstalledNewer&) const = default;
};
struct DevelopmentLink {
  bool operator==(const DevelopmentLink&) const = default;
};
struct NotIncluded {
  bool operator==(const NotIncluded&) const = default;
};
// The kind's hosts do not run on Linux.
struct NoHost {
  bool operator==(const NoHost&) const = default;
};
}  // namespace status
using PluginStatus = std::variant<status::NotInstalled, status::Installed, status::UpdateReady,
                                  status::InstalledNewer, status::DevelopmentLink, status::NotIncluded, status::NoHost>;

// A bundle's version from its Contents/Info.plist: "<short version>
// (<build>)", and the build as a number for comparing.
struct BundleVersion {
  std::string text;
  std::int64_t build = 0;
  bool operator==(const BundleVersion&) const = default;
};
// The string values of a property list's top-level dictionary; none when
// the file is not one.
std::optional<std::vector<std::pair<std::string, std::string>>> read_info_plist(const std::filesystem::path& file);
std::optional<BundleVersion> bundle_version(const std::filesystem::path& bundle);
// A decimal build number with an optional sign; 0 for anything else.
std::int64_t build_number(std::string_view text);

// The helper run as root: its arguments (after the helper's own path), and
// the answer, none when it succeeded or the user cancelled the prompt.
using Done = std::function<void(std::optional<std::string> message)>;
using Runner = std::function<void(std::vector<std::string> arguments, Done done)>;
// The running processes' names.
using ProcessList = std::function<std::vector<std::string>()>;

// What pkexec's exit status and standard error mean: none on success or a
// dismissed prompt, else the helper's words.
std::optional<std::string> elevated_result(int exit_status, std::string_view standard_error);
// Why root must not run or copy `path`: none when it and every folder above
// it belong to `root` and no one else can write them (a sticky folder above
// is safe: others cannot move what is root's in it); with `whole_tree`,
// also everything below it, with no links. The answer names the offender.
std::optional<std::string> root_only_problem(const std::filesystem::path& path, bool whole_tree, uid_t root = 0);

struct Elevation {
  std::filesystem::path helper;
  // What runs the helper as root, the helper's path and arguments appended.
  std::vector<std::string> command{"pkexec"};
  // The owner trusted as root.
  uid_t root = 0;
};
// Runs the helper with the arguments through the elevation, answering on
// the UI thread. A helper, or an install's bundle, that anyone but root
// could change is not run: the answer says a system-wide install is needed.
Runner elevated_runner(Elevation elevation);
// The helper installed beside the program.
std::filesystem::path helper_path();
// The names under /proc/<pid>/comm.
std::vector<std::string> running_processes();

class PluginInstaller {
 public:
  PluginInstaller(PluginKind kind, std::filesystem::path root, std::optional<std::filesystem::path> plugins,
                  Runner runner, ProcessList processes);
  // A run's answer comes back to this installer.
  PluginInstaller(const PluginInstaller&) = delete;
  PluginInstaller& operator=(const PluginInstaller&) = delete;

  PluginKind kind() const { return kind_; }
  const PluginStatus& status() const { return status_; }
  bool busy() const { return busy_; }
  const std::optional<std::string>& error() const { return error_; }
  // root / the kind's install folder; empty for a kind with no Linux host.
  std::filesystem::path folder() const;

  // Where `name` lies among the carried plug-ins, when something is there.
  std::optional<std::filesystem::path> bundled(std::string_view name) const;
  bool host_running() const;
  // The helper's arguments; none when there is nothing to do.
  std::optional<std::vector<std::string>> install_arguments() const;
  std::optional<std::vector<std::string>> uninstall_arguments() const;
  void refresh();
  // Runs the arguments; `changed` is called when busy is set and again
  // once the answer has been applied. Nothing while busy.
  void run(std::vector<std::string> arguments, std::function<void()> changed);

 private:
  PluginKind kind_;
  std::filesystem::path root_;
  std::optional<std::filesystem::path> plugins_;
  Runner runner_;
  ProcessList processes_;
  PluginStatus status_ = status::NotIncluded{};
  std::optional<std::string> error_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class Plugins {
 public:
  Plugins(std::filesystem::path root, std::optional<std::filesystem::path> plugins, Runner runner,
          ProcessList processes = running_processes);
  // The plug-ins beside the program, into `root` (/usr), through pkexec.
  static void install(std::filesystem::path root);
  static Plugins& global();
  static void set_global(std::unique_ptr<Plugins> plugins);

  PluginInstaller& installer(PluginKind kind) { return installers_[std::size_t(kind)]; }
  // Some kind is not installed or has an update ready.
  bool need_attention() const;
  // The kinds whose state can change while the program runs.
  void refresh_installed();

 private:
  std::deque<PluginInstaller> installers_;
};

// The folder holding the plug-ins the program carries: the OpenFX install
// folder beside an installed program, the build's library folder beside a
// built one; none when neither holds one.
std::optional<std::filesystem::path> carried_plugins_folder();

}  // namespace ov_views::shell::setup::plugins
