// Shared helpers of the planning tests: a look that enables nothing and a
// planFrame call with everyday arguments that a test overrides as needed.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/plan/frame_plan.h"

namespace orvelune::gpu::testing {

// The default look minus its default glass glows: no stage runs.
inline CRTParameters quietLook() {
  // Left at their defaults these two would colour unrelated tests: diffusion alone makes
  // needsFullFrame true, and halation turns the glass stage on.
  CRTParameters look;
  look.diffusion = 0.0f;
  look.halation = 0.0f;
  return look;
}

// One set of arguments for the planner. The fields are independent, so changing outputWidth or
// outputHeight directly leaves region at its old size; output() changes them together.
struct PlanCall {
  u32 sourceWidth = 640;
  u32 sourceHeight = 480;
  u32 outputWidth = 640;
  u32 outputHeight = 480;
  Region region{0, 0, 640, 480};
  bool rowZeroIsBottom = false;
  std::uint16_t encoding = 258;
  FrameClock clock{0, 30.0};
  // Matches the largest history count the tests expect, so the number of held frames limits a plan
  // only when a test lowers it.
  std::uint64_t history = 7;
  // Borrowed, not owned: a test that sets it must keep the object alive through the call.
  const LineStructure* lines = nullptr;
  float pixelAspect = 1.0f;
  bool small = false;

  // Output size and a full-output region together.
  PlanCall& output(u32 width, u32 height) {
    // Overwrites region, so a test that wants only part of the output must set region after this
    // call.
    outputWidth = width;
    outputHeight = height;
    region = {0, 0, width, height};
    return *this;
  }

  // Changes nothing in the PlanCall, so a test can plan several looks or move the clock between
  // calls and keep the other arguments fixed.
  FramePlan plan(const CRTParameters& look) const {
    return planFrame(look, sourceWidth, sourceHeight, outputWidth, outputHeight, region,
                     rowZeroIsBottom, encoding, clock, history, nullptr, lines, pixelAspect, small);
  }
  // Passes exactly the arguments plan() does, so results of the two planners can be compared for
  // one call.
  PlannedFrame effects(const CRTParameters& look) const {
    return planEffects(look, sourceWidth, sourceHeight, outputWidth, outputHeight, region,
                       rowZeroIsBottom, encoding, clock, history, nullptr, lines, pixelAspect, small);
  }
};

inline FramePlan planOf(const CRTParameters& look) { return PlanCall{}.plan(look); }

// Every stage switch of a plan, by name.
inline std::vector<std::pair<std::string_view, bool>> switches(const FramePlan& p) {
  // Kept by hand: a new switch in FramePlan must be added here as well, or tests that loop over
  // this list will miss it. The names view string literals and the values are copies, so the list
  // may outlive the plan.
  return {{"analogOn", p.analogOn},
          {"tapeOn", p.tapeOn},
          {"encodeOn", p.encodeOn},
          {"carrierOn", p.carrierOn},
          {"bendOn", p.bendOn},
          {"syncOn", p.syncOn},
          {"signalShiftOn", p.signalShiftOn},
          {"videoInputOn", p.videoInputOn},
          {"ringPassesOn", p.ringPassesOn},
          {"persistOn", p.persistOn},
          {"glassOn", p.glassOn},
          {"cellGlowOn", p.cellGlowOn},
          {"sensorOn", p.sensorOn},
          {"pixelateOn", p.pixelateOn},
          {"preGlowOn", p.preGlowOn},
          {"distortOn", p.distortOn},
          {"sortOn", p.sortOn},
          {"frameStoreOn", p.frameStoreOn},
          {"bloomOn", p.bloomOn},
          {"regionMarksOn", p.regionMarksOn},
          {"printOn", p.printOn},
          {"rasterStatsOn", p.rasterStatsOn},
          {"feedbackOn", p.feedbackOn},
          {"feedbackContinuous", p.feedbackContinuous},
          {"feedbackPathSignal", p.feedbackPathSignal},
          {"feedbackKeyed", p.feedbackKeyed},
          {"synthOn", p.synthOn},
          {"loopOn", p.loopOn},
          {"footageOn", p.footageOn},
          {"footagePixelateOn", p.footagePixelateOn},
          {"captureOn", p.captureOn},
          {"fmOn", p.fmOn},
          {"colorizeOn", p.colorizeOn},
          {"deflectionOn", p.deflectionOn}};
}

}  // namespace orvelune::gpu::testing
