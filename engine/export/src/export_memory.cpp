#include "orvelune/export/export_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "export_internal.h"

namespace orvelune::media::exporting {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Bytes a pixel of the movie costs in each holder, and what it holds.
// The decoder's frames: those its two threads and the frame read ahead
// keep, with their references, 4:2:0.
constexpr std::uint64_t kDecoderPixelBytes = 15;
constexpr std::uint64_t kDecoderBytes = 16 * kMiB;
// A frame on the GPU: the decoded 10-bit 4:2:0 picture and its half-float
// conversion, for the frame rendering and the one readied beside it; and
// the planes and staging buffers of the conversion under way.
constexpr std::uint64_t kConversionPixelBytes = 2 * (3 + 8) + (3 + 3);
// A frame read back, in the written format, per frame pending or being
// encoded; its texture only while it renders (and while it waits to be
// blended into the loop's end).
constexpr std::uint64_t kPendingWritten = 1;  // beside one rendering on each device
// The encoders' own pictures and state: ProRes slices at once; H.264 and
// HEVC keep their look-ahead and reference frames, fewer of them for
// large pictures (see the movie writer).
constexpr std::uint64_t kProResPixelBytes = 5;
constexpr std::uint64_t kH264PixelBytes = 120;
constexpr std::uint64_t kLeanH264PixelBytes = 75;
constexpr std::uint64_t kHevcPixelBytes = 130;
constexpr std::uint64_t kLeanHevcPixelBytes = 110;
constexpr std::uint64_t kEncoderBytes = 16 * kMiB;
// A past frame: the history ring's half-float copy.
constexpr std::uint64_t kPastFramePixelBytes = 8;
// The engine's pipelines still to build for the look, and the compiler's
// working memory as it builds them; the same for another device's engine,
// with the device itself.
constexpr std::uint64_t kCompileBytes = 120 * kMiB;
constexpr std::uint64_t kLaneEngineBytes = 120 * kMiB;
// A still's picture (half-float), its 16-bit host copy and the PNG's rows
// and compressed bytes.
constexpr std::uint64_t kStillPixelBytes = 8 + 8 + 10;

bool large(int width, int height) { return std::int64_t{width} * height > kLargePicturePixels; }

std::uint64_t encoderPixelBytes(OVLExportCodec codec, bool lean) {
  switch (codec) {
    case OVLExportCodec::H264: return lean ? kLeanH264PixelBytes : kH264PixelBytes;
    case OVLExportCodec::HEVC: return lean ? kLeanHevcPixelBytes : kHevcPixelBytes;
    case OVLExportCodec::ProRes422HQ:
    case OVLExportCodec::ProRes4444: break;
  }
  return kProResPixelBytes;
}

}  // namespace

std::uint64_t exportHoldings(const ExportMemoryNeeds& needs, std::size_t lanes) {
  const std::uint64_t pixels = std::uint64_t(std::max(needs.width, 0)) * std::uint64_t(std::max(needs.height, 0));
  const std::uint64_t written = pixels * std::uint64_t(bytesPerPixel(needs.written, 0));
  const std::uint64_t pending = lanes + kPendingWritten;
  const std::uint64_t textures = needs.loopBlend ? pending : lanes;
  std::uint64_t bytes = kCompileBytes + (lanes - 1) * kLaneEngineBytes;
  bytes += kDecoderBytes + pixels * kDecoderPixelBytes;
  bytes += lanes * pixels * kConversionPixelBytes;
  const std::uint64_t encoding = encoderDepth(needs.width, needs.height) + 1;
  bytes += (textures + pending + encoding) * written;
  bytes += kEncoderBytes + pixels * encoderPixelBytes(needs.codec, large(needs.width, needs.height));
  if (needs.pastFrames > 0) bytes += (needs.pastFrames + 1) * pixels * kPastFramePixelBytes;
  return bytes;
}

ExportMemoryPlan planExportMemory(const ExportMemoryNeeds& needs) {
  const auto left = [&](const ExportMemoryNeeds& counted, std::size_t lanes) -> std::uint64_t {
    const std::uint64_t taken = counted.resident + exportHoldings(counted, lanes);
    return taken < kExportPlannedBytes ? kExportPlannedBytes - taken : 0;
  };
  ExportMemoryPlan plan;
  plan.pastFrames = needs.pastFrames;
  if (needs.lanesHelp) {
    // Another device is worth its frames only while the look stays whole on both.
    const std::uint64_t each = left(needs, 2) / 2;
    if (each >= needs.frameBytes) {
      plan.lanes = 2;
      plan.frameBudget = each;
      return plan;
    }
  }
  ExportMemoryNeeds fewer = needs;
  while (fewer.pastFrames > 0 && left(fewer, 1) < kExportFewestFrameBytes) --fewer.pastFrames;
  plan.pastFrames = fewer.pastFrames;
  plan.pastFramesCut = fewer.pastFrames < needs.pastFrames;
  plan.frameBudget = std::max(left(fewer, 1), kExportFewestFrameBytes);
  return plan;
}

std::uint64_t stillFrameBudget(std::uint64_t resident, int width, int height) {
  const std::uint64_t pixels = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
  const std::uint64_t taken = resident + kCompileBytes + pixels * kStillPixelBytes;
  return std::max(taken < kExportPlannedBytes ? kExportPlannedBytes - taken : 0, kExportFewestFrameBytes);
}

std::size_t encoderDepth(int width, int height) { return large(width, height) ? 1 : FrameEncoder::kDepth; }

std::uint64_t residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (statm == nullptr) return 0;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
  std::fclose(statm);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (read != 2 || page <= 0) return 0;
  return std::uint64_t(resident) * std::uint64_t(page);
}

}  // namespace orvelune::media::exporting
