// A small picture of an effect's input, shown and rendered by the look
// browser: RGBA floats, the top row first, with the time it was taken at.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "orvelune/gpu/render_request.h"
#include "orvelune/plan/frame_plan.h"

namespace orvelune {
struct AudioTrack;
}

namespace orvelune::plugin {

struct LookPreviewFrame {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::vector<float> pixels;  // width × height × 4
  gpu::FrameClock clock;
  ColorEncoding encoding = 0;
  std::shared_ptr<const AudioTrack> audio;
};

}  // namespace orvelune::plugin
