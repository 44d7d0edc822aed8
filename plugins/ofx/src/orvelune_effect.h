// The full effect's instance: a rendering effect whose look is read from one
// host parameter per look parameter, and which answers the user's look
// actions (apply, step through, reset, start from scratch, surprise, mutate,
// save), the audio file controls and the panels.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "parameter_binding.h"
#include "rendering_effect.h"

namespace orvelune::ofx {

class OrveluneEffect : public RenderingEffect {
 public:
  OrveluneEffect(OfxImageEffectHandle handle, EngineCache& engineCache);
  ~OrveluneEffect() override;

  CRTParameters valuesAt(double time) const override;
  std::shared_ptr<const AudioTrack> audioFor(const CRTParameters& look) const override;
  void beginEdit() override;
  void endEdit() override;
  void changedParam(const ChangeArguments& args, const std::string& name) override;
  void changedClip(const ChangeArguments& args, const std::string& name) override;

  // The status text of the audio file and whether it can be cleared.
  void refreshAudioUI();
  // Mask controls act with a connected mask, focus controls without one;
  // both only when the look blurs.
  void refreshMaskControls(double time);
  // Frames strictly in order for a continuous feedback loop.
  void refreshSequentialRender(double time);

  void applyLook(int index, bool withEditBlock);
  void resetLook(int index, const std::string& title);
  void saveLook(double time);

 private:
  // The look menu may have gained or lost user looks since the project was
  // saved: find the look by its name.
  void reconcileLookMenu();
  // The Look menu's index; where the page starts it when the host will not
  // say. Only with the menu.
  int presetIndex() const;
  void browseLooks(double time);
  bool handleAction(const std::string& name, double time, bool userEdit);

  mutable std::atomic<std::shared_ptr<const AudioTrack>> audioTrack_;
  // Each none when the host left it out; what it would control then keeps
  // its starting state.
  std::unique_ptr<ChoiceParam> presetParam_;
  std::unique_ptr<StringParam> lookNameParam_;
  std::unique_ptr<StringParam> audioFileParam_;
  std::unique_ptr<DoubleParam> audioStartParam_;
  std::unique_ptr<StringParam> audioStatusParam_;
  std::unique_ptr<PushButtonParam> clearAudioParam_;
  ParameterBinding binding_;
};

// A seed for Surprise and Mutate that differs between presses, instances and
// processes.
std::uint64_t nextSeed();

// Asks where to save `look` (proposing `defaultName`, in the user looks
// folder), saves it and tells the user where it went; the saved name, or
// none when cancelled or failed. `menuText` names the menu it will appear in.
std::optional<std::string> saveLookAs(ImageEffect& effect, std::string defaultName, const CRTParameters& look,
                                      const std::string& menuText);

}  // namespace orvelune::ofx
