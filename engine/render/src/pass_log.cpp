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

void drawTwin(CommandBuffer& commandBuffer, RenderPipelineHandle twin, std::uint32_t target,
              const std::array<std::uint32_t, 4>& area, std::span<const TextureHandle> textures,
              std::span<const std::vector<std::uint8_t>> bytes, std::span<const BufferHandle> buffers) {
  RenderPassDescriptor pass{textures[target], LoadAction::Load, {0, 0, 0, 0}, area};
  RenderEncoder render = commandBuffer.renderCommandEncoder(pass);
  render.setRenderPipeline(twin);
  // The target stays bound too: twins may ask for its size.
  for (std::uint32_t i = 0; i < textures.size(); ++i) {
    if (textures[i]) render.setTexture(textures[i], i);
  }
  for (std::uint32_t i = 0; i < buffers.size(); ++i) {
    if (buffers[i]) {
      render.setBuffer(buffers[i], 0, i);
    } else if (i < bytes.size() && !bytes[i].empty()) {
      render.setBytes(bytes[i].data(), bytes[i].size(), i);
    }
  }
  render.drawPrimitives(0, 3);
  render.endEncoding();
}

void replayPass(const EncodedPass& pass, CommandBuffer& commandBuffer) {
  if (pass.kind != EncodedPass::Kind::Compute) return;
  if (!pass.drawnWith) {
    ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
    replayPass(pass, encoder);
    encoder.endEncoding();
    return;
  }
  std::vector<TextureHandle> textures;
  for (const auto& [index, texture] : pass.textures) {
    if (index >= textures.size()) textures.resize(index + 1);
    textures[index] = texture;
  }
  std::vector<std::vector<std::uint8_t>> bytes;
  std::vector<BufferHandle> buffers;
  for (const auto& [index, data] : pass.bytes) {
    if (index >= bytes.size()) bytes.resize(index + 1);
    bytes[index] = data;
  }
  for (const auto& bound : pass.buffers) {
    if (bound.index >= buffers.size()) buffers.resize(bound.index + 1);
    buffers[bound.index] = bound.buffer;
  }
  if (buffers.size() < bytes.size()) buffers.resize(bytes.size());
  if (pass.drawnInto >= textures.size()) return;
  drawTwin(commandBuffer, pass.drawnWith, pass.drawnInto, pass.drawnArea, textures, bytes, buffers);
}

void replayPass(const EncodedPass& pass, ComputeEncoder& encoder) {
  if (pass.kind != EncodedPass::Kind::Compute) return;
  for (const auto& [index, texture] : pass.textures) encoder.setTexture(texture, index);
  for (const auto& [index, bytes] : pass.bytes) encoder.setBytes(bytes.data(), bytes.size(), index);
  for (const auto& bound : pass.buffers) encoder.setBuffer(bound.buffer, bound.offset, bound.index);
  encoder.setComputePipeline(pass.pipeline);
  encoder.dispatchThreads(pass.width, pass.height);
}

}  // namespace orvelune::gpu
