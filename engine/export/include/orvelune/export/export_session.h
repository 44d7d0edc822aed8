// One movie export: reads a source movie frame by frame, renders every frame
// through the engine with the look that holds at its movie time, encodes the
// result (ProRes 422 HQ or 4444 in QuickTime, H.264 or HEVC in MPEG-4),
// carries the movie's sound or the song along, and publishes the file only
// when it is complete.
//
// Configure, set the options, then start once. Control and statistics may be
// used from any thread; every callback runs on the main queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/error.h"
#include "orvelune/gpu/handles.h"
#include "orvelune/look.h"
#include "orvelune/media/pixel_buffer.h"

namespace orvelune {
struct AudioTrack;
namespace gpu {
class CommandQueue;
class Device;
class Engine;
class FeedbackState;
struct RenderRequest;
}  // namespace gpu
namespace exec {
class SerialQueue;
}
}  // namespace orvelune

namespace orvelune::media {

class ExportFile;
class OVLFrame;
class OVLHistoryRing;
class OVLMovieFrameReader;
class OVLSourceBReader;
class OVLTextureCache;
class OVLUprightConverter;
struct Sample;
namespace detail {
class MediaInput;
}
namespace exporting {
struct ExportLane;
struct ExportRun;
struct HostPicture;
struct LoopFrame;
struct PendingExportFrame;
struct PreparedFrame;
class PreviewScaler;
}  // namespace exporting

inline constexpr const char* kExportErrorDomain = "studio.quillfen.orvelune.export";
// The warning of an export whose look had to be planned smaller to stay
// within the export's working budget.
inline constexpr const char* kExportDrawnSmaller = "Rendered at lower detail to save memory";

enum class OVLExportCodec : std::int64_t { ProRes422HQ = 0, ProRes4444 = 1, H264 = 2, HEVC = 3 };

class OVLExportSession : public std::enable_shared_from_this<OVLExportSession> {
 public:
  // The look at a movie time as one value per parameter in table order;
  // none keeps the session's look for that frame. Called on the export's
  // video queue.
  using ParametersAtTime = std::function<std::optional<std::vector<double>>(double seconds)>;
  using ProgressHandler = std::function<void(double progress)>;
  // Exactly once per started export; no error means the file is in place.
  // `warnings` name what the file lacks although it was written (Source B,
  // the song, the movie's sound, full detail: kExportDrawnSmaller).
  using Completion = std::function<void(const std::optional<Error>& error, const std::vector<std::string>& warnings)>;
  // A BGRA picture of the frame just written, at most 960 pixels wide.
  using PreviewHandler = std::function<void(const PixelBufferRef& image, double seconds)>;

  struct Configuration {
    std::shared_ptr<gpu::Engine> engine;
    CRTParameters look;  // the look at the start; also the global modulation kept for every frame
    ParametersAtTime parametersAtTime;
    std::filesystem::path source;
    std::shared_ptr<const AudioTrack> audio;  // sound analysis handed to every frame
    bool analyzeAudio = false;                // analyse the source's sound when `audio` is none
    std::filesystem::path song;
    double songIn = 0;
    double songOut = 0;     // ignored unless after songIn
    double songOffset = 0;  // movie time at which songIn is heard
    bool songInRender = false;
    std::filesystem::path sourceB;
    std::shared_ptr<OVLFrame> sourceBStill;  // when there is no Source B movie
    std::filesystem::path destination;
    OVLExportCodec codec = OVLExportCodec::ProRes422HQ;
    ProgressHandler progress;
    Completion completion;
  };

  // None without an engine. The session lives while its export runs, also
  // when its owner lets go; its last reference then goes on the main queue.
  static std::shared_ptr<OVLExportSession> create(Configuration configuration);
  ~OVLExportSession();
  OVLExportSession(const OVLExportSession&) = delete;
  OVLExportSession& operator=(const OVLExportSession&) = delete;

  // False with the reason in `error` when the movie cannot be exported.
  static bool validateSourceURL(const std::filesystem::path& source, Error* error);

  // Options, set before start. The run keeps the two treatments within
  // 0 … 2 seconds (not a number: 0) and stores what it used.
  bool overwriteExisting() const { return overwriteExisting_; }
  void setOverwriteExisting(bool overwrite) { overwriteExisting_ = overwrite; }
  double feedbackWarmupSeconds() const { return feedbackWarmupSeconds_; }
  void setFeedbackWarmupSeconds(double seconds) { feedbackWarmupSeconds_ = seconds; }
  double loopBlendSeconds() const { return loopBlendSeconds_; }
  void setLoopBlendSeconds(double seconds) { loopBlendSeconds_ = seconds; }
  std::vector<std::filesystem::path> protectedInputURLs() const;
  void setProtectedInputURLs(std::vector<std::filesystem::path> inputs);
  PreviewHandler onPreview() const;
  void setOnPreview(PreviewHandler handler);

  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }
  bool background() const { return background_; }
  void setBackground(bool background) { background_ = background; }

  double progress() const { return progress_; }
  double framesPerSecond() const { return fps_; }
  double durationSeconds() const { return durationSeconds_; }

  // Begins the export and returns at once; a second call does nothing. A
  // destination the export can't write (its name, its folder, a file there,
  // an input) is refused before anything renders: that refusal is returned
  // here, and the completion reports it too.
  std::optional<Error> start();
  void cancel() { cancelled_ = true; }

#ifdef ORVELUNE_QA_HOOKS
  struct TestHooks {
    std::optional<std::int64_t> availableBytes;  // in place of the volume's free space
    std::function<void(const gpu::RenderRequest& request, double seconds)> onRender;  // before each encode
    std::function<void(double seconds, double seamWeight)> onAppend;
    std::optional<std::int64_t> failAppendsAfter;  // the writer refuses frames after this many
    bool oneLane = false;                          // every frame on the engine's own device
    std::optional<std::uint64_t> residentBytes;    // what the process is taken to hold as it plans
  };
  void setTestHooks(TestHooks hooks) { hooks_ = std::move(hooks); }
#endif

 private:
  explicit OVLExportSession(Configuration configuration);

  // Lifecycle (export_session.cpp).
  void finishWithError(std::optional<Error> error);
  void warn(const char* message);
  void onMain(std::function<void()> task);
  // `task` holding the session while it runs; the session's last reference
  // is let go on the main queue, never on one of the session's own queues.
  std::function<void()> holding(std::function<void()> task);

  // The run (export_run.cpp).
  void runWithAsset(std::unique_ptr<detail::MediaInput> asset, const std::string& openFailure);
  std::optional<Error> warmUp(exporting::ExportRun& run, const Sample& first);
  void startPumps(const std::shared_ptr<exporting::ExportRun>& run);
  void videoPump(exporting::ExportRun& run);
  void audioPump(exporting::ExportRun& run);
  void finishExport(const std::shared_ptr<exporting::ExportRun>& run);
  std::int64_t availableBytes() const;

  // The frames (export_frames.cpp).
  // Readies a frame and renders it at once.
  std::optional<Error> processSample(const Sample& sample, exporting::ExportRun& run);
  std::optional<Error> prepareSample(const Sample& sample, exporting::PreparedFrame& frame, exporting::ExportRun& run);
  // A frame with `look` (and its input held or not) reads nothing of the
  // frames before it, and none after it reads it.
  bool standsAlone(const CRTParameters& look, bool heldInput) const;
  // Whether frames of `look` at `t` would render on devices beside the
  // engine's: they stand alone, and the device is a software one.
  bool lanesWouldHelp(const CRTParameters& look, double t) const;
  // Plans the frames' budget and the devices for a movie of `width` ×
  // `height` written as `pixels`, from what the process holds now.
  void planMemory(const CRTParameters& look, double t, PixelFormat pixels, int width, int height);
  // Devices beside the engine's for the frames that stand alone, when the
  // first frame, `look` at `t`, does; none where they would not help, the
  // budget has no room for them or they cannot be made.
  std::vector<std::unique_ptr<exporting::ExportLane>> makeLanes(const CRTParameters& look, double t, PixelFormat pixels,
                                                                int width, int height) const;
  // What the engine is asked to render for `frame`, from `source` into
  // `destination`, before its feedback, second source and past frames.
  gpu::RenderRequest frameRequest(const exporting::PreparedFrame& frame, gpu::TextureHandle source,
                                  gpu::TextureHandle destination) const;
  // Builds the lane's pipelines for the look of `opening` ahead of its first frame.
  void warmLane(exporting::ExportLane& lane, const exporting::PreparedFrame& opening);
  std::optional<Error> renderPrepared(exporting::PreparedFrame& frame, exporting::ExportRun& run);
  std::optional<Error> appendPendingFrame(exporting::ExportRun& run, bool finalFrame);
  // On the encoder's thread, after the writer took a frame.
  void frameWritten(const exporting::HostPicture& frame, double seconds);
  void sendPreview(const exporting::HostPicture& frame, double seconds, const PreviewHandler& handler);
  CRTParameters lookAt(double seconds);

  std::atomic<bool> paused_{false};
  std::atomic<bool> background_{false};
  std::shared_ptr<gpu::Engine> engine_;
  std::shared_ptr<gpu::Device> device_;
  CRTParameters parameters_;
  ParametersAtTime parametersAtTime_;
  std::shared_ptr<gpu::CommandQueue> queue_;
  std::shared_ptr<OVLTextureCache> cache_;
  std::filesystem::path sourceURL_;
  std::shared_ptr<const AudioTrack> audio_;
  bool analyzeAudio_ = false;
  std::filesystem::path songURL_;
  double songIn_ = 0, songOut_ = 0, songOffset_ = 0;
  bool songInRender_ = false;
  std::filesystem::path sourceBURL_;
  std::shared_ptr<OVLFrame> sourceBStill_;
  std::unique_ptr<OVLSourceBReader> sourceB_;
  std::filesystem::path destinationURL_;
  std::unique_ptr<ExportFile> exportFile_;
  OVLExportCodec codec_;
  ProgressHandler progressHandler_;
  Completion completion_;
  // The completion of a run that ended inside a queued task, told once the
  // task has let go of the run and of the session.
  std::function<void()> heldFinish_;
  std::unique_ptr<exec::SerialQueue> videoQueue_;
  std::unique_ptr<exec::SerialQueue> audioQueue_;
  std::deque<std::unique_ptr<exporting::PendingExportFrame>> pendingFrames_;  // oldest first
  std::atomic<bool> cancelled_{false};
  std::atomic<double> progress_{0};
  std::atomic<double> fps_{0};
  std::atomic<double> durationSeconds_{0};
  double startTime_ = 0;
  std::uint64_t frames_ = 0;
  double lastProgressReport_ = 0;
  double lastPreview_ = 0;
  double frameRate_ = 30;
  std::unique_ptr<OVLHistoryRing> history_;
  std::unique_ptr<exporting::LoopFrame> loopFirst_;
  double lastVideoSeconds_ = 0;
  double firstVideoSeconds_ = 0;
  std::int64_t warmupIndex_ = 0;
  bool warming_ = false;
  std::unique_ptr<OVLMovieFrameReader> inputReader_;
  std::shared_ptr<OVLFrame> inputFrame_;
  std::shared_ptr<OVLFrame> inputPreviousFrame_;
  double inputFrameTime_ = 0;
  double inputPreviousTime_ = 0;
  std::unique_ptr<OVLUprightConverter> upright_;
  std::shared_ptr<gpu::FeedbackState> feedbackState_;
  std::unique_ptr<exporting::PreviewScaler> previewContext_;
  std::atomic<bool> overwriteExisting_{false};
  std::atomic<double> feedbackWarmupSeconds_{0};
  std::atomic<double> loopBlendSeconds_{0};
  mutable std::mutex optionsMutex_;  // the two options below
  std::vector<std::filesystem::path> protectedInputURLs_;
  PreviewHandler onPreview_;
  std::vector<std::string> warnings_;
  bool drawnSmaller_ = false;  // told among the warnings
  // Working texture bytes each frame may take, and the devices that render,
  // so that the whole process stays within its budget (set as the first
  // frame is readied).
  std::uint64_t frameBudget_ = 0;
  std::size_t lanesPlanned_ = 1;
  std::uint64_t pastFramesKept_ = std::numeric_limits<std::uint64_t>::max();
  std::size_t encoderDepth_ = 2;
  bool started_ = false;
#ifdef ORVELUNE_QA_HOOKS
  TestHooks hooks_;
#endif
};

}  // namespace orvelune::media
