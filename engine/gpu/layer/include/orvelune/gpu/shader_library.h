// The program's shader library: one SPIR-V module per function, embedded at
// build time together with what reflection found in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "orvelune/gpu/formats.h"

namespace orvelune::gpu {

enum class ShaderStage : std::uint8_t { Compute, Vertex, Fragment };

enum class BindingKind : std::uint8_t {
  SampledTexture,  // texture2D, read with texelFetch or through a sampler
  StorageTexture,  // image2D
  StorageBuffer,
  UniformBuffer,   // a record (std430) that every invocation reads alike
  Sampler,         // one of the layer's fixed samplers
};

enum class BindingAccess : std::uint8_t { Read, Write, ReadWrite };

// Texture index i is binding i, buffer index j is binding kBufferBindingBase + j.
inline constexpr std::uint32_t kBufferBindingBase = 32;
inline constexpr std::uint32_t kMaxTextureIndex = 31;
inline constexpr std::uint32_t kMaxBufferIndex = 23;
// Fixed samplers the layer provides at these bindings.
inline constexpr std::uint32_t kLinearClampSamplerBinding = 60;
inline constexpr std::uint32_t kNearestClampSamplerBinding = 61;
// Specialisation constants that set the local work-group size.
inline constexpr std::uint32_t kLocalSizeConstantBase = 100;

struct ShaderBinding {
  std::uint32_t binding;
  std::uint32_t count;  // array length; 1 for a single resource
  BindingKind kind;
  BindingAccess access;
  // Buffers: bytes of the fixed part of the block, and the stride of its
  // trailing runtime array (0 when the block has none).
  std::uint32_t recordSize;
  std::uint32_t runtimeStride;
  // The format a storage texture is declared with, which the texture bound
  // must have; Invalid when the kernel takes any.
  PixelFormat format = PixelFormat::Invalid;
};

enum class ConstantType : std::uint8_t { Bool, Int, UInt, Float };

struct SpecConstant {
  const char* name;
  std::uint32_t id;
  ConstantType type;
};

struct ShaderFunction {
  const char* name;
  ShaderStage stage;
  const std::uint32_t* words;
  std::size_t wordCount;
  const ShaderBinding* bindings;
  std::size_t bindingCount;
  const SpecConstant* constants;
  std::size_t constantCount;
  std::uint32_t localSize[3];   // defaults of a compute function
  bool localSizeSpecialisable;  // set through kLocalSizeConstantBase + axis

  std::span<const ShaderBinding> bindingList() const { return {bindings, bindingCount}; }
  std::span<const SpecConstant> constantList() const { return {constants, constantCount}; }
  const ShaderBinding* findBinding(std::uint32_t binding) const;
};

class ShaderLibrary {
 public:
  constexpr ShaderLibrary() = default;
  constexpr ShaderLibrary(const ShaderFunction* functions, std::size_t count)
      : functions_(functions), count_(count) {}

  std::span<const ShaderFunction> functions() const { return {functions_, count_}; }
  const ShaderFunction* find(std::string_view name) const;

 private:
  const ShaderFunction* functions_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace orvelune::gpu
