// Readers of the engine's output, recording and camera-install
// documents, by the same strict rules as the live and sound documents. The
// output-state and recording-state notifications are read by the same
// readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/host_error.h"
#include "ov_host/records.h"

namespace ov_host::media {

template <class T>
using ReadResult = ov_core::Result<T, std::string>;

ReadResult<OutputState> read_output_state(std::string_view text);
ReadResult<std::vector<OutputCapability>> read_output_capabilities(std::string_view text);
ReadResult<std::vector<Screen>> read_screens(std::string_view text);
ReadResult<RecordingState> read_recording_state(std::string_view text);
// A bare state name, or {"Failed": text}; the bare "Failed" lacks its text.
ReadResult<CameraInstallState> read_camera_install_state(std::string_view text);

// A refused media document as the host's read operations report it.
inline HostError invalid_media_snapshot(const std::string& description) {
  return {HostErrorKind::Internal, "invalid native media snapshot: " + description};
}
// The camera install state is reported with the reader's text alone.
inline HostError invalid_camera_install_state(const std::string& description) {
  return {HostErrorKind::Internal, description};
}

}  // namespace ov_host::media
