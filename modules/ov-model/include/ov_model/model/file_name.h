// The short name of a file that messages show.
#pragma once

#include <filesystem>
#include <string>

namespace ov_model::model {

// The last component of `path` when it is a normal name ("a/b.orvelune" gives
// "b.orvelune"), otherwise the whole path; invalid UTF-8 replaced.
std::string file_name(const std::filesystem::path& path);

}  // namespace ov_model::model
