// Whole frames from host memory: the checks before any GPU work, staging
// copies with either row order and stride sign, the mask's row pitch, and the
// same pixels as the engine renders from textures.
#include "orvelune/plugin/host_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/presets.h"

namespace orvelune::gpu {
namespace {

// Width and height differ, so mixing up rows and columns would show in the pixels.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

// One engine serves all tests of this binary and is made on first use. The status is static too,
// so if creation failed, each later call still reports the original reason and returns null; that
// is why the tests begin with ASSERT_TRUE(engine()).
Engine* engine() {
  static std::once_flag once;
  static std::unique_ptr<Engine> made;
  static Status status;
  std::call_once(once, [] {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    DeviceOptions options;
    options.pipelineCacheDirectory =
        std::filesystem::path(root && *root ? root : "/tmp") / "engine-pipeline-cache";
    if (auto device = Device::createSystemDefault(status, options)) made = Engine::create(device, status);
  });
  EXPECT_TRUE(made) << status.message;
  return made.get();
}

// A picture with structure in both directions, rows from the top.
std::vector<float> picture() {
  std::vector<float> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      float* p = &pixels[(std::size_t{y} * kWidth + x) * 4];
      p[0] = static_cast<float>(x) / kWidth;
      p[1] = static_cast<float>(y) / kHeight;
      // Blue is a checkerboard of 8-pixel squares: pixel (8, 0) gives (1 + 0) % 2 = 1 and so 0.9,
      // while (8, 8) gives 0.1. Red rises with the column and green with the row, so a flipped or
      // shifted row changes the values.
      p[2] = ((x / 8 + y / 8) % 2) ? 0.9f : 0.1f;
      p[3] = 1.0f;
    }
  }
  return pixels;
}

// `pixels` laid out with a stride of `rowFloats` floats, rows in reverse order
// when `negative` (row 0 at the highest address).
struct Laid {
  // The image points into this storage. Moving a Laid keeps the vector's memory and so the
  // pointer, but a copy's image would still point at the original, and the storage must outlive
  // each HostImage taken from it.
  std::vector<float> storage;
  HostImage image;
};
Laid lay(const std::vector<float>& pixels, std::uint32_t rowFloats, bool negative) {
  Laid laid;
  // Everything starts at -7, a value the picture never holds, so floats that a render should leave
  // alone can be recognised afterwards.
  laid.storage.assign(std::size_t{rowFloats} * kHeight, -7.0f);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    const std::uint32_t slot = negative ? kHeight - 1 - y : y;
    std::copy_n(&pixels[std::size_t{y} * kWidth * 4], kWidth * 4, &laid.storage[std::size_t{slot} * rowFloats]);
  }
  const std::int64_t stride = std::int64_t{rowFloats} * 4;
  // The data pointer marks row 0, not the lowest address. With a negative stride row 0 sits in
  // slot 47, and adding rowBytes once per row walks down to slot 0.
  laid.image.data = negative ? static_cast<void*>(&laid.storage[std::size_t{kHeight - 1} * rowFloats])
                             : static_cast<void*>(laid.storage.data());
  laid.image.rowBytes = negative ? -stride : stride;
  laid.image.width = kWidth;
  laid.image.height = kHeight;
  return laid;
}

// The inverse of lay: it takes the same stride and direction, puts the rows back in top-down order
// and leaves the padding behind.
std::vector<float> unlay(const Laid& laid, std::uint32_t rowFloats, bool negative) {
  std::vector<float> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    const std::uint32_t slot = negative ? kHeight - 1 - y : y;
    std::copy_n(&laid.storage[std::size_t{slot} * rowFloats], kWidth * 4, &pixels[std::size_t{y} * kWidth * 4]);
  }
  return pixels;
}

// The engine's own render of `look` from a texture.
std::vector<float> reference(const CRTParameters& look, std::int64_t frameIndex) {
  Engine& e = *engine();
  Device& device = *e.device();
  const auto make = [&](TextureUsage usage) {
    // Private textures can't be mapped by the CPU, so the pixels go in through replaceRegion and
    // come out through getBytes, at 64 * 16 = 1024 bytes per row.
    return device.newTexture({PixelFormat::RGBA32Float, kWidth, kHeight, usage, StorageMode::Private, "reference"});
  };
  const TextureHandle in = make(kTextureUsageShaderRead);
  const TextureHandle out = make(kTextureUsageShaderRead | kTextureUsageShaderWrite);
  const std::vector<float> pixels = picture();
  // EXPECT is used throughout because the fatal ASSERT forms can only stand in a function that
  // returns void.
  EXPECT_TRUE(device.replaceRegion(in, pixels.data(), kWidth * 16).ok());
  RenderRequest request;
  request.source.handle = in;
  request.destination.handle = out;
  request.look = look;
  // Frame index and rate must match the clock of the host frame this is compared with, or anything
  // that moves with time would differ.
  request.frameIndex = frameIndex;
  request.frameRate = 24.0;
  auto queue = device.newCommandQueue("reference");
  CommandBuffer cb = queue->commandBuffer();
  EXPECT_TRUE(e.encode(cb, request).ok());
  cb.commit();
  // The wait has to come before getBytes and the releases: until the GPU is done, the output is
  // not complete and both textures are in use.
  cb.waitUntilCompleted();
  std::vector<float> result(pixels.size());
  EXPECT_TRUE(device.getBytes(out, result.data(), kWidth * 16).ok());
  device.release(in);
  device.release(out);
  return result;
}

void expectSamePixels(const std::vector<float>& a, const std::vector<float>& b) {
  ASSERT_EQ(a.size(), b.size());
  // Differences are counted and reported once, since a broken render could otherwise print up to
  // 64 * 48 * 4 = 12288 failures.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differing += std::fabs(a[i] - b[i]) > 1e-5f ? 1 : 0;
  EXPECT_EQ(differing, 0u);
}

TEST(HostImagePath, RefusalsLeaveTheDestinationUntouched) {
  ASSERT_TRUE(engine());
  Laid source = lay(picture(), kWidth * 4, false);
  Laid destination = lay(std::vector<float>(std::size_t{kWidth} * kHeight * 4, 0.25f), kWidth * 4, false);
  // The snapshot covers the whole storage and is compared after each case, so a partial write by
  // one refused frame can't hide behind the next.
  const std::vector<float> before = destination.storage;
  HostImage empty;

  HostImage upsideDown = destination.image;
  upsideDown.rowOrder = true;
  HostImage narrower = destination.image;
  narrower.width -= 1;
  HostImage noWidth = source.image;
  noWidth.width = 0;
  // Each row breaks one thing and expects its own message. In the last, the first history image is
  // valid and the second has no width, so the refusal comes even after another history image was
  // accepted.
  struct Case {
    HostImage source, destination;
    std::vector<HostImage> history;
    const char* message;
  } cases[] = {
      {empty, destination.image, {}, "host image has no data"},
      {source.image, empty, {}, "host image has no data"},
      {source.image, narrower, {}, "source and destination dimensions differ"},
      {source.image, upsideDown, {}, "source and destination row order differ"},
      {source.image, destination.image, {source.image, noWidth}, "could not upload history image"},
  };
  for (const Case& c : cases) {
    HostFrame frame;
    frame.source = c.source;
    frame.destination = c.destination;
    frame.history = c.history;
    frame.look = parametersFor("Living Room TV");
    const Status status = processHostImage(*engine(), frame);
    EXPECT_TRUE(status.failed);
    EXPECT_EQ(status.message, c.message);
    EXPECT_EQ(destination.storage, before) << c.message;
  }
}

TEST(HostImagePath, RendersAsTheEngineDoesWhateverTheRowLayout) {
  ASSERT_TRUE(engine());
  const CRTParameters look = parametersFor("Living Room TV");
  const std::vector<float> expected = reference(look, 5);
  struct Case {
    std::uint32_t rowFloats;
    bool negative;
  } cases[] = {{kWidth * 4, false}, {kWidth * 4 + 12, false}, {kWidth * 4 + 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rowFloats << (c.negative ? " negative" : ""));
    Laid source = lay(picture(), c.rowFloats, c.negative);
    Laid destination = lay(std::vector<float>(std::size_t{kWidth} * kHeight * 4, 0.0f), c.rowFloats, c.negative);
    HostFrame frame;
    frame.source = source.image;
    frame.destination = destination.image;
    frame.look = look;
    frame.clock = {5, 24.0};
    // Each case gets a fresh feedback state, so nothing rendered in one layout can carry over into
    // the next.
    frame.feedback = std::make_shared<FeedbackState>();
    const Status status = processHostImage(*engine(), frame);
    ASSERT_FALSE(status.failed) << status.message;
    expectSamePixels(unlay(destination, c.rowFloats, c.negative), expected);
    // Padding between rows is never written.
    if (c.rowFloats > kWidth * 4) {
      // Index 256 is the first float after the 64 pixels of the lowest row in memory, which is
      // picture row 0 or, with a negative stride, row 47.
      EXPECT_EQ(destination.storage[kWidth * 4], -7.0f);
    }
  }
}

TEST(HostImagePath, StagingBuffersGoBackToThePool) {
  ASSERT_TRUE(engine());
  std::size_t idle = 0;
  {
    HostBuffer a = acquireHostBuffer(*engine(), 4096);
    ASSERT_TRUE(a);
    EXPECT_NE(a.contents(), nullptr);
    // Copying shares the loan instead of taking another buffer. That is why the idle count grows
    // by two at the end of the scope, for a and b, and not by three.
    HostBuffer copy = a;
    // A buffer on loan is never lent twice.
    HostBuffer b = acquireHostBuffer(*engine(), 4096);
    EXPECT_NE(a.buffer(), b.buffer());
    idle = engine()->texturePool()->idleBuffers().size();
  }
  EXPECT_EQ(engine()->texturePool()->idleBuffers().size(), idle + 2);
}

TEST(HostImagePath, MaskRowsArePaddedToTheDevicesAlignment) {
  // Row sizes round up to the next multiple of the alignment: 100 * 4 = 400 becomes 512, and 100 *
  // 16 = 1600 becomes 1792. A row that already fits, such as 256, stays as it is, and an alignment
  // of 0 means no padding.
  EXPECT_EQ(alignedRowBytes(100, 4, 256), 512u);
  EXPECT_EQ(alignedRowBytes(100, 16, 256), 1792u);
  EXPECT_EQ(alignedRowBytes(64, 4, 256), 256u);
  EXPECT_EQ(alignedRowBytes(3, 4, 0), 12u);
}

TEST(HostImagePath, SubmitChecksTheQueue) {
  ASSERT_TRUE(engine());
  RenderRequest request;
  // The request has no textures either, but the queue is looked at first, so its message is the
  // one returned.
  Status status = submit(*engine(), nullptr, request, {});
  EXPECT_EQ(status.message, "no command queue");
  // A queue of another device.
  auto other = Device::createNull();
  auto queue = other->newCommandQueue("elsewhere");
  status = submit(*engine(), queue.get(), request, {});
  EXPECT_EQ(status.message, "command queue belongs to a different device");
  CommandBuffer none;
  EXPECT_EQ(encodeAndCommit(*engine(), none, request).message, "no command buffer");
}

TEST(HostImagePath, IdentityLooks) {
  CRTParameters look;
  EXPECT_FALSE(isIdentity(look));
  look.intensity = 0.0f;
  EXPECT_TRUE(isIdentity(look));
  // Intensity goes back to 1 so that enabled alone decides the last check.
  look.intensity = 1.0f;
  look.enabled = false;
  EXPECT_TRUE(isIdentity(look));
}

}  // namespace
}  // namespace orvelune::gpu
