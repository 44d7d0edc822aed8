// Command-line values the developer tools share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orvelune::tools {

// "WxH" with both sides from 1 to 16384.
bool parseSize(std::string_view text, std::uint32_t& width, std::uint32_t& height);

// A whole number from `minimum` to `maximum`.
bool parseCount(std::string_view text, int minimum, int maximum, int& count);

// Whether the path ends in ".png", in any case.
bool hasPngExtension(const std::filesystem::path& path);

}  // namespace orvelune::tools
