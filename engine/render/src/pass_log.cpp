/*
 * Looks up logged passes by name and encodes passes from stored bindings. Replay follows the
 * record: a render pass becomes a draw into its target, a compute pass a dispatch, and a compute
 * pass that holds a render pipeline a draw into one of its own textures. Given a command buffer, a
 * replay opens and ends its own encoder; given a compute encoder, it leaves that open, so the
 * caller must end it.
 */
#include "orvelune/engine/pass_log.h"

#include <algorithm>

namespace orvelune::gpu {

std::vector<std::string> PassLog::names() const {
  std::vector<std::string> out;
  out.reserve(passes.size());
  for (const auto& pass : passes) out.push_back(pass.name);
  return out;
}

std::size_t PassLog::count(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(
      passes.begin(), passes.end(), [&](const EncodedPass& pass) { return pass.name == name; }));
}

// A resource's position in its span is its binding index. Null textures are skipped without
// shifting the later ones.
void bindAll(ResourceEncoder& encoder, std::span<const TextureHandle> textures,
             std::span<const std::vector<std::uint8_t>> bytes, std::span<const BufferHandle> buffers) {
  for (std::uint32_t i = 0; i < textures.size(); ++i) {
    if (textures[i]) encoder.setTexture(textures[i], i);
  }
  // A buffer wins over bytes at the same index. The loop runs over buffers, so bytes need a null
  // buffer handle in their slot to be bound.
  for (std::uint32_t i = 0; i < buffers.size(); ++i) {
    if (buffers[i]) {
      encoder.setBuffer(buffers[i], 0, i);
    } else if (i < bytes.size() && !bytes[i].empty()) {
      encoder.setBytes(bytes[i].data(), bytes[i].size(), i);
    }
  }
}

void drawTwin(CommandBuffer& commandBuffer, RenderPipelineHandle twin, std::uint32_t target,
              const std::array<std::uint32_t, 4>& area, std::span<const TextureHandle> textures,
              std::span<const std::vector<std::uint8_t>> bytes, std::span<const BufferHandle> buffers) {
  // `target` indexes `textures` unchecked, so it must lie within the span. Load keeps what the
  // texture already holds outside `area`.
  RenderEncoder render = commandBuffer.renderCommandEncoder({textures[target], LoadAction::Load, {0, 0, 0, 0}, area});
  render.setRenderPipeline(twin);
  // The target stays bound too: twins may ask for its size.
  bindAll(render, textures, bytes, buffers);
  render.drawPrimitives(0, 3);
  render.endEncoding();
}

namespace {

// A logged pass's bindings, as it had them.
void bindPass(ResourceEncoder& encoder, const EncodedPass& pass) {
  for (const auto& [index, texture] : pass.textures) encoder.setTexture(texture, index);
  for (const auto& [index, bytes] : pass.bytes) encoder.setBytes(bytes.data(), bytes.size(), index);
  for (const auto& bound : pass.buffers) encoder.setBuffer(bound.buffer, bound.offset, bound.index);
}

}  // namespace

void replayPass(const EncodedPass& pass, CommandBuffer& commandBuffer) {
  if (pass.kind == EncodedPass::Kind::Render && pass.renderPipeline && pass.target) {
    RenderEncoder render = commandBuffer.renderCommandEncoder({pass.target, LoadAction::Clear, {0, 0, 0, 0}});
    render.setRenderPipeline(pass.renderPipeline);
    bindPass(render, pass);
    render.drawPrimitives(0, pass.vertices, pass.width * pass.height);
    render.endEncoding();
    return;
  }
  // A render pass lacking its pipeline or target also ends here, with nothing encoded.
  if (pass.kind != EncodedPass::Kind::Compute) return;
  if (!pass.drawnWith) {
    ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
    replayPass(pass, encoder);
    encoder.endEncoding();
    return;
  }
  // `drawnInto` is a binding index, not a position: with textures bound at 0 and 3, a value of 3
  // finds the second entry.
  const auto target = std::find_if(pass.textures.begin(), pass.textures.end(),
                                   [&](const auto& bound) { return bound.first == pass.drawnInto; });
  if (target == pass.textures.end()) return;
  RenderEncoder render =
      commandBuffer.renderCommandEncoder({target->second, LoadAction::Load, {0, 0, 0, 0}, pass.drawnArea});
  render.setRenderPipeline(pass.drawnWith);
  bindPass(render, pass);
  render.drawPrimitives(0, 3);
  render.endEncoding();
}

// `drawnWith` plays no part here: a compute pass given an encoder is dispatched even if it holds a
// render pipeline.
void replayPass(const EncodedPass& pass, ComputeEncoder& encoder) {
  if (pass.kind != EncodedPass::Kind::Compute) return;
  bindPass(encoder, pass);
  encoder.setComputePipeline(pass.pipeline);
  encoder.dispatchThreads(pass.width, pass.height);
}

}  // namespace orvelune::gpu
