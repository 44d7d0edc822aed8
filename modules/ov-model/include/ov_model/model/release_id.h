// The version text shown in About and Updates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ov_model::release_id {

// "<version> beta <n>" for a build identifier "beta.<n>" and a three-part
// version; none otherwise.
std::optional<std::string> labelled(std::string_view version, std::string_view build);
// The beta label when there is one, else the version.
std::string display_version(std::string_view version, std::string_view build);

}  // namespace ov_model::release_id
