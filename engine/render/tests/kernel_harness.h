// Runs one kernel of the shader library on its own: the bindings a test
// gives, over a grid of threads or threadgroups, then reads the pictures
// back. Kernel tests compare what comes back with a CPU reference, or check
// properties of it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shared_engine.h"

namespace orvelune::gpu::testing {

// An RGBA float picture, rows from the top.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> pixels;

  Picture() = default;
  Picture(std::uint32_t w, std::uint32_t h, float fill = 0.0f)
      : width(w), height(h), pixels(std::size_t{w} * h * 4, fill) {}

  float* at(std::uint32_t x, std::uint32_t y) { return &pixels[(std::size_t{y} * width + x) * 4]; }
  const float* at(std::uint32_t x, std::uint32_t y) const {
    return &pixels[(std::size_t{y} * width + x) * 4];
  }
  // The pixel nearest to (x, y) inside the picture: reads clamped to the edge.
  std::array<float, 4> clamped(int x, int y) const;
  // Linear filtering at normalised (u, v), reads clamped to the edge: what a
  // kernel's linear sampler returns, at full precision.
  std::array<float, 4> sampled(double u, double v) const;
  void set(std::uint32_t x, std::uint32_t y, std::array<float, 4> rgba);
};

// What a kernel is given: textures and buffers by index, records as bytes.
struct Bindings {
  std::vector<std::pair<std::uint32_t, TextureHandle>> textures;
  std::vector<std::pair<std::uint32_t, BufferHandle>> buffers;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> bytes;

  Bindings& texture(std::uint32_t index, TextureHandle t) {
    textures.emplace_back(index, t);
    return *this;
  }
  Bindings& buffer(std::uint32_t index, BufferHandle b) {
    buffers.emplace_back(index, b);
    return *this;
  }
  template <class Record>
  Bindings& record(std::uint32_t index, const Record& r) {
    std::vector<std::uint8_t> copy(sizeof(Record));
    std::memcpy(copy.data(), &r, sizeof(Record));
    bytes.emplace_back(index, std::move(copy));
    return *this;
  }
};

class KernelTest : public EngineTest {
 protected:
  // The pipeline of `kernel` with the given specialisation constants, made
  // once per test binary.
  ComputePipelineHandle pipeline(const std::string& kernel,
                                 const std::vector<FunctionConstant>& constants = {});

  TextureHandle upload(const Picture& picture, PixelFormat format = PixelFormat::RGBA32Float);
  TextureHandle blank(std::uint32_t width, std::uint32_t height,
                      PixelFormat format = PixelFormat::RGBA32Float);
  // Any format the kernels write, read back as RGBA floats.
  Picture download(TextureHandle texture);

  // A shared buffer holding `bytes` (zeros when only a length is given).
  BufferHandle buffer(std::uint64_t length);
  template <class T>
  BufferHandle buffer(const std::vector<T>& values) {
    const BufferHandle b = buffer(values.size() * sizeof(T));
    if (b) std::memcpy(device->contents(b), values.data(), values.size() * sizeof(T));
    return b;
  }
  template <class T>
  std::vector<T> contents(BufferHandle b, std::size_t count) {
    std::vector<T> values(count);
    std::memcpy(values.data(), device->contents(b), count * sizeof(T));
    return values;
  }

  // Exactly width × height threads, then waits for the GPU; false (with the
  // reason added to the test's failures) when the command buffer failed.
  bool run(const std::string& kernel, const Bindings& bindings, std::uint32_t width,
           std::uint32_t height, const std::vector<FunctionConstant>& constants = {});
  // Threadgroups of the kernel's own size.
  bool runGroups(const std::string& kernel, const Bindings& bindings, std::uint32_t groupsX,
                 std::uint32_t groupsY = 1, const std::vector<FunctionConstant>& constants = {});

  // Every channel within `tolerance` of the reference. On failure the
  // actual, expected and difference pictures are written as PNG files into
  // the test's folder under ORVELUNE_TEST_TMP, and the first differences
  // are reported.
  void expectNear(const Picture& actual, const Picture& expected, float tolerance);

 private:
  bool submit(const std::string& kernel, const Bindings& bindings,
              const std::vector<FunctionConstant>& constants, bool groups, std::uint32_t x,
              std::uint32_t y);
  std::vector<BufferHandle> buffers_;
};

// Bytes of a picture for the file a failing test leaves behind.
void writePicture(const Picture& picture, const std::string& path);

}  // namespace orvelune::gpu::testing
