// File paths as the model shows and keeps them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ov_model::model {

// The last component of `path` when it is a normal name ("a/b.orvelune" gives
// "b.orvelune"), otherwise the whole path; invalid UTF-8 replaced.
std::string file_name(const std::filesystem::path& path);

// A path that enters the model from outside, made absolute against the
// current folder so that the session never holds one relative to wherever
// the program happened to start; none for an empty path.
std::optional<std::filesystem::path> absolute_path(std::string_view text);

inline constexpr std::string_view kEmptyPath = "The file path is empty";

}  // namespace ov_model::model
