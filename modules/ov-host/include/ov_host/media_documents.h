// Readers of the engine's live and sound documents. Strict: keys in any
// order, unknown keys skipped, a repeated key or a missing required one
// refused, one value followed only by white space. A refusal is the reader's
// description of the fault with its line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/audio_records.h"
#include "ov_host/live_records.h"

namespace ov_host::media {

template <class T>
using ReadResult = ov_core::Result<T, std::string>;

ReadResult<LiveSource> read_live_source(std::string_view text);
ReadResult<std::vector<LiveSource>> read_live_sources(std::string_view text);
ReadResult<LiveState> read_live_state(std::string_view text);
ReadResult<ScreenSourcesEvent> read_screen_sources(std::string_view text);

ReadResult<AudioState> read_audio_state(std::string_view text);
ReadResult<std::vector<AudioDevice>> read_audio_devices(std::string_view text);
// A waveform or a list of hit times.
ReadResult<std::vector<double>> read_numbers(std::string_view text);
// The audio notification: "hits" beside the keys of the audio state.
ReadResult<AudioEvent> read_audio_event(std::string_view text);

}  // namespace ov_host::media
