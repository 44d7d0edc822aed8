// Print redraws the picture in ink on paper: in every style darker
// pictures print darker, white prints as bare paper, and the ink's colour
// shows where the ink is.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_harness.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu::testing {
namespace {

constexpr std::uint32_t kSize = 96;

class PrintKernel : public KernelTest {
 protected:
  // The mean colour of a flat picture of `grey` printed in `style`.
  std::array<double, 3> printFlat(std::uint32_t style, float grey, std::uint32_t ink) {
    PrintUniforms print{};
    print.style = style;
    print.ink = ink;
    print.ink2 = 2;
    print.paper = 0;
    print.levels = 4;
    print.regionWidth = print.regionHeight = kSize;
    print.size = 6.0f;
    print.angle = 0.7854f;
    print.contrast = 1.0f;
    print.grain = 0.2f;
    print.registration = 1.0f;
    print.alignment = 1.0f;
    print.mix = 1.0f;
    print.pixelAspect = 1.0f;
    TubeUniforms tube{};
    tube.outputWidth = tube.outputHeight = kSize;
    tube.transfer = 0;
    tube.lines = 48;
    tube.screenZoom = 1.0f;
    Picture picture(kSize, kSize, grey);
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) picture.at(x, y)[3] = 1.0f;
    }
    const TextureHandle source = upload(picture);
    const TextureHandle out = blank(kSize, kSize);
    // Room for the cells of any style: the stipple's of 3.6 pixels, the
    // screens' of 6 turned by 45 degrees, a risograph's two screens.
    constexpr std::uint32_t kCells = kSize / 3 + 6;
    const TextureHandle cells = blank(kCells, 2 * kCells);
    EXPECT_TRUE(run("printCells", Bindings{}.texture(0, source).texture(1, cells).record(0, print).record(1, tube),
                    kCells, 2 * kCells));
    EXPECT_TRUE(run("printFinish", Bindings{}.texture(0, source).texture(7, source).texture(1, out).texture(3, cells)
                                       .record(0, print).record(1, tube), kSize, kSize));
    const Picture printed = download(out);
    std::array<double, 3> mean{};
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        for (int c = 0; c < 3; ++c) {
          EXPECT_TRUE(std::isfinite(printed.at(x, y)[c]));
          mean[c] += printed.at(x, y)[c] / (kSize * kSize);
        }
      }
    }
    return mean;
  }
};

double luma(const std::array<double, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

TEST_F(PrintKernel, DarkerPicturesPrintDarkerAndWhiteIsPaper) {
  const char* styles[] = {"", "halftone", "stipple", "risograph", "dither", "dash"};
  for (std::uint32_t style = 1; style <= 5; ++style) {
    SCOPED_TRACE(styles[style]);
    const double dark = luma(printFlat(style, 0.2f, 0)), middle = luma(printFlat(style, 0.5f, 0)),
                 light = luma(printFlat(style, 0.8f, 0)), white = luma(printFlat(style, 1.0f, 0));
    EXPECT_LT(dark, middle);
    EXPECT_LT(middle, light);
    EXPECT_LT(light, white + 1e-6);
    // White paper, with at most a few flecks or dots.
    EXPECT_GT(white, 0.85);
  }
  // Blue ink on white paper: where it prints, blue outweighs red.
  const auto blue = printFlat(1, 0.3f, 1);
  EXPECT_GT(blue[2], blue[0] + 0.1);
}

}  // namespace
}  // namespace orvelune::gpu::testing
