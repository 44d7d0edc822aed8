// What exports and recordings take from the renderer besides the picture:
// the input files they must not write over, the song, the analysed sound
// and Source B.
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::preview {

std::vector<std::filesystem::path> OVLPreviewRenderer::exportInputURLs() const {
  std::vector<std::filesystem::path> inputs;
  if (!sourceURL_.empty()) inputs.push_back(sourceURL_);
  if (const auto song = recordingSong()) inputs.push_back(song->url);
  return inputs;
}

std::optional<OVLPreviewRenderer::RecordingSong> OVLPreviewRenderer::recordingSong() const { return std::nullopt; }

double OVLPreviewRenderer::songTimeForRecordingClock(double clockSeconds) const { return clockSeconds; }

void OVLPreviewRenderer::restartSongForRecording() {}

OVLPreviewRenderer::ExportSound OVLPreviewRenderer::exportSound(bool) const { return {}; }

OVLPreviewRenderer::ExportSourceB OVLPreviewRenderer::exportSourceB() const {
  ExportSourceB sourceB;
  if (!sourceBVideo_) sourceB.still = sourceBFrame_;
  return sourceB;
}

}  // namespace orvelune::preview
