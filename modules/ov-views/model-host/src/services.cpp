// What the views ask of the host beside intents: knob gestures with their
// sounds, control and recording feedback, the finish, the preview's window
// and surround, the render forwards and the update feed.
#include "diagnostics.h"
#include "ov_audio/pcm_player.h"
#include "ov_feedback/feedback.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/knob_motion.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

namespace intent = ov_model::intent;
using ov_host::HostError;
using ov_host::HostErrorKind;
using ov_prefs::Key;
using ov_prefs::PrefError;
using ov_prefs::PrefValue;

namespace {

// Ticks closer than this play once: a fast drag would otherwise buzz.
constexpr double kTickSpacing = 0.022;
// The main window's fixed surround, a warm near-black.
constexpr Rgb kMainSurround = {0.043, 0.034, 0.027};

// The feedback set plays through the engine host; its first failure silences
// the rest of the run.
class HostSpeaker final : public ov_audio::PcmPlayer {
 public:
  explicit HostSpeaker(ov_host::Host& host) : host_(host) {}
  // The format is not looked at: the samples go to the host as they are.
  ov_core::Result<void, ov_audio::AudioError> play(std::span<const float> samples, ov_audio::PcmFormat) override {
    auto played = host_.play_pcm(samples);
    if (played) return {};
    detail::report("feedback",
                   "the deck's sounds are off for this run: no sound output (" + played.error().message + ")");
    return ov_core::err(ov_audio::AudioError{played.error().message});
  }

 private:
  ov_host::Host& host_;
};

Rgb picture_only_surround(ov_prefs::Prefs& prefs) {
  // Stays black when the read fails, when nothing is stored or when the stored value is not an
  // integer.
  std::int64_t rgb = 0;
  if (const auto stored = prefs.get(Key::viewerBackgroundRGB); stored && *stored)
    if (const auto* value = (*stored)->get_if<std::int64_t>()) rgb = *value & 0xFFFFFF;
  // Splits the number into three bytes and scales each to 0..1: 0xFF8000 gives 1, about 0.502 and
  // 0.
  return {double((rgb >> 16) & 0xFF) / 255, double((rgb >> 8) & 0xFF) / 255, double(rgb & 0xFF) / 255};
}

}  // namespace

HostResult<void> ModelHost::shut_down_error() const {
  return ov_core::err(HostError{HostErrorKind::Cancelled, "model host is shut down"});
}

// Worked out from the preferences anew for each gesture, so a changed sound setting counts without
// a restart.
void ModelHost::refresh_sound() { feedback_->set_sound_on(ov_feedback::initial_sound_on(*prefs_)); }

// The haptic comes first and its failure is only reported, so the sound still plays on a machine
// without haptics. kNoSound ends the call after the haptic.
void ModelHost::play_feedback(std::uint8_t haptic, std::uint8_t sound) {
  if (shut_down_) return;
  if (auto done = host_->haptic(haptic); !done) detail::report("haptic", done.error().message);
  if (sound == kNoSound) return;
  HostSpeaker speaker(*host_);
  feedback_->play(sound, speaker);
}

void ModelHost::play_tick() {
  const double now = clock_->now();
  if (last_tick_ && now - *last_tick_ < kTickSpacing) return;
  last_tick_ = now;
  play_feedback(1, 0);
}

// Does nothing while a modal window is up, so a drag begun before it opened can't go on editing
// behind it.
void ModelHost::knob(ov_schema::ParamId param, ov_ui::deck::KnobEvent event) {
  if (shut_down_ || modal_up()) return;
  refresh_sound();
  using Kind = ov_ui::deck::KnobEvent::Kind;
  switch (event.kind) {
    case Kind::Change:
      dispatch_system(intent::EditParameter{event.value, param});
      return;
    case Kind::Tick:
      play_tick();
      return;
    case Kind::Limit:
      play_feedback(2, 1);
      return;
    case Kind::Reset: {
      // Read before the dispatch, which has changed the model by the time it returns; comparing
      // the two values keeps a reset that alters nothing silent.
      const double before = model_->values[ov_model::index(param)];
      dispatch_system(intent::General{intent::general::ResetParameter{param}});
      if (model_->values[ov_model::index(param)] != before) play_feedback(0, 2);
      return;
    }
    case Kind::Begin:
    case Kind::End:
      return;
  }
}

// The middle branch takes 0, 1 and 3 and sets the second bit: 0 plays sound 2, while 1 and 3 play
// sound 3. The value 2 is caught before it because it needs another haptic, and 4 or more falls
// through to the tick with its spacing.
void ModelHost::play_control_feedback(std::uint8_t control_sound) {
  if (shut_down_) return;
  refresh_sound();
  if (control_sound == 2) {
    play_feedback(0, 2);
  } else if (control_sound < 4) {
    // Off gives the low click, on the high one.
    play_feedback(2, control_sound | 2);
  } else {
    play_tick();
  }
}

void ModelHost::recording_feedback(RecordingAction action) {
  if (shut_down_) return;
  refresh_sound();
  switch (action) {
    case RecordingAction::Start:
      play_feedback(2, 4);
      return;
    // Played directly because play_feedback() would also ask for a haptic, and this action has
    // none.
    case RecordingAction::Finish: {
      HostSpeaker speaker(*host_);
      feedback_->play(5, speaker);
      return;
    }
    case RecordingAction::Failure:
      play_feedback(2, 6);
      return;
  }
}

// True means the finish now has this name, false that the call was refused because of shut-down or
// a modal window, and an error that the preferences could not be read or written.
ov_core::Result<bool, PrefError> ModelHost::set_finish(std::string_view name) {
  if (shut_down_ || modal_up()) return false;
  const auto stored = prefs_->get(Key::finish);
  if (!stored) return ov_core::err(stored.error());
  if (*stored) {
    const auto* text = (*stored)->get_if<std::string>();
    // A stored value of another type is answered as an error and left in place rather than
    // overwritten.
    if (!text) return ov_core::err(PrefError::wrong_type(Key::finish));
    // The name is stored already, so there is no write and no event.
    if (*text == name) return true;
  }
  if (auto set = prefs_->set(Key::finish, PrefValue::of_string(std::string(name))); !set) return ov_core::err(set.error());
  // Published only after the write has succeeded, so a listener that reads the preference finds
  // the new name.
  publish(event::FinishChanged{});
  return true;
}

HostResult<void> ModelHost::attach_preview(bool picture_only, const ov_host::PlatformSurface& view) {
  if (shut_down_) return shut_down_error();
  // Asked for on every call, even when the preview already sits in the right window, since that
  // case returns just below.
  if (auto shown = host_->set_preview_visible(true); !shown) return shown;
  const PreviewWindow target = picture_only ? PreviewWindow::PictureOnly : PreviewWindow::Main;
  if (preview_window_ == target) return {};
  // The first window is attached to; from then on the preview is moved between windows without a
  // detach.
  auto placed = preview_window_ == PreviewWindow::None ? host_->attach(view) : host_->move_to_window(view);
  if (!placed) return placed;
  // Recorded only after success, so that a failed attach or move is tried again by the next call.
  preview_window_ = target;
  // A new window starts from nothing: its frame and colour are pushed anew.
  preview_frame_.reset();
  surround_.reset();
  return update_preview_surround(picture_only);
}

HostResult<void> ModelHost::detach_preview() {
  if (shut_down_) return shut_down_error();
  // Detaching twice is harmless: the second call finds no window and answers success.
  if (preview_window_ == PreviewWindow::None) return {};
  if (auto detached = host_->detach(); !detached) return detached;
  preview_window_ = PreviewWindow::None;
  preview_frame_.reset();
  return {};
}

// Unlike its neighbours this answers success after shut-down, and also when the preview is not in
// the window named by the caller, because there is then no surround to colour.
HostResult<void> ModelHost::update_preview_surround(bool picture_only) {
  if (shut_down_) return {};
  if (preview_window_ != (picture_only ? PreviewWindow::PictureOnly : PreviewWindow::Main)) return {};
  const Rgb colour = picture_only ? picture_only_surround(*prefs_) : kMainSurround;
  if (surround_ == colour) return {};
  auto set = host_->set_surround_color(colour[0], colour[1], colour[2]);
  // Remembered only when the host took it; otherwise the check above would hold back the next
  // attempt.
  if (set) surround_ = colour;
  return set;
}

HostResult<void> ModelHost::set_preview_frame(const PreviewFrame& frame) {
  if (shut_down_) return shut_down_error();
  // Repeated frames stop here. After an attach, a move or a detach preview_frame_ is empty and
  // equals no frame, so the next one goes through even if its numbers are the same.
  if (preview_frame_ == frame) return {};
  auto set = host_->set_preview_frame(frame.x, frame.y, frame.width, frame.height, frame.scale);
  if (set) preview_frame_ = frame;
  return set;
}

// After shut-down the reply is dropped unanswered: its owner sees it gone.
HostResult<void> ModelHost::render_thumbnails(std::span<const ov_host::Values> sets, std::uint32_t width,
                                              std::uint32_t height, ov_host::RenderedImagesDone done) {
  if (shut_down_) return shut_down_error();
  return host_->render_thumbnails(sets, width, height, std::move(done));
}

HostResult<void> ModelHost::render_current_frame(std::span<const ov_host::Values> sets, std::uint32_t width,
                                                 std::uint32_t height, ov_host::RenderedImagesDone done) {
  if (shut_down_) return shut_down_error();
  return host_->render_current_frame(sets, width, height, std::move(done));
}

HostResult<void> ModelHost::pick_thumbnail_source(ov_host::ThumbnailSourcePicked done) {
  if (shut_down_) return shut_down_error();
  return host_->pick_thumbnail_source(std::move(done));
}

// This build carries no update feed: the choice is only kept.
void ModelHost::updater_set_beta_updates(bool enabled) {
  if (shut_down_) return;
  // The caller gets no answer: a preference that can't be written is only reported.
  if (auto stored = prefs_->set(Key::betaUpdates, PrefValue::of_bool(enabled)); !stored)
    detail::report("updates", stored.error().text());
}

}  // namespace ov_views::model_host
