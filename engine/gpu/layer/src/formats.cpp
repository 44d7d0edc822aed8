/*
 * Describes pixel formats for the rest of the layer and looks up shader metadata by key. The three
 * format functions are switches over the same enumerators, so a new format has to be added to each
 * of them. The two lookups scan their lists from the front and hand back a pointer to the entry
 * itself, or null when nothing matches.
 */
#include "orvelune/gpu/formats.h"

#include <cstring>

#include "orvelune/gpu/shader_library.h"

namespace orvelune::gpu {

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// missing here. Invalid and values matching no case end at the final false.
bool isPixelFormat(std::uint64_t value) {
  switch (static_cast<PixelFormat>(value)) {
    case PixelFormat::R16Unorm:
    case PixelFormat::R32Float:
    case PixelFormat::RG16Unorm:
    case PixelFormat::RGBA8Unorm:
    case PixelFormat::BGRA8Unorm:
    case PixelFormat::RG32Float:
    case PixelFormat::RGBA16Unorm:
    case PixelFormat::RGBA16Float:
    case PixelFormat::RGBA32Float:
      return true;
    case PixelFormat::Invalid:
      break;
  }
  return false;
}

// Zero marks a format without a size, so check for it before dividing by the result. RGBA16Float
// has four channels of 2 bytes, 8 in all, so a row of 100 pixels takes 800 bytes.
std::uint32_t bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::R16Unorm: return 2;
    case PixelFormat::R32Float: return 4;
    case PixelFormat::RG16Unorm: return 4;
    case PixelFormat::RGBA8Unorm: return 4;
    case PixelFormat::BGRA8Unorm: return 4;
    case PixelFormat::RG32Float: return 8;
    case PixelFormat::RGBA16Unorm: return 8;
    case PixelFormat::RGBA16Float: return 8;
    case PixelFormat::RGBA32Float: return 16;
    case PixelFormat::Invalid: break;
  }
  return 0;
}

const char* pixelFormatName(PixelFormat format) {
  switch (format) {
    case PixelFormat::R16Unorm: return "R16Unorm";
    case PixelFormat::R32Float: return "R32Float";
    case PixelFormat::RG16Unorm: return "RG16Unorm";
    case PixelFormat::RGBA8Unorm: return "RGBA8Unorm";
    case PixelFormat::BGRA8Unorm: return "BGRA8Unorm";
    case PixelFormat::RG32Float: return "RG32Float";
    case PixelFormat::RGBA16Unorm: return "RGBA16Unorm";
    case PixelFormat::RGBA16Float: return "RGBA16Float";
    case PixelFormat::RGBA32Float: return "RGBA32Float";
    case PixelFormat::Invalid: break;
  }
  return "Invalid";
}

// Compares binding numbers, not positions in the list, so gaps and any order are fine. With
// duplicates the first one wins.
const ShaderBinding* ShaderFunction::findBinding(std::uint32_t binding) const {
  for (const auto& b : bindingList()) {
    if (b.binding == binding) return &b;
  }
  return nullptr;
}

const ShaderFunction* ShaderLibrary::find(std::string_view name) const {
  for (const auto& f : functions()) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

}  // namespace orvelune::gpu
