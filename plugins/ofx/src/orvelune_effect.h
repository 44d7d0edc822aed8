// The full effect's instance: a rendering effect whose look is read from one
// host parameter per look parameter.
#pragma once

#include <atomic>
#include <memory>

#include "parameter_binding.h"
#include "rendering_effect.h"

namespace orvelune::ofx {

class OrveluneEffect : public RenderingEffect {
 public:
  OrveluneEffect(OfxImageEffectHandle handle, EngineCache& engineCache);
  ~OrveluneEffect() override;

  CRTParameters valuesAt(double time) const override;
  void changedClip(const ChangeArguments& args, const std::string& name) override;

  // The status text of the audio file and whether it can be cleared.
  void refreshAudioUI();
  // Mask controls act with a connected mask, focus controls without one;
  // both only when the look blurs.
  void refreshMaskControls(double time);
  // Frames strictly in order for a continuous feedback loop.
  void refreshSequentialRender(double time);

 private:
  std::unique_ptr<ChoiceParam> presetParam_;
  std::unique_ptr<StringParam> lookNameParam_;
  std::unique_ptr<StringParam> audioFileParam_;
  std::unique_ptr<DoubleParam> audioStartParam_;
  std::unique_ptr<StringParam> audioStatusParam_;
  std::unique_ptr<PushButtonParam> clearAudioParam_;
  ParameterBinding binding_;
};

}  // namespace orvelune::ofx
