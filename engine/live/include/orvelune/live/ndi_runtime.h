// The NDI runtime, loaded at run time when it is installed. The runtime is
// an outside library; these are our own declarations of the six functions
// the network-video output uses and of the records they take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvelune::live::ndi {

struct SendCreate {
  const char* p_ndi_name;
  const char* p_groups;
  bool clock_video;
  bool clock_audio;
};

inline constexpr std::uint32_t kFourCCUYVY = 'U' | ('Y' << 8) | ('V' << 16) | (std::uint32_t('Y') << 24);
inline constexpr int kFrameFormatProgressive = 1;
// Asks the runtime to make the timecode up itself.
inline constexpr std::int64_t kSynthesizeTimecode = INT64_MAX;

struct VideoFrameV2 {
  int xres;
  int yres;
  std::uint32_t FourCC;
  int frame_rate_N;
  int frame_rate_D;
  float picture_aspect_ratio;
  int frame_format_type;
  std::int64_t timecode;
  std::uint8_t* p_data;
  int line_stride_in_bytes;
  const char* p_metadata;
  std::int64_t timestamp;
};
static_assert(offsetof(VideoFrameV2, frame_format_type) == 24);
static_assert(offsetof(VideoFrameV2, timecode) == 32);
static_assert(offsetof(VideoFrameV2, p_data) == 40);
static_assert(offsetof(VideoFrameV2, line_stride_in_bytes) == 48);
static_assert(offsetof(VideoFrameV2, p_metadata) == 56);
static_assert(sizeof(VideoFrameV2) == 72);

struct Tally {
  bool on_program;
  bool on_preview;
};

using Sender = void*;

// The runtime's functions, in the order they are looked up.
struct Api {
  bool (*initialize)() = nullptr;
  Sender (*send_create)(const SendCreate*) = nullptr;
  void (*send_destroy)(Sender) = nullptr;
  void (*send_send_video_async_v2)(Sender, const VideoFrameV2*) = nullptr;
  int (*send_get_no_connections)(Sender, std::uint32_t timeoutMs) = nullptr;
  bool (*send_get_tally)(Sender, Tally*, std::uint32_t timeoutMs) = nullptr;
  std::string libraryPath;  // the real path of the loaded library
};

// Where the runtime is looked for, in order: $ORVELUNE_NDI_LIBRARY,
// $NDI_RUNTIME_DIR_V6/libndi.so.6, then the usual library folders.
std::vector<std::string> candidatePaths();

// Loads the first candidate that exists, is trustworthy (a regular file
// owned by root or this user and writable by nobody else) and has all six
// functions, then initialises it. Each refusal is logged. Not cached.
std::optional<Api> load(const std::vector<std::string>& candidates);

// The runtime of this process: loaded on first use, kept for the life of
// the process; null when it is not available.
const Api* api();

}  // namespace orvelune::live::ndi
