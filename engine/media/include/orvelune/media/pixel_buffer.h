// Pictures in host memory: the formats that decoders, converters and the
// texture cache exchange, each with a row stride per plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvelune::media {

// Four-character codes, first character in the high byte.
constexpr std::uint32_t fourCC(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

// Any code can be carried; only the named ones can be allocated.
enum class PixelFormat : std::uint32_t {
  BGRA8 = fourCC("BGRA"),            // 8-bit B, G, R, A
  RGBA16Float = fourCC("RGhA"),      // half-float R, G, B, A
  RGBA16 = fourCC("l64r"),           // 16-bit little-endian R, G, B, A
  YCbCr420Video10 = fourCC("x420"),  // 10-bit 4:2:0 video range: a luma plane and an
                                     // interleaved CbCr plane of half size, samples in
                                     // the high 10 bits of 16-bit little-endian words
};

// Colour description carried with a picture (ITU-T H.273 code points;
// 2 means unspecified).
struct ColorTags {
  std::uint8_t primaries = 2;
  std::uint8_t transfer = 2;
  std::uint8_t matrix = 2;
  bool operator==(const ColorTags&) const = default;
};
inline constexpr ColorTags kRec709Tags{1, 1, 1};

// Width and height are limited so that hostile sizes cannot overflow the
// allocation arithmetic.
inline constexpr int kMaxPixelBufferDimension = 16384;

int planeCount(PixelFormat format);  // 0 for a format that cannot be allocated
int bytesPerPixel(PixelFormat format, int plane);
int planeWidth(PixelFormat format, int width, int plane);
int planeHeight(PixelFormat format, int height, int plane);

class PixelBuffer {
 public:
  // None for an unknown format, a size below 1 or above the limit, or when
  // memory runs out. x420 sizes may be odd: chroma planes round up.
  static std::shared_ptr<PixelBuffer> create(PixelFormat format, int width, int height);

  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  ~PixelBuffer();

  PixelFormat format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int planeCount() const;
  int planeWidth(int plane) const;
  int planeHeight(int plane) const;
  std::size_t bytesPerRow(int plane) const;
  std::uint8_t* planeData(int plane);
  const std::uint8_t* planeData(int plane) const;
  std::uint8_t* row(int plane, int y) { return planeData(plane) + std::size_t(y) * bytesPerRow(plane); }
  const std::uint8_t* row(int plane, int y) const {
    return planeData(plane) + std::size_t(y) * bytesPerRow(plane);
  }

  ColorTags colorTags() const { return tags_; }
  void setColorTags(ColorTags tags) { tags_ = tags; }

 private:
  friend class PixelBufferPool;
  PixelBuffer() = default;
  static std::unique_ptr<PixelBuffer> allocate(PixelFormat format, int width, int height);

  PixelFormat format_ = PixelFormat::BGRA8;
  int width_ = 0;
  int height_ = 0;
  std::uint8_t* storage_ = nullptr;
  std::size_t offsets_[2] = {0, 0};
  std::size_t strides_[2] = {0, 0};
  ColorTags tags_;
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

// Pictures of more pixels than 1080p, of which every copy held costs tens of
// megabytes: the decoder keeps fewer ahead and the H.264 and HEVC encoders
// fewer in their threads and look-ahead.
inline constexpr std::int64_t kLargePicturePixels = std::int64_t{1920} * 1080;

// Buffers of one format and size, recycled when their last user lets go.
// Buffers may outlive the pool; they are then simply freed.
class PixelBufferPool {
 public:
  static std::shared_ptr<PixelBufferPool> create(PixelFormat format, int width, int height,
                                                 std::size_t maxIdle = 4);
  ~PixelBufferPool();

  PixelFormat format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t idleCount() const;

  // An idle buffer or a new one (none when memory runs out). Tags are reset.
  PixelBufferRef makeBuffer();

 private:
  struct State;
  PixelBufferPool(PixelFormat format, int width, int height, std::shared_ptr<State> state);

  PixelFormat format_;
  int width_;
  int height_;
  std::shared_ptr<State> state_;
};

}  // namespace orvelune::media
