// The output kit the outputs draw with, made on a test's device together
// with the present pipeline it needs.
#pragma once

#include <memory>

#include "orvelune/output/output_kit.h"
#include "orvelune_present_shaders/presentShaderLibrary.h"
#include "shared_device.h"

namespace orvelune::live::test {

// None without a device. The present pipeline goes with the last reference.
inline std::shared_ptr<output::OVLOutputKit> makeKit(const std::shared_ptr<gpu::Device>& device) {
  if (device == nullptr) return nullptr;
  struct Held {
    ~Held() {
      kit.reset();
      if (present) device->release(present);
    }
    std::shared_ptr<gpu::Device> device;
    gpu::RenderPipelineHandle present;
    std::shared_ptr<output::OVLOutputKit> kit;
  };
  auto held = std::make_shared<Held>();
  held->device = device;
  Status status;
  held->present = output::newPresentPipeline(*device, media::presentShaderLibrary(), status);
  held->kit = output::OVLOutputKit::create(device, held->present, media::presentShaderLibrary());
  if (held->kit == nullptr) return nullptr;
  return {held, held->kit.get()};
}

// The kit on the test binary's shared device, made once; none without one.
inline std::shared_ptr<output::OVLOutputKit> sharedKit() {
  static const std::shared_ptr<output::OVLOutputKit> kit = makeKit(gpu::testing::sharedDevice());
  return kit;
}

}  // namespace orvelune::live::test
