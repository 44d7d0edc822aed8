// What exports and recordings take from the renderer besides the picture:
// the input files they must not write over, the song, the analysed sound
// and Source B.
#include "orvelune/preview/preview_renderer.h"
#include "song_playback.h"
#include "sound_selection.h"

namespace orvelune::preview {

std::vector<std::filesystem::path> OVLPreviewRenderer::exportInputURLs() const {
  std::vector<std::filesystem::path> inputs;
  for (const std::filesystem::path& url : {sourceURL_, sourceBURL_, song_->url}) {
    if (!url.empty()) inputs.push_back(url);
  }
  return inputs;
}

std::optional<OVLPreviewRenderer::RecordingSong> OVLPreviewRenderer::recordingSong() const {
  if (sound_->source != kSoundSong || !audioFileInRender_ || song_->url.empty()) return std::nullopt;
  return RecordingSong{song_->url, song_->in, songEnd(), song_->offset, song_->originSet};
}

double OVLPreviewRenderer::songTimeForRecordingClock(double clockSeconds) const { return songTimeForClock(clockSeconds); }

void OVLPreviewRenderer::restartSongForRecording() { restartAudioFile(); }

OVLPreviewRenderer::ExportSound OVLPreviewRenderer::exportSound(bool loadedMovie) const {
  ExportSound sound;
  if (sound_->source == kSoundMovie) {
    // A movie in the background brings its own soundtrack, analysed anew.
    if (loadedMovie) sound.audio = sound_->movieAudio;
    sound.analyze = true;
  } else if (sound_->source == kSoundSong) {
    sound.audio = song_->placed;
    sound.song = song_->url;
  }
  sound.songIn = song_->in;
  sound.songOut = song_->out;
  sound.songOffset = song_->offset;
  return sound;
}

OVLPreviewRenderer::ExportSourceB OVLPreviewRenderer::exportSourceB() const {
  ExportSourceB sourceB;
  if (sourceBVideo_) {
    sourceB.movie = sourceBURL_;
  } else {
    sourceB.still = sourceBFrame_;
  }
  return sourceB;
}

}  // namespace orvelune::preview
