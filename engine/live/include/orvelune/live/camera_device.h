// Cameras through Video4Linux2: enumeration, and a small device interface
// that the camera source drives (so that a fake device can stand in for a
// real one in tests), with the choice of a pixel format we can convert and
// the conversion to BGRA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/media/pixel_buffer.h"

namespace orvelune::live {

struct OVLCameraDescription {
  std::string identifier;  // stable while the camera stays on its port
  std::string name;
  std::filesystem::path path;
  int width = 0;  // of the active format
  int height = 0;
};

// The video capture devices below `folder` (/dev), in node order.
std::vector<OVLCameraDescription> enumerateCameras(const std::filesystem::path& folder = "/dev");

struct OVLCameraFormat {
  std::uint32_t pixelFormat = 0;  // a V4L2 four-character code
  int width = 0;
  int height = 0;
  std::uint32_t bytesPerLine = 0;
  std::uint32_t imageBytes = 0;
};

class OVLCameraDevice {
 public:
  struct Buffer {
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    double timestamp = 0;  // host clock seconds; 0 when unknown
    int index = -1;
  };

  virtual ~OVLCameraDevice() = default;
  virtual std::vector<std::uint32_t> pixelFormats() = 0;
  virtual std::optional<OVLCameraFormat> format() = 0;
  // Asks for `format`, which then holds what the device chose. 0 or errno.
  virtual int setFormat(OVLCameraFormat& format) = 0;
  // The frame interval in seconds as numerator / denominator; none when the
  // device does not tell.
  virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> frameInterval() = 0;
  virtual int start() = 0;
  // The newest captured frame, waiting at most `timeoutMs`: 0, ETIMEDOUT,
  // or an errno value (ENODEV once the device is gone). Older frames ready
  // at the same time are given back unread.
  virtual int next(Buffer& buffer, int timeoutMs) = 0;
  virtual void release(const Buffer& buffer) = 0;
  virtual void stop() = 0;
};

// Opens a V4L2 capture node; none with the errno value in `error`.
std::unique_ptr<OVLCameraDevice> openV4L2Camera(const std::filesystem::path& path, int* error);

// Whether frames of that format can be turned into BGRA.
bool cameraFormatConvertible(std::uint32_t pixelFormat);
// The device's active format when it can be converted; else the first
// convertible format the device offers, at the active size. None when the
// device offers nothing convertible.
std::optional<OVLCameraFormat> negotiateCameraFormat(OVLCameraDevice& device);
// 1 / interval clamped to 5…240; 30 without a valid interval.
double cameraFrameRate(std::optional<std::pair<std::uint32_t, std::uint32_t>> interval);

// Turns camera frames of one format into BGRA pictures.
class OVLCameraConverter {
 public:
  explicit OVLCameraConverter(const OVLCameraFormat& format);
  ~OVLCameraConverter();
  OVLCameraConverter(const OVLCameraConverter&) = delete;
  OVLCameraConverter& operator=(const OVLCameraConverter&) = delete;

  // `out` must be BGRA8 of the format's size. False for a short or
  // undecodable frame.
  bool convert(const std::uint8_t* data, std::size_t bytes, media::PixelBuffer& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvelune::live
