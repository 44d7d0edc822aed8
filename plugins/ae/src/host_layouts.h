// The pixel layouts of host-memory worlds, and the copies between them and
// the engine's working layout (four floats a pixel: red, green, blue, alpha;
// rows packed one after the other). Values are carried as they are: no
// premultiplication either way.
#pragma once

#include <cstdint>
#include <optional>

#include "orvelune/ae/sdk.h"

namespace orvelune::ae {

enum class HostLayout : std::uint8_t {
  Argb8 = 0,    // After Effects 8-bit: 255 is 1.0
  Argb16 = 1,   // After Effects 16-bit: 32768 is 1.0
  Argb32f = 2,  // After Effects 32-bit float
  Bgra32f = 3,  // Premiere's 32-bit float
};

// The After Effects layout of a pixel format; none for any other format.
std::optional<HostLayout> afterEffectsLayout(PF_PixelFormat format);
std::uint32_t bytesPerPixel(HostLayout layout);

// Row y of `world` into row y of `pixels` (world width × 4 floats a row).
void unpack(const PF_LayerDef& world, HostLayout layout, float* pixels);
// The reverse; integer layouts clamp to 0 … 1 and write 0 for values that
// are not finite.
void pack(const float* pixels, HostLayout layout, PF_LayerDef& output);

// Output pixels the host can always use after a failed render: the source
// where it covers the output exactly, else transparent black.
void fallbackOutput(const PF_LayerDef* source, HostLayout layout, PF_LayerDef& output);

}  // namespace orvelune::ae
