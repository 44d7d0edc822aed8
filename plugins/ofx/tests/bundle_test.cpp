// The built bundle as a host meets it: opened with dlopen, described, an
// instance rendering a made picture through a look at two render scales,
// each compared with the engine's own render of that look, then unloaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "orvelune/engine/engine.h"
#include "orvelune/presets.h"
#include "pictures.h"
#include "test_host.h"

namespace orvelune::ofx {
namespace {

using testing::Host;
using testing::Instance;
using testing::TestImage;

// The engine's own render of `picture` through `look`, from and into
// textures that hold the rows bottom-up as the host's images do.
TestImage engineRender(const TestImage& picture, const CRTParameters& look, std::int64_t frame) {
  // Made on the first call and kept until the process ends, so both render scales are judged by
  // one engine, separate from the one inside the bundle.
  static std::unique_ptr<gpu::Engine> engine = [] {
    Status status;
    auto made = gpu::Engine::create(nullptr, status);
    EXPECT_TRUE(made) << status.message;
    return made;
  }();
  const auto w = static_cast<std::uint32_t>(picture.width()), h = static_cast<std::uint32_t>(picture.height());
  // Rows are packed without padding, four floats a pixel. Pixel (3, 2) of a 64-wide picture starts
  // at (2 * 64 + 3) * 4 = 524. Widening to size_t first keeps the products out of 32-bit
  // arithmetic.
  std::vector<float> pixels(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) pixels[(std::size_t{y} * w + x) * 4 + c] = picture.at(x, y, c);
    }
  }
  gpu::Device& device = *engine->device();
  const auto make = [&](gpu::TextureUsage usage) {
    return device.newTexture({gpu::PixelFormat::RGBA32Float, w, h, usage, gpu::StorageMode::Private, "reference"});
  };
  const gpu::TextureHandle in = make(gpu::kTextureUsageShaderRead);
  const gpu::TextureHandle out = make(gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite);
  // The stride is in bytes: four channels of four bytes make 16 a pixel, so 1024 for a 64-wide
  // row.
  device.replaceRegion(in, pixels.data(), w * 16);
  gpu::RenderRequest request;
  request.source.handle = in;
  // Row 0 of the picture is uploaded as row 0, its bottom row, with no flip. Source and
  // destination must both say so, or the result would come back upside down against the host's
  // output.
  request.source.rowZeroIsBottom = true;
  request.destination.handle = out;
  request.destination.rowZeroIsBottom = true;
  request.look = look;
  request.frameIndex = frame;
  request.frameRate = 24.0;
  auto queue = device.newCommandQueue("reference");
  gpu::CommandBuffer cb = queue->commandBuffer();
  EXPECT_TRUE(engine->encode(cb, request).ok());
  // The GPU works on its own time, so the wait has to come before getBytes. The upload buffer is
  // then reused for the result.
  cb.commit();
  cb.waitUntilCompleted();
  device.getBytes(out, pixels.data(), w * 16);
  device.release(in);
  device.release(out);
  TestImage result(picture.width(), picture.height());
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) result.put(x, y, c, pixels[(std::size_t{y} * w + x) * 4 + c]);
    }
  }
  return result;
}

// Writes a look into the full effect's parameters as a user would.
void setLook(Instance& instance, const CRTParameters& look) {
  // Walks every descriptor, so no parameter is left at its default. The values go straight into
  // the host's store and the plug-in gets no change action; it reads them when it renders.
  for (const ParamDescriptor& d : parameterDescriptors()) {
    testing::ParamData& p = *instance.data().param(std::string(d.key));
    const double v = getValue(look, d.id);
    // The stored alternative must match the parameter's type: double for numbers and trigger
    // times, int for toggles and choices.
    if (d.type == ParamType::Number || d.type == ParamType::TriggerTime) {
      p.value = v;
    } else {
      p.value = static_cast<int>(v);
    }
  }
}

TEST(OfxBundle, LoadsDescribesRendersAndUnloads) {
  // The cache variable is set before the bundle is opened, and replaces a value already there. An
  // unset or empty ORVELUNE_TEST_TMP falls back to /tmp.
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  ::setenv("XDG_CACHE_HOME", (std::filesystem::path(root && *root ? root : "/tmp") / "ofx-cache").c_str(), 1);
  const std::filesystem::path bundle = ORVELUNE_OFX_BUNDLE;
  EXPECT_EQ(bundle.filename(), "Orvelune.ofx");
  EXPECT_EQ(bundle.parent_path().filename(), "Linux-x86-64");
  EXPECT_EQ(bundle.parent_path().parent_path().parent_path().filename(), "Orvelune.ofx.bundle");

  Host host;
  std::string error;
  ASSERT_TRUE(host.open(bundle, error)) << error;
  // Fatal on a wrong count, because both indices are used right below.
  ASSERT_EQ(host.effectCount(), 2);
  testing::Effect& full = host.effect(0);
  EXPECT_STREQ(full.plugin()->pluginIdentifier, "studio.quillfen.orvelune.crt");
  EXPECT_STREQ(host.effect(1).plugin()->pluginIdentifier, "studio.quillfen.orvelune.halden");
  ASSERT_EQ(full.load(), kOfxStatOK);
  ASSERT_EQ(full.describe(), kOfxStatOK);
  EXPECT_EQ(full.descriptor().getString(kOfxPropLabel), "ORVELUNE");
  ASSERT_EQ(full.describeInContext(kOfxImageEffectContextFilter), kOfxStatOK);

  const CRTParameters look = parametersFor("Living Room TV");
  {
    // The scope ends the instance before the unload action and before the library is closed, since
    // its calls run code in that library.
    Instance instance(full, *full.contextDescriptor(kOfxImageEffectContextFilter), kOfxImageEffectContextFilter);
    ASSERT_EQ(instance.create(), kOfxStatOK);
    setLook(instance, look);
    struct Scale {
      double scale;
      int width, height;
    } scales[] = {{1.0, 64, 48}, {0.5, 32, 24}};
    for (const Scale& s : scales) {
      SCOPED_TRACE(s.scale);
      const auto picture = testing::madePicture(s.width, s.height);
      // The lambda refers to this pass's picture, so each pass connects its own before it renders.
      instance.connect("Source", [&](double) { return picture; });
      instance.clipChanged("Source");
      TestImage output(s.width, s.height);
      Instance::RenderSettings settings;
      settings.time = 7.0;
      settings.scaleX = settings.scaleY = s.scale;
      ASSERT_EQ(instance.render(settings, output), kOfxStatOK);
      // Time 7.0 in the settings has to match frame 7 here. The tolerance is about 1/390 of an
      // 8-bit step (1/255), so a wrong look, scale or row order shows up.
      EXPECT_LT(testing::largestDifference(output, engineRender(*picture, look, 7)), 1e-5f);
    }
    EXPECT_EQ(instance.destroy(), kOfxStatOK);
  }
  // Every image the host handed out must have been given back by now.
  EXPECT_EQ(host.imagesOut, 0);
  EXPECT_EQ(full.unload(), kOfxStatOK);
  host.close();
}

}  // namespace
}  // namespace orvelune::ofx
