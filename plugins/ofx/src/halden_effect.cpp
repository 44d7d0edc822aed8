#include "halden_effect.h"

#include "orvelune/plugin/halden.h"

namespace orvelune::ofx {

HaldenEffect::HaldenEffect(OfxImageEffectHandle handle, EngineCache& engineCache)
    : RenderingEffect(handle, engineCache) {
  setSequentialRender(valuesAt(0.0).feedbackMode == 1 ? 1 : 2);
}

CRTParameters HaldenEffect::valuesAt(double) const { return haldenParameters(haldenStart()); }

}  // namespace orvelune::ofx
