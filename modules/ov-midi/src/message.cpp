/*
 * Names controls and describes messages as text, such as "CC 74 = 100" for a controller on channel
 * 0.
 */
#include "ov_midi/message.h"

#include <array>
#include <string_view>

namespace ov_midi {
namespace {

constexpr std::array<std::string_view, 12> kPitchNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};

// Channel 0 (MIDI channel 1) is the common case and goes unmarked.
std::string channel_suffix(std::uint8_t channel) {
  if (channel == 0) return {};
  return " \u00B7 CH " + std::to_string(channel + 1);
}

}  // namespace

namespace binding {

std::string Control::name() const {
  std::string text;
  if (kind == Kind::Cc) {
    text = "CC " + std::to_string(number);
  } else {
    text = "NOTE ";
    // Note 60 has pitch index 0 and octave 60 / 12 - 2 = 3, so it reads "NOTE C3"; note 0 is "NOTE
    // C-2".
    text += kPitchNames[number % 12];
    text += std::to_string(number / 12 - 2);
  }
  return text + channel_suffix(channel);
}

}  // namespace binding

namespace message {

// Note on and note off for one key give the same control, so press and release can be matched. A
// program change has none.
std::optional<binding::Control> Message::control() const {
  if (const auto* cc = get_if<ControlChange>()) return binding::Control{binding::Kind::Cc, cc->channel, cc->controller};
  if (const auto* on = get_if<NoteOn>()) return binding::Control{binding::Kind::Note, on->channel, on->note};
  if (const auto* off = get_if<NoteOff>()) return binding::Control{binding::Kind::Note, off->channel, off->note};
  return std::nullopt;
}

std::string Message::describe() const {
  // Dereferencing control() relies on it returning a value for each message kind tested here; keep
  // the two methods in step.
  if (const auto* cc = get_if<ControlChange>()) return control()->name() + " = " + std::to_string(cc->value);
  if (const auto* on = get_if<NoteOn>()) return control()->name() + " ON " + std::to_string(on->velocity);
  if (get_if<NoteOff>()) return control()->name() + " OFF";
  const auto& program = std::get<ProgramChange>(value);
  return "PROGRAM " + std::to_string(program.program + 1) + channel_suffix(program.channel);
}

}  // namespace message
}  // namespace ov_midi
