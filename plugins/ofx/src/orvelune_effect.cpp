#include "orvelune_effect.h"

#include <filesystem>

#include "orvelune/gpu/feedback_state.h"

namespace orvelune::ofx {

namespace {
constexpr std::string_view kNoAudioFile = "No file selected. Resolve cannot supply timeline audio.";
constexpr const char* kFocusControls[] = {"lensFocusX", "lensFocusY", "lensFocusWidth", "lensFocusFalloff",
                                          "lensFieldCurve"};
constexpr std::int32_t kContinuous = 1;
}  // namespace

OrveluneEffect::OrveluneEffect(OfxImageEffectHandle handle, EngineCache& engineCache)
    : RenderingEffect(handle, engineCache),
      presetParam_(params().fetch<ChoiceParam>("orvelunePreset")),
      lookNameParam_(params().fetch<StringParam>("orveluneLookName")),
      audioFileParam_(params().fetch<StringParam>("orveluneAudioFile")),
      audioStartParam_(params().fetch<DoubleParam>("orveluneAudioStart")),
      audioStatusParam_(params().fetch<StringParam>("orveluneAudioStatus")),
      clearAudioParam_(params().fetch<PushButtonParam>("orveluneClearAudio")),
      binding_(*this) {
  focusMaskFeather = params().fetch<DoubleParam>("orveluneFocusMaskFeather");
  focusMaskInvert = params().fetch<BooleanParam>("orveluneFocusMaskInvert");
  if (context() == Context::General) {
    fillClip = fetchClip("Fill");
    focusMaskClip = fetchClip("Focus Mask");
  }
  refreshAudioUI();
  refreshMaskControls(0.0);
  refreshSequentialRender(0.0);
}

OrveluneEffect::~OrveluneEffect() = default;

CRTParameters OrveluneEffect::valuesAt(double time) const { return binding_.valuesAt(time); }

void OrveluneEffect::changedClip(const ChangeArguments& args, const std::string&) {
  // Another picture: feedback carried from the old one would smear into it.
  feedbackState->reset();
  refreshMaskControls(args.time);
}

void OrveluneEffect::refreshAudioUI() {
  const std::string path = audioFileParam_->value();
  const std::string status = path.empty() ? std::string(kNoAudioFile) : std::filesystem::path(path).filename().string();
  if (audioStatusParam_->value() != status) audioStatusParam_->setValue(status);
  clearAudioParam_->setEnabled(!path.empty());
}

void OrveluneEffect::refreshMaskControls(double time) {
  const bool connected = focusMaskClip && focusMaskClip->isConnected();
  const bool blur = binding_.valuesAt(time).lensBlur > 0.0f;
  focusMaskFeather->setEnabled(blur && connected);
  focusMaskInvert->setEnabled(blur && connected);
  for (const char* name : kFocusControls) params().fetch<Param>(name)->setEnabled(blur && !connected);
}

void OrveluneEffect::refreshSequentialRender(double time) {
  setSequentialRender(valuesAt(time).feedbackMode == kContinuous ? 1 : 2);
}

}  // namespace orvelune::ofx
