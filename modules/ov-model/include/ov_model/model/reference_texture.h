// The texture of a reference picture: how much detail it has across, down
// and at the finest scale, relative to its contrast, and how colourful it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ov_model {

struct ReferenceTexture {
  double horizontal_detail = 0;
  double vertical_detail = 0;
  double fine_detail = 0;
  double colourfulness = 0;

  // Rows of RGBA bytes, top to bottom; alpha is not read. None unless the
  // picture is at least 3 × 3 and the byte count is exactly width × height × 4.
  static std::optional<ReferenceTexture> measure_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                      std::uint32_t height);
};

}  // namespace ov_model
