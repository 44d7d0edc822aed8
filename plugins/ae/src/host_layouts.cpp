/*
 * Copies pixels between host worlds and the engine's packed float rows, and fills an output
 * without a render. unpack and pack both go through a quadruple in alpha, red, green, blue order,
 * so a layout only decides how that quadruple is read or written. Host rows are found through
 * rowOf because they may be longer than their pixels. The float buffer has no such padding and
 * must hold width × height × 4 floats.
 */
#include "host_layouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvelune::ae {

namespace {

unsigned char* rowOf(const PF_LayerDef& world, A_long y) {
  // The 64-bit product cannot overflow for large worlds, and being signed it also steps backwards
  // when rowbytes is negative.
  return static_cast<unsigned char*>(world.data) + static_cast<std::int64_t>(y) * world.rowbytes;
}

template <class T>
T quantised(float c, float scale) {
  // Tested before the clamp, so infinities give 0 as well, not 1.
  const float clamped = std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
  // Adding 0.5 and truncating rounds to nearest: 0.5 × 255 + 0.5 = 128. An input of 1 gives 255.5
  // and so 255, never more.
  return static_cast<T>(std::fmaf(clamped, scale, 0.5f));
}

}  // namespace

std::optional<HostLayout> afterEffectsLayout(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB32: return HostLayout::Argb8;
    case PF_PixelFormat_ARGB64: return HostLayout::Argb16;
    case PF_PixelFormat_ARGB128: return HostLayout::Argb32f;
    default: return std::nullopt;
  }
}

std::uint32_t bytesPerPixel(HostLayout layout) {
  switch (layout) {
    case HostLayout::Argb8: return 4;
    case HostLayout::Argb16: return 8;
    case HostLayout::Argb32f:
    case HostLayout::Bgra32f: return 16;
  }
  return 0;
}

void unpack(const PF_LayerDef& world, HostLayout layout, float* pixels) {
  // Also keeps a negative width from turning into a huge size_t below.
  if (world.width < 1 || world.height < 1 || !world.data) return;
  const auto width = static_cast<std::size_t>(world.width);
  for (A_long y = 0; y < world.height; ++y) {
    const unsigned char* row = rowOf(world, y);
    float* out = pixels + static_cast<std::size_t>(y) * width * 4;
    for (std::size_t x = 0; x < width; ++x, out += 4) {
      float argb[4] = {};
      switch (layout) {
        case HostLayout::Argb8:
          for (int c = 0; c < 4; ++c) argb[c] = row[x * 4 + c] / 255.0f;
          break;
        case HostLayout::Argb16: {
          std::uint16_t v[4];
          // Copied out because the row's bytes need not be aligned for 16-bit access.
          std::memcpy(v, row + x * 8, sizeof v);
          // 16384 becomes 0.5. Values above 32768 are kept as floats above 1.
          for (int c = 0; c < 4; ++c) argb[c] = v[c] * (1.0f / 32768.0f);
          break;
        }
        case HostLayout::Argb32f:
          std::memcpy(argb, row + x * 16, sizeof argb);
          break;
        case HostLayout::Bgra32f: {
          float bgra[4];
          std::memcpy(bgra, row + x * 16, sizeof bgra);
          argb[0] = bgra[3];
          argb[1] = bgra[2];
          argb[2] = bgra[1];
          argb[3] = bgra[0];
          break;
        }
      }
      out[0] = argb[1];
      out[1] = argb[2];
      out[2] = argb[3];
      out[3] = argb[0];
    }
  }
}

void pack(const float* pixels, HostLayout layout, PF_LayerDef& output) {
  if (output.width < 1 || output.height < 1 || !output.data) return;
  const auto width = static_cast<std::size_t>(output.width);
  for (A_long y = 0; y < output.height; ++y) {
    unsigned char* row = rowOf(output, y);
    const float* in = pixels + static_cast<std::size_t>(y) * width * 4;
    for (std::size_t x = 0; x < width; ++x, in += 4) {
      const float argb[4] = {in[3], in[0], in[1], in[2]};
      switch (layout) {
        case HostLayout::Argb8:
          for (int c = 0; c < 4; ++c) row[x * 4 + c] = quantised<std::uint8_t>(argb[c], 255.0f);
          break;
        case HostLayout::Argb16: {
          std::uint16_t v[4];
          for (int c = 0; c < 4; ++c) v[c] = quantised<std::uint16_t>(argb[c], 32768.0f);
          std::memcpy(row + x * 8, v, sizeof v);
          break;
        }
        case HostLayout::Argb32f:
          // Float layouts are not clamped: negative values, values above 1 and NaN reach the host
          // as they are.
          std::memcpy(row + x * 16, argb, sizeof argb);
          break;
        case HostLayout::Bgra32f: {
          const float bgra[4] = {in[2], in[1], in[0], in[3]};
          std::memcpy(row + x * 16, bgra, sizeof bgra);
          break;
        }
      }
    }
  }
}

void fallbackOutput(const PF_LayerDef* source, HostLayout layout, PF_LayerDef& output) {
  if (output.width < 1 || output.height < 1 || !output.data) return;
  const std::size_t rowLength = static_cast<std::size_t>(output.width) * bytesPerPixel(layout);
  // The origins must match as well as the sizes, or row y of the source would show a different
  // part of the image.
  const bool covers = source && source->data && source->width == output.width && source->height == output.height &&
                      source->origin_x == output.origin_x && source->origin_y == output.origin_y;
  for (A_long y = 0; y < output.height; ++y) {
    if (covers) {
      // memmove, unlike memcpy, allows the source and output to share memory. Only the pixels are
      // copied, not the row padding.
      std::memmove(rowOf(output, y), rowOf(*source, y), rowLength);
    } else {
      std::memset(rowOf(output, y), 0, rowLength);
    }
  }
}

}  // namespace orvelune::ae
