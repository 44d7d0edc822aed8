/*
 * Runs the plugin helper with raised rights and finds the paths that an installation needs. The
 * runner resolves the paths, refuses those that fail the root-only check, then starts the
 * elevation command with the helper and its arguments. Its answer is posted as an optional
 * message, where none means that there is nothing to tell the user. The remaining functions locate
 * the helper and the bundled plugins beside the running program and list process names.
 */
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <fstream>
#include <system_error>

#include "ov_ui/tasks.h"
#include "ov_views/shell/setup/plugins.h"

namespace ov_views::shell::setup::plugins {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kFailed = "The plugin couldn't be installed.";
constexpr std::string_view kSystemWide =
    "Installing plugins for all users needs a system-wide install of Orvelune (sudo cmake --install build); "
    "nothing was changed.";
// pkexec's own statuses: the prompt was dismissed; no authorisation.
constexpr int kDismissed = 126;

fs::path program_folder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : program.parent_path();
}

// Where `path` really is; as given when it cannot be resolved, for the
// checks to name.
fs::path real_path(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? path : real;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string system_wide_needed(const std::string& problem) { return std::string(kSystemWide) + " " + problem; }

// Gives the first problem found, the helper's before that of the folder to install, or none. The
// size test comes first because it guards the reads of both arguments.
std::optional<std::string> elevation_problem(const fs::path& helper, const std::vector<std::string>& arguments,
                                             uid_t root) {
  if (auto problem = root_only_problem(helper, false, root)) return system_wide_needed(*problem);
  if (arguments.size() >= 2 && arguments[0] == "install")
    if (auto problem = root_only_problem(arguments[1], true, root)) return system_wide_needed(*problem);
  return std::nullopt;
}

// Runs in the child between fork and exec, so only async-signal-safe calls:
// the elevated helper gets no descriptor of ours beyond the three standard.
void close_inherited_descriptors() {
#ifdef SYS_close_range
  // Closes everything from descriptor 3 upwards in one call. A kernel without the call returns an
  // error, and the loop below takes over.
  if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
  rlimit limit{};
  // The loop needs a finite end: an unlimited or unreadable limit becomes 65536.
  const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 65536;
  for (rlim_t fd = 3; fd < last; ++fd) ::close(static_cast<int>(fd));
}

}  // namespace

// Success and a dismissed prompt both give no message. Otherwise the helper's own words are used:
// status 1 with " disk full\n" gives "disk full", and with blank output the general failure text.
std::optional<std::string> elevated_result(int exit_status, std::string_view standard_error) {
  if (exit_status == 0 || exit_status == kDismissed) return std::nullopt;
  const std::string_view said = trimmed(standard_error);
  return std::string(said.empty() ? kFailed : said);
}

// `done` is posted on every path, a refusal included, so it does not run inside the call that
// starts the work.
Runner elevated_runner(Elevation elevation) {
  return [elevation = std::move(elevation)](std::vector<std::string> arguments, Done done) {
    // The checks and the run see the same files: the real paths, with no
    // link left for anyone to turn elsewhere.
    fs::path helper = real_path(elevation.helper);
    if (arguments.size() >= 2 && arguments[0] == "install") arguments[1] = real_path(arguments[1]).string();
    if (auto refused = elevation_problem(helper, arguments, elevation.root)) {
      ov_ui::post([done = std::move(done), refused = std::move(*refused)] { done(refused); });
      return;
    }
    auto* process = new QProcess;
    QStringList list;
    for (const std::string& part : elevation.command) list << QString::fromStdString(part);
    list << QString::fromStdString(helper.string());
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    // One answer, whichever of the two signals comes first.
    auto answer = std::make_shared<Done>(std::move(done));
    const auto reply = [process, answer](std::optional<std::string> message) {
      // Deleted later because the process is still emitting the signal that led here.
      process->deleteLater();
      if (!*answer) return;
      Done once = std::exchange(*answer, nullptr);
      ov_ui::post([once = std::move(once), message = std::move(message)] { once(message); });
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [reply](QProcess::ProcessError error) {
      // A process that fails to start sends no finished signal, so it is answered here. A crash
      // does send one and is left to the handler below.
      if (error == QProcess::FailedToStart) reply(std::string(kFailed));
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, reply](int status, QProcess::ExitStatus how) {
                       const QByteArray said = process->readAllStandardError();
                       if (how == QProcess::CrashExit)
                         reply(std::string(kFailed));
                       else
                         reply(elevated_result(status, std::string_view(said.constData(), std::size_t(said.size()))));
                     });
    // Keeps standard error apart from standard output, as its text may become the message shown.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setChildProcessModifier(close_inherited_descriptors);
    // The first word of the elevation command is the program. If that command is empty, the helper
    // comes first and is run directly.
    const QString program = list.takeFirst();
    process->start(program, list);
  };
}

fs::path helper_path() {
  // A program in /usr/bin gives /usr/libexec/orvelune/orvelune-plugin-helper.
  return (program_folder() / ".." / "libexec" / "orvelune" / "orvelune-plugin-helper").lexically_normal();
}

// Linux cuts the names in comm to 15 characters, so a longer program name has to be compared in
// its cut form.
std::vector<std::string> running_processes() {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
    const std::string pid = entry->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry->path() / "comm");
    std::string name;
    // A process may end between the listing and this read; it is then left out.
    if (std::getline(comm, name)) names.push_back(std::move(name));
  }
  return names;
}

std::optional<fs::path> carried_plugins_folder() {
  // The first folder holding the first Resolve bundle wins. An absolute install folder replaces
  // the program's folder altogether, as joining paths with `/` does.
  const fs::path candidates[] = {program_folder() / ".." / ORVELUNE_OFX_INSTALL_DIR, program_folder() / ".." / "lib"};
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::exists(candidate / kind_info(PluginKind::Resolve).bundle_names.front(), error))
      return candidate.lexically_normal();
  }
  return std::nullopt;
}

}  // namespace ov_views::shell::setup::plugins
