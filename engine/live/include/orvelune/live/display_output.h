// The display output: shows the output picture full-screen on a chosen
// screen (automatic: the first screen that is not the main one), in a window
// made once and reused. On the main screen Escape switches it off. At most
// two frames are in flight; a presentation stuck for more than 0.5 s is
// given up so that drawing resumes. A sink of the live output.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/live/display_screens.h"
#include "orvelune/live/display_window.h"
#include "orvelune/live/output_environment.h"
#include "orvelune/output/output_kit.h"
#include "orvelune/output/output_sink.h"

namespace orvelune::live {

class OVLDisplayOutput : public output::OVLOutputSink, public std::enable_shared_from_this<OVLDisplayOutput> {
 public:
  // Draws with `kit`; `screens` are the X display's outputs unless a test
  // gives its own list.
  static std::shared_ptr<OVLDisplayOutput> create(std::shared_ptr<output::OVLOutputKit> kit,
                                                  std::shared_ptr<OVLScreenList> screens = nullptr,
                                                  OVLOutputEnvironment environment = {});
  ~OVLDisplayOutput() override;
  OVLDisplayOutput(const OVLDisplayOutput&) = delete;
  OVLDisplayOutput& operator=(const OVLDisplayOutput&) = delete;

  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  // 0: automatic.
  void setDisplayID(std::uint32_t displayID);
  std::uint32_t displayID() const { return displayID_; }
  // Used from the next frame.
  void setFit(output::OVLOutputFit fit) { fit_ = fit; }
  output::OVLOutputFit fit() const { return fit_; }
  // The screen the window is on while visible, else 0.
  std::uint32_t activeDisplayID() const;
  std::optional<OVLScreenInfo> chosenScreen() const;
  void placeWindow();
  // Shows " ORVELUNE · <screen> " over the picture for 2.5 s.
  void identify();
  void setOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }
  // Whether the application's main window is shown; the window waits for
  // it (checking every 0.3 s). Without a probe it never waits.
  void setMainWindowProbe(std::function<bool()> probe) { mainWindowProbe_ = std::move(probe); }

  // Enabled and the window visible.
  bool wantsFrames() override;
  // What the screen can show of a picture of that aspect without upscaling
  // in the current fit, at most 2160; 0 before the window was placed.
  std::uint64_t pictureHeightForAspect(double pictureAspect) override;
  // Draws the picture into a drawable presented once the GPU is done; skips
  // the frame while two are in flight.
  void encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) override;

  // Drawable size: the screen's size times its scale, as last placed.
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  const OVLDisplayWindow* window() const { return window_.get(); }
  int framesInFlight() const { return inFlight_.load(); }
  bool missedFrame() const { return missed_; }

 private:
  OVLDisplayOutput() = default;
  void changed();
  void presented();
  // A drawable to draw one frame into (none: skip the frame), then its
  // presentation once the GPU is done.
  struct Drawable;
  std::shared_ptr<Drawable> beginFrame();
  void finishFrame(const std::shared_ptr<Drawable>& drawable, gpu::CommandBuffer& commandBuffer);

  std::shared_ptr<output::OVLOutputKit> kit_;
  std::shared_ptr<gpu::Device> device_;
  std::shared_ptr<OVLScreenList> screens_;
  OVLOutputEnvironment environment_;
  std::unique_ptr<OVLDisplayWindow> window_;
  std::optional<OVLScreenInfo> shownOn_;
  std::vector<std::shared_ptr<Drawable>> drawables_;
  std::atomic<int> inFlight_{0};
  bool missed_ = false;
  double lastProgress_ = 0;
  bool enabled_ = false;
  std::uint32_t displayID_ = 0;
  output::OVLOutputFit fit_ = output::OVLOutputFit::fit;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  std::uint64_t identifyGeneration_ = 0;
  std::function<void()> onChange_;
  std::function<bool()> mainWindowProbe_;
};

}  // namespace orvelune::live
