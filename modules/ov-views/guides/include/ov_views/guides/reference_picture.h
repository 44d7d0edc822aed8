// The reference guide's pictures: the chosen reference read, turned upright,
// scaled for display and measured, and the measurement every preview gets so
// that the two compare on equal terms.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_model/model/reference_texture.h"

class QImage;

namespace ov_views::shell::guides::reference {

// Encoded PNG bytes shared by the view and the frames that draw them. Equal
// bytes give equal identities.
struct SharedImage {
  std::vector<std::uint8_t> png;
  std::uint64_t identity = 0;
};
using Image = std::shared_ptr<const SharedImage>;

Image png_image(std::vector<std::uint8_t> bytes);

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The display copy fits 768 × 768, enlarging small pictures too.
PixelSize display_size(std::uint32_t width, std::uint32_t height);
// 192 wide and 8 to 192 high.
PixelSize measurement_size(std::uint32_t width, std::uint32_t height);

// Separable Lanczos (a = 3) over rows of RGBA bytes, columns first.
std::vector<std::uint8_t> resample_rgba(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                        PixelSize to);

// Premultiplied, so transparent areas measure as black.
std::optional<ov_model::ReferenceTexture> measure(const QImage& picture);

struct ReadReference {
  Image picture;  // the display copy
  ov_model::ReferenceTexture texture;
};
// On a background thread. The failure's text is the decoder's or the file
// system's; the window shows its own sentence instead.
ov_core::Result<ReadReference, std::string> read_reference(const std::filesystem::path& path);

}  // namespace ov_views::shell::guides::reference
