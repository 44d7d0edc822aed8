// Playback streams of 32-bit float samples on the sound server.
#pragma once

#include <string>

#include "sound_server.h"

namespace orvelune::media::detail {

// Connects a stream and waits until it plays; none with the server's reason.
// `write` (may be none) is called on the server thread whenever the stream
// wants samples. Called without the loop lock.
pa_stream* connectPlaybackStream(SoundServerBackend& backend, const char* name, const char* role,
                                 std::uint32_t rate, std::uint8_t channels, std::uint32_t latencyMilliseconds,
                                 pa_stream_request_cb_t write, void* context, std::string* reason);
// Disconnects and releases the stream; with the loop locked.
void dropPlaybackStream(pa_stream*& stream);

}  // namespace orvelune::media::detail
