// MIDI input through the ALSA sequencer: every readable port is a source,
// its key "client:port", its name "client name:port name", its identity the
// hash of that name. Bytes come from snd_midi_event_decode, stamped with
// their arrival on CLOCK_MONOTONIC.
#pragma once

#include <memory>

#include "ov_midi/midi_system.h"

namespace ov_midi::input {

// Whether this machine offers a sequencer (/dev/snd/seq) this process may open.
bool alsa_sequencer_available();

// Without a sequencer the system cannot open its discovery client, so every
// scan reports "MIDI support could not be initialized".
std::unique_ptr<MidiSystem> alsa_midi_system();

}  // namespace ov_midi::input
