// What the program does from the start of the process until it exports or
// hands over to the windowed application: identity, the user's folders, the
// data paths, the roots report, and the error exit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ov_core/result.h"

namespace ov_app {

enum class BundleIdentity { Production, Development, Other };

// Production is the production identifier; development that followed by
// ".dev"; anything else, or none, is other.
BundleIdentity bundle_identity(std::optional<std::string_view> running, std::string_view production);

// Whether this identity may go on with or without --production-data.
ov_core::Result<void, std::string> check_identity(BundleIdentity identity, bool production_data);

// The identifier this build was made with, and the production one.
std::string_view running_bundle_identifier();
std::string_view production_bundle_identifier();

namespace paths {
// The kinds of user folder the start asks for.
inline constexpr int kApplicationSupport = 14;
inline constexpr int kMovies = 17;

// $XDG_DATA_HOME (else <home>/.local/share) for application support;
// $XDG_VIDEOS_DIR (else <home>/Videos) for movies. Only absolute settings
// count; the home folder is $HOME, else the password database's.
ov_core::Result<std::filesystem::path, std::string> user_directory(int kind);
}  // namespace paths

struct DataPaths {
  std::filesystem::path looks;
  std::filesystem::path recovery;
  std::filesystem::path recordings;
  std::filesystem::path plugin_root;
  std::string prefs_domain;
};

DataPaths data_paths(const std::filesystem::path& application_support, const std::filesystem::path& movies);

// The engine's support-roots document with the application's keys added,
// as one line of compact JSON with sorted keys.
ov_core::Result<std::string, std::string> roots_report(std::string_view engine_roots, const DataPaths& paths);

// The engine's support-roots document, or the reason there is none.
ov_core::Result<std::string, std::string> engine_support_roots();

// Writes "orvelune: <message>" on the error stream and ends the process with
// status 2.
[[noreturn]] void fail(std::string_view message);

// Replaces the file in one step so that readers never see half of it.
ov_core::Result<void, std::string> write_output(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ov_app
