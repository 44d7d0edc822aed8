// The engine's compute kernels by name, in the order creation builds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvelune::gpu {

enum class Kernel : std::uint8_t {
#define OV_KERNEL(name) name,
#include "kernel_table.def"
#undef OV_KERNEL
};

inline constexpr const char* kKernelNames[] = {
#define OV_KERNEL(name) #name,
#include "kernel_table.def"
#undef OV_KERNEL
};

inline constexpr std::size_t kKernelCount = std::size(kKernelNames);
static_assert(kKernelCount == 110);

constexpr const char* kernelName(Kernel kernel) {
  return kKernelNames[static_cast<std::size_t>(kernel)];
}

}  // namespace orvelune::gpu
