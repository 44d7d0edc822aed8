// The export's configuration, control surface and end.
#include <unistd.h>

#include <utility>

#include "export_internal.h"
#include "export_plan.h"
#include "orvelune/engine/engine.h"
#include "orvelune/exec/queue.h"
#include "orvelune/export/export_session.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/log.h"
#include "orvelune/media/export_file.h"
#include "ov_fs/file_names.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/media/movie_frame_reader.h"
#include "orvelune/media/movie_problem.h"
#include "orvelune/media/source_b_reader.h"
#include "orvelune/media/texture_cache.h"
#include "orvelune/media/upright_converter.h"

namespace orvelune::media {

namespace exporting {

Error exportError(long code, std::string message) { return Error{kExportErrorDomain, code, std::move(message)}; }

}  // namespace exporting

// Returns null without an engine, since the constructor asks the engine for its device. A
// shared_ptr has to own the session, because holding() calls shared_from_this().
std::shared_ptr<OVLExportSession> OVLExportSession::create(Configuration configuration) {
  if (!configuration.engine) return nullptr;
  return std::shared_ptr<OVLExportSession>(new OVLExportSession(std::move(configuration)));
}

OVLExportSession::OVLExportSession(Configuration c)
    : engine_(std::move(c.engine)),
      parameters_(c.look),
      parametersAtTime_(std::move(c.parametersAtTime)),
      sourceURL_(std::move(c.source)),
      audio_(std::move(c.audio)),
      analyzeAudio_(c.analyzeAudio),
      songURL_(std::move(c.song)),
      songIn_(c.songIn),
      songOut_(c.songOut),
      songOffset_(c.songOffset),
      songInRender_(c.songInRender),
      sourceBURL_(std::move(c.sourceB)),
      sourceBStill_(std::move(c.sourceBStill)),
      destinationURL_(std::move(c.destination)),
      codec_(c.codec),
      progressHandler_(std::move(c.progress)),
      completion_(std::move(c.completion)) {
  device_ = engine_->device();
  queue_ = device_->newCommandQueue("Orvelune export");
  cache_ = OVLTextureCache::create(device_, queue_);
  videoQueue_ = std::make_unique<exec::SerialQueue>("studio.quillfen.orvelune.export.video");
  audioQueue_ = std::make_unique<exec::SerialQueue>("studio.quillfen.orvelune.export.audio");
  history_ = std::make_unique<OVLHistoryRing>(device_);
  feedbackState_ = std::make_shared<gpu::FeedbackState>();
}

OVLExportSession::~OVLExportSession() {
  // Nothing runs on the queues any more: every task holds the session.
  videoQueue_.reset();
  audioQueue_.reset();
  pendingFrames_.clear();
}

// True means no problem was found; only on false is *error written, and error may be null.
bool OVLExportSession::validateSourceURL(const std::filesystem::path& source, Error* error) {
  const std::optional<MediaError> problem = OVLMovieProblem(source, nullptr);
  if (!problem) return true;
  if (error) *error = Error{problem->domain, problem->code, problem->message};
  return false;
}

std::vector<std::filesystem::path> OVLExportSession::protectedInputURLs() const {
  std::lock_guard lock(optionsMutex_);
  return protectedInputURLs_;
}

void OVLExportSession::setProtectedInputURLs(std::vector<std::filesystem::path> inputs) {
  std::lock_guard lock(optionsMutex_);
  protectedInputURLs_ = std::move(inputs);
}

// Hands out a copy made under the lock, so the caller can run it unlocked. A copy taken before
// finishWithError() clears the handler can still be called afterwards.
OVLExportSession::PreviewHandler OVLExportSession::onPreview() const {
  std::lock_guard lock(optionsMutex_);
  return onPreview_;
}

void OVLExportSession::setOnPreview(PreviewHandler handler) {
  std::lock_guard lock(optionsMutex_);
  onPreview_ = std::move(handler);
}

void OVLExportSession::onMain(std::function<void()> task) { exec::mainQueue()->async(std::move(task)); }

// Warnings collect here until finishWithError() copies them into the completion; one added after
// that is only logged. The "%s" keeps a percent sign in the message from being read as a format.
void OVLExportSession::warn(const char* message) {
  log::write(log::Level::Default, "export", "%s", message);
  warnings_.emplace_back(message);
}

// An empty result means the export was accepted or had already been started, not that it is done.
// A refusal is reported twice: as the return value and through the completion on the main queue.
std::optional<Error> OVLExportSession::start() {
  // A second start would run the export twice over one file.
  if (started_) return std::nullopt;
  // Set before the checks, so a refused session stays started and a retry needs a new one.
  started_ = true;
  exportFile_ = std::make_unique<ExportFile>();
  std::vector<std::filesystem::path> inputs{sourceURL_};
  if (!songURL_.empty()) inputs.push_back(songURL_);
  if (!sourceBURL_.empty()) inputs.push_back(sourceBURL_);
  // Read once here through the locked getter; inputs set after this point don't reach prepare().
  for (const auto& input : protectedInputURLs()) inputs.push_back(input);
  const Status prepared = exportFile_->prepare(destinationURL_, std::move(inputs), overwriteExisting_);
  if (prepared.failed) {
    Error refused = exporting::exportError(4, prepared.message);
    finishWithError(refused);
    return refused;
  }
  // The container follows the codec; the name has to be able to hold it.
  if (auto problem = ov_fs::movie_name_problem(destinationURL_, exporting::containerFor(codec_) == MovieContainer::MPEG4)) {
    Error refused = exporting::exportError(4, *problem);
    finishWithError(refused);
    return refused;
  }
  // Opening may wait up to kMovieWaitLimitSeconds, so it happens on the video queue and start()
  // returns at once. The bare this stays valid because holding() keeps a reference for as long as
  // the task runs.
  videoQueue_->async(holding([this] {
    detail::OpenError error;
    auto asset = detail::MediaInput::open(sourceURL_, kMovieWaitLimitSeconds, &error);
    std::string failure;
    if (!asset) {
      switch (error.failure) {
        case detail::OpenFailure::TimedOut: failure = "it took too long to read."; break;
        case detail::OpenFailure::Unreadable: failure = error.reason; break;
        // Leaves the text empty: runWithAsset() then gets a null asset and no reason, which tells
        // this case from an unreadable file or a timeout.
        case detail::OpenFailure::NotAMovie: break;
      }
    }
    runWithAsset(std::move(asset), failure);
  }));
  return std::nullopt;
}

namespace {
// The session whose queued task runs on this thread.
thread_local const OVLExportSession* heldSession = nullptr;
}  // namespace

// Wraps a task for the queues so that it owns the session, marks it as running on this thread, and
// afterwards passes both the reference and any parked completion to the main queue.
std::function<void()> OVLExportSession::holding(std::function<void()> task) {
  return [self = shared_from_this(), task = std::move(task)]() mutable {
    heldSession = self.get();
    task();
    // Destroys the task's captures while self still keeps the session alive.
    task = nullptr;
    heldSession = nullptr;
    // The completion follows the session's last queued reference onto the
    // main queue: once the caller hears the export ended, the session and
    // the engine it holds go when the caller lets go of them, not at some
    // moment of a worker thread's, which may be during the process's exit.
    std::function<void()> finish = std::exchange(self->heldFinish_, nullptr);
    const std::shared_ptr<exec::MainQueue> main = exec::mainQueue();
    // Moving self empties the wrapper's reference, so heldFinish_ has to be taken out before this
    // line.
    main->async([self = std::move(self)] {});
    if (finish) main->async(std::move(finish));
  };
}

// Ends the export, with no error meaning success and an empty message logged as "cancelled". The
// completion is moved out on the first call, so a second call finds none and returns before
// reporting anything.
void OVLExportSession::finishWithError(std::optional<Error> error) {
  if (error) {
    log::write(log::Level::Error, "export", "export failed: %s",
               error->message.empty() ? "cancelled" : error->message.c_str());
  }
  pendingFrames_.clear();
  loopFirst_.reset();
  exportFile_.reset();
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  // Handlers that capture the session would keep it alive in a cycle; dropping them here breaks
  // it.
  parametersAtTime_ = nullptr;
  progressHandler_ = nullptr;
  setOnPreview(nullptr);
  if (!completion) return;
  std::function<void()> finish = [completion = std::move(completion), error = std::move(error), warnings = warnings_] {
    completion(error, warnings);
  };
  // Inside one of this session's own tasks the completion is parked for holding() to send once the
  // task is over. Elsewhere, as when start() refuses on the caller's thread, no wrapper would pick
  // it up, so it goes to the main queue directly.
  if (heldSession == this) {
    heldFinish_ = std::move(finish);
  } else {
    onMain(std::move(finish));
  }
}

}  // namespace orvelune::media
