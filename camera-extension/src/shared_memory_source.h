// The output stream's transport where no loopback video device exists: the
// camera's own source stream file (orvelune/camera_stream.h), owner-only,
// which the user's other programs map and read.
#pragma once

#include <memory>
#include <string>

#include "extension.h"
#include "orvelune/camera_stream.h"

namespace orvelune::camera {

class SharedMemorySource final : public SourceTransport {
 public:
  explicit SharedMemorySource(std::string path = camera_stream::sourceStreamPath());
  ~SharedMemorySource() override;

  std::optional<Error> open() override;
  // Publishes the sample as the newest frame. A picture that does not fit a
  // slot is not sent.
  void send(const SampleBuffer& sample, std::uint64_t hostTimeNanoseconds) override;
  void close() override;

 private:
  std::string path_;
  camera_stream::Mapping mapping_;
  ino_t inode_ = 0;
  // The picture each slot holds now: the same picture again (the card, a
  // still) is not copied again.
  std::weak_ptr<const PixelBuffer> held_[camera_stream::kCapacity];
};

}  // namespace orvelune::camera
