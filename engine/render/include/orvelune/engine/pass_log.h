// The passes one encode call put into a command buffer, in order and by name:
// what tests read to see a frame's pass list, and what the benchmark replays
// one pass at a time to learn each pass's GPU cost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/handles.h"

namespace orvelune::gpu {

struct EncodedPass {
  enum class Kind : std::uint8_t { Compute, Render, Blit };

  Kind kind = Kind::Compute;
  // The kernel's name for compute and render passes, "copy" for a blit.
  std::string name;
  // Threads (compute), instances (render) or pixels (blit) across and down.
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Enough to encode the pass again on its own (the pipeline for compute
  // passes only).
  ComputePipelineHandle pipeline;
  std::vector<std::pair<std::uint32_t, TextureHandle>> textures;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> bytes;
  struct BoundBuffer {
    std::uint32_t index;
    BufferHandle buffer;
    std::uint64_t offset;
  };
  std::vector<BoundBuffer> buffers;
  // Compute passes whose threads each write a run of pixels along a row:
  // the run's length, so that width × run is the picture's.
  std::uint32_t run = 1;
  // The run goes down a column instead, so that height × run is the picture's.
  bool runDown = false;
  // A compute pass drawn by the kernel's fragment twin into the texture at
  // index `drawnInto`, over `drawnArea` of it (as drawTwin takes it).
  RenderPipelineHandle drawnWith{};
  std::uint32_t drawnInto = 0;
  std::array<std::uint32_t, 4> drawnArea{};

  // Render passes only: the pipeline, the target they clear and draw into,
  // and the vertices of each instance.
  RenderPipelineHandle renderPipeline{};
  TextureHandle target{};
  std::uint32_t vertices = 0;
};

struct PassLog {
  std::vector<EncodedPass> passes;

  std::vector<std::string> names() const;
  std::size_t count(std::string_view name) const;
};

// Encodes a logged compute pass again, with its bindings, into `encoder`.
// Its textures and buffers must still exist.
void replayPass(const EncodedPass& pass, ComputeEncoder& encoder);
// The same into a command buffer of its own, drawn as it was drawn; a
// logged render pass too.
void replayPass(const EncodedPass& pass, CommandBuffer& commandBuffer);

// Bindings by index into `encoder`: the textures, and at each buffer index
// the buffer, else the bytes.
void bindAll(ResourceEncoder& encoder, std::span<const TextureHandle> textures,
             std::span<const std::vector<std::uint8_t>> bytes, std::span<const BufferHandle> buffers);

// A kernel's fragment twin drawn over `area` (x, y, width, height) of the
// texture at `target`, with those bindings. Pixels it skips stay as they were.
void drawTwin(CommandBuffer& commandBuffer, RenderPipelineHandle twin, std::uint32_t target,
              const std::array<std::uint32_t, 4>& area, std::span<const TextureHandle> textures,
              std::span<const std::vector<std::uint8_t>> bytes, std::span<const BufferHandle> buffers);

}  // namespace orvelune::gpu
