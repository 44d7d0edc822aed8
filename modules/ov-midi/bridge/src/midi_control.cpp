/*
 * Lets an agent choose and read the MIDI clock source through the state it shares with the
 * controller, so a choice reaches the live clock directly.
 */
#include <algorithm>

#include "ov_midi_bridge/midi_controller.h"

namespace ov_midi::bridge {

ov_core::Result<void, std::string> MidiControl::select_source(std::uint32_t source) {
  // Identities are signed; agents see their 32 bits unsigned.
  const auto identity = static_cast<std::int32_t>(source);
  const auto& sources = state_->sources;
  if (identity != 0 &&
      std::none_of(sources.begin(), sources.end(), [&](const input::Source& s) { return s.identity == identity; }))
    return ov_core::err(std::string("MIDI clock source is no longer connected."));
  // Saving first means a failed write leaves the clock on its old source.
  if (auto stored = prefs_->set(ov_prefs::Key::midiClockSource, ov_prefs::PrefValue::of_integer(identity)); !stored)
    return ov_core::err(stored.error().text());
  state_->controller.clock.select(identity);
  return {};
}

MidiSnapshot MidiControl::snapshot() const {
  const clock::Clock& clock = state_->controller.clock;
  // The clock counts seconds from the bridge's start, so freshness must be judged on that same
  // scale.
  const double now = std::max(clock_.now() - started_, 0.0);
  return {state_->sources, clock.tempo, static_cast<std::uint32_t>(clock.selected), clock.running && clock.fresh(now)};
}

}  // namespace ov_midi::bridge
