// What the camera publishes about itself. The device identifier is the one
// the application looks for.
#pragma once

#include <cstdint>

#include "media.h"
#include "orvelune/camera_stream.h"

namespace orvelune::camera {

inline constexpr char kManufacturer[] = "Quillfen";
inline constexpr char kDeviceName[] = "Orvelune";
inline constexpr char kDeviceModel[] = "Orvelune Virtual Camera";
inline constexpr std::uint32_t kTransportTypeVirtual = 0x76697274;  // 'virt'
// Taken from the shared header rather than spelled again, so both sides change together.
inline constexpr const char* kDeviceIdentifier = camera_stream::kDeviceIdentifier;
inline constexpr char kOutputStreamName[] = "Orvelune";
inline constexpr char kOutputStreamIdentifier[] = "3B9F6E21-8D4C-4A57-B0E3-71C2D95A4F18";
inline constexpr char kInputStreamName[] = "Orvelune Input";
inline constexpr char kInputStreamIdentifier[] = "C6A1D7E4-2F58-4B93-8E0D-5B34F1A96C27";
inline constexpr char kFrameQueueLabel[] = "studio.quillfen.orvelune.camera.frames";
inline constexpr char kErrorDomain[] = "studio.quillfen.orvelune.camera";

// LoopbackSource::open asks for this size first, in rows of 1920 * 4 = 7,680 bytes; its refusal
// message spells the size out, so change both together.
inline constexpr std::int32_t kStreamWidth = 1920;
inline constexpr std::int32_t kStreamHeight = 1080;
// Kept as a fraction: three frames make exactly 100,000,000 ns, where three rounded steps of
// 33,333,333 would make 99,999,999.
inline constexpr MediaTime kFrameDuration{1, 30};

}  // namespace orvelune::camera
