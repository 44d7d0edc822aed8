/*
 * Connects host events to the parameter binding, the look menu and the plug-in's dialogs. A
 * changed control goes through changedParam to handleAction, which opens a dialog, lets the
 * binding handle its own buttons, or applies a look; then the audio, mask, enabled and
 * sequential-render states are refreshed. Looks are remembered by name as well as by menu index,
 * since the index can shift while the name finds the entry again. Dialogs open before an edit
 * block starts, so cancelling leaves no undo step.
 */
#include "orvelune_effect.h"

#include <chrono>
#include <cmath>
#include <filesystem>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/input_timing.h"
#include "orvelune/log.h"
#include "orvelune/media/audio_file_track.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/plugin_ui.h"
#include "orvelune/presets.h"
#include "orvelune/surprise.h"
#include "orvelune/user_looks.h"
#include "audio_prewarm.h"
#include "host_pictures.h"
#include "parameter_page.h"

namespace orvelune::ofx {

namespace {

constexpr const char* kFocusControls[] = {"lensFocusX", "lensFocusY", "lensFocusWidth", "lensFocusFalloff",
                                          "lensFieldCurve"};
constexpr std::int32_t kContinuous = 1;
constexpr std::string_view kChooseTarget = "orveluneChooseTarget";

// Brackets host edits into one undo step.
class EditBlock {
 public:
  // With open false it holds no effect and does nothing, for callers already inside a block of
  // their own.
  EditBlock(ImageEffect& effect, const std::string& name, bool open = true) : effect_(open ? &effect : nullptr) {
    if (effect_) effect_->beginEditBlock(name);
  }
  // Runs on early returns and exceptions too, so the host sees each begin matched by an end.
  ~EditBlock() {
    if (effect_) effect_->endEditBlock();
  }
  EditBlock(const EditBlock&) = delete;
  EditBlock& operator=(const EditBlock&) = delete;

 private:
  ImageEffect* effect_;
};

}  // namespace

// Calls that read the same clock time still differ: the atomic counter gives each its own number,
// and multiplying by an odd constant keeps distinct numbers distinct in 64 bits. Adding 1 keeps
// the first call from multiplying by 0.
std::uint64_t nextSeed() {
  static std::atomic<std::uint64_t> counter{0};
  const std::uint64_t c = counter.fetch_add(1);
  const auto now = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  return now ^ ((c + 1) * 0x9E3779B97F4A7C15ull);
}

// Asks for a file, saves the look there and tells the user how it went. Returns the saved name, or
// none when the user cancels or the save fails; a cancel shows no message.
std::optional<std::string> saveLookAs(ImageEffect& effect, std::string defaultName, const CRTParameters& look,
                                      const std::string& menuText) {
  if (defaultName.empty()) defaultName = "My Look";
  const std::filesystem::path looks = userLooksDirectory();
  std::error_code ignored;
  if (!looks.empty()) std::filesystem::create_directories(looks, ignored);
  const std::optional<std::string> chosen = plugin::pluginUi().chooseLookFile(defaultName, looks);
  if (!chosen) return std::nullopt;
  const std::filesystem::path path(*chosen);
  // The look is named after the file without its last extension: "Night.v2.look" gives "Night.v2".
  const std::string name = path.stem().string();
  const std::filesystem::path folder = path.parent_path();
  const Status saved = saveUserLook(folder, name, look);
  if (saved.failed) {
    effect.sendMessage(kOfxMessageError, "", "Orvelune couldn't save the look: " + saved.message);
    return std::nullopt;
  }
  std::string text = "Saved \"" + name + "\"";
  // Compares the folders themselves, so another spelling of the same place matches. An error
  // counts as not equivalent and gives the second message.
  if (!looks.empty() && std::filesystem::equivalent(folder, looks, ignored)) {
    text += ". It's in your looks now (the Orvelune app and every plugin), and at the top of " + menuText +
            ", under My Looks, next time you open Resolve.";
  } else {
    text += ". To have it in the Look menu, save it in the Looks folder (the one the dialog opens on).";
  }
  effect.sendMessage(kOfxMessageMessage, "", text);
  return name;
}

OrveluneEffect::OrveluneEffect(OfxImageEffectHandle handle, EngineCache& engineCache)
    : RenderingEffect(handle, engineCache),
      presetParam_(params().find<ChoiceParam>("orvelunePreset")),
      lookNameParam_(params().find<StringParam>("orveluneLookName")),
      audioFileParam_(params().find<StringParam>("orveluneAudioFile")),
      audioStartParam_(params().find<DoubleParam>("orveluneAudioStart")),
      audioStatusParam_(params().find<StringParam>("orveluneAudioStatus")),
      clearAudioParam_(params().find<PushButtonParam>("orveluneClearAudio")),
      binding_(*this) {
  focusMaskFeather = params().find<DoubleParam>("orveluneFocusMaskFeather");
  focusMaskInvert = params().find<BooleanParam>("orveluneFocusMaskInvert");
  // Other contexts do not fetch these clips here, so refreshMaskControls tests focusMaskClip
  // before use.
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

std::shared_ptr<const AudioTrack> OrveluneEffect::audioFor(const CRTParameters& look) const {
  std::shared_ptr<const AudioTrack> track;
  if (listensToAudio(look)) {
    const std::string path = valueOr(audioFileParam_, std::string());
    const double start = valueOr(audioStartParam_, 0.0);
    if (!path.empty()) track = media::audioFileTrack(path, start, nullptr);
  }
  // Stored even when null, as when the look does not listen to audio or no file is set, so an
  // earlier look's track does not linger.
  audioTrack_.store(track);
  return track;
}

void OrveluneEffect::beginEdit() {
  // Capture is switched on until endEdit; browseLooks falls back on it when the host gives no
  // usable image.
  previewCapture.setActive(true);
  refreshAudioUI();
  reconcileLookMenu();
  const double now = timelineTime();
  binding_.refreshEnabled(now);
  refreshMaskControls(now);
  refreshSequentialRender(now);
}

void OrveluneEffect::endEdit() { previewCapture.setActive(false); }

void OrveluneEffect::changedClip(const ChangeArguments& args, const std::string&) {
  previewCapture.clear();
  // Another picture: feedback carried from the old one would smear into it.
  feedbackState->reset();
  refreshMaskControls(args.time);
}

// Moves the menu to the entry with the stored name. If looks were added ahead of it, a look stored
// at 4 may now be at 6, and the index alone would show another look.
void OrveluneEffect::reconcileLookMenu() {
  // Without the name there is nothing to find the look by.
  if (!presetParam_ || !lookNameParam_) return;
  const int i = presetIndex();
  std::string name = valueOr(lookNameParam_, std::string());
  // With no name stored, the index is read against the presets and the name it gives is stored, so
  // later calls can search by it.
  if (name.empty()) {
    const auto presets = displayPresets();
    if (i < 0 || static_cast<std::size_t>(i) >= presets.size()) return;
    name = presets[static_cast<std::size_t>(i)].name;
    lookNameParam_->setValue(name);
  }
  const std::int32_t k = indexOf(lookMenu(), name);
  // A name missing from the menu leaves the menu alone. Only the menu moves; changedParam ignores
  // the plug-in's own edits, so the settings are not overwritten.
  if (k >= 0 && k != i) presetParam_->setValue(k);
}

int OrveluneEffect::presetIndex() const { return presetParam_->read().value_or(startingLookIndex()); }

void OrveluneEffect::refreshAudioUI() {
  const std::string path = valueOr(audioFileParam_, std::string());
  const std::string status = path.empty() ? std::string(kNoAudioFile) : std::filesystem::path(path).filename().string();
  if (audioStatusParam_ && valueOr(audioStatusParam_, std::string(kNoAudioFile)) != status) {
    audioStatusParam_->setValue(status);
  }
  if (clearAudioParam_) clearAudioParam_->setEnabled(!path.empty());
}

// With lens blur at 0 all the controls below are disabled. Above 0, a connected mask enables
// feather and invert and disables the manual focus shape; without a mask it is the other way
// round.
void OrveluneEffect::refreshMaskControls(double time) {
  const bool connected = focusMaskClip && focusMaskClip->isConnected();
  const bool blur = binding_.valuesAt(time).lensBlur > 0.0f;
  if (focusMaskFeather) focusMaskFeather->setEnabled(blur && connected);
  if (focusMaskInvert) focusMaskInvert->setEnabled(blur && connected);
  for (const char* name : kFocusControls) {
    if (const auto control = params().find<Param>(name)) control->setEnabled(blur && !connected);
  }
}

void OrveluneEffect::refreshSequentialRender(double time) {
  setSequentialRender(valuesAt(time).feedbackMode == kContinuous ? 1 : 2);
}

void OrveluneEffect::changedParam(const ChangeArguments& args, const std::string& name) {
  // Values written by the handlers themselves would otherwise come back here as new actions.
  if (args.reason == ChangeReason::PluginEdit) return;
  const double t = args.time;
  handleAction(name, t, args.reason == ChangeReason::UserEdit);
  refreshAudioUI();
  binding_.refreshEnabled(t);
  refreshMaskControls(t);
  refreshSequentialRender(t);
}

// Returns true when the name is one of its actions, even if a cancelled dialog or an absent
// parameter left nothing changed.
bool OrveluneEffect::handleAction(const std::string& name, double t, bool userEdit) {
  const double r = sourceRate();
  if (name == "orveluneChooseAudio") {
    if (!audioFileParam_) return true;
    if (const auto path = plugin::pluginUi().chooseAudioFile(valueOr(audioFileParam_, std::string()))) {
      prewarmAudioFile(*path);
      EditBlock block(*this, "Orvelune Audio File");
      audioFileParam_->setValue(*path);
    }
    return true;
  }
  if (name == "orveluneBrowseLooks") {
    browseLooks(t);
    return true;
  }
  if (name == "orveluneClearAudio") {
    if (!audioFileParam_) return true;
    EditBlock block(*this, "Orvelune Clear Audio File");
    audioFileParam_->setValue("");
    return true;
  }
  if (name == "orveluneFindControls") {
    plugin::pluginUi().findControls(binding_.valuesAt(t));
    return true;
  }
  // Takes exactly one digit from 1 to 8 after the prefix: "orveluneChooseTarget3" opens the picker
  // for "mod3Target".
  if (name.size() == kChooseTarget.size() + 1 && name.starts_with(kChooseTarget) && name.back() >= '1' &&
      name.back() <= '8') {
    const std::string digit(1, name.back());
    const std::string key = "mod" + digit + "Target";
    auto target = params().find<ChoiceParam>(key);
    const std::optional<ParamId> id = findParam(key);
    if (!target || !id) return true;
    const int current = static_cast<int>(binding_.parameterAt(*id, t));
    const auto picked = plugin::pluginUi().chooseModulationTarget(digit[0] - '0', current);
    if (picked && *picked != current) {
      EditBlock block(*this, "Orvelune Mod " + digit + " Target");
      // An animated target gets a key at t and keeps its others; a constant one is simply
      // replaced.
      if (target->hasKeys()) {
        target->setValueAt(t, *picked);
      } else {
        target->setValue(*picked);
      }
    }
    return true;
  }
  if (binding_.handleButton(name, t, static_cast<double>(frameOf(t)) / r)) return true;

  const int menuSize = static_cast<int>(lookMenu().size());
  // These start from the Look menu, which a host may have left out.
  if (!presetParam_ && (name == "orvelunePreset" || name == "orveluneApplyPreset" ||
                        name == "orvelunePreviousLook" || name == "orveluneNextLook")) {
    return true;
  }
  if (name == "orvelunePreset") {
    // Only the user's pick applies; the plug-in's own moves of the menu
    // were applied when they were made.
    if (userEdit) applyLook(presetIndex(), true);
    return true;
  }
  if (name == "orveluneApplyPreset") {
    resetLook(presetIndex(), "Reset to Look");
    return true;
  }
  if (name == "orvelunePreviousLook" || name == "orveluneNextLook") {
    const int i = presetIndex();
    const int step = name == "orveluneNextLook" ? 1 : -1;
    // Wraps both ways. In C++ -1 % 10 is -1, so with 10 looks adding the size before the second
    // remainder turns a step back from 0 into 9; a step on from 9 gives 0.
    const int k = ((i + step) % menuSize + menuSize) % menuSize;
    EditBlock block(*this, "Orvelune Look");
    // Setting the menu alone applies nothing, since changedParam drops plug-in edits; applyLook
    // does the work inside the block already open.
    presetParam_->setValue(k);
    applyLook(k, false);
    return true;
  }
  if (name == "orveluneCleanSlate") {
    // Looked up by name because its index depends on the menu; without such an entry the button
    // does nothing.
    if (const std::int32_t k = indexOf(lookMenu(), "Clean Slate"); k >= 0) resetLook(k, "Start from Scratch");
    return true;
  }
  if (name == "orveluneSaveLook") {
    saveLook(t);
    return true;
  }
  if (name == "orveluneSurprise") {
    EditBlock block(*this, "Orvelune Surprise");
    binding_.setAll(surpriseLook(nextSeed()));
    binding_.resetShape();
    return true;
  }
  if (name == "orveluneMutate") {
    EditBlock block(*this, "Orvelune Mutate");
    binding_.setAll(mutateLook(binding_.baseValuesAt(t), nextSeed(), 0.5f));
    return true;
  }
  return false;
}

// Writes the entry's values and name but not the menu, which must already stand at this index. An
// index outside the menu is ignored.
void OrveluneEffect::applyLook(int index, bool withEditBlock) {
  const std::vector<LookEntry>& menu = lookMenu();
  if (index < 0 || static_cast<std::size_t>(index) >= menu.size()) return;
  const LookEntry& entry = menu[static_cast<std::size_t>(index)];
  {
    EditBlock block(*this, "Orvelune Look", withEditBlock);
    binding_.setAll(entry.parameters);
    binding_.resetShape();
    if (lookNameParam_) lookNameParam_->setValue(entry.name);
  }
  log::write(log::Level::Info, "ofx", "applied look '%s'", entry.name.c_str());
}

void OrveluneEffect::resetLook(int index, const std::string& title) {
  const std::vector<LookEntry>& menu = lookMenu();
  if (index < 0 || static_cast<std::size_t>(index) >= menu.size()) return;
  std::int32_t mode = plugin::PluginUi::RemoveAnimation;
  if (binding_.hasAnimation()) {
    mode = plugin::pluginUi().chooseAnimatedReset(title);
    // Any other answer is a cancel, and returns before the edit block opens, leaving the instance
    // untouched.
    if (mode != plugin::PluginUi::KeepAnimation && mode != plugin::PluginUi::RemoveAnimation) return;
  }
  const LookEntry& entry = menu[static_cast<std::size_t>(index)];
  EditBlock block(*this, "Orvelune " + title);
  // Writes the look only where there are no keys and skips resetShape, so curves stay in place.
  if (mode == plugin::PluginUi::KeepAnimation) {
    binding_.setUnanimated(entry.parameters);
    if (presetParam_) presetParam_->setValue(index);
    if (lookNameParam_) lookNameParam_->setValue(entry.name);
    return;
  }
  binding_.clearAnimation();
  if (presetParam_) presetParam_->setValue(index);
  binding_.setAll(entry.parameters);
  binding_.resetShape();
  if (lookNameParam_) lookNameParam_->setValue(entry.name);
  log::write(log::Level::Info, "ofx", "applied look '%s'", entry.name.c_str());
}

void OrveluneEffect::saveLook(double time) {
  const std::string current = valueOr(lookNameParam_, std::string());
  // The file may bear another name than the current look; storing it lets reconcileLookMenu find
  // the entry once the menu lists it.
  if (const auto name = saveLookAs(*this, current, binding_.valuesAt(time), "this Look menu")) {
    if (lookNameParam_) lookNameParam_->setValue(*name);
  }
}

void OrveluneEffect::browseLooks(double t) {
  if (!presetParam_) return;
  const int current = presetIndex();
  const double r = sourceRate();
  const CRTParameters look = binding_.valuesAt(t);
  const std::shared_ptr<const AudioTrack> audio = audioFor(look);
  const std::int64_t n = frameOf(t);
  // inputFrameTime is given seconds and the host is asked in frames, hence the division by r here
  // and the multiplication in fetchImage.
  const double s = inputFrameTime(static_cast<double>(n) / r, r, look, audio.get());
  std::shared_ptr<const plugin::LookPreviewFrame> frame;
  std::string notice;
  {
    // The host image is released at the end of this scope, before the dialog opens; frame is a
    // copy and lives on.
    std::unique_ptr<Image> image = sourceClip->fetchImage(s * r);
    if (image && isRenderable(*image) && image->width() > 0 && image->height() > 0) {
      FloatPicture picture(*image, true);
      frame = plugin::copyLookPreviewFrame(picture.host(), {n, r}, audio);
    }
    if (frame) {
      log::write(log::Level::Info, "ofx", "look preview: fetched input at %.3f, %ux%u", s * r,
                 static_cast<unsigned>(image->width()), static_cast<unsigned>(image->height()));
    } else {
      log::write(log::Level::Default, "ofx", "look preview: host supplied no supported input image at %.3f", s * r);
      frame = previewCapture.latest();
      // A captured frame counts only for the same frame number and rate; otherwise the dialog
      // would show another moment's picture, so it gets a notice instead.
      if (!frame || frame->clock.frame != n || frame->clock.rate != r) {
        frame.reset();
        notice = "Resolve could not supply this input frame. Demo Image is available; reopen Browse Looks to try again.";
      }
    }
  }
  const std::optional<std::int32_t> chosen = plugin::pluginUi().chooseLook(current, frame, notice);
  if (!chosen) return;
  // One block covers menu and look, so a single undo restores both.
  EditBlock block(*this, "Orvelune Look");
  presetParam_->setValue(*chosen);
  applyLook(*chosen, false);
}

}  // namespace orvelune::ofx
