// Still pictures in and out through OpenImageIO.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvelune::tools {

struct StillImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> pixels;  // RGBA, rows from the top, sRGB-encoded
};

// Any picture OpenImageIO reads (PNG, JPEG, TIFF, OpenEXR …). Grey pictures
// become RGB, a missing alpha is 1, and pictures stored in linear light
// (OpenEXR, HDR) are encoded to sRGB. False with `error` set on failure.
bool readStill(const std::filesystem::path& path, StillImage& image, std::string& error);

// A 16-bit RGBA PNG, whatever the file's name says.
bool writePng16(const std::filesystem::path& path, const StillImage& image, std::string& error);

}  // namespace orvelune::tools
