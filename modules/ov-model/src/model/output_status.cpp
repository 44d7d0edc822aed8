/*
 * Turns output states into short status texts, and builds the configuration that switches one
 * output on or off while keeping its other settings. In the status functions the order of the
 * checks sets the priority, since the first that applies is the one shown.
 */
#include "ov_model/model/output_status.h"

#include <charconv>

namespace ov_model {

std::string ndi_status(const ov_host::NdiState& ndi, bool runtime_available) {
  if (!ndi.enabled) return runtime_available ? "Off" : "NDI Runtime not installed";
  // A problem outranks the connection count, so receivers still counted do not hide it.
  if (ndi.problem) return *ndi.problem;
  if (ndi.connections == 0) return "Waiting for a receiver";
  return "Sending to " + std::to_string(ndi.connections) + (ndi.on_program ? " \u00b7 on air" : "");
}

std::string frame_share_status(const ov_host::FrameShareState& share) {
  if (!share.enabled) return "Off";
  return share.has_clients ? "Sending" : "Waiting for an app";
}

std::string camera_status(const ov_host::CameraState& camera, const ov_host::CameraInstallState& install) {
  if (!camera.enabled) return "Off";
  using Kind = ov_host::CameraInstallState::Kind;
  // Installation comes before the connection: every kind except Installed returns its own text,
  // and only then do the camera's own flags matter.
  switch (install.kind) {
    case Kind::Unavailable: return "Not in this build";
    case Kind::NotInstalled:
    case Kind::Installing: return "Installing\u2026";
    case Kind::NeedsApproval: return "Approve in System Settings";
    case Kind::MoveToApplications: return "Move Orvelune to Applications";
    case Kind::Failed: return install.message;
    case Kind::Installed: break;
  }
  if (camera.connected) return "Sending";
  return camera.device_found ? "Connecting\u2026" : "Starting the camera\u2026";
}

std::string display_status(const ov_host::DisplayState& display, std::span<const ov_host::Screen> screens) {
  if (!display.enabled) return "Off";
  const std::string& active = display.active_screen_id;
  // An output can be enabled with no active screen; an empty id and "0" both mean that.
  if (active.empty() || active == "0") return "Display not connected";
  for (const ov_host::Screen& screen : screens)
    if (screen.id == active) return "Showing on " + screen.name;
  // The active id is not in the given list, so there is no name to show.
  return "Showing on a display";
}

// Copies only the fields the kind uses; the others keep the defaults of OutputConfig.
ov_host::OutputConfig output_config(const ov_host::OutputState& state, ov_host::OutputKind kind, bool enabled) {
  ov_host::OutputConfig config;
  config.kind = kind;
  config.enabled = enabled;
  switch (kind) {
    case ov_host::OutputKind::FrameShare: break;
    case ov_host::OutputKind::Ndi: config.ndi_name = state.ndi.name; break;
    case ov_host::OutputKind::VirtualCamera: config.fit = state.camera.fit; break;
    case ov_host::OutputKind::Display:
      config.screen_id = state.display.screen_id;
      config.fit = state.display.fit;
      break;
  }
  return config;
}

// Parses a whole signed decimal number, with 0 for anything else: "+5" gives 5, while "+-5", "5x",
// empty text and overflow give 0.
std::int64_t screen_number(std::string_view id) {
  // from_chars accepts a minus but no plus, so the plus is removed by hand.
  if (id.starts_with('+')) {
    id.remove_prefix(1);
    if (id.starts_with('-')) return 0;  // one sign at most
  }
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  if (id.empty() || error != std::errc() || end != id.data() + id.size()) return 0;
  return number;
}

}  // namespace ov_model
