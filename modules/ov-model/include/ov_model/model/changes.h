// The change flags Model::dispatch returns; the model host emits one change
// event per set bit.
#pragma once

#include <cstdint>

namespace ov_model::changes {

using Changes = std::uint32_t;

inline constexpr Changes PARAMETERS = 0x1;
inline constexpr Changes LOOK = 0x2;
inline constexpr Changes SESSION = 0x4;
inline constexpr Changes LIBRARY = 0x8;
inline constexpr Changes PERFORMANCE = 0x10;
inline constexpr Changes TRANSPORT = 0x20;
inline constexpr Changes INTERFACE = 0x40;
inline constexpr Changes SERVICES = 0x100;
inline constexpr Changes MEDIA = 0x200;
inline constexpr Changes HISTORY = 0x400;
inline constexpr Changes ZOOM = 0x800;
inline constexpr Changes TEXTS = 0x1000;
inline constexpr Changes RENDER_QUEUE = 0x2000;
inline constexpr Changes FRAME_STATISTICS = 0x100000;

// The bits whose change the renderer sees.
inline constexpr Changes PUBLISH_MASK = PARAMETERS | LOOK | PERFORMANCE | MEDIA;

}  // namespace ov_model::changes
