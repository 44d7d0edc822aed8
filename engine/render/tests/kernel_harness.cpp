/*
 * Turns a kernel name, bindings and a grid size into one finished GPU dispatch, and moves float
 * pictures to and from textures around it. Both ways of running a kernel meet in submit, which
 * takes its pipeline from a cache shared by the whole test binary and returns only when the GPU is
 * done, so results can be read straight after. Upload and download go through that same path when
 * a texture's format needs converting on the GPU. The comparison at the end works on the CPU and
 * writes picture files only when something differs.
 */
#include "kernel_harness.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "orvelune_shaders/engineShaderLibrary.h"

namespace orvelune::gpu::testing {

namespace {

// Builds the cache key, for example "blur|radius=3" for a kernel blur with one constant radius of
// 3. Constants are taken in the order given, so the same set in another order makes a second
// pipeline.
std::string constantKey(const std::string& kernel, const std::vector<FunctionConstant>& constants) {
  std::ostringstream key;
  key << kernel;
  for (const FunctionConstant& c : constants) {
    key << '|' << c.name << '=';
    // The unary plus promotes bool and narrow integers to int, so a small byte value prints as
    // digits and not as a raw character.
    std::visit([&](auto v) { key << +v; }, c.value);
  }
  return key.str();
}

// Must be called while a test is running, since the folder is named after the current test. An
// empty ORVELUNE_TEST_TMP counts as unset. A second failure in the same test gets the same folder.
std::filesystem::path failureFolder() {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder =
      std::filesystem::path(root && *root ? root : std::filesystem::temp_directory_path().c_str()) /
      "kernel-failures" / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

// The picture needs at least one pixel each way. The bounds are signed so that coordinates left of
// or above the picture clamp to 0 and do not wrap.
std::array<float, 4> Picture::clamped(int x, int y) const {
  const auto cx = static_cast<std::uint32_t>(std::clamp(x, 0, static_cast<int>(width) - 1));
  const auto cy = static_cast<std::uint32_t>(std::clamp(y, 0, static_cast<int>(height) - 1));
  const float* p = at(cx, cy);
  return {p[0], p[1], p[2], p[3]};
}

std::array<float, 4> Picture::sampled(double u, double v) const {
  // Pixel centres lie at half positions, hence the 0.5. With width 4, u = 0.5 gives x = 1.5:
  // pixels 1 and 2 in equal parts.
  const double x = u * width - 0.5, y = v * height - 0.5;
  // Floor, not a plain cast, keeps the weights within 0 to 1 left of the first centre: u = 0 gives
  // x = -0.5, x0 = -1 and fx = 0.5, and both reads clamp to pixel 0.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  std::array<float, 4> out{};
  for (int c = 0; c < 4; ++c) {
    const double top = (1 - fx) * clamped(x0, y0)[c] + fx * clamped(x0 + 1, y0)[c];
    const double bottom = (1 - fx) * clamped(x0, y0 + 1)[c] + fx * clamped(x0 + 1, y0 + 1)[c];
    out[c] = static_cast<float>((1 - fy) * top + fy * bottom);
  }
  return out;
}

void Picture::set(std::uint32_t x, std::uint32_t y, std::array<float, 4> rgba) {
  std::copy(rgba.begin(), rgba.end(), at(x, y));
}

ComputePipelineHandle KernelTest::pipeline(const std::string& kernel,
                                           const std::vector<FunctionConstant>& constants) {
  static std::mutex lock;
  static std::map<std::string, ComputePipelineHandle> made;
  // Held through the build as well, so two threads asking for the same pipeline cannot both make
  // it.
  std::lock_guard guard(lock);
  const std::string key = constantKey(kernel, constants);
  if (auto found = made.find(key); found != made.end()) return found->second;
  Status status;
  const ComputePipelineHandle p =
      device->newComputePipeline({&engineShaderLibrary(), kernel, constants, {0, 0, 0}}, status);
  EXPECT_TRUE(p) << kernel << ": " << status.message;
  // Failures are not kept: a later request tries again and reports the error in its own test.
  if (p) made.emplace(key, p);
  return p;
}

TextureHandle KernelTest::upload(const Picture& picture, PixelFormat format) {
  if (format == PixelFormat::RGBA32Float) return texture(picture.width, picture.height, picture.pixels);
  // Other formats are filled through the engine's copy kernel.
  const TextureHandle wide = texture(picture.width, picture.height, picture.pixels);
  const TextureHandle t = texture(picture.width, picture.height, {}, format);
  const std::uint32_t origin[2] = {0, 0};
  Bindings b;
  b.texture(0, wide).texture(1, t);
  // The record is two 32-bit zeros, 8 bytes.
  b.bytes.emplace_back(0, std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(origin),
                                                    reinterpret_cast<const std::uint8_t*>(origin) + 8));
  run("copyImage", b, picture.width, picture.height);
  return t;
}

TextureHandle KernelTest::blank(std::uint32_t width, std::uint32_t height, PixelFormat format) {
  return texture(width, height, {}, format);
}

// An unknown handle gives an empty 0 by 0 picture.
Picture KernelTest::download(TextureHandle t) {
  const auto info = device->textureInfo(t);
  if (!info) return {};
  if (info->format == PixelFormat::RGBA32Float) {
    Picture p(info->width, info->height);
    p.pixels = read(t);
    return p;
  }
  // Single-channel textures are read directly, with rows of width * 4 bytes. The value goes to
  // red, green and blue stay 0 and alpha becomes 1, so a reference picture must be filled the same
  // way.
  if (info->format == PixelFormat::R32Float) {
    std::vector<float> values(std::size_t{info->width} * info->height);
    EXPECT_FALSE(device->getBytes(t, values.data(), std::uint64_t{info->width} * 4).failed);
    Picture p(info->width, info->height);
    for (std::size_t i = 0; i < values.size(); ++i) {
      p.pixels[i * 4] = values[i];
      p.pixels[i * 4 + 3] = 1.0f;
    }
    return p;
  }
  const TextureHandle wide = texture(info->width, info->height);
  const std::uint32_t origin[2] = {0, 0};
  Bindings b;
  b.texture(0, t).texture(1, wide);
  b.bytes.emplace_back(0, std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(origin),
                                                    reinterpret_cast<const std::uint8_t*>(origin) + 8));
  run("copyImage", b, info->width, info->height);
  Picture p(info->width, info->height);
  p.pixels = read(wide);
  return p;
}

BufferHandle KernelTest::buffer(std::uint64_t length) {
  Status status;
  // At least 4 bytes, so an empty vector still yields a real buffer to bind.
  const BufferHandle b = device->newBuffer(std::max<std::uint64_t>(length, 4), StorageMode::Shared,
                                           &status);
  EXPECT_TRUE(b) << status.message;
  if (b) std::memset(device->contents(b), 0, std::max<std::uint64_t>(length, 4));
  return b;
}

bool KernelTest::run(const std::string& kernel, const Bindings& bindings, std::uint32_t width,
                     std::uint32_t height, const std::vector<FunctionConstant>& constants) {
  return submit(kernel, bindings, constants, false, width, height);
}

bool KernelTest::runGroups(const std::string& kernel, const Bindings& bindings,
                           std::uint32_t groupsX, std::uint32_t groupsY,
                           const std::vector<FunctionConstant>& constants) {
  return submit(kernel, bindings, constants, true, groupsX, groupsY);
}

// x and y count threadgroups when groups is true and single threads otherwise.
bool KernelTest::submit(const std::string& kernel, const Bindings& bindings,
                        const std::vector<FunctionConstant>& constants, bool groups,
                        std::uint32_t x, std::uint32_t y) {
  const ComputePipelineHandle p = pipeline(kernel, constants);
  // The pipeline call has already recorded the failure.
  if (!p) return false;
  CommandBuffer cb = queue->commandBuffer();
  ComputeEncoder encoder = cb.computeCommandEncoder();
  for (const auto& [index, t] : bindings.textures) encoder.setTexture(t, index);
  for (const auto& [index, b] : bindings.buffers) encoder.setBuffer(b, 0, index);
  for (const auto& [index, bytes] : bindings.bytes) encoder.setBytes(bytes.data(), bytes.size(), index);
  encoder.setComputePipeline(p);
  if (groups) {
    encoder.dispatchThreadgroups(x, y);
  } else {
    encoder.dispatchThreads(x, y);
  }
  encoder.endEncoding();
  cb.commit();
  // Without this wait the status below would not be final and a caller could read textures the
  // kernel is still writing.
  cb.waitUntilCompleted();
  EXPECT_EQ(cb.status(), CommandBufferStatus::Completed) << kernel << ": " << cb.error();
  return cb.status() == CommandBufferStatus::Completed;
}

void KernelTest::expectNear(const Picture& actual, const Picture& expected, float tolerance) {
  // A size mismatch ends only this function; the calling test carries on.
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  Picture difference(actual.width, actual.height);
  std::size_t failures = 0;
  std::ostringstream first;
  for (std::uint32_t y = 0; y < actual.height; ++y) {
    for (std::uint32_t x = 0; x < actual.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        const float a = actual.at(x, y)[c], e = expected.at(x, y)[c];
        const float d = std::fabs(a - e);
        // Scaled so that full white marks the tolerance: at 0.01, a difference of 0.005 shows as
        // 0.5. The lower bound avoids dividing by zero for exact comparisons, and alpha is fixed
        // at 1 to keep the picture opaque, though it is still compared.
        difference.at(x, y)[c] = c == 3 ? 1.0f : d / std::max(tolerance, 1e-6f);
        // NaN matches only NaN. With NaN on one side, d is NaN too, the first test is false and
        // the channel counts as a failure.
        if (d <= tolerance || (std::isnan(a) && std::isnan(e))) continue;
        // Every failure is counted, but only the first eight are spelled out.
        if (failures++ < 8) {
          first << "\n  (" << x << ", " << y << ") channel " << c << ": " << a << ", expected " << e;
        }
      }
    }
  }
  if (failures == 0) return;
  const std::filesystem::path folder = failureFolder();
  writePicture(actual, folder / "actual.png");
  writePicture(expected, folder / "expected.png");
  writePicture(difference, folder / "difference.png");
  ADD_FAILURE() << failures << " channel values differ by more than " << tolerance
                << "; pictures in " << folder << first.str();
}

void writePicture(const Picture& picture, const std::string& path) {
  auto out = OIIO::ImageOutput::create(path);
  if (!out) return;
  const OIIO::ImageSpec spec(static_cast<int>(picture.width), static_cast<int>(picture.height), 4,
                             OIIO::TypeDesc::UINT16);
  std::vector<std::uint16_t> words(picture.pixels.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    // NaN and infinities become full scale so they stand out, and because lround has no usable
    // result for them.
    const float v = std::isfinite(picture.pixels[i]) ? std::clamp(picture.pixels[i], 0.0f, 1.0f) : 1.0f;
    words[i] = static_cast<std::uint16_t>(std::lround(v * 65535.0f));
  }
  if (out->open(path, spec)) {
    out->write_image(OIIO::TypeDesc::UINT16, words.data());
    out->close();
  }
}

}  // namespace orvelune::gpu::testing
