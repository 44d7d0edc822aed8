/*
 * Routes host events for the compact effect to its binding, which turns host parameters into CRT
 * values. After a user edit the sequential-render setting is refreshed from the feedback mode that
 * results.
 */
#include "halden_effect.h"

#include "orvelune/gpu/feedback_state.h"
#include "orvelune_effect.h"

namespace orvelune::ofx {

namespace {
constexpr std::int32_t kContinuous = 1;
}

HaldenEffect::HaldenEffect(OfxImageEffectHandle handle, EngineCache& engineCache)
    : RenderingEffect(handle, engineCache), binding_(*this) {
  setSequentialRender(valuesAt(0.0).feedbackMode == kContinuous ? 1 : 2);
}

CRTParameters HaldenEffect::valuesAt(double time) const { return binding_.valuesAt(time); }

void HaldenEffect::beginEdit() { binding_.reconcileLook(); }

void HaldenEffect::changedClip(const ChangeArguments&, const std::string&) {
  previewCapture.clear();
  feedbackState->reset();
}

void HaldenEffect::changedParam(const ChangeArguments& args, const std::string& name) {
  // Values the binding writes itself do not count as user edits, so they cannot start another
  // handleChange.
  if (args.reason != ChangeReason::UserEdit) {
    binding_.enableControls();
    return;
  }
  if (name == "haldenSaveLook") {
    saveLookAs(*this, "My Look", binding_.valuesAt(args.time), "ORVELUNE's Look menu");
    return;
  }
  beginEditBlock("Orvelune Tovi");
  // Begin and end must balance even when handleChange throws.
  try {
    binding_.handleChange(name, args.time);
  } catch (...) {
    endEditBlock();
    throw;
  }
  endEditBlock();
  setSequentialRender(valuesAt(args.time).feedbackMode == kContinuous ? 1 : 2);
}

}  // namespace orvelune::ofx
