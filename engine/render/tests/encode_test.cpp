// Engine::encode on a real device: its refusals, the shortcuts for a look
// that is off, the passes of the main road, regions and viewports, and
// images given as buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/presets.h"
#include "shared_engine.h"

namespace orvelune::gpu {
namespace {

// Width and height differ, so code that swaps the two axes gives a wrong picture here instead of
// passing by luck.
constexpr std::uint32_t kWidth = 160, kHeight = 120;

// A picture whose every pixel differs: red across, green down, blue mixed.
std::vector<float> gradient(std::uint32_t width, std::uint32_t height) {
  // Four floats per pixel, rows packed without padding. Widening to size_t before multiplying
  // keeps the product out of 32-bit arithmetic.
  std::vector<float> pixels(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      // Sampling at pixel centres keeps red and green strictly between 0 and 1: at width 160 red
      // runs from 0.5/160 = 0.003125 to 159.5/160 = 0.996875.
      p[0] = (x + 0.5f) / width;
      p[1] = (y + 0.5f) / height;
      // The sine term keeps blue between 0.1 and 0.9 and varies along both axes, so a shifted or
      // mirrored picture shows in this channel too.
      p[2] = 0.5f + 0.4f * std::sin(0.3f * x + 0.2f * y);
      p[3] = 1.0f;
    }
  }
  return pixels;
}

// Alpha takes the value as well, so a test can compare all four channels with one number.
std::vector<float> filled(std::uint32_t width, std::uint32_t height, float value) {
  return std::vector<float>(std::size_t{width} * height * 4, value);
}

// The pixel (x, y) of an RGBA picture `width` wide.
const float* at(const std::vector<float>& pixels, std::uint32_t width, std::uint32_t x,
                std::uint32_t y) {
  // The pointer reaches into the caller's vector and is good only while that vector lives
  // unchanged. Nothing checks x and y: with width 160, pixel (3, 2) starts at float (2 * 160 + 3)
  // * 4 = 1292.
  return &pixels[(std::size_t{y} * width + x) * 4];
}

CRTParameters preset(const char* name) { return parametersFor(name); }

CRTParameters lookOff() {
  CRTParameters look;
  look.enabled = false;
  return look;
}

class EngineEncode : public testing::EngineTest {
 protected:
  RenderRequest request(TextureHandle source, TextureHandle destination,
                        const CRTParameters& look) {
    return testing::stillRequest(source, destination, look);
  }
};

TEST_F(EngineEncode, RefusesWhatItCannotRender) {
  const TextureHandle source = texture(kWidth, kHeight, gradient(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  const CRTParameters clean = preset("Clean Slate");
  CRTParameters continuous = clean;
  // Feedback gets both an amount and a mode, and no feedback state is attached to the request.
  // That combination is what the refusal below is about.
  continuous.feedback = 0.5f;
  continuous.feedbackMode = 1;

  // An empty message stands for a request that must succeed; the loop below derives the expected
  // failed flag from it.
  struct Case {
    const char* name;
    RenderRequest request;
    const char* message;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, RenderRequest r, const char* message) {
    cases.push_back({name, std::move(r), message});
  };
  add("source aliases destination", request(source, source, clean),
      "in-place processing is not supported (source aliases destination)");
  add("no source", request({}, destination, clean), "GpuImage has no handle");
  add("no destination", request(source, {}, clean), "GpuImage has no handle");
  {
    RenderRequest r = request(source, destination, clean);
    r.hasRegion = true;
    // One column too many: 100 + 61 = 161 against a width of 160. The row case below is just as
    // tight, 119 + 2 = 121 against 120.
    r.region = {100, 0, 61, kHeight};
    add("region past the right edge", r, "render region exceeds image bounds");
    r.region = {0, 119, kWidth, 2};
    add("region past the bottom", r, "render region exceeds image bounds");
  }
  {
    RenderRequest r = request(source, destination, clean);
    // Only the source is marked, so the two images disagree. RowOrderFollowsTheImages marks both
    // and must succeed.
    r.source.rowZeroIsBottom = true;
    add("row orders differ", r, "source and destination row order differ");
  }
  add("continuous feedback alone", request(source, destination, continuous),
      "continuous feedback needs a playback session");
  {
    // With the look off the missing session does not matter.
    RenderRequest r = request(source, destination, continuous);
    r.look.enabled = false;
    add("continuous feedback, look off", r, "");
  }

  for (const Case& c : cases) {
    PassLog log;
    CommandBuffer cb = queue->commandBuffer();
    const Status status = engine->encode(cb, c.request, &log);
    EXPECT_EQ(status.message, c.message) << c.name;
    // The first character of an empty string is the terminator, so this expects failure exactly
    // when a message is given.
    EXPECT_EQ(status.failed, *c.message != 0) << c.name;
    if (status.failed) {
      EXPECT_TRUE(log.passes.empty()) << c.name;
    }
    // The buffer is committed after a refusal too. It must still complete without error, which
    // shows that a refused encode leaves the caller's command buffer usable.
    cb.commit();
    cb.waitUntilCompleted();
    EXPECT_EQ(cb.status(), CommandBufferStatus::Completed) << c.name << ": " << cb.error();
  }

  // A default-constructed command buffer has nothing behind it. It goes straight to encode,
  // outside the loop, because the loop takes each of its buffers from the queue.
  CommandBuffer none;
  EXPECT_EQ(engine->encode(none, request(source, destination, clean)).message, "no command buffer");
}

TEST_F(EngineEncode, AnEmptyRegionEncodesNothing) {
  const TextureHandle source = texture(kWidth, kHeight, gradient(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight, filled(kWidth, kHeight, 0.25f));
  // One region has no width, the other no height. Both start inside the picture, so the zero
  // extent is the one unusual thing about them.
  for (const Region region : {Region{10, 10, 0, 100}, Region{0, 0, kWidth, 0}}) {
    RenderRequest r = request(source, destination, preset("Clean Slate"));
    r.hasRegion = true;
    r.region = region;
    PassLog log;
    EXPECT_FALSE(render(r, &log).failed);
    EXPECT_TRUE(log.passes.empty());
  }
  // Exact comparison is possible because 0.25 has an exact float form and no pass may have touched
  // the texture in either round.
  EXPECT_EQ(read(destination), filled(kWidth, kHeight, 0.25f));
}

TEST_F(EngineEncode, ALookThatIsOffCopiesTheRegionInPlace) {
  const auto picture = gradient(kWidth, kHeight);
  const TextureHandle source = texture(kWidth, kHeight, picture);
  // Covers columns 20 to 69 and rows 30 to 69. Offset, width and height all differ, so mixing them
  // up moves or reshapes the copied area.
  const Region region{20, 30, 50, 40};
  // The tolerance follows the destination format. A float-to-float blit must be exact, while
  // 16-bit floats just below 1 are 1/2048 apart, so 1e-3 leaves room for rounding.
  struct Case {
    const char* name;
    PixelFormat destinationFormat;
    EncodedPass::Kind kind;
    const char* pass;
    float tolerance;
  } cases[] = {
      {"same size and format: one blit", PixelFormat::RGBA32Float, EncodedPass::Kind::Blit, "copy", 0.0f},
      {"another format: one copy kernel", PixelFormat::RGBA16Float, EncodedPass::Kind::Compute,
       "copyImage", 1e-3f},
  };
  for (const auto& c : cases) {
    const TextureHandle destination = texture(kWidth, kHeight, {}, c.destinationFormat);
    // Clear it through a copy from a grey picture of the same format.
    RenderRequest clear = request(texture(kWidth, kHeight, filled(kWidth, kHeight, 0.25f)),
                                  destination, lookOff());
    ASSERT_FALSE(render(clear).failed);

    RenderRequest r = request(source, destination, lookOff());
    r.hasRegion = true;
    r.region = region;
    PassLog log;
    ASSERT_FALSE(render(r, &log).failed) << c.name;
    // This has to stop the test on failure, since the lines below index the first pass.
    ASSERT_EQ(log.passes.size(), 1u) << c.name;
    EXPECT_EQ(log.passes[0].kind, c.kind) << c.name;
    EXPECT_EQ(log.passes[0].name, c.pass) << c.name;
    // The logged size is that of the region, 50 by 40, so copying the whole picture would fail
    // here even if the pixels inside came out right.
    EXPECT_EQ(log.passes[0].width, region.width) << c.name;
    EXPECT_EQ(log.passes[0].height, region.height) << c.name;

    std::vector<float> out(std::size_t{kWidth} * kHeight * 4);
    if (c.destinationFormat == PixelFormat::RGBA16Float) {
      // Read back through a copy kernel into a float picture.
      const TextureHandle wide = texture(kWidth, kHeight);
      ASSERT_FALSE(render(request(destination, wide, lookOff())).failed);
      out = read(wide);
    }
    if (c.destinationFormat != PixelFormat::RGBA16Float) out = read(destination);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const bool inside = x >= region.x && x < region.x + region.width && y >= region.y &&
                            y < region.y + region.height;
        for (int ch = 0; ch < 4; ++ch) {
          // In place means that source pixel (x, y) lands on destination pixel (x, y), not at the
          // region's own origin. Outside, the 0.25 from the clearing copy must survive; it is
          // exact in both formats.
          const float want = inside ? at(picture, kWidth, x, y)[ch] : 0.25f;
          ASSERT_NEAR(at(out, kWidth, x, y)[ch], want, c.tolerance)
              << c.name << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(EngineEncode, TheMainRoadRunsResampleFilterAndTube) {
  const TextureHandle source = texture(kWidth, kHeight, gradient(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  // The names are compared as an ordered list, so an added, dropped or reordered pass fails the
  // test and this table has to change with it.
  struct Case {
    const char* preset;
    std::vector<std::string> passes;
  } cases[] = {
      {"Clean Slate", {"signalResample", "signalFilter", "tube"}},
      // Its composite signal runs the analog path, whose encoder scans the
      // picture itself and whose decoder separates what it reads; its glass
      // glows around the tube, the wide levels on halved grids, the halation
      // beside the second level.
      {"Living Room TV",
       {"analogEncodeScanned", "syncTimebase", "ycSeparateDecode", "signalFilter", "tube",
        "glowFromEmission", "glowBlurStrip", "glowReduceBlurStripPair", "glowReduceBlurStrip", "bloomCombine",
        "tubeComposite"}},
  };
  for (const auto& c : cases) {
    PassLog log;
    ASSERT_FALSE(render(request(source, destination, preset(c.preset)), &log).failed) << c.preset;
    EXPECT_EQ(log.names(), c.passes) << c.preset;
    // Intermediate passes may have other sizes, but the last one has to cover the full
    // destination.
    const EncodedPass& last = log.passes.back();
    EXPECT_EQ(last.width, kWidth);
    EXPECT_EQ(last.height, kHeight);
    // This asks only for finite values, which catches NaN and infinity. Whether the colours are
    // right is left to the other tests.
    for (float v : read(destination)) ASSERT_TRUE(std::isfinite(v)) << c.preset;
  }
}

// The neutral look on lines finer than the pixels gives the picture back:
// the signal's gamma and the tube's undo each other, in the source's transfer.
TEST_F(EngineEncode, TheNeutralLookKeepsTheInputsColours) {
  const auto picture = gradient(kWidth, kHeight);
  const TextureHandle source = texture(kWidth, kHeight, picture);
  const TextureHandle destination = texture(kWidth, kHeight);
  // The look stays the same while the source encoding changes. Each encoding must return the
  // input, so the picture has to be decoded and encoded again with the same transfer.
  for (const ColorEncoding encoding : {ColorEncoding{258}, ColorEncoding{257}, ColorEncoding{259}}) {
    RenderRequest r = request(source, destination, preset("Clean Slate"));
    r.sourceEncoding = encoding;
    ASSERT_FALSE(render(r).failed);
    const auto out = read(destination);
    // The limit is on the mean over 156 * 116 * 3 = 54288 colour samples, so single pixels may
    // stray further. A double keeps the long sum from losing small terms.
    double error = 0.0;
    int n = 0;
    // Two pixels on each side are left out, so what happens at the picture's border does not count
    // towards the mean.
    for (std::uint32_t y = 2; y < kHeight - 2; ++y) {
      for (std::uint32_t x = 2; x < kWidth - 2; ++x) {
        for (int c = 0; c < 3; ++c) {
          error += std::abs(at(out, kWidth, x, y)[c] - at(picture, kWidth, x, y)[c]);
          ++n;
        }
        // Alpha is held to exactly 1 at each pixel checked, apart from the colour average.
        ASSERT_EQ(at(out, kWidth, x, y)[3], 1.0f);
      }
    }
    EXPECT_LT(error / n, 0.005) << encoding;
  }
}

// A picture stored bottom row first renders as the same picture, stored the
// same way.
TEST_F(EngineEncode, RowOrderFollowsTheImages) {
  const auto picture = gradient(kWidth, kHeight);
  std::vector<float> flipped(picture.size());
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    // Row y moves to row 119 - y, so the top row ends up last in memory. The pixels within a row
    // keep their order.
    std::copy_n(at(picture, kWidth, 0, y), kWidth * 4, &flipped[std::size_t{kHeight - 1 - y} * kWidth * 4]);
  }
  CRTParameters look = preset("Living Room TV");
  // With dither at zero in both renders, a difference between them cannot come from dither noise.
  look.dither = 0.0f;
  const TextureHandle topFirst = texture(kWidth, kHeight);
  ASSERT_FALSE(render(request(texture(kWidth, kHeight, picture), topFirst, look)).failed);
  const TextureHandle bottomFirst = texture(kWidth, kHeight);
  RenderRequest r = request(texture(kWidth, kHeight, flipped), bottomFirst, look);
  // Both flags are set together because encode refuses a source and destination whose row orders
  // differ.
  r.source.rowZeroIsBottom = r.destination.rowZeroIsBottom = true;
  ASSERT_FALSE(render(r).failed);
  const auto a = read(topFirst), b = read(bottomFirst);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 4; ++c) {
        // Linear reads of the glow grids round their sub-texel positions.
        ASSERT_NEAR(at(b, kWidth, x, kHeight - 1 - y)[c], at(a, kWidth, x, y)[c], 1e-3f)
            << x << "," << y;
      }
    }
  }
}

TEST_F(EngineEncode, UsesAtMostSevenPastFrames) {
  const TextureHandle source = texture(kWidth, kHeight, gradient(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  // An empty image cannot be resolved: it fails the frame only when used.
  for (const std::size_t broken : {6u, 7u, 8u}) {
    RenderRequest r = request(source, destination, preset("Clean Slate"));
    // Nine entries, more than are used. The loop gives each of them a handle except the one under
    // test.
    r.history.assign(9, GpuImage{});
    for (std::size_t k = 0; k < r.history.size(); ++k) {
      if (k != broken) r.history[k].handle = source;
    }
    const Status status = render(r);
    // Index 6 is the seventh frame and must still be resolved, so leaving it empty fails the
    // render. Indices 7 and 8 lie past the limit, and their missing handles must go unnoticed.
    EXPECT_EQ(status.failed, broken < 7) << broken;
  }
}

// A partial render, a tile of a larger output and the whole output agree.
TEST_F(EngineEncode, RegionsAndViewportsShowTheirPartOfTheWholePicture) {
  const TextureHandle source = texture(kWidth, kHeight, gradient(kWidth, kHeight));
  const TextureHandle whole = texture(kWidth, kHeight);
  const CRTParameters look = preset("Living Room TV");
  ASSERT_FALSE(render(request(source, whole, look)).failed);
  const auto full = read(whole);

  // Columns 30 to 93 and rows 20 to 67, away from all four edges, so there are untouched pixels to
  // check on each side.
  const Region part{30, 20, 64, 48};
  // The value -1 marks pixels that were never written. Outside the region it must come back
  // exactly, without tolerance.
  const TextureHandle partial = texture(kWidth, kHeight, filled(kWidth, kHeight, -1.0f));
  RenderRequest r = request(source, partial, look);
  r.hasRegion = true;
  r.region = part;
  ASSERT_FALSE(render(r).failed);
  const auto regionOut = read(partial);

  const TextureHandle tile = texture(part.width, part.height);
  RenderRequest v = request(source, tile, look);
  v.hasViewport = true;
  // The viewport gives the size of the whole output and where this tile begins in it. Tile pixel
  // (0, 0) is therefore output pixel (30, 20), and the texture itself is just 64 by 48.
  v.viewport = {kWidth, kHeight, part.x, part.y};
  ASSERT_FALSE(render(v).failed);
  const auto tileOut = read(tile);

  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const bool inside =
          x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height;
      for (int ch = 0; ch < 4; ++ch) {
        if (!inside) {
          ASSERT_EQ(at(regionOut, kWidth, x, y)[ch], -1.0f) << x << "," << y;
          // Skipping here also protects the tile lookup below: x - part.x is unsigned and would
          // wrap to a huge index left of the region.
          continue;
        }
        const float want = at(full, kWidth, x, y)[ch];
        ASSERT_NEAR(at(regionOut, kWidth, x, y)[ch], want, 1e-5f) << x << "," << y;
        ASSERT_NEAR(at(tileOut, part.width, x - part.x, y - part.y)[ch], want, 1e-5f)
            << x << "," << y;
      }
    }
  }
}

// Pictures handed over as rows in buffers travel like textures.
TEST_F(EngineEncode, BufferImagesAreReadAndWrittenLikeTextures) {
  const auto picture = gradient(kWidth, kHeight);
  // A pixel takes 16 bytes, so a row holds 2560 bytes of picture and 32 of padding, 2592 in all.
  // Stride and offset both stay multiples of 16, which the refusals at the end of this test show
  // to be required.
  const std::uint64_t stride = std::uint64_t{kWidth} * 16 + 32;  // padded rows
  const std::uint64_t offset = 64;
  const BufferHandle sourceBuffer = device->newBuffer(offset + stride * kHeight);
  const BufferHandle destinationBuffer = device->newBuffer(offset + stride * kHeight);
  ASSERT_TRUE(sourceBuffer && destinationBuffer);
  auto* bytes = static_cast<std::uint8_t*>(device->contents(sourceBuffer));
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    // Rows are copied one at a time because the picture is packed and the buffer is not. The
    // padding and the first 64 bytes are left unwritten.
    std::memcpy(bytes + offset + stride * y, at(picture, kWidth, 0, y), std::size_t{kWidth} * 16);
  }
  // Both buffers share one layout, so one description serves them. The refusal cases below start
  // from it and then override stride and offset.
  auto bufferImage = [&](BufferHandle buffer) {
    GpuImage image;
    image.kind = GpuImage::kBuffer;
    image.handle = buffer;
    image.width = kWidth;
    image.height = kHeight;
    image.bytesPerRow = stride;
    image.offset = offset;
    image.layout = GpuImage::kLayoutRGBA32Float;
    return image;
  };
  const CRTParameters look = preset("Clean Slate");
  const TextureHandle sourceTexture = texture(kWidth, kHeight, picture);
  const TextureHandle reference = texture(kWidth, kHeight);
  ASSERT_FALSE(render(request(sourceTexture, reference, look)).failed);
  const auto want = read(reference);

  // The first look takes the main road and must match the texture render; the second is off and
  // must hand back the source picture. Both write to the same buffer, so the second has to replace
  // what the first left.
  for (const CRTParameters& l : {look, lookOff()}) {
    RenderRequest r = request({}, {}, l);
    r.source = bufferImage(sourceBuffer);
    r.destination = bufferImage(destinationBuffer);
    ASSERT_FALSE(render(r).failed);
    const auto* out = static_cast<const std::uint8_t*>(device->contents(destinationBuffer));
    const auto& expected = l.enabled ? want : picture;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      std::vector<float> row(std::size_t{kWidth} * 4);
      // Copying the row into floats leaves out the padding, so its contents never enter the
      // comparison.
      std::memcpy(row.data(), out + offset + stride * y, std::size_t{kWidth} * 16);
      for (std::uint32_t i = 0; i < kWidth * 4; ++i) {
        ASSERT_NEAR(row[i], expected[std::size_t{y} * kWidth * 4 + i], 1e-5f) << y << "," << i;
      }
    }
  }

  // A region render leaves the rest of a destination buffer as it was.
  {
    auto* out = static_cast<float*>(device->contents(destinationBuffer));
    // The fill covers the whole buffer, offset and padding included: (64 + 2592 * 120) / 4 = 77776
    // floats.
    std::fill(out, out + (offset + stride * kHeight) / 4, -1.0f);
    RenderRequest r = request({}, {}, look);
    r.source = bufferImage(sourceBuffer);
    r.destination = bufferImage(destinationBuffer);
    r.hasRegion = true;
    r.region = {10, 20, 30, 40};
    ASSERT_FALSE(render(r).failed);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      // Offset and stride are in bytes and the pointer counts floats, hence the division. Row 2
      // starts at float (64 + 5184) / 4 = 1312.
      const float* row = out + (offset + stride * y) / 4;
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
        // Works both ways: red must still be -1 outside the region and must have changed inside
        // it. This relies on the rendered red never being exactly -1.
        ASSERT_EQ(row[x * 4] == -1.0f, !inside) << x << "," << y;
      }
    }
  }

  // Each case breaks one condition. The first two have enough bytes but a stride of 2596 or an
  // offset of 8, neither a multiple of 16. The third is one byte short. The last has ample length,
  // but its 2544-byte rows hold 159 pixels instead of 160.
  struct Case {
    std::uint64_t stride, offset, length;
    const char* message;
  } cases[] = {
      {stride + 4, offset, offset + (stride + 4) * kHeight,
       "buffer rows/offset not aligned to 16 bytes; cannot wrap as texture"},
      {stride, 8, 8 + stride * kHeight, "buffer rows/offset not aligned to 16 bytes; cannot wrap as texture"},
      {stride, offset, offset + stride * kHeight - 1, "buffer is too small for the described image"},
      {kWidth * 16 - 16, 0, stride * kHeight, "buffer is too small for the described image"},
  };
  for (const auto& c : cases) {
    const BufferHandle buffer = device->newBuffer(c.length);
    RenderRequest r = request({}, reference, look);
    r.source = bufferImage(buffer);
    // These must come after bufferImage, which fills in the valid stride and offset.
    r.source.bytesPerRow = c.stride;
    r.source.offset = c.offset;
    EXPECT_EQ(render(r).message, c.message);
    // The test owns the buffers it creates and hands each one back once its render has been
    // refused.
    device->release(buffer);
  }
  device->release(sourceBuffer);
  device->release(destinationBuffer);
}

TEST_F(EngineEncode, AFeedbackStateIsResetWhenTheLookIsOff) {
  const TextureHandle source = texture(kWidth, kHeight, gradient(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  RenderRequest r = request(source, destination, lookOff());
  r.feedbackState = std::make_shared<FeedbackState>();
  // Any nonzero value would do. It marks the state as used, so that the zero expected after the
  // render can only come from a reset.
  r.feedbackState->impl().lastQueue = 42;
  ASSERT_FALSE(render(r).failed);
  EXPECT_EQ(r.feedbackState->impl().lastQueue, 0u);
}

}  // namespace
}  // namespace orvelune::gpu
