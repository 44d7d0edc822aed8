// Reading a look file as text: a regular file of a few kilobytes in UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ov_core/result.h"
#include "ov_host/core.h"

namespace ov_model::model {

// Look files are a few kilobytes; anything far larger is not one.
inline constexpr std::size_t kMaxLookFileBytes = 4 * 1024 * 1024;

// The text, or why it cannot be read as a look file.
ov_core::Result<std::string, std::string> read_look_file(const std::filesystem::path& path);

// The look's values from look JSON, read as a session reads its values: a
// number too small for a double counts as zero and is then clamped into its
// parameter's range like any other value, rather than refusing the look.
// Every other fault refuses it with the look reader's message.
ov_core::Result<ov_host::core::Values, ov_host::core::CoreError> look_values(const ov_host::core::Core& core,
                                                                            std::string_view json);

}  // namespace ov_model::model
