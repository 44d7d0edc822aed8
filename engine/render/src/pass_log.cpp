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

void replayPass(const EncodedPass& pass, ComputeEncoder& encoder) {
  if (pass.kind != EncodedPass::Kind::Compute) return;
  for (const auto& [index, texture] : pass.textures) encoder.setTexture(texture, index);
  for (const auto& [index, bytes] : pass.bytes) encoder.setBytes(bytes.data(), bytes.size(), index);
  for (const auto& bound : pass.buffers) encoder.setBuffer(bound.buffer, bound.offset, bound.index);
  encoder.setComputePipeline(pass.pipeline);
  encoder.dispatchThreads(pass.width, pass.height);
}

}  // namespace orvelune::gpu
