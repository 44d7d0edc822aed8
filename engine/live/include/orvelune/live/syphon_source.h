// A live source reading another program's frame-share server.
#pragma once

#include <memory>

#include "orvelune/gpu/device.h"
#include "orvelune/live/frame_share.h"
#include "orvelune/live/live_source.h"

namespace orvelune::live {

class OVLSyphonSource final : public OVLLiveSource {
 public:
  // Connects on `device`; the directory tells when the server retires
  // (the shared one when none is given).
  static std::shared_ptr<OVLSyphonSource> create(const OVLFrameShareServerDescription& server, std::string name,
                                                 std::shared_ptr<gpu::Device> device, OVLLiveError* error,
                                                 std::shared_ptr<OVLFrameShareDirectory> directory = nullptr);
  ~OVLSyphonSource() override;

  void stop() override;

 private:
  OVLSyphonSource() = default;

  OVLFrameShareServerDescription server_;
  std::shared_ptr<gpu::Device> device_;
  std::shared_ptr<OVLFrameShareDirectory> directory_;
  std::unique_ptr<OVLFrameShareClient> client_;
  std::uint64_t retireObserver_ = 0;
};

// Kind 3: the info's payload must describe a server.
std::shared_ptr<OVLLiveSource> OVLMakeSyphonSource(const OVLLiveSourceInfo& info, std::shared_ptr<gpu::Device> device,
                                                   OVLLiveError* error);

}  // namespace orvelune::live
