// Preparing movie exports: the loaded movie with the program look, or any
// movie in the background with a given look. The session does the work.
#include "heap_trim.h"
#include "orvelune/engine/engine.h"
#include "orvelune/export/export_session.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/media/texture_cache.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::preview {

// Shared by both kinds of export. It takes the sound, second source and timing settings from the
// renderer as they stand now, and returns a session that is not yet started, or null if none could
// be made.
std::shared_ptr<media::OVLExportSession> OVLPreviewRenderer::newExportSession(
    const std::filesystem::path& source, const std::filesystem::path& destination, std::int64_t codec,
    CRTParameters look, bool loadedMovie, std::shared_ptr<media::OVLFrame> sourceBStill, ExportLookAtTime atTime,
    ExportProgress progress, ExportCompletion done) {
  // The flag tells the sound choice whether the export is of the loaded movie or of some other
  // file.
  const ExportSound sound = exportSound(loadedMovie);
  const ExportSourceB sourceB = exportSourceB();
  media::OVLExportSession::Configuration configuration;
  configuration.engine = engine_;
  configuration.look = std::move(look);
  configuration.parametersAtTime = std::move(atTime);
  configuration.source = source;
  configuration.audio = sound.audio;
  configuration.analyzeAudio = sound.analyze;
  configuration.song = sound.song;
  configuration.songIn = sound.songIn;
  configuration.songOut = sound.songOut;
  configuration.songOffset = sound.songOffset;
  configuration.songInRender = audioFileInRender_;
  configuration.sourceB = sourceB.movie;
  // A movie as source B takes precedence; the still is passed on only when there is none.
  if (sourceB.movie.empty()) configuration.sourceBStill = std::move(sourceBStill);
  configuration.destination = destination;
  configuration.codec = static_cast<media::OVLExportCodec>(codec);
  configuration.progress = std::move(progress);
  configuration.completion = std::move(done);
  // The configuration is moved away here and must not be read afterwards.
  auto session = media::OVLExportSession::create(std::move(configuration));
  if (!session) return nullptr;
  // These two settings are not part of the configuration, so they are applied to the finished
  // session before anyone can start it.
  session->setFeedbackWarmupSeconds(exportFeedbackWarmupSeconds_);
  session->setLoopBlendSeconds(exportLoopBlendSeconds_);
  return session;
}

// Prepares the loaded movie without starting it, which leaves the caller time to adjust the
// session. A still, live or idle picture has no movie and is refused.
std::shared_ptr<media::OVLExportSession> OVLPreviewRenderer::prepareVideoToURL(
    const std::filesystem::path& destination, std::int64_t codec, ExportLookAtTime atTime, ExportProgress progress,
    ExportCompletion done, Error* error) {
  if (!video_ || sourceURL_.empty()) {
    if (error != nullptr) *error = previewError("No movie loaded.");
    return nullptr;
  }
  // A live Source B is held still for the export.
  auto session = newExportSession(sourceURL_, destination, codec, programLook(), true,
                                  sourceBVideo_ ? nullptr : sourceBSnapshot(), std::move(atTime), std::move(progress), std::move(done));
  if (!session) return nullptr;
  // Gives the session the list of files this export reads, alongside the choice whether an
  // existing destination may be overwritten.
  session->setProtectedInputURLs(exportInputURLs());
  session->setOverwriteExisting(overwriteExistingExports_);
  // Done only once a session exists, so a failed preparation does not cost the preview its history
  // and cached textures.
  releaseIdleForExport();
  return session;
}

// Makes room for the export by giving up the preview's history and the idle textures of the cache
// and the engine's pool. The heap is trimmed last, so that memory freed by the steps before can be
// returned as well.
void OVLPreviewRenderer::releaseIdleForExport() {
  history_->release();
  if (textureCache_) textureCache_->releaseIdle();
  if (engine_) engine_->texturePool()->releaseIdle();
  trimHeapInBackground();
}

std::shared_ptr<media::OVLExportSession> OVLPreviewRenderer::exportVideoToURL(
    const std::filesystem::path& destination, std::int64_t codec, ExportLookAtTime atTime, ExportProgress progress,
    ExportCompletion done, Error* error) {
  auto session = prepareVideoToURL(destination, codec, std::move(atTime), std::move(progress), std::move(done), error);
  // The session is started only after all its settings are in place. A null result is passed on,
  // so callers must check it.
  if (session) session->start();
  return session;
}

// Needs no loaded movie: source, values and the still for source B come from the caller. The
// values are combined with the renderer's global ones to form the look.
std::shared_ptr<media::OVLExportSession> OVLPreviewRenderer::prepareExportForSourceURL(
    const std::filesystem::path& source, const std::filesystem::path& destination, std::int64_t codec, Values values,
    std::shared_ptr<media::OVLFrame> sourceBStill, ExportLookAtTime atTime, ExportProgress progress,
    ExportCompletion done) {
  auto session = newExportSession(source, destination, codec, parametersIncludingGlobalForValues(values), false,
                                  std::move(sourceBStill), std::move(atTime), std::move(progress), std::move(done));
  // Marked as background work before it is handed back; starting it is left to the caller.
  if (session) session->setBackground(true);
  return session;
}

}  // namespace orvelune::preview
