// The instance base of both effects: reads the look of a frame, fetches the
// source at the time the look's timing picks, and renders the emulation
// chain through the engine from host memory.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine_cache.h"
#include "orvelune/look.h"
#include "orvelune/plugin/preview_capture.h"
#include "orvelune/status.h"
#include "support/effect.h"

namespace orvelune {
struct AudioTrack;
namespace gpu {
class FeedbackState;
}
}  // namespace orvelune

namespace orvelune::ofx {

class RenderingEffect : public ImageEffect {
 public:
  RenderingEffect(OfxImageEffectHandle handle, EngineCache& engineCache);
  ~RenderingEffect() override;

  void render(const RenderArguments& args) override;
  bool isIdentity(double time, std::string& clip, double& sourceTime) override;
  void getFramesNeeded(double time, FramesNeeded& frames) override;
  bool frameVarying() override { return true; }

  // The look rendered at host time `time`.
  virtual CRTParameters valuesAt(double time) const = 0;
  // The sound analysis audio modulation reads; none by default.
  virtual std::shared_ptr<const AudioTrack> audioFor(const CRTParameters& look) const;

 protected:
  // The source clip's frame rate, 24 when the host gives none.
  double sourceRate() const;

  plugin::LookPreviewCapture previewCapture;
  std::shared_ptr<gpu::FeedbackState> feedbackState;
  std::unique_ptr<Clip> outputClip;
  std::unique_ptr<Clip> sourceClip;
  std::unique_ptr<Clip> focusMaskClip;
  std::unique_ptr<DoubleParam> focusMaskFeather;
  std::unique_ptr<BooleanParam> focusMaskInvert;
  std::unique_ptr<Clip> fillClip;

 private:
  void logRenderState(int width, int height, const RenderArguments& args);

  std::mutex renderStateLock_;
  std::string lastRenderState_;
  EngineCache& engineCache_;
};

// The frame a host time falls in: floor(time + 0.000001).
std::int64_t frameOf(double time);

// Logs "<what>: <message>" as an error and fails the action.
[[noreturn]] void fail(std::string_view what, const Status& status);

}  // namespace orvelune::ofx
