// Records the encoder derives from a frame plan for single passes: the pixel
// sort at its working size, the levels of the pre-glow pyramid and the tape
// dub generations.
#pragma once

#include <cstdint>
#include <utility>

#include "orvelune/plan/frame_plan.h"

namespace orvelune::gpu {

// The working size of the pixel sort: the picture reduced to a 1080-line
// equivalent of `sortPixelSize`, never larger than the picture.
std::pair<u32, u32> sortedSize(const FramePlan& plan, u32 width, u32 height);

struct SortPlan {
  SortUniforms uniforms{};
  u32 runLength = 0;
  u32 runCount = 0;
  // Scratch for the wide sort kernel, which handles runs longer than 2048.
  std::uint64_t scratchBytes = 0;
};

// The sort record rescaled to a width × height picture, with its runs.
SortPlan planSort(const SortUniforms& sort, u32 width, u32 height);

// (width, height) of pre-glow level `level` for a base height `base`.
std::pair<u32, u32> preGlowLevelSize(u32 base, u32 width, u32 height, u32 level);
PreGlowUniforms preGlowDownUniforms(const FramePlan& plan, u32 level);
PreGlowUniforms preGlowUpUniforms(const FramePlan& plan, u32 level);

// The analog record of a tape dub generation: a clean copy that only adds
// the tape's own losses.
AnalogUniforms dubUniforms(const AnalogUniforms& analog);
void retimeDub(AnalogUniforms& dst, const AnalogUniforms& src, const FramePlan& plan,
               u32 generation, std::int64_t frame, double rate);

}  // namespace orvelune::gpu
