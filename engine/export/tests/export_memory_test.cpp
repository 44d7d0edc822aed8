// The export's plan of what the whole process holds: a second device only
// where the look stays whole on both, a look drawn smaller where one device
// cannot hold it whole, fewer past frames only where even its fewest lines
// leave no room, and never more planned than the process may hold.
#include "orvelune/export/export_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orvelune/engine/engine.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/presets.h"

namespace orvelune::media::exporting {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

ExportMemoryNeeds needs(int width, int height, std::uint64_t resident, std::uint64_t frameMiB,
                        std::uint64_t pastFrames = 0, bool lanesHelp = false,
                        OVLExportCodec codec = OVLExportCodec::ProRes422HQ) {
  ExportMemoryNeeds n;
  n.resident = resident * kMiB;
  n.width = width;
  n.height = height;
  n.written = codec == OVLExportCodec::ProRes422HQ ? PixelFormat::RGBA16 : PixelFormat::BGRA8;
  n.codec = codec;
  n.pastFrames = pastFrames;
  n.lanesHelp = lanesHelp;
  n.frameBytes = frameMiB * kMiB;
  return n;
}

TEST(ExportMemory, ThePlanKeepsTheWholeProcessWithinItsBudget) {
  struct Case {
    const char* name;
    ExportMemoryNeeds needs;
    std::size_t lanes;
    bool whole;      // the look's frames fit as they are
    bool allPast;    // every past frame the look reads is kept
  };
  const Case cases[] = {
      {"a small movie on two devices", needs(640, 360, 300, 90, 0, true), 2, true, true},
      {"1080p on two devices", needs(1920, 1080, 300, 140, 0, true), 2, true, true},
      {"a look that reads past frames stays on one", needs(1920, 1080, 300, 140, 3, false), 1, true, true},
      {"4K leaves no room for a second device", needs(3840, 2160, 230, 260, 0, true), 1, true, true},
      {"4K with a heavy look is drawn smaller", needs(3840, 2160, 230, 1900, 7), 1, false, true},
      {"4K H.264 with a heavy look keeps fewer past frames",
       needs(3840, 2160, 230, 1900, 7, false, OVLExportCodec::H264), 1, false, false},
      {"a window that holds much keeps fewer past frames", needs(3840, 2160, 1300, 1900, 7), 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportMemoryPlan plan = planExportMemory(c.needs);
    EXPECT_EQ(plan.lanes, c.lanes);
    EXPECT_EQ(plan.frameBudget >= c.needs.frameBytes, c.whole) << plan.frameBudget / kMiB;
    EXPECT_EQ(plan.pastFrames == c.needs.pastFrames, c.allPast) << plan.pastFrames;
    EXPECT_EQ(plan.pastFramesCut, !c.allPast);
    ExportMemoryNeeds kept = c.needs;
    kept.pastFrames = plan.pastFrames;
    const std::uint64_t planned = kept.resident + exportHoldings(kept, plan.lanes) + plan.lanes * plan.frameBudget;
    if (plan.frameBudget > kExportFewestFrameBytes) {
      EXPECT_LE(planned, kExportPlannedBytes);
    }
  }
}

TEST(ExportMemory, WhatTheExportHoldsGrowsWithWhatItCarries) {
  const ExportMemoryNeeds base = needs(1920, 1080, 0, 0);
  const std::uint64_t held = exportHoldings(base, 1);
  ExportMemoryNeeds larger = base;
  larger.width = 3840;
  larger.height = 2160;
  EXPECT_GT(exportHoldings(larger, 1), held);
  ExportMemoryNeeds past = base;
  past.pastFrames = 7;
  // Each past frame a half-float picture of the movie's size.
  EXPECT_GE(exportHoldings(past, 1) - held, std::uint64_t{8} * 1920 * 1080 * 8);
  EXPECT_GT(exportHoldings(base, 2), held);
  ExportMemoryNeeds blended = base;
  blended.loopBlend = true;
  EXPECT_GT(exportHoldings(blended, 1), held);
  const auto codec = [&](OVLExportCodec c) {
    ExportMemoryNeeds n = base;
    n.codec = c;
    return exportHoldings(n, 1);
  };
  EXPECT_LT(codec(OVLExportCodec::ProRes422HQ), codec(OVLExportCodec::H264));
  EXPECT_LT(codec(OVLExportCodec::H264), codec(OVLExportCodec::HEVC));
}

TEST(ExportMemory, AStillIsGivenWhatTheProcessLeaves) {
  EXPECT_GT(stillFrameBudget(200 * kMiB, 1920, 1080), stillFrameBudget(200 * kMiB, 3840, 2160));
  EXPECT_GT(stillFrameBudget(200 * kMiB, 3840, 2160), stillFrameBudget(1200 * kMiB, 3840, 2160));
  // However little is left, a frame gets its fewest.
  EXPECT_EQ(stillFrameBudget(kExportProcessBudget, 3840, 2160), kExportFewestFrameBytes);
}


// What a windowless export holds before its first frame, beside the 4K
// movie's pictures: the program, its libraries and the device.
constexpr std::uint64_t kWindowlessResidentMiB = 300;

// Every built-in look exports as it is at every size up to 1080p, with all
// its past frames, in a process that holds what a windowless export does;
// at 4K the looks whose frames take more are drawn smaller.
TEST(ExportMemory, EveryBuiltInLookExportsWholeUpTo1080p) {
  struct Size {
    int width;
    int height;
  };
  const Size sizes[] = {{640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.width);
    std::vector<std::string> smaller;
    for (const DisplayPreset& preset : displayPresets()) {
      const CRTParameters look = parametersFor(preset);
      ExportMemoryNeeds n = needs(size.width, size.height, kWindowlessResidentMiB, 0, gpu::historyFramesNeeded(look, true));
      const auto w = std::uint32_t(size.width), h = std::uint32_t(size.height);
      n.frameBytes = gpu::Engine::frameTextureBytes(look, w, h, w, h, n.pastFrames);
      const ExportMemoryPlan plan = planExportMemory(n);
      if (plan.frameBudget < n.frameBytes || plan.pastFramesCut) smaller.emplace_back(preset.name);
    }
    if (size.height <= 1080) {
      EXPECT_TRUE(smaller.empty()) << smaller.front();
    }
  }
}

}  // namespace
}  // namespace orvelune::media::exporting
