// Typed handles to GPU objects. A handle carries its kind, a slot index and
// the slot's generation, so a handle to a released object (stale) or a second
// release is caught instead of touching another object.
#pragma once

#include <cstdint>
#include <functional>

namespace orvelune::gpu {

enum class HandleKind : std::uint8_t {
  Texture = 1,
  Buffer = 2,
  ComputePipeline = 3,
  RenderPipeline = 4,
};

template <HandleKind K>
class Handle {
 public:
  static constexpr HandleKind kind = K;

  constexpr Handle() = default;
  static constexpr Handle make(std::uint32_t index, std::uint32_t generation) {
    Handle h;
    h.bits_ = (std::uint64_t{static_cast<std::uint8_t>(K)} << 56) |
              (std::uint64_t{generation & 0xffffffu} << 32) | index;
    return h;
  }
  static constexpr Handle fromBits(std::uint64_t bits) {
    Handle h;
    if ((bits >> 56) == static_cast<std::uint8_t>(K)) h.bits_ = bits;
    return h;
  }

  constexpr std::uint64_t bits() const { return bits_; }
  constexpr std::uint32_t index() const { return static_cast<std::uint32_t>(bits_); }
  constexpr std::uint32_t generation() const {
    return static_cast<std::uint32_t>(bits_ >> 32) & 0xffffffu;
  }
  constexpr explicit operator bool() const { return bits_ != 0; }
  friend constexpr bool operator==(Handle, Handle) = default;

 private:
  std::uint64_t bits_ = 0;
};

using TextureHandle = Handle<HandleKind::Texture>;
using BufferHandle = Handle<HandleKind::Buffer>;
using ComputePipelineHandle = Handle<HandleKind::ComputePipeline>;
using RenderPipelineHandle = Handle<HandleKind::RenderPipeline>;

// Either a texture or a buffer, for records that hold one or the other.
class ResourceHandle {
 public:
  constexpr ResourceHandle() = default;
  constexpr ResourceHandle(TextureHandle texture) : bits_(texture.bits()) {}
  constexpr ResourceHandle(BufferHandle buffer) : bits_(buffer.bits()) {}

  constexpr TextureHandle texture() const { return TextureHandle::fromBits(bits_); }
  constexpr BufferHandle buffer() const { return BufferHandle::fromBits(bits_); }
  constexpr std::uint64_t bits() const { return bits_; }
  constexpr explicit operator bool() const { return bits_ != 0; }
  friend constexpr bool operator==(ResourceHandle, ResourceHandle) = default;

 private:
  std::uint64_t bits_ = 0;
};

}  // namespace orvelune::gpu

template <orvelune::gpu::HandleKind K>
struct std::hash<orvelune::gpu::Handle<K>> {
  std::size_t operator()(orvelune::gpu::Handle<K> h) const noexcept {
    return std::hash<std::uint64_t>{}(h.bits());
  }
};
