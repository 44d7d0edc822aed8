/*
 * Keeps the clips rendered at construction and passes one on only while sound is switched on and
 * no earlier play has failed.
 */
#include "ov_feedback/feedback.h"

#include <algorithm>

#include "ov_audio/pcm_player.h"
#include "ov_prefs/prefs.h"

namespace ov_feedback {

bool initial_sound_on(ov_prefs::Prefs& prefs) {
  const auto value = ov_prefs::value_or_default(prefs, ov_prefs::Key::soundEnabled);
  const bool* on = value ? value->get_if<bool>() : nullptr;
  // Only a bool that is false turns sound off; a null pointer counts as on.
  return !on || *on;
}

Feedback::Feedback(bool sound_on) : sound_on_(sound_on) {
  for (std::size_t i = 0; i < kSoundCount; ++i) sounds_[i] = render(i);
}

const std::vector<float>& Feedback::sound(std::size_t index) const { return sounds_[std::min(index, kSoundCount - 1)]; }

void Feedback::play(std::size_t index, ov_audio::PcmPlayer& player) {
  if (!sound_on_ || !output_working_) return;
  if (!player.play(sound(index), {kSampleRate, 1})) output_working_ = false;
}

}  // namespace ov_feedback
