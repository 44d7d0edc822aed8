// Still pictures read from files: the first picture of the file as 8-bit
// RGBA, as stored. Only the picture readers of the formats we know are used,
// each chosen by the file's signature (or, for Targa, which has none, its
// extension), so a file never reaches a reader that could open anything else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvelune::media {

// Rows from the top, width × 4 bytes each, alpha not premultiplied.
struct StillImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

struct StillImageRead {
  // The file is a picture of a format we read and holds at least one image.
  bool recognised = false;
  std::optional<StillImage> image;  // none when reading failed (see error)
  std::string error;
};

StillImageRead readStillImage(const std::filesystem::path& file);

}  // namespace orvelune::media
