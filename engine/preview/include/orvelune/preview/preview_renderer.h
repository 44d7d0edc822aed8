// The native host object behind one engine host: it owns the preview's GPU
// queue, the render engine, the drawing pipeline, the texture cache, the
// history ring and the live output; it keeps the effect clock, the parameter
// banks and the zoom, builds the render request of every frame, draws the
// processed picture into its view and reports back through callbacks.
//
// It lives on the main thread: creation, attachment, every call, the frame
// timers, drawing and every callback. Work leaves the main thread only for
// movie input reads and GPU completion, whose results come back through the
// main queue.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "orvelune/audio_hits.h"
#include "orvelune/error.h"
#include "orvelune/exec/queue.h"
#include "orvelune/export/export_session.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/line_structure.h"
#include "orvelune/live/live_error.h"
#include "orvelune/live/live_source_info.h"
#include "orvelune/look.h"
#include "orvelune/media/audio_input_backend.h"
#include "orvelune/media/media_player.h"
#include "orvelune/media/song_mux.h"
#include "orvelune/media/song_player.h"
#include "orvelune/media/texture_cache.h"
#include "orvelune/parameter_store.h"
#include "orvelune/preview/job.h"
#include "orvelune/preview/preview_geometry.h"
#include "orvelune/preview/preview_view.h"
#include "orvelune/preview/thumbnail_pacing.h"

namespace orvelune {
struct AudioTrack;
}
namespace orvelune::exec {
class SerialQueue;
}
namespace orvelune::gpu {
class Engine;
class FeedbackState;
}  // namespace orvelune::gpu
namespace orvelune::media {
class OVLExportSession;
struct StillImageRead;
class OVLHistoryRing;
class OVLVideoSource;
class OVLAudioInput;
}  // namespace orvelune::media
namespace orvelune::live {
class OVLLiveSource;
class OVLDisplayOutput;
class OVLNDIOutput;
class OVLVirtualCameraOutput;
class OVLScreenList;
namespace ndi {
struct Api;
}
}  // namespace orvelune::live
namespace orvelune::output {
class OVLLiveOutput;
struct OVLOutputError;
}  // namespace orvelune::output

namespace orvelune::preview {

class FrameTimer;
struct InputReader;

// What the outputs made on first use work with; empty members take the
// system's own (tests give stand-ins).
struct OutputSurroundings {
  std::shared_ptr<live::OVLScreenList> screens;        // the display output's screens
  std::function<const live::ndi::Api*()> ndiRuntime;  // the network-video runtime
  std::string cameraStream;                           // the camera process's sink stream
};
class LiveLatency;
struct SongPlayback;
struct SoundSelection;
#ifdef ORVELUNE_QA_HOOKS
class PresentationStats;
class PreviewCapture;
#endif

// A failure of the renderer: the product's domain, code 1.
Error previewError(std::string message);
// The code of an export its destination refused before anything was
// rendered.
inline constexpr long kExportRefusedCode = 2;
// A failure of the song or the sound source: the product's audio domain.
Error audioError(int code, std::string message);
Error liveSourceError(const live::OVLLiveError& error);

// Opens live sources (the live-source service's, unless tests feed their
// own).
using LiveSourceFactory = std::function<std::shared_ptr<live::OVLLiveSource>(
    const live::OVLLiveSourceInfo&, std::shared_ptr<gpu::Device>, std::shared_ptr<media::OVLTextureCache>,
    live::OVLLiveError*)>;

using FrameEncoder = std::function<Status(gpu::CommandBuffer&, const gpu::RenderRequest&)>;

// A preview picture the GPU is done with.
struct FrameTimes {
  double gpuMilliseconds = 0;
  // Drawn with the parameters the renderer holds now: no change made since
  // is still on its way to the screen.
  bool latest = false;
  // Planned with fewer lines or samples than the look asks for, to stay
  // within the live picture's working budget.
  bool drawnSmaller = false;
};

struct RendererOptions {
  std::shared_ptr<gpu::Device> device;  // none: the system's default device
  std::shared_ptr<const media::MediaClock> clock = media::hostClock();
  std::shared_ptr<exec::MainQueue> mainQueue = exec::mainQueue();
  // Encodes the preview's frames; the engine's encode when empty (tests
  // count or refuse frames through it).
  FrameEncoder encoder;
  OutputSurroundings outputs;
  // Free bytes on a recording's volume; the volume's own count when empty.
  std::function<std::int64_t(const std::filesystem::path&)> availableBytes;
  // Empty: the system's live sources, song players and audio inputs.
  LiveSourceFactory liveSources;
  media::SongPlayerFactory songPlayers;
  std::shared_ptr<media::AudioInputBackend> audioInputs;
  // Makes the device the library's thumbnails render on, made the first
  // time one is asked for, off the main thread: there they never queue
  // ahead of a live picture. Empty (or a device that cannot be made): they
  // render on the preview's device, between its pictures.
  std::function<std::shared_ptr<gpu::Device>()> thumbnailDevice;
  // Once the look rests, builds the pipelines the simple panel's knobs would
  // ask for (an application's window; off where tests count encodes).
  bool buildKnobsAhead = false;
};

class OVLPreviewRenderer final : public PreviewViewDelegate,
                                 public std::enable_shared_from_this<OVLPreviewRenderer> {
 public:
  // A look's values, one per parameter in table order.
  using Values = std::span<const double>;
  // The look at a time, as values that stay valid until the next call; none
  // keeps the renderer's own look.
  using ParametersAtTime = std::function<std::optional<Values>(double seconds)>;

  // None with `error` set when there is no device, the engine or the drawing
  // pipeline cannot be made.
  static std::shared_ptr<OVLPreviewRenderer> create(const RendererOptions& options, Error* error);
  ~OVLPreviewRenderer() override;
  OVLPreviewRenderer(const OVLPreviewRenderer&) = delete;
  OVLPreviewRenderer& operator=(const OVLPreviewRenderer&) = delete;

  // ---- Object, attachment and teardown ----

  // Shuts the renderer down for good: timers, callbacks, sources and input
  // reads end, the view is let go. Main thread only; anywhere else the
  // process stops.
  void invalidatePreviewHost();
  bool invalidated() const { return previewHostInvalidated_; }
  // Takes the view over (device, surround, drawing on demand, delegate);
  // attaching again moves the renderer to another view. Nothing once
  // invalidated.
  void attachToView(const std::shared_ptr<OVLPreviewView>& view);
  std::shared_ptr<OVLPreviewView> view() const { return view_.lock(); }
  // Before attaching: keeps drawn pictures readable for capture. After
  // attaching, or once invalidated, nothing changes.
  void setPreviewCaptureEnabled(bool enabled);
  bool previewCaptureEnabled() const { return previewCaptureEnabled_; }

  bool presentsWithTransaction() const { return presentsWithTransaction_; }
  void setPresentsWithTransaction(bool transaction);
  // The source picture's size; zero without one.
  PixelSize imageSize() const;
  double clockSeconds() const;
  std::int64_t clockIndex() const { return clockIndex_; }
  double clockRate() const { return clockRate_; }
  // While set, stills and live sources keep their clock frame.
  bool freezesClock() const { return freezesClock_; }
  void setFreezesClock(bool freezes) { freezesClock_ = freezes; }
  bool sourceIsHDR() const { return sourceIsHDR_; }
  bool audioFileInRender() const { return audioFileInRender_; }
  void setAudioFileInRender(bool inRender) { audioFileInRender_ = inRender; }
  bool overwriteExistingExports() const { return overwriteExistingExports_; }
  void setOverwriteExistingExports(bool overwrite) { overwriteExistingExports_ = overwrite; }
  double exportFeedbackWarmupSeconds() const { return exportFeedbackWarmupSeconds_; }
  void setExportFeedbackWarmupSeconds(double seconds) { exportFeedbackWarmupSeconds_ = seconds; }
  double exportLoopBlendSeconds() const { return exportLoopBlendSeconds_; }
  void setExportLoopBlendSeconds(double seconds) { exportLoopBlendSeconds_ = seconds; }
  const std::string& recordingSpaceWarning() const { return recordingSpaceWarning_; }

  const std::shared_ptr<gpu::Device>& device() const { return device_; }
  const std::shared_ptr<gpu::Engine>& engine() const { return engine_; }
  const std::shared_ptr<output::OVLLiveOutput>& liveOutput() const { return output_; }

  // Callbacks, each fired only while set and always on the main thread.
  std::function<void(const std::string&)> onLiveSourceEnded;
  std::function<void(const std::string&)> onSourceBEnded;
  std::function<void()> onAudioChanged;
  std::function<void()> onOutputsChanged;
  std::function<void(bool stopping, const std::filesystem::path&, const std::optional<Error>&)> onRecordingChanged;
  std::function<void(double seconds)> onTransportSeek;
  std::function<void(double seconds)> onMovieHitSeekParked;
  std::function<void(const Error&)> onRecordingFailed;
  std::function<void(double zoom)> onZoomChanged;
  ParametersAtTime parametersAtTime;
  std::function<void(const FrameTimes& frame)> onFrameTimed;
  std::function<void()> onFirstDrawableSubmitted;

  // ---- Source picture ----

  // A still, the idle image or nothing; asks for a redraw.
  void setSourceFrame(std::shared_ptr<media::OVLFrame> frame) { setSourceFrame(std::move(frame), true); }
  void setSourceFrame(std::shared_ptr<media::OVLFrame> frame, bool redraw);
  const std::shared_ptr<media::OVLFrame>& sourceFrame() const { return sourceFrame_; }
  // Renders the next frame anew.
  void invalidatePerformPreview();

  // ---- Media: stills, movies, the idle image ----

  // A still picture or a movie from a file; the live source stops first. A
  // failure leaves the previous picture or movie in place.
  bool loadMediaAtURL(const std::filesystem::path& url, Error* error);
  bool loadImageAtURL(const std::filesystem::path& url, Error* error);
  bool loadVideoAtURL(const std::filesystem::path& url, Error* error);
  // Whether a file a session refers to can still be used: a movie with a
  // first frame, a picture, or (with `audio`) a sound track with samples.
  bool validateSessionAssetAtURL(const std::filesystem::path& url, bool audio, Error* error);
  // An RGBA8 texture of the file's first picture, as stored.
  gpu::TextureHandle newTextureFromImageAtURL(const std::filesystem::path& url, Error* error);
  // `rgba`: rows from the top, width × 4 bytes each, not premultiplied.
  gpu::TextureHandle newTextureFromImage(std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> rgba);
  // The application's picture for when nothing is loaded; replacing one idle
  // image by another keeps the clock running.
  void showIdleImage(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);
  bool showsIdleImage() const { return idle_; }
  void stopVideo();
  void clearMedia();
  // The loaded movie, none for a still or nothing.
  const std::shared_ptr<media::OVLVideoSource>& video() const { return video_; }
  const std::filesystem::path& sourceURL() const { return sourceURL_; }

  // ---- Hit seeks of the movie transport ----
  // After a seek, sound hits and the clock wait until the movie really shows
  // a frame at the target; the seek is then parked and reported.

  void armMovieHitSeek(double seconds);
  // Both times finite and in the same frame of the movie's rate.
  bool movieTimeMatchesHitSeekTarget(double movieTime, double target) const;
  bool parkMovieHitSeekAtItemTime(double movieTime);
  void parkMovieHitSeekIfPlayerLanded();
  // True when nothing waits any more.
  bool pullAndParkMovieHitSeek();
  bool performHitsAwaitingMovieFrame() const { return performHitsAwaitingMovieFrame_; }
  double performHitSeekTarget() const { return performHitSeekTarget_; }
  bool recordingWaitsForZero() const { return recordingWaitsForZero_; }
  void seekMovieToZeroForRecording();

  // ---- Live input ----

  bool isLive() const { return live_ != nullptr; }
  // A live source runs and has sent no frame yet: the picture shown is still
  // the one from before it, which is no live picture.
  bool awaitingLiveFrame() const { return live_ != nullptr && liveRawFrame_ == nullptr; }
  // A captured window that sent nothing for a while and is off screen.
  bool liveWindowStalled() const;
  // Replaces what was shown (and a running live source); a failure leaves
  // everything as it was.
  bool startLiveSource(const live::OVLLiveSourceInfo& info, Error* error);
  void stopLiveSource();
  bool liveFlipsVertically() const { return liveFlipsVertically_; }
  void setLiveFlipsVertically(bool flips);
  bool liveMirrors() const { return liveMirrors_; }
  void setLiveMirrors(bool mirrors);
  void reorientLiveFrame();
  // The frame turned as the live picture is; the same frame without the
  // turning kernel.
  std::shared_ptr<media::OVLFrame> orientedFrame(const std::shared_ptr<media::OVLFrame>& frame);
  void liveFrameArrived();
  void resetLiveLatency();
  // Capture to the screen, seconds.
  void recordLatency(double seconds);
  std::vector<double> sortedLatencies() const;
  double liveLatencyMilliseconds() const;
  double liveLatencyPeakMilliseconds() const;
  double liveArrivalMilliseconds() const;
  std::int64_t liveLatencySamples() const;

  // ---- Source B ----

  bool hasSourceB() const;
  // A still or a movie; a failure leaves the current Source B.
  bool loadSourceBMediaAtURL(const std::filesystem::path& url, Error* error);
  bool startSourceBLive(const live::OVLLiveSourceInfo& info, Error* error);
  void clearSourceB();
  void sourceBChanged();
  const std::filesystem::path& sourceBURL() const { return sourceBURL_; }
  // Whether a new frame of the Source B movie arrived for the host time.
  bool advanceSourceBAt(double hostSeconds);
  // The current Source B picture, held still for an export: a copy when it
  // comes from a live source.
  std::shared_ptr<media::OVLFrame> sourceBSnapshot();

  // ---- The song ----

  // A failure leaves the current song loaded.
  bool loadAudioFileAtURL(const std::filesystem::path& url, Error* error);
  const std::filesystem::path& audioFileURL() const;
  bool audioFileReady() const;
  double audioFileDuration() const;
  double audioFileIn() const;
  double audioFileOut() const;
  double audioFileOffset() const;
  void setAudioFileIn(double in, double out, double offset);
  // The player's file time; 0 without a player.
  double audioFileTime() const;
  bool audioFilePlaying() const;
  void setAudioFilePlaying(bool playing);
  bool audioFileSeeking() const;
  bool songPlayerExists() const;
  // A user's seek while no movie is loaded.
  void seekAudioFileToTime(double seconds);
  void restartAudioFile();
  double songEnd() const;
  double songTimeForMovieTime(double movieSeconds) const;
  double songTimeForClock(double clockSeconds) const;
  void rebuildSongPlayer();
  void placeAudioFile();
  void advanceAudioFileAt(double hostSeconds);
  void seekAudioFileTo(double seconds);
  void finishAudioFileSeekIfLanded();
  // The overall level of every analysis frame of the song.
  std::vector<float> audioFileLevels() const;

  // ---- The analysed sound ----

  // 0 off, 1 the movie's soundtrack, 2 the live input, 3 the song.
  std::int64_t audioSource() const;
  bool setAudioSource(std::int64_t source, const std::optional<std::string>& deviceUID, Error* error);
  bool movieAudioReady() const;
  bool movieAudioAnalyzing() const;
  void analyzeSoundtrackOf(const std::filesystem::path& movie);
  std::shared_ptr<const AudioTrack> analysisAudio();
  // The analysis with the MIDI clock laid over it.
  std::shared_ptr<const AudioTrack> currentAudio();
  void setMIDIClock(double bpm, double beat, bool running);
  std::vector<media::AudioDeviceInfo> audioInputDevices() const;
  // None without analysed sound at the clock time.
  std::optional<std::array<double, 5>> currentAudioLevels();
  std::optional<std::array<double, 5>> audioAnalysisStatus();
  std::optional<std::array<double, 3>> detectedTempo();
  // A modulator slot's reading for a look's values; 0 outside slots 0 … 7.
  double audioReadingForSlot(int slot, Values values);
  double rawAudioReadingForSlot(int slot, Values values);
  void invalidatePerformHits();
  // Notices a replaced track or input and restarts hit detection for it.
  std::uint64_t performHitGeneration();
  // Hit times since the last query; a baseline only sets where it starts.
  std::vector<double> performHits(double sensitivity, double minimumGap, bool baseline);
  std::vector<double> performFileHits(double sensitivity, double minimumGap) const;
  std::vector<float> performWaveform() const;
  // Seconds of the clock that sound is read at.
  double audioClockSeconds() const;

  // ---- Frame clock and drawing ----

  // Runs the display's frame timer while a view is attached and something
  // moves or animates, else stops it.
  void updateDisplayLink();
  bool displayLinkRunning() const { return displayLink_ != nullptr; }
  bool pictureOnGpu() const { return previewFramesInFlight_ > 0; }
  // A tick or a change's draw now would only queue behind the picture on
  // the GPU: it waits for it instead.
  bool waitsForPictureOnGpu() const;
  void displayLinkFired(double targetSeconds);
  // A preview picture left the GPU (already counted out); a tick or a draw
  // held back for it runs now.
  void pictureCompleted();
  // While and after pictures that run pipelines made since the last trim,
  // gives the compiler's freed working memory back to the system.
  void trimHeapAfterCompiling();
  // While on, a 1/30 s timer is the only clock: it advances, feeds the
  // history and publishes to the outputs without drawing the view.
  bool backgroundRendering() const { return backgroundRendering_; }
  void setBackgroundRendering(bool on);
  // Moves the clock to host time `seconds` and draws when something changed.
  void advanceAtTime(double seconds);
  void drawFrame();
  // Forgets held input frames and in-flight movie input reads.
  void resetInputTiming();
  bool animatesStill() const;
  // Renders the processed picture again at `size` when anything it shows
  // changed; false (with `error`) when the engine refused the frame.
  bool updateProcessedForSize(PixelSize size, Error* error);
  // The processed picture already shows everything at `size` with the
  // parameters of `revision`.
  bool processedIsCurrent(PixelSize size, std::uint64_t revision) const;
  // Once a movie and a view are both there and before the movie's first
  // frame: renders the look once over a blank picture, unseen, so that the
  // kernels the first picture needs compile while the window first paints.
  void buildLookAhead();
  // Once the look has rested a while: encodes, unrun, the look as each of
  // the simple panel's knobs would turn it, so that the pipelines a knob's
  // first move asks for build before the move instead of holding its
  // picture. One a turn of its timer, to keep each turn short; the timer
  // runs from a new picture until every knob is done.
  void armKnobsAhead(std::uint64_t revision);
  void buildKnobsAhead();
  void releaseWhatTheRestDoesNotUse();
  // Lets go of what only the next live pictures would use again.
  void releaseIdleForExport();
  void advanceHistoryWithoutPreview();
  void updateDrawableCount();
  void updateColorspace();

  void drawableSizeWillChange(OVLPreviewView& view, PixelSize size) override;
  void drawInView(OVLPreviewView& view) override;

  // ---- Parameter banks and the render request ----

  // The default look with the leading values applied, carrying the global
  // modulation.
  CRTParameters parametersIncludingGlobalForValues(Values values) const;
  void setParameterValues(Values values);
  void setProgramParameterValues(Values values);
  // None clears the compare look.
  void setCompareParameterValues(std::optional<Values> values);
  void setGlobalModulationValues(Values values);
  void setShowsOriginal(bool shows);
  bool showsOriginal() const { return showsOriginal_; }
  // Below 0: no wipe.
  void setWipePosition(double position);
  double wipePosition() const { return wipePosition_; }
  void resetFeedback();
  void clearAuditionHistory();
  ParameterSnapshot previewSnapshot() const { return parameters_.snapshot(); }
  // A movie or a live source.
  bool moving() const;
  ColorEncoding sourceEncoding() const;
  std::shared_ptr<const LineStructure> sourceLinesFor(const std::shared_ptr<media::OVLFrame>& frame);
  gpu::RenderRequest currentRequest();
  gpu::RenderRequest requestForParameters(const CRTParameters& look);
  std::shared_ptr<media::OVLFrame> inputFrameForParameters(const CRTParameters& look);

  // ---- Zoom ----

  double zoom() const { return zoom_ < 1 ? 1 : zoom_; }
  Point zoomCenter() const { return zoom_ > 1 ? zoomCenter_ : Point{0.5, 0.5}; }
  void setZoom(double zoom, Point center);
  // The picture fitted into the view, in its points; empty without a view
  // or a source picture.
  Rect fittedRectInView() const;
  void zoomBy(double factor, Point viewPoint);
  void panByViewDelta(Point delta);
  PixelSize fixedDrawableSize() const { return fixedDrawableSize_; }
  void setFixedDrawableSize(PixelSize size);
  void applyFixedDrawableSize();

  // ---- Outputs ----

  // Output fits, as the display and camera outputs number them.
  static constexpr std::int64_t kFitCount = 3;

  void setSyphonOutputEnabled(bool enabled);
  bool syphonOutputEnabled() const;
  bool syphonHasClients() const;
  // The three sinks are made on first use from the live output's kit and kept
  // for the renderer's life; none without a kit, and then their setters do
  // nothing and their getters read as off.
  std::shared_ptr<live::OVLDisplayOutput> displayOutput();
  void setDisplayOutputEnabled(bool enabled);
  bool displayOutputEnabled() const;
  // 0: automatic.
  void setDisplayOutputScreen(std::uint32_t displayID);
  std::uint32_t displayOutputScreen() const;
  // Clamped to the fits.
  void setDisplayOutputFit(std::int64_t fit);
  std::int64_t displayOutputFit() const;
  // The screen the output actually shows on, else 0.
  std::uint32_t displayOutputActiveScreen() const;
  void identifyDisplayOutput();
  // Where the network-video runtime was found; none when not installed.
  static std::optional<std::string> ndiLibraryPath();
  std::shared_ptr<live::OVLNDIOutput> ndiOutput();
  void setNdiOutputEnabled(bool enabled);
  bool ndiOutputEnabled() const;
  void setNdiSourceName(const std::string& name);
  std::string ndiSourceName() const;
  std::int64_t ndiConnections() const;
  bool ndiOnProgram() const;
  // Only while the network-video output is on.
  std::optional<std::string> ndiProblem() const;
  std::shared_ptr<live::OVLVirtualCameraOutput> cameraOutput();
  void setCameraOutputEnabled(bool enabled);
  bool cameraOutputEnabled() const;
  void setCameraOutputFit(std::int64_t fit);
  std::int64_t cameraOutputFit() const;
  bool cameraDeviceFound() const;
  bool cameraConnected() const;
  // 0: the picture's own height.
  void setOutputHeight(std::int64_t height);
  std::int64_t outputHeight() const;
  // Runs the output timer exactly while an output is on or a recording runs.
  void updateOutputTimer();
  bool outputTimerRunning() const { return outputTimer_ != nullptr; }
  // A tick of the output timer: a receiver that just connected gets a
  // picture at once, also while the preview is idle, and a recording takes
  // a frame even when nothing new was rendered.
  void outputTimerFired();

  // An RGBA16Float picture (shader read and write) owned by the frame.
  std::shared_ptr<media::OVLFrame> newOutputTexture(std::uint64_t width, std::uint64_t height);
  PixelSize virtualSizeFor(PixelSize size) const;
  Point viewportOriginFor(PixelSize size) const;
  // Hands the current frame of the program look to the live output.
  void publishOutputForce(bool force);

  // ---- Thumbnails ----

  // Looks as values in table order, one set per thumbnail.
  using ValueSets = std::vector<std::vector<double>>;
  // One 8-bit BGRA picture (rows from the top) per set, none for a set that
  // failed; nothing at all when the job was cancelled or had nothing to
  // render. Called once, on the main thread.
  using ThumbnailCompletion = std::function<void(std::vector<media::PixelBufferRef> pictures)>;

  // The 8-bit BGRA picture that library jobs render over; none renders them
  // over the current frame. Cancels the running library job.
  void setThumbnailSourceImage(const media::PixelBufferRef& image);
  const std::shared_ptr<media::OVLFrame>& thumbnailSource() const { return thumbnailSource_; }
  // A library job: over the thumbnail source, else the current frame,
  // without Source B. Cancels the library job before it.
  std::shared_ptr<Job> renderThumbnailsForValueSets(ValueSets sets, PixelSize size, ThumbnailCompletion done);
  // Over the current frame with the current Source B; cancels nothing.
  std::shared_ptr<Job> renderCurrentFrameForValueSets(ValueSets sets, PixelSize size, ThumbnailCompletion done);
  // Renders the sets over `frame` one after another, each at least 8 × 8,
  // over a copy of the frame made small first: `onLane`, on the thumbnails'
  // own device where there is one; otherwise, while the preview renders,
  // each waits for a preview frame to complete, so none goes ahead of one.
  std::shared_ptr<Job> renderFrame(std::shared_ptr<media::OVLFrame> frame, ColorEncoding encoding,
                                   std::shared_ptr<media::OVLFrame> sourceB, ValueSets sets, PixelSize size,
                                   ThumbnailCompletion done, bool onLane = false);
  // Where thumbnails' working textures come from, apart from the preview's;
  // none once no thumbnail has been made for a while.
  const std::shared_ptr<gpu::TexturePool>& thumbnailTexturePool() const { return thumbnailPool_; }
  // The library thumbnails' own device, once made (see RendererOptions).
  std::shared_ptr<gpu::Device> thumbnailDevice() const;

  // ---- Live recording ----

  // Starts recording the program picture into a movie at `url`. Refused
  // when the destination's volume has too little space or the live output
  // refuses; a recording that carries the song waits until the song or the
  // movie is at its start.
  bool startRecordingToURL(const std::filesystem::path& url, Error* error);
  // The finished file (empty when there is none) and the error, if any.
  using RecordingCompletion = std::function<void(const std::filesystem::path&, const std::optional<Error>&)>;
  // Ends the recording; `done` runs on the main thread once the file is
  // final, also when the renderer is gone by then.
  void stopRecordingWithCompletion(RecordingCompletion done);
  // The stretches of the song that lie under the recording so far.
  std::vector<media::OVLSongSegment> songSegmentsForRecording(double recordedSeconds) const;
  bool isRecording() const;
  bool recordingFinishing() const { return recordingFinishing_; }
  double recordedSeconds() const;
  // Frames the live output skipped because all its render slots were busy.
  std::uint64_t droppedLiveRenderFrames() const;

  // ---- Still export and movie export preparation ----

  // The files an export or a recording must never write over: the loaded
  // source, Source B's file and the song, each when present.
  std::vector<std::filesystem::path> exportInputURLs() const;
  // Renders the source picture through the program look at its full size,
  // with fresh feedback, into a 16-bit RGBA PNG at `url`. Not with a movie
  // loaded; an existing file is replaced only while overwriting is allowed.
  bool exportProcessedImageToURL(const std::filesystem::path& url, Error* error, bool* drawnSmaller = nullptr);

  // The look at a movie time (none keeps the session's look), the progress
  // from 0 to 1, and the end with what the file lacks although written.
  using ExportLookAtTime = std::function<std::optional<std::vector<double>>(double seconds)>;
  using ExportProgress = std::function<void(double progress)>;
  using ExportCompletion =
      std::function<void(const std::optional<Error>& error, const std::vector<std::string>& warnings)>;
  // An export of the loaded movie with the program look, the song and
  // Source B, not started; none with "No movie loaded." without a movie.
  // The live picture's past frames and idle textures go: the export counts
  // what the process holds, and the paused picture needs none of them.
  std::shared_ptr<media::OVLExportSession> prepareVideoToURL(const std::filesystem::path& destination,
                                                             std::int64_t codec, ExportLookAtTime atTime,
                                                             ExportProgress progress, ExportCompletion done,
                                                             Error* error);
  // The same, started.
  std::shared_ptr<media::OVLExportSession> exportVideoToURL(const std::filesystem::path& destination,
                                                            std::int64_t codec, ExportLookAtTime atTime,
                                                            ExportProgress progress, ExportCompletion done,
                                                            Error* error);
  // A background export of any movie with the given look (the current
  // global modulation laid over it), not started; protected inputs and
  // overwriting are left to the caller.
  std::shared_ptr<media::OVLExportSession> prepareExportForSourceURL(
      const std::filesystem::path& source, const std::filesystem::path& destination, std::int64_t codec,
      Values values, std::shared_ptr<media::OVLFrame> sourceBStill, ExportLookAtTime atTime,
      ExportProgress progress, ExportCompletion done);
  // The Source B picture an export of the moment keeps: none without one.
  std::shared_ptr<media::OVLFrame> sourceBSnapshot() const { return sourceBFrame_; }

#ifdef ORVELUNE_QA_HOOKS
  // ---- Measuring hooks of the preview (test builds) ----

  // Empties and starts the presentation statistics; the start's host time.
  double startPresentationStats();
  // The statistics as a JSON document; readable at any time.
  std::string presentationStats() const;
  // The newest drawn picture that reached the surface, as PNG; needs
  // capture enabled before attaching.
  std::optional<std::vector<std::uint8_t>> capturePresentedFrame(Error* error);
#endif

 private:
  explicit OVLPreviewRenderer(const RendererOptions& options);
  bool setUp(Error* error);
  void firedOnMain(const std::function<void()>& call) const;
  void needsDisplay();
  void frameTimed(double milliseconds, std::uint64_t revision, bool drawnSmaller);
  bool outputsWantFrames() const;
  std::uint64_t historyCapacity(const CRTParameters& look) const;
  CRTParameters programLook() const;
  void readMovieInput(const std::filesystem::path& url, double time, std::uint64_t generation);
  void stopRecordingAfterFailure(const output::OVLOutputError& error);
  // What a recording asks of the song; none while no song plays into the
  // renders.
  struct RecordingSong {
    std::filesystem::path url;
    double songIn = 0;
    double songEnd = 0;
    double songOffset = 0;
    bool started = false;  // its first pass has begun
  };
  std::optional<RecordingSong> recordingSong() const;
  double songTimeForRecordingClock(double clockSeconds) const;
  void restartSongForRecording();
  // Releases a held recording and refines where the song stood when it
  // began writing; part of every publish.
  void followRecordingHold();
  void followRecordingSync();
  // The sound an export carries: with `loadedMovie` the loaded movie's,
  // else another movie's in the background.
  struct ExportSound {
    std::shared_ptr<const AudioTrack> audio;  // the analysis handed to every frame
    bool analyze = false;                     // the session analyses the movie's own soundtrack
    std::filesystem::path song;
    double songIn = 0;
    double songOut = 0;
    double songOffset = 0;
  };
  ExportSound exportSound(bool loadedMovie) const;
  // Source B as an export takes it: a movie's file, else a still picture.
  struct ExportSourceB {
    std::filesystem::path movie;
    std::shared_ptr<media::OVLFrame> still;
  };
  ExportSourceB exportSourceB() const;
  std::shared_ptr<media::OVLExportSession> newExportSession(const std::filesystem::path& source,
                                                            const std::filesystem::path& destination,
                                                            std::int64_t codec, CRTParameters look, bool loadedMovie,
                                                            std::shared_ptr<media::OVLFrame> sourceBStill,
                                                            ExportLookAtTime atTime, ExportProgress progress,
                                                            ExportCompletion done);
  bool loadStill(const std::filesystem::path& url, const media::StillImageRead& still, Error* error);
  gpu::TextureHandle textureOf(const media::StillImageRead& still, Error* error);
  void restartClock();
  void resetFeedbackStates();
  void measurePresentationOf(OVLPreviewView& view, const Drawable& drawable);
  void advanceSongWithMovie(double end);
  void advanceSongWithClock(double end);
  void cancelSoundtrackAnalysis();
  bool soundNeedsFrames() const;
  void stopSound();
  struct ThumbnailRun;
  struct ThumbnailLane;
  struct ThumbnailSourcePixels;
  enum class LaneState { NotMade, Making, Ready, Failed };
  // Sends a library job to the thumbnails' own device: its small source is
  // read back here and given to that device, made first if need be.
  void moveThumbnailsToLane(const std::shared_ptr<ThumbnailRun>& run);
  // Sends one over `picture`, the thumbnail source's own pixels, to that
  // device without the preview's; then either way the lane takes its source.
  void handPictureToLane(const std::shared_ptr<ThumbnailRun>& run, media::PixelBufferRef picture);
  void thumbnailSourceReadyForLane(const std::shared_ptr<ThumbnailRun>& run, ThumbnailSourcePixels pixels);
  void makeThumbnailLane();
  void thumbnailLaneMade(const std::shared_ptr<ThumbnailLane>& lane);
  // Lets the lane's maker finish and its device run dry.
  void waitForThumbnailLane();
  void startThumbnailsOnLane(const std::shared_ptr<ThumbnailRun>& run);
  void renderThumbnailStep(const std::shared_ptr<ThumbnailRun>& run);
  void encodeThumbnail(const std::shared_ptr<ThumbnailRun>& run);
  void endThumbnailRun(const std::shared_ptr<ThumbnailRun>& run, std::vector<media::PixelBufferRef> pictures);
  // Whether the look's thumbnail in `run` renders with pipelines of its own.
  bool thumbnailHasOwnPipelines(const ThumbnailRun& run, const std::vector<double>& values);
  std::shared_ptr<media::OVLFrame> smallThumbnailSource(const std::shared_ptr<media::OVLFrame>& frame,
                                                        PixelSize size);
  void previewFrameCompleted();
  // Sends on the waiting thumbnails the live picture leaves room for, and
  // after a picture one of the tiles on screen whatever its share.
  void releaseWaitingThumbnails(bool afterPicture = false);
  void holdThumbnailsUntilTheirTurn();
  // Cancels the library job; one waiting for a preview frame ends at once.
  void cancelLibraryThumbnails();
#ifdef ORVELUNE_QA_HOOKS
  void recordPresentationOf(OVLPreviewView& view, const Drawable& drawable);
  void stageCaptureOf(OVLPreviewView& view, const Drawable& drawable, bool inPixels, gpu::CommandBuffer& commandBuffer);
  void releaseCaptures();
#endif

  std::shared_ptr<const media::MediaClock> clock_;
  std::shared_ptr<exec::MainQueue> main_;
  LiveSourceFactory liveSources_;
  media::SongPlayerFactory songPlayers_;
  std::shared_ptr<media::AudioInputBackend> audioInputs_;

  // GPU objects and engine.
  std::shared_ptr<gpu::Device> device_;
  std::shared_ptr<gpu::CommandQueue> queue_;
  std::shared_ptr<gpu::Engine> engine_;
  FrameEncoder encoder_;
  gpu::RenderPipelineHandle presentPipeline_;
  gpu::ComputePipelineHandle presentPixelsPipeline_;  // none: every picture is drawn
  gpu::RenderPipelineHandle outputPresentPipeline_;
  gpu::ComputePipelineHandle orientPipeline_;
  std::shared_ptr<media::OVLTextureCache> textureCache_;
  std::unique_ptr<media::OVLHistoryRing> history_;
  std::shared_ptr<output::OVLLiveOutput> output_;

  // View attachment.
  std::weak_ptr<OVLPreviewView> view_;
  bool previewAttached_ = false;
  bool previewHostInvalidated_ = false;
  bool presentsWithTransaction_ = false;
  std::unique_ptr<FrameTimer> displayLink_;
  std::unique_ptr<FrameTimer> backgroundTimer_;
  bool backgroundRendering_ = false;
  PixelSize fixedDrawableSize_;
  bool previewCaptureEnabled_ = false;
#ifdef ORVELUNE_QA_HOOKS
  std::shared_ptr<PresentationStats> stats_;
  std::unique_ptr<PreviewCapture> capture_;
#endif

  // Source and input.
  std::shared_ptr<media::OVLFrame> sourceFrame_;
  std::filesystem::path sourceURL_;
  std::shared_ptr<media::OVLVideoSource> video_;
  std::shared_ptr<live::OVLLiveSource> live_;
  double liveStart_ = 0;
  std::shared_ptr<media::OVLFrame> liveRawFrame_;
  bool liveFlipsVertically_ = false;
  bool liveMirrors_ = false;
  std::shared_ptr<media::OVLFrame> oriented_;
  std::shared_ptr<LiveLatency> latency_;
  double liveCaptureTime_ = 0;
  bool liveFrameUnmeasured_ = false;
  bool sourceIsHDR_ = false;
  std::shared_ptr<const LineStructure> stillLines_;
  std::shared_ptr<const LineStructure> measuredLines_;
  double measuredLinesAt_ = 0;
  std::uint64_t sourceGeneration_ = 0;

  // Held input.
  std::shared_ptr<media::OVLFrame> inputHeldFrame_;
  std::shared_ptr<media::OVLFrame> inputPreviousFrame_;
  double inputHeldTime_ = std::numeric_limits<double>::quiet_NaN();
  double inputPreviousTime_ = std::numeric_limits<double>::quiet_NaN();
  std::shared_ptr<exec::SerialQueue> inputReaderQueue_;
  std::shared_ptr<InputReader> inputReader_;  // used on the reader queue only
  bool inputReadPending_ = false;
  std::uint64_t inputReadGeneration_ = 0;

  // Clock.
  std::int64_t clockIndex_ = 0;
  double clockRate_ = 30.0;
  double stillClockStart_ = 0;
  bool freezesClock_ = false;
  std::int64_t processedClockIndex_ = 0;

  // Looks.
  ParameterStore parameters_;
  ParameterStore programParameters_;
  bool hasProgramParameters_ = false;
  CRTParameters globalModulation_;  // only its global block is used
  std::optional<CRTParameters> compareParameters_;
  std::uint64_t compareVersion_ = 0;
  std::uint64_t processedCompareVersion_ = 0;
  bool showsOriginal_ = false;
  double wipePosition_ = -1.0;
  std::shared_ptr<gpu::FeedbackState> feedbackState_;
  std::shared_ptr<gpu::FeedbackState> programFeedbackState_;
  std::shared_ptr<gpu::FeedbackState> compareFeedbackState_;
  std::uint64_t processedParameterVersion_ = 0;
  std::uint64_t processedSourceGeneration_ = 0;

  // Processed pictures.
  std::shared_ptr<media::OVLFrame> processed_;
  std::shared_ptr<media::OVLFrame> processedB_;
  PixelSize processedSize_;
  PixelSize processedSizeB_;
  double processedZoom_ = 0;
  Point processedViewport_;
  PixelSize fittedForZoom_;

  // Zoom.
  double zoom_ = 0;
  Point zoomCenter_{0.5, 0.5};

  // Source B.
  std::shared_ptr<media::OVLFrame> sourceBFrame_;
  std::filesystem::path sourceBURL_;
  std::shared_ptr<media::OVLVideoSource> sourceBVideo_;
  std::shared_ptr<live::OVLLiveSource> sourceBLive_;
  bool sourceBSeeking_ = false;

  // The song and the analysed sound.
  std::unique_ptr<SongPlayback> song_;
  std::unique_ptr<SoundSelection> sound_;
  std::shared_ptr<media::OVLAudioInput> audioInput_;
  std::uint64_t drawnAudioSequence_ = 0;
  bool audioFileInRender_ = true;
  std::shared_ptr<exec::SerialQueue> songQueue_;
  std::shared_ptr<exec::SerialQueue> soundtrackQueue_;

  bool idle_ = false;

  // Hit seeks of the movie transport.
  double performHitSeekTarget_ = 0;
  std::uint64_t movieSeekSerial_ = 0;
  bool performHitsAwaitingMovieFrame_ = false;
  AudioHitCursor performHitCursor_;
  bool recordingWaitsForZero_ = false;
  std::uint64_t recordingEpoch_ = 0;

  // Outputs.
  OutputSurroundings outputSurroundings_;
  std::shared_ptr<live::OVLDisplayOutput> displayOutput_;
  std::shared_ptr<live::OVLNDIOutput> ndiOutput_;
  std::shared_ptr<live::OVLVirtualCameraOutput> cameraOutput_;
  std::unique_ptr<FrameTimer> outputTimer_;
  bool outputHadClients_ = false;
  std::int64_t outputNDIConnections_ = 0;

  // Thumbnails.
  std::shared_ptr<media::OVLFrame> thumbnailSource_;
  media::PixelBufferRef thumbnailSourcePicture_;  // its pixels as handed over
  std::shared_ptr<Job> thumbnailProgress_;
  std::shared_ptr<gpu::TexturePool> thumbnailPool_;
  std::unique_ptr<FrameTimer> thumbnailPoolRelease_;
  gpu::ComputePipelineHandle scalePipeline_;
  bool scalePipelineTried_ = false;
  int thumbnailRuns_ = 0;
  // Thumbnails waiting for a preview frame to complete.
  std::vector<std::shared_ptr<ThumbnailRun>> thumbnailsWaiting_;
  int previewFramesInFlight_ = 0;
  ThumbnailPacing thumbnailPacing_;
  std::unique_ptr<FrameTimer> thumbnailTurn_;
  bool kernelsBuiltAhead_ = false;
  // The looks whose thumbnails were given pipelines of their own.
  std::vector<std::vector<double>> thumbnailLooksWithOwnPipelines_;
  std::function<std::shared_ptr<gpu::Device>()> thumbnailDeviceFactory_;
  std::shared_ptr<ThumbnailLane> thumbnailLane_;
  std::thread thumbnailLaneMaker_;
  LaneState thumbnailLaneState_ = LaneState::NotMade;
  // Library jobs whose source is ready, waiting for the lane to be made.
  std::vector<std::shared_ptr<ThumbnailRun>> thumbnailsAwaitingLane_;
  // A tick the display link held back until the preview pictures on the GPU
  // complete.
  bool tickHeldBack_ = false;
  // A draw for a change (a knob's move) held back the same way.
  bool drawHeldBack_ = false;
  bool lookBuiltAhead_ = false;  // once a renderer: later movies find the kernels built
  // The look whose knobs are built ahead, since when it rests, and the next
  // turn of a knob to encode.
  bool buildsKnobsAhead_ = false;
  std::unique_ptr<FrameTimer> knobsAheadTimer_;
  std::uint64_t knobsAheadRevision_ = ~std::uint64_t{0};
  double knobsAheadSince_ = 0;
  std::size_t knobsAheadNext_ = 0;
  // The first frame of the look the picture shows now, and whether what no
  // frame since has used was let go once it rested.
  std::uint64_t restRevision_ = ~std::uint64_t{0};
  std::uint64_t restMark_ = 0;
  bool restReleased_ = false;
  std::unique_ptr<FrameTimer> heapTrim_;
  // Pipelines made when last seen, and the preview pictures committed and
  // completed: the heap is trimmed until the one committed then completes.
  std::uint64_t pipelinesAtTrim_ = 0;
  std::uint64_t picturesCommitted_ = 0;
  std::uint64_t picturesCompleted_ = 0;
  std::uint64_t trimUntilPicture_ = 0;
  std::unique_ptr<FrameTimer> compileTrim_;

  // Recording, exports.
  std::function<std::int64_t(const std::filesystem::path&)> availableBytes_;
  bool recordWithSong_ = false;
  bool recordingFinishing_ = false;
  double recordHeldSince_ = 0;
  double recordSync_ = std::numeric_limits<double>::quiet_NaN();
  std::string recordingSpaceWarning_;
  bool overwriteExistingExports_ = false;
  double exportFeedbackWarmupSeconds_ = 0;
  double exportLoopBlendSeconds_ = 0;
};

}  // namespace orvelune::preview
