/*
 * Gathers what a run needs to know before it starts: which bundle identity it has and which data
 * that identity may use, where the user's folders are, and a JSON report that adds the resulting
 * paths to the engine's own. Problems come back as error text for the caller to handle; fail is
 * the one function here that ends the process.
 */
#include "ov_app/program_start.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "orvelune/ov_capi.h"
#include "ov_fs/atomic_write.h"

namespace ov_app {

namespace fs = std::filesystem;

BundleIdentity bundle_identity(std::optional<std::string_view> running, std::string_view production) {
  if (!running) return BundleIdentity::Other;
  if (*running == production) return BundleIdentity::Production;
  // The size test pins the whole string. The production identifier has 24 bytes, so a development
  // one has exactly 28; longer text that merely starts and ends the right way is Other.
  if (running->size() == production.size() + 4 && running->starts_with(production) && running->ends_with(".dev"))
    return BundleIdentity::Development;
  return BundleIdentity::Other;
}

// Two combinations pass: the production identity without the flag, and the development identity
// with it. Development without the flag gets past the first test and is refused by the second.
ov_core::Result<void, std::string> check_identity(BundleIdentity identity, bool production_data) {
  const bool development = identity == BundleIdentity::Development;
  if (production_data && !development)
    return ov_core::err(std::string("--production-data is only available in the dev bundle identity"));
  if (identity != BundleIdentity::Production && !production_data)
    return ov_core::err(
        std::string("native roots cannot isolate development data; use a build with development root overrides"));
  return {};
}

std::string_view running_bundle_identifier() { return ORVELUNE_BUNDLE_ID; }
std::string_view production_bundle_identifier() { return "studio.quillfen.orvelune"; }

namespace paths {

namespace {

// An empty path stands for unset, empty and relative values alike, so callers have one thing to
// test.
fs::path absolute_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

fs::path home_folder() {
  if (fs::path home = absolute_from_environment("HOME"); !home.empty()) return home;
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives a zero return and a null result, so both are tested. The entry's
  // strings live in buffer; the returned path copies the folder before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/')
    return {};
  return found->pw_dir;
}

}  // namespace

ov_core::Result<fs::path, std::string> user_directory(int kind) {
  const bool movies = kind == kMovies;
  if (fs::path set = absolute_from_environment(movies ? "XDG_VIDEOS_DIR" : "XDG_DATA_HOME"); !set.empty()) return set;
  const fs::path home = home_folder();
  if (home.empty() || (kind != kMovies && kind != kApplicationSupport))
    return ov_core::err(std::string("Foundation cannot resolve the user directory"));
  return movies ? home / "Videos" : home / ".local" / "share";
}

}  // namespace paths

DataPaths data_paths(const fs::path& application_support, const fs::path& movies) {
  return {application_support / "Orvelune/Looks",
          application_support / "Quillfen/Orvelune/Recovery/Last Session.orvelune", movies / "Orvelune",
          // Where editor plug-in bundles are installed on this system.
          "/usr", std::string(production_bundle_identifier())};
}

ov_core::Result<std::string, std::string> engine_support_roots() {
  const ov_string text = ov_support_roots_json();
  if (text.data == nullptr) {
    ov_string_free(text);
    return ov_core::err(std::string("native support-root reporting is unavailable in this build"));
  }
  // Copied by length before the engine's memory is given back; the copy is what outlives this
  // call.
  std::string copy(text.data, text.length);
  ov_string_free(text);
  return copy;
}

ov_core::Result<std::string, std::string> roots_report(std::string_view engine_roots, const DataPaths& paths) {
  // Only white space may follow the document; the reader insists on that.
  nlohmann::json report;
  try {
    report = nlohmann::json::parse(engine_roots);
  } catch (const nlohmann::json::parse_error& error) {
    return ov_core::err(std::string(error.what()));
  }
  // Indexing an array by name would throw, and a null would quietly become an object, so neither
  // may go further.
  if (!report.is_object()) return ov_core::err(std::string("native roots report is not an object"));
  // These assignments replace equal keys in the engine's report. File names may hold bytes that
  // are not UTF-8, and dump would throw on them without its replace handler.
  report["support_root"] = nullptr;
  report["dev_support_root_option"] = false;
  report["looks"] = paths.looks.string();
  report["recovery"] = paths.recovery.string();
  report["recordings"] = paths.recordings.string();
  report["plugin_root"] = paths.plugin_root.string();
  report["plugin_ofx"] = (paths.plugin_root / "OFX/Plugins").string();
  // No host of the other plug-in kind runs on this system.
  report["plugin_adobe"] = nullptr;
  report["prefs_domain"] = paths.prefs_domain;
  // The object keeps its keys sorted by their bytes.
  return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void fail(std::string_view message) {
  // _Exit neither flushes stdio nor runs destructors, so output already printed is pushed out
  // first.
  std::fflush(stdout);
  std::fprintf(stderr, "orvelune: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(2);
}

ov_core::Result<void, std::string> write_output(const fs::path& path, std::string_view bytes) {
  if (auto written = ov_fs::atomic_write(path, bytes); !written) return ov_core::err(written.error().text);
  return {};
}

}  // namespace ov_app
