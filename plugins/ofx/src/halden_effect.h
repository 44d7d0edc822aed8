// The compact effect's instance: a rendering effect whose look comes from
// the Halden control set.
#pragma once

#include "rendering_effect.h"

namespace orvelune::ofx {

class HaldenEffect : public RenderingEffect {
 public:
  HaldenEffect(OfxImageEffectHandle handle, EngineCache& engineCache);

  CRTParameters valuesAt(double time) const override;
};

}  // namespace orvelune::ofx
