// What a frame's working textures weigh, and the plan that keeps a frame
// within a budget of them. On a software device every texture is the
// process's own memory, and a look within the settings' ranges can ask for
// a signal grid of 4500 samples by 1050 lines run once for each of eight
// past frames: well over a gigabyte a frame, held twice over by the frame on
// the GPU and the pool's idle copy of it.
#pragma once

#include <cstdint>
#include <functional>

#include "orvelune/look.h"
#include "orvelune/plan/frame_plan.h"

namespace orvelune::gpu {

// The bytes of the frame's grid-sized working textures: the two grid
// pictures and the side pictures every frame may take, and for each run of
// the signal chain (each loop trip and each past frame the look asks for,
// whether or not the history holds it yet) its output and the pictures its
// stages take.
std::uint64_t workingBytes(const FramePlan& plan, const CRTParameters& look);

// At least the bytes of every working texture the frame takes, for a picture
// of `outputWidth` × `outputHeight`: the grid-sized ones as above, and the
// pictures the display draws at the output's size or its own (the scanned
// picture, the tube's and the glows', the camera's, the footage's), which
// a large picture makes weigh more than the grid.
std::uint64_t frameTextureBytes(const FramePlan& plan, const CRTParameters& look, std::uint32_t outputWidth,
                                std::uint32_t outputHeight);

// The frame `planWith` plans for `look`, within `budget` bytes (0: no
// limit): over it, planned again with no more lines than a picture of
// `outputWidth` × `outputHeight` has rows and no more samples a line than
// twice its columns (what it can show), then both scaled down further where
// that is not enough. `limited` (when given) tells whether it was.
using Planner = std::function<PlannedFrame(const CRTParameters& look, std::uint32_t gridWidthCap)>;
// What a plan weighs against the budget; by default its grid-sized textures.
using Weigher = std::function<std::uint64_t(const FramePlan& plan)>;
PlannedFrame planWithinBudget(const Planner& planWith, const CRTParameters& look, std::uint32_t outputWidth,
                              std::uint32_t outputHeight, std::uint64_t budget, bool* limited = nullptr,
                              const Weigher& weigh = {});

}  // namespace orvelune::gpu
