// The sound analysis of movies and songs, and the song's analysis laid onto
// the movie's timeline.
#pragma once

#include <filesystem>
#include <memory>

#include "orvelune/audio_track.h"
#include "orvelune/media/audio_file_track.h"

namespace orvelune::media {

// The cached analysis of the whole file's sound (shared); none when it has
// none or the work was cancelled.
std::shared_ptr<const AudioTrack> OVLAnalyzeMovieAudio(const std::filesystem::path& movie, const CancelFlag& cancel);

// The part of `track` between song times `songIn` and `songOut` (to its end
// when `songOut` is not after `songIn`), moved so that what the song plays at
// `songIn` is heard at movie time `songOffset`. Never none; possibly without
// frames. Frame numbers stay those of the song's analysis.
std::shared_ptr<const AudioTrack> OVLPlaceAudioTrack(const std::shared_ptr<const AudioTrack>& track, double songIn,
                                                     double songOut, double songOffset);

}  // namespace orvelune::media
