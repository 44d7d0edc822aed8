// A still picture through a look, rendered by the engine as a playback of
// that one picture.
#pragma once

#include <memory>
#include <string>

#include "orvelune/look.h"
#include "still_image.h"

namespace orvelune::gpu {
class CommandQueue;
class Engine;
}  // namespace orvelune::gpu

namespace orvelune::tools {

class StillRenderer {
 public:
  // Builds every pipeline once; null with `error` set when there is no
  // device or a kernel cannot be built.
  static std::unique_ptr<StillRenderer> create(std::string& error);
  ~StillRenderer();
  StillRenderer(const StillRenderer&) = delete;
  StillRenderer& operator=(const StillRenderer&) = delete;

  // Frames 0 … frames − 1 of a 30 fps playback of `in` through `look`, all
  // with one feedback state so that feedback builds up as it would on
  // screen; `out` holds the last frame. False with the engine's error.
  bool render(const CRTParameters& look, const StillImage& in, int frames, StillImage& out,
              std::string& error);

 private:
  StillRenderer(std::unique_ptr<gpu::Engine> engine, std::shared_ptr<gpu::CommandQueue> queue);

  std::unique_ptr<gpu::Engine> engine_;
  std::shared_ptr<gpu::CommandQueue> queue_;
};

}  // namespace orvelune::tools
