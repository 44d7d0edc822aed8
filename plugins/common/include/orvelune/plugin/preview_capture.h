// A small, recent copy of the picture entering an effect instance, so that
// the look browser can preview looks on the user's own footage. Taken from
// the frames the host renders, at most every 0.3 seconds and at most 768
// pixels on the longer edge, while the effect's controls are open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "orvelune/plugin/host_image.h"
#include "orvelune/plugin/preview_frame.h"

namespace orvelune::plugin {

inline constexpr std::uint32_t kLookPreviewEdge = 768;

// The preview size of a W × H picture: the longer edge at most 768, each
// side at least 1.
std::pair<std::uint32_t, std::uint32_t> lookPreviewSize(std::uint32_t width, std::uint32_t height);

// A preview of an RGBA float host image by nearest-pixel sampling, the top
// row first; empty when the image cannot be read.
std::shared_ptr<const LookPreviewFrame> copyLookPreviewFrame(const gpu::HostImage& image, gpu::FrameClock clock,
                                                             std::shared_ptr<const AudioTrack> audio);

class LookPreviewCapture {
 public:
  // Monotonic nanoseconds; tests pass their own.
  using Clock = std::function<std::int64_t()>;

  explicit LookPreviewCapture(Clock clock = {});

  void setActive(bool active);
  // Forgets the frame; a capture under way is discarded when it ends, and
  // the next render may capture at once.
  void clear();
  std::shared_ptr<const LookPreviewFrame> latest() const;
  // Offers the source of a frame being rendered from host memory.
  void captureHost(const gpu::HostImage& image, gpu::FrameClock clock, std::shared_ptr<const AudioTrack> audio);

  struct State {
    std::mutex mutex;
    bool active = false;
    bool busy = false;
    std::uint64_t generation = 0;
    std::int64_t lastStart = 0;
    std::shared_ptr<const LookPreviewFrame> latestFrame;

    // Publishes `frame` when it is not empty and still of the current
    // generation; ends the capture either way.
    void finish(std::shared_ptr<const LookPreviewFrame> frame, std::uint64_t generation);
  };

 private:
  // The generation of a capture that may start now, or none.
  std::optional<std::uint64_t> start();

  std::shared_ptr<State> state_;
  Clock clock_;
};

}  // namespace orvelune::plugin
