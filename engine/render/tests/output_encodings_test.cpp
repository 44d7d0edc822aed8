// The output encodings: where a tube of fixed shape lands in its frame, how
// a view into an oversized frame is planned, the kernels that bring the
// intermediate to the destination, blue-first destinations and loop seams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kernel_harness.h"
#include "orvelune/engine/output_geometry.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

// Checks where pixels land on their way to the destination, mostly by working out the expected
// picture on the CPU and comparing. The geometry functions are tested with plain numbers. The
// kernels run one at a time, mainly on ramp(), whose red grows with x and green with y so that a
// shift or a swap shows, and bilinear() stands in for the GPU's sampler. Whole renders then go
// through request(), with a PassLog that tells which passes were encoded.
Picture ramp(std::uint32_t width, std::uint32_t height) {
  Picture p(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      p.set(x, y, {(x + 0.5f) / width, (y + 0.5f) / height, 0.3f + 0.05f * ((x + y) % 5), 1.0f});
    }
  }
  return p;
}

// Linear filtering with reads clamped to the edge, at normalised (u, v).
std::array<float, 4> bilinear(const Picture& p, float u, float v) {
  // Pixel centres sit at half positions, hence the 0.5: with 8 pixels across, u = 0.5 gives x =
  // 3.5, an even mix of pixels 3 and 4.
  const float x = u * p.width - 0.5f, y = v * p.height - 0.5f;
  // std::floor and not a cast alone, since x can be negative: u = 0 gives x = -0.5, which must
  // become pixel -1 with fx = 0.5. A cast would give pixel 0 and a weight of -0.5.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  std::array<float, 4> out{};
  for (int c = 0; c < 4; ++c) {
    const float top = p.clamped(x0, y0)[c] * (1 - fx) + p.clamped(x0 + 1, y0)[c] * fx;
    const float bottom = p.clamped(x0, y0 + 1)[c] * (1 - fx) + p.clamped(x0 + 1, y0 + 1)[c] * fx;
    out[c] = top * (1 - fy) + bottom * fy;
  }
  return out;
}

// The box takes the full height where the shape fits across, else the full width: 1080 * 4 / 3 =
// 1440 leaves (1920 - 1440) / 2 = 240 at each side, and 1440 * 9 / 16 = 810 leaves 135 above and
// below. Pixels twice as wide halve the count across to 720, so x becomes 600.
TEST(OutputGeometry, TheTubeSitsCentredAtItsShape) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::int32_t shape;
    float pixelAspect;
    Region box;
  } cases[] = {
      {"4:3 in 1920 x 1080", 1920, 1080, 1, 1.0f, {240, 0, 1440, 1080}},
      {"16:9 in 1440 x 1080: a full-width band", 1440, 1080, 2, 1.0f, {0, 135, 1440, 810}},
      {"4:3 in 4:3", 640, 480, 1, 1.0f, {0, 0, 640, 480}},
      {"4:3 of pixels twice as wide", 1920, 1080, 1, 2.0f, {600, 0, 720, 1080}},
      {"a nonsense pixel aspect counts as square", 1920, 1080, 1, -3.0f, {240, 0, 1440, 1080}},
  };
  for (const Case& c : cases) {
    const Region box = tubeBox(c.width, c.height, c.shape, c.pixelAspect);
    EXPECT_EQ(box.x, c.box.x) << c.name;
    EXPECT_EQ(box.y, c.box.y) << c.name;
    EXPECT_EQ(box.width, c.box.width) << c.name;
    EXPECT_EQ(box.height, c.box.height) << c.name;
  }
}

TEST(OutputGeometry, AnOversizedFrameIsHalvedWithAMarginAroundTheView) {
  const Viewport view{16384, 9216, 4000, 3000};
  // The frame's width is twice the limit of 8192, so everything is halved. The view becomes 960 x
  // 540 at (2000, 1500), and one pixel of margin on each side makes that 962 x 542 at (1999,
  // 1499), which gives a filter neighbours at the view's edges.
  const MagnificationPlan m = planMagnification(view, 1920, 1080, 8192);
  EXPECT_EQ(m.viewport.fullWidth, 8192u);
  EXPECT_EQ(m.viewport.fullHeight, 4608u);
  EXPECT_EQ(m.size.width, 962u);
  EXPECT_EQ(m.size.height, 542u);
  EXPECT_EQ(m.viewport.x, 1999u);
  EXPECT_EQ(m.viewport.y, 1499u);
  // The destination's first and last pixel centres land a pixel and a half
  // inside the smaller rendering.
  EXPECT_FLOAT_EQ(0.5f * m.magnify.scale.x + m.magnify.offset.x, 1.25f / 962);
  EXPECT_FLOAT_EQ(1919.5f * m.magnify.scale.x + m.magnify.offset.x, 960.75f / 962);
  EXPECT_FLOAT_EQ(0.5f * m.magnify.scale.y + m.magnify.offset.y, 1.25f / 542);

  // A view at the frame's far corner stays inside it.
  const MagnificationPlan corner = planMagnification({16384, 9216, 14464, 8136}, 1920, 1080, 8192);
  // 14464 + 1920 = 16384 and 8136 + 1080 = 9216, so this view ends on the frame's last pixel, and
  // a margin beyond it would ask for pixels the halved frame does not have.
  EXPECT_EQ(corner.viewport.x + corner.size.width, 8192u);
  EXPECT_EQ(corner.viewport.y + corner.size.height, 4608u);
}

class OutputKernels : public KernelTest {};

TEST_F(OutputKernels, FitPictureSamplesTheRectangleAndBlacksOutTheRest) {
  const Picture source = ramp(8, 6);
  const float rect[4] = {0.0f, 0.125f, 1.0f, 0.75f};  // a letterbox
  const TextureHandle out = blank(8, 8);
  ASSERT_TRUE(run("fitPicture", Bindings{}.texture(0, upload(source)).texture(1, out).record(0, rect), 8, 8));
  Picture expected(8, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      // The rectangle is x, y, width and height as fractions of the output. Row 0 gives v =
      // (0.0625 - 0.125) / 0.75, below zero and so black; row 1 gives 0.0833, the centre of the
      // first of six source rows. Rows 1 to 6 therefore show the source row for row.
      const float u = ((x + 0.5f) / 8 - rect[0]) / rect[2];
      const float v = ((y + 0.5f) / 8 - rect[1]) / rect[3];
      expected.set(x, y, u < 0 || u > 1 || v < 0 || v > 1 ? std::array<float, 4>{0, 0, 0, 1}
                                                          : bilinear(source, u, v));
    }
  }
  expectNear(download(out), expected, 1e-3f);
}

TEST_F(OutputKernels, PlaceTubeSetsTheTubeAtItsOriginInsideTheRegion) {
  const Picture tube = ramp(8, 6);
  const Picture before(20, 16, 0.25f);
  const TextureHandle out = upload(before);
  // The region starts at (3, 2) and is 13 x 11; the tube starts at (5, 4) and is 8 x 6. That
  // leaves a black border inside the region, two pixels wide at the left and top and three at the
  // right and bottom. The extent travels in the same record, right after the uniforms.
  struct {
    PlaceTubeUniforms u;
    u32x2 extent;
  } place{{{3, 2}, {5, 4}, {8, 6}}, {13, 11}};
  ASSERT_TRUE(run("placeTube", Bindings{}.texture(0, upload(tube)).texture(1, out).record(0, place),
                  13, 11));
  Picture expected = before;
  for (std::uint32_t y = 2; y < 13; ++y) {
    for (std::uint32_t x = 3; x < 16; ++x) {
      const int qx = static_cast<int>(x) - 5, qy = static_cast<int>(y) - 4;
      const bool inside = qx >= 0 && qy >= 0 && qx < 8 && qy < 6;
      expected.set(x, y, inside ? tube.clamped(qx, qy) : std::array<float, 4>{0, 0, 0, 1});
    }
  }
  expectNear(download(out), expected, 0.0f);
}

TEST_F(OutputKernels, MagnifyImageSamplesAtTheScaledAndOffsetPosition) {
  const Picture source = ramp(10, 7);
  const MagnifyUniforms m{{0.13f, 0.21f}, {0.031f, 0.047f}};
  const TextureHandle out = blank(24, 12);
  ASSERT_TRUE(run("magnifyImage", Bindings{}.texture(0, upload(source)).texture(1, out).record(0, m), 24, 12));
  Picture expected(24, 12);
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 24; ++x) {
      // Scale and offset turn a pixel centre straight into u and v. Most columns lie past the
      // source's edge, as column 7 already gives 7.5 * 0.13 + 0.031 = 1.006, so the clamped reads
      // are tested as well.
      expected.set(x, y, bilinear(source, (x + 0.5f) * m.scale.x + m.offset.x,
                                  (y + 0.5f) * m.scale.y + m.offset.y));
    }
  }
  expectNear(download(out), expected, 2e-3f);
}

class OutputEncodings : public KernelTest {
 protected:
  // A buffer image of RGBA floats, rows padded.
  GpuImage bufferImage(std::uint32_t width, std::uint32_t height, bool bgra, float fill) {
    // One pixel of padding after each row, 64 * 16 + 16 = 1040 bytes for 64 pixels, so that code
    // which takes rows as tightly packed puts pixels in the wrong place and fails.
    const std::uint64_t stride = std::uint64_t{width} * 16 + 16;
    GpuImage image;
    image.kind = GpuImage::kBuffer;
    image.handle = buffer(std::vector<float>(stride / 4 * height, fill));
    image.width = width;
    image.height = height;
    image.bytesPerRow = stride;
    image.bgra = bgra;
    return image;
  }

  Picture readBuffer(const GpuImage& image) {
    Picture p(image.width, image.height);
    const auto* bytes = static_cast<const std::uint8_t*>(device->contents(image.buffer()));
    for (std::uint32_t y = 0; y < image.height; ++y) {
      std::memcpy(p.at(0, y), bytes + image.offset + image.bytesPerRow * y, image.width * 16u);
    }
    return p;
  }

  RenderRequest request(const Picture& source, GpuImage destination, const CRTParameters& look) {
    RenderRequest r;
    r.source.handle = upload(source);
    r.destination = destination;
    r.look = look;
    r.sourceEncoding = 258;
    return r;
  }
};

TEST_F(OutputEncodings, ABlueFirstDestinationGetsThePictureWithRedAndBlueExchanged) {
  const Picture source = ramp(64, 48);
  const TextureHandle reference = blank(64, 48);
  GpuImage plainDestination;
  plainDestination.handle = reference;
  ASSERT_FALSE(render(request(source, plainDestination, coarsePlainLook())).failed);
  const Picture want = download(reference);

  // The fill of -1 marks pixels that were not written. The region cases below use the same fill
  // and count the pixels whose alpha has changed: 20 * 30 = 600.
  GpuImage bgra = bufferImage(64, 48, true, -1.0f);
  PassLog log;
  ASSERT_FALSE(render(request(source, bgra, coarsePlainLook()), &log).failed);
  EXPECT_EQ(log.count("swapRedBlue"), 1u);
  Picture swapped = want;
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) std::swap(swapped.at(x, y)[0], swapped.at(x, y)[2]);
  }
  expectNear(readBuffer(bgra), swapped, 1e-6f);

  // A region: only it is written; an empty one encodes nothing.
  struct Case {
    Region region;
    std::size_t written;
  } cases[] = {{{10, 5, 20, 30}, 600}, {{10, 5, 0, 30}, 0}};
  for (const Case& c : cases) {
    GpuImage part = bufferImage(64, 48, true, -1.0f);
    RenderRequest r = request(source, part, coarsePlainLook());
    r.hasRegion = true;
    r.region = c.region;
    PassLog regionLog;
    ASSERT_FALSE(render(r, &regionLog).failed);
    const Picture out = readBuffer(part);
    std::size_t written = 0;
    for (std::uint32_t y = 0; y < 48; ++y) {
      for (std::uint32_t x = 0; x < 64; ++x) written += out.at(x, y)[3] != -1.0f;
    }
    EXPECT_EQ(written, c.written);
    if (c.written == 0) {
      EXPECT_TRUE(regionLog.passes.empty());
    }
  }
}

// The boxes follow the same arithmetic as tubeBox: 108 * 4 / 3 = 144 leaves 24 columns at each
// side of 192, and 160 * 9 / 16 = 90 leaves 15 rows above and below in 120.
TEST_F(OutputEncodings, ATubeShapedLookFillsOnlyItsBox) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::int32_t shape;
    Region box;
  } cases[] = {
      {"4:3 on a wide frame", 192, 108, 1, {24, 0, 144, 108}},
      {"16:9 on a 4:3 frame", 160, 120, 2, {0, 15, 160, 90}},
  };
  for (const Case& c : cases) {
    CRTParameters look = coarsePlainLook();
    look.tubeShape = c.shape;
    const TextureHandle destination = blank(c.width, c.height);
    GpuImage image;
    image.handle = destination;
    PassLog log;
    ASSERT_FALSE(render(request(Picture(c.width, c.height, 0.8f), image, look), &log).failed) << c.name;
    EXPECT_EQ(log.count("fitPicture"), 1u) << c.name;
    EXPECT_EQ(log.count("placeTube"), 1u) << c.name;
    const Picture out = download(destination);
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        const bool inside = x >= c.box.x && x < c.box.x + c.box.width && y >= c.box.y &&
                            y < c.box.y + c.box.height;
        // The grey picture is letterboxed inside the box; at the box's
        // centre it shows.
        if (!inside) {
          ASSERT_EQ(out.at(x, y)[0], 0.0f) << c.name << " at " << x << "," << y;
          ASSERT_EQ(out.at(x, y)[3], 1.0f) << c.name << " at " << x << "," << y;
        }
      }
    }
    const float* middle = out.at(c.box.x + c.box.width / 2, c.box.y + c.box.height / 2);
    EXPECT_GT(middle[0], 0.5f) << c.name;
  }

  // A window that shows none of the tube is black, with no render inside.
  CRTParameters look = coarsePlainLook();
  look.tubeShape = 1;
  const TextureHandle destination = blank(40, 30);
  GpuImage image;
  image.handle = destination;
  RenderRequest r = request(Picture(40, 30, 0.8f), image, look);
  r.hasViewport = true;
  // In a 400 x 100 frame a 4:3 tube is 133 pixels wide, and this window at the frame's origin
  // covers only columns 0 to 39.
  r.viewport = {400, 100, 0, 0};  // the box starts at x 133
  PassLog log;
  ASSERT_FALSE(render(r, &log).failed);
  EXPECT_EQ(log.names(), std::vector<std::string>{"placeTube"});
  Picture black(40, 30);
  for (std::uint32_t y = 0; y < 30; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) black.set(x, y, {0, 0, 0, 1});
  }
  expectNear(download(destination), black, 0.0f);
}

// The refusals run first, all against the same current frame. A refused or zero blend must leave
// its pixels alone, which one comparison after the loop checks for every case together. The real
// blend comes last because it changes that frame in place.
TEST_F(OutputEncodings, TheLoopSeamBlendsTowardsTheFirstFrameOrSaysWhyNot) {
  const Picture firstPicture = ramp(16, 12), currentPicture(16, 12, 0.5f);
  GpuImage first, current, other, flipped;
  first.handle = upload(firstPicture);
  current.handle = upload(currentPicture);
  other.handle = blank(16, 13);
  flipped = first;
  flipped.rowZeroIsBottom = true;
  auto foreign = Device::createNull()->newCommandQueue("elsewhere");

  struct Case {
    const char* name;
    float amount;
    const GpuImage* first;
    bool foreignBuffer;
    const char* message;
  } cases[] = {
      {"past one", 1.5f, &first, false, "invalid loop blend amount"},
      {"below zero", -0.1f, &first, false, "invalid loop blend amount"},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), &first, false,
       "invalid loop blend amount"},
      {"another device's command buffer", 0.5f, &first, true, "invalid loop blend command buffer"},
      {"another size", 0.5f, &other, false, "loop blend frames must have matching geometry"},
      {"another row order", 0.5f, &flipped, false, "loop blend frames must have matching geometry"},
      {"nothing to blend", 0.0f, &first, false, ""},
  };
  for (const Case& c : cases) {
    CommandBuffer cb = c.foreignBuffer ? foreign->commandBuffer() : queue->commandBuffer();
    // NaN fails every ordered comparison, so a check for amount < 0 or amount > 1 alone would let
    // it through; the case in the table guards against that.
    const Status status = engine->blendLoopSeam(cb, *c.first, current, c.amount);
    EXPECT_EQ(status.message, c.message) << c.name;
    cb.commit();
    cb.waitUntilCompleted();
  }
  CommandBuffer none;
  EXPECT_EQ(engine->blendLoopSeam(none, first, current, 0.5f).message,
            "invalid loop blend command buffer");
  expectNear(download(current.texture()), currentPicture, 0.0f);

  CommandBuffer cb = queue->commandBuffer();
  ASSERT_FALSE(engine->blendLoopSeam(cb, first, current, 0.25f).failed);
  cb.commit();
  cb.waitUntilCompleted();
  Picture expected(16, 12);
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    // A quarter of the way from current to first: red at x = 0 starts at 0.5, moves towards
    // 0.03125 and ends at 0.3828.
    expected.pixels[i] = currentPicture.pixels[i] + 0.25f * (firstPicture.pixels[i] - currentPicture.pixels[i]);
  }
  expectNear(download(current.texture()), expected, 1e-6f);
}

}  // namespace
}  // namespace orvelune::gpu::testing
