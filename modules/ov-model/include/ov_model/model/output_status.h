// The one-line state of each live output, as the Setup window and the
// agents' status report show it, and the switch of one output that keeps its
// other settings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ov_host/records.h"

namespace ov_model {

std::string ndi_status(const ov_host::NdiState& ndi, bool runtime_available);
std::string camera_status(const ov_host::CameraState& camera, const ov_host::CameraInstallState& install);
std::string display_status(const ov_host::DisplayState& display, std::span<const ov_host::Screen> screens);
std::string frame_share_status(const ov_host::FrameShareState& share);

// `kind` switched on or off with the settings it has now.
ov_host::OutputConfig output_config(const ov_host::OutputState& state, ov_host::OutputKind kind, bool enabled);

// A display's screen identifier as a stored number: signed decimal with an
// optional sign; anything else, or a number out of range, is 0.
std::int64_t screen_number(std::string_view id);

}  // namespace ov_model
