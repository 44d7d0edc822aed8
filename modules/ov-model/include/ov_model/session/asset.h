// References to media files: the absolute path where the file was, and the
// path relative to the session file's folder, so that a session folder moved
// together with its media still finds them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ov_model::session {

struct Asset {
  std::string path;                          // absolute, normalised
  std::optional<std::string> relative_path;  // only for a file inside the session's folder

  // The reference for `file`, saved in the session file `session_file` if any.
  static Asset create(const std::filesystem::path& file,
                      const std::optional<std::filesystem::path>& session_file);

  // Where the file is now: the relative path when it leads to an existing
  // file (also written with backslashes), else the stored absolute path.
  std::filesystem::path resolved(const std::optional<std::filesystem::path>& session_file) const;

  bool operator==(const Asset&) const = default;
};

// Lexical normalisation: drops ".", resolves ".." against what precedes it,
// collapses separators; never touches the file system.
std::filesystem::path standardized(const std::filesystem::path& path);

// Absolute on this system or on the other one a session may come from
// (drive and network paths).
bool is_absolute_asset_path(std::string_view text);

// Relative and never leaving the session's folder.
bool is_relative_asset_path(std::string_view text);

// Path bytes as text, invalid UTF-8 replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace ov_model::session
