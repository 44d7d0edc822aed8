// The engine's own render of RGBA float pictures, to compare a plug-in's
// output with: `request` carries the look, the clock and the row order (the
// source's flag serves every image); the pictures fill its images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "orvelune/engine/engine.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"

namespace orvelune::testing {

// Uploads the source and history as textures, has the engine encode one render, waits for it and
// returns the destination's pixels. Each picture must hold width * height * 4 floats with no row
// padding, since rows are uploaded at width * 16 bytes. `request` is a copy, so replacing its
// images does not touch the caller's.
inline std::vector<float> referenceRender(gpu::Engine& engine, std::uint32_t width, std::uint32_t height,
                                          const std::vector<float>& source,
                                          const std::vector<std::vector<float>>& history,
                                          gpu::RenderRequest request) {
  gpu::Device& device = *engine.device();
  // Read first, because request.source is replaced below and its flag would go with it.
  const bool bottomUp = request.source.rowZeroIsBottom;
  std::vector<gpu::TextureHandle> made;
  const auto image = [&](const float* pixels, gpu::TextureUsage usage) {
    const gpu::TextureHandle t = made.emplace_back(device.newTexture(
        {gpu::PixelFormat::RGBA32Float, width, height, usage, gpu::StorageMode::Private, "reference"}));
    // The destination is made with null pixels and gets no upload.
    if (pixels) device.replaceRegion(t, pixels, std::uint64_t{width} * 16);
    gpu::GpuImage picture;
    picture.handle = t;
    picture.rowZeroIsBottom = bottomUp;
    return picture;
  };
  request.source = image(source.data(), gpu::kTextureUsageShaderRead);
  request.destination = image(nullptr, gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite);
  // Drops images the caller may have left, so only the pictures in `history` count, in their
  // order.
  request.history.clear();
  for (const auto& past : history) request.history.push_back(image(past.data(), gpu::kTextureUsageShaderRead));
  const auto queue = device.newCommandQueue("reference");
  gpu::CommandBuffer commandBuffer = queue->commandBuffer();
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a failed
  // encode is reported and the render still runs on.
  EXPECT_TRUE(engine.encode(commandBuffer, request).ok());
  commandBuffer.commit();
  // The pixels can be read back and the textures released only after the GPU has finished.
  commandBuffer.waitUntilCompleted();
  std::vector<float> result(std::size_t{width} * height * 4);
  device.getBytes(request.destination.texture(), result.data(), std::uint64_t{width} * 16);
  for (gpu::TextureHandle t : made) device.release(t);
  return result;
}

}  // namespace orvelune::testing
