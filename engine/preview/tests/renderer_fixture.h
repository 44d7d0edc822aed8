// A renderer on the test device with a test surface, an encoder that counts
// (and on demand refuses) frames, still pictures of one colour and a pumped
// main queue.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/preview/preview_renderer.h"
#include "orvelune/preview/test_surface.h"

namespace orvelune::preview::testing {

exec::PumpedMainQueue& mainQueue();
// Pumps until `done` holds (true) or the time is up (false).
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Pumps for a while, for things that must not happen.
void pumpFor(std::chrono::milliseconds duration);

std::vector<double> valuesOf(const CRTParameters& look);
// The built-in neutral look, which neither moves nor changes the colours.
CRTParameters neutralLook();

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An sRGB still (BGRA8) of one colour.
  std::shared_ptr<media::OVLFrame> still(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 3> rgb);
  // Rows of BGRA8 pixels, `bytesPerRow` apart, as a frame on the device.
  std::shared_ptr<media::OVLFrame> frameOf(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                           std::uint64_t bytesPerRow);
  // Attaches a view over a test surface of `bounds` points.
  void attach(PointSize bounds);
  // Pumps until the surface has shown `count` pictures in all.
  bool waitForPictures(std::size_t count);

  // Set before SetUp runs: changes to the renderer's options.
  std::function<void(RendererOptions&)> adjustOptions;
  std::shared_ptr<gpu::Device> device;
  std::shared_ptr<OVLPreviewRenderer> renderer;
  std::shared_ptr<TestSurface> surface;
  std::shared_ptr<OVLPreviewView> view;
  int encodes = 0;
  bool refuseEncodes = false;
  gpu::RenderRequest lastRequest;
};

}  // namespace orvelune::preview::testing
