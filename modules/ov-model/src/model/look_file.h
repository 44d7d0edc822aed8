// Reading a look file as text: a regular file of a few kilobytes in UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include "ov_core/result.h"

namespace ov_model::model {

// Look files are a few kilobytes; anything far larger is not one.
inline constexpr std::size_t kMaxLookFileBytes = 4 * 1024 * 1024;

// The text, or why it cannot be read as a look file.
ov_core::Result<std::string, std::string> read_look_file(const std::filesystem::path& path);

}  // namespace ov_model::model
