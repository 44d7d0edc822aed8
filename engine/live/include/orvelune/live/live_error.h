// Errors of the live sources: one domain, code 1, the message shown to the
// user as it is.
#pragma once

#include <string>

namespace orvelune::live {

inline constexpr char kLiveErrorDomain[] = "studio.quillfen.orvelune.live";

struct OVLLiveError {
  std::string domain;
  long code = 0;
  std::string message;
};

inline OVLLiveError liveError(std::string message) { return {kLiveErrorDomain, 1, std::move(message)}; }

// The texts of the errors and of the end notices.
namespace message {
inline constexpr char kCameraGone[] = "That camera is no longer connected.";
inline constexpr char kCameraNotAllowed[] =
    "Orvelune isn't allowed to use the camera. Allow it by adding your user to the video group.";
inline constexpr char kCameraInUse[] = "The camera is in use or can't be opened.";
inline constexpr char kCameraUnreadable[] = "The camera's video can't be read.";
inline constexpr char kScreenGone[] = "That screen or window is no longer available.";
inline constexpr char kServerGone[] = "That frame-sharing stream is no longer available.";
inline constexpr char kServerUnreachable[] = "Couldn't connect to that frame-sharing stream.";
inline constexpr char kCameraDisconnected[] = "The camera was disconnected.";
inline constexpr char kServerClosed[] = "The frame-sharing stream closed.";
inline constexpr char kScreenCaptureStopped[] = "Screen capture stopped.";
}  // namespace message

}  // namespace orvelune::live
