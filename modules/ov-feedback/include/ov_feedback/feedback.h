// The deck's feedback sounds: seven short clips synthesised once when the
// model host is made (mono float, 48 000 samples per second) and kept, so a
// gesture only hands an existing buffer to the sound output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov_audio {
class PcmPlayer;
}
namespace ov_prefs {
class Prefs;
}

namespace ov_feedback {

inline constexpr std::uint32_t kSampleRate = 48000;
inline constexpr std::size_t kSoundCount = 7;

// Sound `index`, newly computed; indices above 6 give sound 6.
std::vector<float> render(std::size_t index);

// The soundEnabled preference as the feedback reads it: a missing or
// unreadable value means on.
bool initial_sound_on(ov_prefs::Prefs& prefs);

class Feedback {
 public:
  explicit Feedback(bool sound_on);

  // Indices above 6 give sound 6.
  const std::vector<float>& sound(std::size_t index) const;

  bool sound_on() const { return sound_on_; }
  void set_sound_on(bool on) { sound_on_ = on; }
  bool output_working() const { return output_working_; }

  // Hands sound `index` to `player` while sounds are on and the output
  // works. A failed play turns the output off for the rest of the run.
  void play(std::size_t index, ov_audio::PcmPlayer& player);

 private:
  std::array<std::vector<float>, kSoundCount> sounds_;
  bool sound_on_;
  bool output_working_ = true;
};

}  // namespace ov_feedback
