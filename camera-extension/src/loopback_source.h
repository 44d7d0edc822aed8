// The output stream's transport through a loopback video device (the
// v4l2loopback module): what is written to the device's output side is what
// video-call programs capture from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "extension.h"

namespace orvelune::camera {

// The first /dev/video* device whose driver is the loopback module and that
// takes output; none when there is no such device.
std::optional<std::filesystem::path> findLoopbackDevice();

class LoopbackSource final : public SourceTransport {
 public:
  explicit LoopbackSource(std::filesystem::path device);
  ~LoopbackSource() override;

  // Opening an open device keeps it.
  std::optional<Error> open() override;
  // Sets the device's format when the picture's differs, then writes it.
  void send(const SampleBuffer& sample, std::uint64_t hostTimeNanoseconds) override;
  void close() override;

 private:
  bool setFormat(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerRow);

  std::filesystem::path device_;
  int fd_ = -1;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t bytesPerRow_ = 0;
  bool reportedFailure_ = false;
};

}  // namespace orvelune::camera
