// Laying sections of a song into a finished movie file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/media/audio_error.h"

namespace orvelune::media {

// One section of the song in the movie: song seconds [songStart, songEnd)
// heard from movie second `movieTime` on.
struct OVLSongSegment {
  double songStart = 0;
  double songEnd = 0;
  double movieTime = 0;
};

// `error` is none on success. `warnings` name sound that could not be laid in
// although the movie was rewritten (a part of the song that couldn't be read);
// the caller shows them with the success.
using MuxCompletion =
    std::function<void(const std::optional<AudioError>& error, const std::vector<std::string>& warnings)>;

// Rewrites `movie` with its video copied unchanged and the song's segments as
// AAC (48 kHz, stereo, 256 kbit/s) at their movie times. The new file is
// written in a private folder beside the movie and renamed over it only when
// complete; on failure the movie stays as it was and nothing is left behind.
// Returns at once; `completion` runs exactly once, on the main queue.
void OVLMuxSongIntoMovie(const std::filesystem::path& movie, const std::filesystem::path& song,
                         std::vector<OVLSongSegment> segments, MuxCompletion completion);

}  // namespace orvelune::media
