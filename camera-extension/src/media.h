// The picture types the camera passes around: pictures in host memory, the
// descriptions of their formats, and samples with their timing. Pictures are
// never changed once made, so they are shared, not copied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orvelune::camera {

inline constexpr std::uint32_t kPixelFormatBGRA = 0x42475241;  // 'BGRA'

// A rational time in seconds (value / timescale); invalid without a timescale.
struct MediaTime {
  std::int64_t value = 0;
  std::int32_t timescale = 0;

  bool valid() const { return timescale > 0; }
  static MediaTime nanoseconds(std::uint64_t nanoseconds) { return {std::int64_t(nanoseconds), 1'000'000'000}; }
  bool operator==(const MediaTime&) const = default;
};

// A picture in host memory: `pixelFormat` pixels, rows `bytesPerRow` apart.
struct PixelBuffer {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytesPerRow = 0;
  std::uint32_t pixelFormat = kPixelFormatBGRA;
  std::vector<std::uint8_t> bytes;

  // A cleared BGRA picture, or null for an empty size.
  static std::shared_ptr<PixelBuffer> create(std::uint32_t width, std::uint32_t height);
  std::uint8_t* row(std::uint32_t y) { return bytes.data() + std::size_t(y) * bytesPerRow; }
  const std::uint8_t* row(std::uint32_t y) const { return bytes.data() + std::size_t(y) * bytesPerRow; }
};
using PixelBufferRef = std::shared_ptr<const PixelBuffer>;

struct VideoFormatDescription {
  std::uint32_t mediaSubType = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};
using FormatDescriptionRef = std::shared_ptr<const VideoFormatDescription>;

// Null for an empty size.
FormatDescriptionRef videoFormatDescription(std::uint32_t mediaSubType, std::int32_t width, std::int32_t height);
// The description of a picture's format; null without a picture.
FormatDescriptionRef formatDescriptionForImageBuffer(const PixelBufferRef& picture);
bool formatDescriptionMatchesImageBuffer(const FormatDescriptionRef& format, const PixelBufferRef& picture);

struct SampleTiming {
  MediaTime duration;
  MediaTime presentationTime;
  MediaTime decodeTime;
};

struct SampleBuffer {
  PixelBufferRef imageBuffer;
  FormatDescriptionRef format;
  SampleTiming timing;
};

// A ready sample of `picture`; none without a picture or when `format` does
// not describe it.
std::optional<SampleBuffer> readySampleBuffer(const PixelBufferRef& picture, const FormatDescriptionRef& format,
                                              const SampleTiming& timing);

}  // namespace orvelune::camera
