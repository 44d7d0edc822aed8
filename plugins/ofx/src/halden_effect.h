// The compact effect's instance: a rendering effect whose look comes from
// the Halden control set. Every user change but Save Look is one undo step.
#pragma once

#include "halden_binding.h"
#include "rendering_effect.h"

namespace orvelune::ofx {

class HaldenEffect : public RenderingEffect {
 public:
  HaldenEffect(OfxImageEffectHandle handle, EngineCache& engineCache);

  CRTParameters valuesAt(double time) const override;
  void beginEdit() override;
  void changedParam(const ChangeArguments& args, const std::string& name) override;
  void changedClip(const ChangeArguments& args, const std::string& name) override;

 private:
  HaldenBinding binding_;
};

}  // namespace orvelune::ofx
