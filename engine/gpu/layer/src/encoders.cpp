// The encoders: bindings and commands are checked here, at the boundary, and
// recorded as a list of resolved commands for the backend.
#include <cstring>
#include <string>

#include "device_core.h"
#include "orvelune/gpu/command_buffer.h"

namespace orvelune::gpu {

using detail::BoundResource;
using detail::CommandBufferState;

namespace {

// Tells apart just the two bits that gatherResources tests; any other value would be named
// shader-read.
const char* usageName(TextureUsage usage) {
  return usage == kTextureUsageShaderWrite ? "shader-write" : "shader-read";
}

// Turns the slots as they are now into the resource list of one command. The list holds its own
// shared pointers, offsets and lengths, so binding something else afterwards does not alter a
// command already recorded. On false the error is kept in s and out may be partly filled, so the
// caller must drop the command.
bool gatherResources(CommandBufferState& s, std::span<const ShaderBinding> bindings,
                     const char* function, std::vector<BoundResource>& out) {
  for (const ShaderBinding& b : bindings) {
    // The command buffer state has no slots for samplers, so there is nothing to look up.
    if (b.kind == BindingKind::Sampler) continue;
    if (b.kind == BindingKind::StorageBuffer || b.kind == BindingKind::UniformBuffer) {
      // Shaders number buffers from kBufferBindingBase upwards while the slots start at 0: binding
      // base + 2 reads slot 2.
      const std::uint32_t index = b.binding - kBufferBindingBase;
      const detail::BufferBinding& bound = s.buffers[index];
      if (!bound.buffer && !bound.inArena) {
        s.fail("buffer " + std::to_string(index) + " of '" + function + "' is not bound");
        return false;
      }
      // Bytes from setBytes live in the command list's arena, for which the caller has no handle,
      // so a kernel's output there could not be fetched.
      if (bound.inArena && b.access != BindingAccess::Read) {
        s.fail("buffer " + std::to_string(index) + " of '" + function +
               "' is written by the kernel; it needs a buffer, not bytes");
        return false;
      }
      // The length counts from the bound offset to the end. A 256-byte buffer bound at offset 192
      // has 64 bytes left, too few for a record of 80.
      if (bound.length < b.recordSize) {
        s.fail("buffer " + std::to_string(index) + " of '" + function + "' holds " +
               std::to_string(bound.length) + " bytes; the kernel reads " +
               std::to_string(b.recordSize));
        return false;
      }
      out.push_back({b.binding, 0, b.kind, nullptr, bound.buffer, bound.inArena, bound.offset,
                     bound.length});
      continue;
    }
    // An array takes consecutive texture slots: binding 3 with a count of 4 reads slots 3 to 6.
    // Slot 3 must be set, while the others may be empty.
    for (std::uint32_t element = 0; element < b.count; ++element) {
      const std::uint32_t index = b.binding + element;
      auto texture = s.textures[index];
      // Unset elements of an array repeat its first one: every descriptor
      // of an array the kernel uses must be valid.
      if (!texture && element > 0) texture = s.textures[b.binding];
      if (!texture) {
        s.fail("texture " + std::to_string(index) + " of '" + function + "' is not bound");
        return false;
      }
      // Sampling needs shader-read. A storage texture needs shader-read, shader-write or both,
      // following its declared access; ReadWrite passes both tests.
      TextureUsage needed = 0;
      if (b.kind == BindingKind::SampledTexture || b.access != BindingAccess::Write) {
        needed |= kTextureUsageShaderRead;
      }
      if (b.kind == BindingKind::StorageTexture && b.access != BindingAccess::Read) {
        needed |= kTextureUsageShaderWrite;
      }
      // The bits are tested one at a time so that the message can name the one that is missing.
      for (TextureUsage bit : {kTextureUsageShaderRead, kTextureUsageShaderWrite}) {
        if ((needed & bit) && !(texture->info.usage & bit)) {
          s.fail("texture " + std::to_string(index) + " of '" + function + "' lacks " +
                 usageName(bit) + " usage");
          return false;
        }
      }
      // Invalid means that the shader declares no format, and then any texture format is accepted.
      if (b.kind == BindingKind::StorageTexture && b.format != PixelFormat::Invalid &&
          texture->info.format != b.format) {
        s.fail("texture " + std::to_string(index) + " of '" + function + "' is " +
               pixelFormatName(texture->info.format) + " but the kernel declares " +
               pixelFormatName(b.format));
        return false;
      }
      if (b.kind == BindingKind::StorageTexture && texture->info.swizzled) {
        s.fail("texture " + std::to_string(index) + " of '" + function +
               "' is a swizzled view, which only sampling may use");
        return false;
      }
      out.push_back({b.binding, element, b.kind, texture, nullptr, false, 0, 0});
    }
  }
  return true;
}

// Rounds up, so a partly filled group still runs: 100 threads in groups of 8 give 107 / 8 = 13
// groups. Zero threads give 7 / 8 = 0. perGroup is never 0 here, since newComputePipeline refuses
// a threadgroup with an empty side.
std::uint32_t groupsFor(std::uint32_t threads, std::uint32_t perGroup) {
  return (threads + perGroup - 1) / perGroup;
}

}  // namespace

// An encoder may record only while its number is the one in openEncoder; 0 stands for no encoder.
// A failed test also puts an error on the command buffer, so callers simply return.
bool ResourceEncoder::open() const {
  if (encoder_ != 0 && state_->openEncoder == encoder_) return true;
  state_->fail("an encoder was used after it ended");
  return false;
}

void ResourceEncoder::setTexture(TextureHandle texture, std::uint32_t index) {
  if (!open()) return;
  if (index > kMaxTextureIndex) {
    state_->fail("texture index " + std::to_string(index) + " is past " +
                 std::to_string(kMaxTextureIndex));
    return;
  }
  // A null handle empties the slot on purpose. It must be tested before the lookup, which returns
  // null for null and stale handles alike and would turn an unbind into an error.
  if (!texture) {
    state_->textures[index].reset();
    return;
  }
  auto object = state_->device->textures.find(texture);
  if (!object) {
    state_->fail("stale texture handle at texture index " + std::to_string(index));
    return;
  }
  // The slot shares ownership, so the caller may release the handle as soon as the texture is
  // bound. After a failed call the slot keeps what it held before.
  state_->textures[index] = std::move(object);
}

void ResourceEncoder::setTextures(std::span<const TextureHandle> textures, std::uint32_t firstIndex) {
  for (std::size_t i = 0; i < textures.size(); ++i) {
    // Each entry is handled alone: a null one clears its slot, and a stale one records an error
    // without stopping the rest.
    setTexture(textures[i], firstIndex + static_cast<std::uint32_t>(i));
  }
}

void ResourceEncoder::setBuffer(BufferHandle buffer, std::uint64_t offset, std::uint32_t index) {
  if (!open()) return;
  if (index > kMaxBufferIndex) {
    state_->fail("buffer index " + std::to_string(index) + " is past " +
                 std::to_string(kMaxBufferIndex));
    return;
  }
  if (!buffer) {
    state_->buffers[index] = {};
    return;
  }
  auto object = state_->device->buffers.find(buffer);
  if (!object) {
    state_->fail("stale buffer handle at buffer index " + std::to_string(index));
    return;
  }
  const auto alignment = state_->device->backend->info().bufferOffsetAlignment;
  // The offset must lie inside the buffer, so at least one byte is always bound. With a length of
  // 256 and an alignment of 64, offset 192 is accepted, while 256 is past the end and 100 is
  // misaligned.
  if (offset >= object->length || offset % alignment != 0) {
    state_->fail("buffer offset " + std::to_string(offset) + " at buffer index " +
                 std::to_string(index) + " is past the end or not a multiple of " +
                 std::to_string(alignment));
    return;
  }
  // Worked out before the next line moves object away; afterwards the pointer would be null.
  const std::uint64_t length = object->length - offset;
  state_->buffers[index] = {std::move(object), false, offset, length};
}

void ResourceEncoder::setBytes(const void* bytes, std::size_t length, std::uint32_t index) {
  if (!open()) return;
  if (index > kMaxBufferIndex) {
    state_->fail("buffer index " + std::to_string(index) + " is past " +
                 std::to_string(kMaxBufferIndex));
    return;
  }
  if (!bytes || length == 0) {
    state_->fail("no bytes given for buffer index " + std::to_string(index));
    return;
  }
  auto& arena = state_->list.arena;
  // Rounds the end of the arena up to the next multiple of the alignment: with an alignment of 16
  // and 20 bytes in use, new bytes start at 32. The slot stores this offset and not a pointer,
  // because growing the arena may move its memory. Earlier bytes are never overwritten, so
  // commands already recorded keep their values when the same index is set again.
  const std::size_t offset = (arena.size() + detail::kArenaAlignment - 1) /
                             detail::kArenaAlignment * detail::kArenaAlignment;
  arena.resize(offset + length);
  std::memcpy(arena.data() + offset, bytes, length);
  state_->buffers[index] = {nullptr, true, offset, length};
}

void ResourceEncoder::endEncoding() {
  // Ending an encoder that is no longer the open one records an error instead of closing another
  // encoder.
  if (open()) state_->endEncoder();
}

void ComputeEncoder::setComputePipeline(ComputePipelineHandle pipeline) {
  if (!open()) return;
  auto object = state_->device->computePipelines.find(pipeline);
  if (!object) {
    state_->fail("stale compute pipeline handle");
    return;
  }
  state_->computePipeline = std::move(object);
}

// Takes the grid in threads and rounds each side up to whole groups. With groups of 8 x 8 x 1, a
// grid of 100 x 100 x 1 becomes 13 x 13 x 1 groups, or 104 x 104 threads, so the kernel also runs
// at positions past the requested size.
void ComputeEncoder::dispatchThreads(std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
  if (!open()) return;
  // Checked here as well as in dispatchThreadgroups, because the threadgroup size is read from the
  // pipeline before that call.
  if (!state_->computePipeline) {
    state_->fail("dispatch without a compute pipeline");
    return;
  }
  const auto& size = state_->computePipeline->info.threadgroupSize;
  dispatchThreadgroups(groupsFor(width, size[0]), groupsFor(height, size[1]),
                       groupsFor(depth, size[2]));
}

void ComputeEncoder::dispatchThreadgroups(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!open()) return;
  auto& s = *state_;
  if (!s.computePipeline) {
    s.fail("dispatch without a compute pipeline");
    return;
  }
  // Returning before the resources are gathered means that an empty dispatch is no error even with
  // slots unbound.
  if (x == 0 || y == 0 || z == 0) return;  // an empty grid does nothing
  detail::DispatchCommand dispatch;
  dispatch.pipeline = s.computePipeline;
  dispatch.groups = {x, y, z};
  if (!gatherResources(s, s.computePipeline->function->bindingList(),
                       s.computePipeline->function->name, dispatch.resources)) {
    return;
  }
  // Added only once every resource has passed, so the list never holds a half-resolved dispatch.
  s.list.commands.emplace_back(std::move(dispatch));
}

void RenderEncoder::setRenderPipeline(RenderPipelineHandle pipeline) {
  if (!open()) return;
  auto object = state_->device->renderPipelines.find(pipeline);
  if (!object) {
    state_->fail("stale render pipeline handle");
    return;
  }
  state_->renderPipeline = std::move(object);
}

// Draws are not entries of their own in the command list. They are collected inside the render
// pass at its back, which must therefore stay the last command for as long as draws are added.
void RenderEncoder::drawPrimitives(std::uint32_t vertexStart, std::uint32_t vertexCount,
                                   std::uint32_t instanceCount, std::uint32_t baseInstance) {
  if (!open()) return;
  auto& s = *state_;
  if (s.list.commands.empty() ||
      !std::holds_alternative<detail::RenderPassCommand>(s.list.commands.back())) {
    return;  // the pass itself was refused; the error is already kept
  }
  auto& pass = std::get<detail::RenderPassCommand>(s.list.commands.back());
  if (!s.renderPipeline) {
    s.fail("draw without a render pipeline");
    return;
  }
  // A pipeline is built for one colour format, so it cannot draw into a target of another.
  if (s.renderPipeline->colorFormat != pass.target->info.format) {
    s.fail(std::string("render pipeline draws ") + pixelFormatName(s.renderPipeline->colorFormat) +
           " into a " + pixelFormatName(pass.target->info.format) + " attachment");
    return;
  }
  // Placed after the pipeline checks and before the bindings: an empty draw still reports a wrong
  // pipeline, but not an unbound resource.
  if (vertexCount == 0 || instanceCount == 0) return;
  detail::DrawCommand draw;
  draw.pipeline = s.renderPipeline;
  draw.vertexStart = vertexStart;
  draw.vertexCount = vertexCount;
  draw.instanceCount = instanceCount;
  draw.baseInstance = baseInstance;
  // The pipeline's list already merges the bindings of both stages, so one pass over it covers the
  // vertex and the fragment function.
  if (!gatherResources(s, s.renderPipeline->bindings, s.renderPipeline->vertex->name,
                       draw.resources)) {
    return;
  }
  pass.draws.push_back(std::move(draw));
}

bool BlitEncoder::open() const {
  if (encoder_ != 0 && state_->openEncoder == encoder_) return true;
  state_->fail("an encoder was used after it ended");
  return false;
}

void BlitEncoder::endEncoding() {
  if (open()) state_->endEncoder();
}

namespace {

// Null means that the handle was refused and the error is kept. A swizzled view is reset to null
// too, leaving callers a single test for both cases.
std::shared_ptr<detail::TextureObject> copyTextureObject(CommandBufferState& s, TextureHandle handle,
                                                   const char* role) {
  auto object = s.device->textures.find(handle);
  if (!object) {
    s.fail(std::string("stale ") + role + " texture handle in a copy");
  } else if (object->info.swizzled) {
    s.fail(std::string("the ") + role + " of a copy is a swizzled view");
    object.reset();
  }
  return object;
}

std::shared_ptr<detail::BufferObject> copyBufferObject(CommandBufferState& s, BufferHandle handle,
                                                 const char* role) {
  auto object = s.device->buffers.find(handle);
  if (!object) s.fail(std::string("stale ") + role + " buffer handle in a copy");
  return object;
}

// The sums are made in 64 bits, because an origin near the 32-bit limit plus a width could wrap
// round to a small number and seem to fit. A region that ends exactly at the edge fits.
bool fits(Origin origin, Size size, const TextureInfo& info) {
  return std::uint64_t{origin.x} + size.width <= info.width &&
         std::uint64_t{origin.y} + size.height <= info.height;
}

bool checkBufferRows(CommandBufferState& s, const detail::BufferObject& buffer,
                     std::uint64_t offset, std::uint64_t bytesPerRow, const TextureInfo& info) {
  const std::uint64_t pixel = bytesPerPixel(info.format);
  const std::uint64_t row = pixel * info.width;
  // The offset must be a multiple of both the pixel size and 4. Offset 2 is refused for 1-byte
  // pixels, and offset 8 for 16-byte pixels.
  if (bytesPerRow < row || bytesPerRow % pixel != 0 || offset % pixel != 0 || offset % 4 != 0) {
    s.fail("buffer rows (offset " + std::to_string(offset) + ", " + std::to_string(bytesPerRow) +
           " bytes per row) do not fit " + std::to_string(info.width) + " " +
           pixelFormatName(info.format) + " pixels");
    return false;
  }
  // The last row needs only its pixels, not its padding. With rows of 40 bytes spaced 64 apart and
  // a height of 3, the buffer needs 64 * 2 + 40 = 168 bytes after the offset, not 192. The height
  // is at least 1, as newTexture refuses 0, so the subtraction cannot wrap.
  if (offset + bytesPerRow * (info.height - 1) + row > buffer.length) {
    s.fail("the buffer is too short for the texture's rows");
    return false;
  }
  return true;
}

}  // namespace

void BlitEncoder::copyTexture(TextureHandle source, Origin sourceOrigin, Size size,
                              TextureHandle destination, Origin destinationOrigin) {
  if (!open()) return;
  auto& s = *state_;
  auto from = copyTextureObject(s, source, "source");
  auto to = copyTextureObject(s, destination, "destination");
  if (!from || !to) return;
  if (from->info.format != to->info.format) {
    s.fail("a texture copy needs equal pixel formats");
    return;
  }
  // A region that reaches outside is refused, not clipped. This comes before the test for an empty
  // size, so an empty copy with an origin beyond the texture is still an error.
  if (!fits(sourceOrigin, size, from->info) || !fits(destinationOrigin, size, to->info)) {
    s.fail("a texture copy reaches outside a texture");
    return;
  }
  if (size.width == 0 || size.height == 0) return;
  detail::CopyCommand copy;
  copy.kind = detail::CopyCommand::Kind::TextureToTexture;
  copy.sourceTexture = std::move(from);
  copy.destinationTexture = std::move(to);
  copy.sourceOrigin = sourceOrigin;
  copy.destinationOrigin = destinationOrigin;
  copy.size = size;
  s.list.commands.emplace_back(std::move(copy));
}

void BlitEncoder::copyTexture(TextureHandle source, TextureHandle destination) {
  if (!open()) return;
  auto from = state_->device->textures.find(source);
  auto to = state_->device->textures.find(destination);
  // Sizes are compared only when both textures were found. A stale handle falls through to the
  // other overload, which reports it with its role.
  if (from && to && (from->info.width != to->info.width || from->info.height != to->info.height)) {
    state_->fail("a whole-texture copy needs equal sizes");
    return;
  }
  // The zero size for a missing source is never copied: the overload refuses the stale handle
  // first.
  const Size size = from ? Size{from->info.width, from->info.height} : Size{};
  copyTexture(source, {}, size, destination, {});
}

void BlitEncoder::copyBufferToTexture(BufferHandle source, std::uint64_t offset,
                                      std::uint64_t bytesPerRow, TextureHandle destination) {
  if (!open()) return;
  auto& s = *state_;
  auto from = copyBufferObject(s, source, "source");
  auto to = copyTextureObject(s, destination, "destination");
  if (!from || !to || !checkBufferRows(s, *from, offset, bytesPerRow, to->info)) return;
  detail::CopyCommand copy;
  copy.kind = detail::CopyCommand::Kind::BufferToTexture;
  // The size is read before to is moved into the command two lines below. The copy always covers
  // the whole texture.
  copy.size = {to->info.width, to->info.height};
  // The command shares ownership of both ends, which is why replaceRegion can release its staging
  // buffer right after committing.
  copy.sourceBuffer = std::move(from);
  copy.destinationTexture = std::move(to);
  copy.bufferOffset = offset;
  copy.bytesPerRow = bytesPerRow;
  s.list.commands.emplace_back(std::move(copy));
}

void BlitEncoder::copyTextureToBuffer(TextureHandle source, BufferHandle destination,
                                      std::uint64_t offset, std::uint64_t bytesPerRow) {
  if (!open()) return;
  auto& s = *state_;
  auto from = copyTextureObject(s, source, "source");
  auto to = copyBufferObject(s, destination, "destination");
  if (!from || !to || !checkBufferRows(s, *to, offset, bytesPerRow, from->info)) return;
  detail::CopyCommand copy;
  copy.kind = detail::CopyCommand::Kind::TextureToBuffer;
  // Read while from still points at the texture; the next line moves it away.
  copy.size = {from->info.width, from->info.height};
  copy.sourceTexture = std::move(from);
  copy.destinationBuffer = std::move(to);
  copy.bufferOffset = offset;
  copy.bytesPerRow = bytesPerRow;
  s.list.commands.emplace_back(std::move(copy));
}

void BlitEncoder::copyBuffer(BufferHandle source, std::uint64_t sourceOffset, BufferHandle destination,
                             std::uint64_t destinationOffset, std::uint64_t length) {
  if (!open()) return;
  auto& s = *state_;
  auto from = copyBufferObject(s, source, "source");
  auto to = copyBufferObject(s, destination, "destination");
  if (!from || !to) return;
  if (sourceOffset + length > from->length || destinationOffset + length > to->length) {
    s.fail("a buffer copy reaches past the end of a buffer");
    return;
  }
  // An empty copy is dropped only after its handles and offsets have been checked, so a mistake in
  // them still shows.
  if (length == 0) return;
  detail::CopyCommand copy;
  copy.kind = detail::CopyCommand::Kind::BufferToBuffer;
  copy.sourceBuffer = std::move(from);
  copy.destinationBuffer = std::move(to);
  copy.sourceOffset = sourceOffset;
  copy.destinationOffset = destinationOffset;
  copy.length = length;
  s.list.commands.emplace_back(std::move(copy));
}

}  // namespace orvelune::gpu
