// orvelune: the program's entry. Parses the command line, derives where the
// user's data lives, checks the look settings against the engine, then
// exports without a window or starts the windowed application.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "orvelune/exec/queue.h"
#include "ov_app/assignments.h"
#include "ov_app/desktop/documents.h"
#include "ov_app/desktop/single_instance.h"
#include "ov_app/launch_files.h"
#include "ov_app/launch_options.h"
#include "ov_app/program_start.h"
#include "ov_app/runtime.h"
#include "ov_app/windowed/windowed_run.h"
#include "ov_app/windowless_export.h"
#include "ov_core/native_core.h"
#include "ov_core/utf8.h"

namespace {

using namespace ov_app;

std::map<ov_prefs::Key, std::string> preference_overrides(std::span<const std::string> args) {
  std::map<ov_prefs::Key, std::string> found;
  for (auto& [name, value] : launch_options::overrides(args))
    if (const auto key = ov_prefs::key_named(name)) found[*key] = value;
  return found;
}

int run(int argc, char** argv, const LaunchOptions& options, std::span<const std::string> args,
        std::optional<desktop::UrlBatch> documents) {
  const BundleIdentity identity = bundle_identity(running_bundle_identifier(), production_bundle_identifier());
  auto support = paths::user_directory(paths::kApplicationSupport);
  if (!support) fail(support.error());
  auto movies = paths::user_directory(paths::kMovies);
  if (!movies) fail(movies.error());
  if (auto allowed = check_identity(identity, options.production_data); !allowed) fail(allowed.error());
  const DataPaths data = data_paths(*support, *movies);

  auto engine_roots = engine_support_roots();
  if (!engine_roots) fail(engine_roots.error());
  auto report = roots_report(*engine_roots, data);
  if (!report) fail(report.error());
  if (options.print_roots) {
    std::printf("%s\n", report->c_str());
    return 0;
  }

  auto created = ov_core::NativeCore::create();
  if (!created) fail(created.error().message);
  auto core = std::make_shared<const ov_core::NativeCore>(std::move(*created));
  auto assignments = resolve_assignments(options.assignments, *core);
  if (!assignments) fail(assignments.error());
  if (options.preset) {
    if (auto known = check_preset(*options.preset, *core); !known) fail(known.error());
  }
  if (auto problem = launch_file_problem(options)) fail(*problem);

  if (!options.export_path) {
    if (auto missing = missing_display()) fail(*missing);
    return run_windowed(argc, argv,
                        {options, data, core, std::move(*assignments), preference_overrides(args), std::move(documents)});
  }
  // The pumped main queue belongs to the thread that asks for it first.
  orvelune::exec::mainQueue();
  const Interruption interruption;
  auto runtime = Runtime::create(options, data, core, *assignments, preference_overrides(args));
  run_windowless_export(options, std::move(runtime), interruption);
  return 0;
}

// A start from the desktop hands its documents, or its wish to see the
// window, to the instance that runs already.
bool handed_over(const std::optional<desktop::UrlBatch>& documents, bool bare) {
  if (!documents && !bare) return false;
  // Said here, where it was typed, rather than only in a window behind.
  if (documents)
    if (auto problem = desktop::unreadable_document(*documents)) fail(*problem);
  const auto socket = desktop::instance_socket(running_bundle_identifier());
  if (!socket || !desktop::hand_over(*socket, documents.value_or(desktop::UrlBatch{}))) return false;
  if (documents)
    if (const auto split = desktop::one_file_at_a_time(*documents); !split.not_opened.empty())
      std::fprintf(stderr, "orvelune: open: %s\n", desktop::not_opened_text(split.not_opened).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails as on a full disk, and is told
  // as such, rather than ending the program with a file half-written.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!ov_core::utf8::is_valid(args[i]))
      fail("argument " + std::to_string(i + 1) + " is not valid UTF-8: " + ov_core::utf8::lossy(args[i]));
  }
  std::error_code ignored;
  auto documents = desktop::documents(args, std::filesystem::current_path(ignored));
  if (handed_over(documents, args.empty())) return 0;
  auto options = documents ? LaunchOptions::parse({}) : LaunchOptions::parse(args);
  if (!options) fail(options.error());
  if (options->help) {
    std::fputs(kHelpText.data(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  return run(argc, argv, *options, documents ? std::span<const std::string>() : std::span<const std::string>(args),
             std::move(documents));
}
