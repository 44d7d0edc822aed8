// Analysis of sound files (a movie's soundtrack, a song) into analysis
// frames, with a process-wide cache in front so that every file is decoded
// once while it stays unchanged.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "orvelune/audio_track.h"

namespace orvelune::media {

// The requester sets the bool to abandon the work; it is only read here.
// None: never cancelled.
using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

// A new track whose root is the cached analysis of the file's first audio
// track and which starts `offset` seconds later than it. Blocks while the
// analysis runs, in this or a concurrent request for the same file. None when
// the file has no readable sound, or the request was cancelled.
std::shared_ptr<const AudioTrack> audioFileTrack(const std::string& path, double offset, const CancelFlag& cancel);

// Decodes the first audio track twice at 48 kHz (mixed to mono for the
// whole-mix values, as stereo for the per-channel ones) into at most
// `maxSeconds` of frames; frame 0 lies at −0.02 s. Uncached.
std::shared_ptr<const AudioTrack> analyzeAudioFile(const std::string& path, const CancelFlag& cancel, double maxSeconds);

}  // namespace orvelune::media
