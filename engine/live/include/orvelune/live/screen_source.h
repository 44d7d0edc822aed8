// A live source capturing a display (a RandR output's part of the root
// window) or one window (through Composite, so covered parts still show) of
// an X display, at the screens' rate, into BGRA frames of at most 3840
// pixels on the longer side. Frames whose picture did not change are not
// delivered, so a still screen sends nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "orvelune/live/live_source.h"

namespace orvelune::live {

struct OVLCaptureSize {
  int width = 0;
  int height = 0;
  bool operator==(const OVLCaptureSize&) const = default;
};

// The configured size for content of w × h pixels: the longer side at most
// 3840, both sides even and at least 16.
OVLCaptureSize screenCaptureSize(double width, double height);
// 60 with ORVELUNE_LATENCY_BASELINE set; otherwise the largest of 60 and
// the screens' refresh rates.
double screenCaptureFrameRate(const std::vector<double>& refreshRates);
// Buffers in flight: 5 with ORVELUNE_LATENCY_BASELINE set, else 3.
int screenCaptureQueueDepth();

class OVLScreenSource final : public OVLLiveSource {
 public:
  struct Target {
    std::string xDisplay;
    std::uint32_t window = 0;  // 0: the display area below
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  static std::shared_ptr<OVLScreenSource> create(const Target& target, std::string name,
                                                 std::shared_ptr<media::OVLTextureCache> cache, OVLLiveError* error);
  ~OVLScreenSource() override;

  void stop() override;
  // Always for a display; for a window, whether it is still mapped on
  // screen (true when the X server cannot be asked).
  bool capturedWindowOnScreen() override;

  std::uint32_t windowID() const { return windowID_; }
  void setWindowID(std::uint32_t window) { windowID_ = window; }
  OVLCaptureSize captureSize() const { return size_; }
  int queueDepth() const { return queueDepth_; }

  struct Capture;

 private:
  OVLScreenSource() = default;
  void run();

  std::shared_ptr<media::OVLTextureCache> cache_;
  std::unique_ptr<Capture> capture_;
  std::uint32_t windowID_ = 0;
  OVLCaptureSize size_;
  int queueDepth_ = 3;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Kinds 1 and 2; a window source also gets its window ID.
std::shared_ptr<OVLLiveSource> OVLMakeScreenSource(const OVLLiveSourceInfo& info,
                                                   std::shared_ptr<media::OVLTextureCache> cache, OVLLiveError* error);

}  // namespace orvelune::live
