// Presentation statistics of the preview, a measuring hook for tests: when
// each preview frame was submitted and reached the surface, what it showed,
// and a few counters, as one JSON document. Only in builds with the QA hooks.
//
// Samples are added on the main thread and completed from presented
// handlers; one lock guards them.
#pragma once

#ifdef ORVELUNE_QA_HOOKS

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvelune::preview {

struct PresentationSample {
  double sourceTime = 0;  // the movie frame's time, else the clock's
  std::int64_t clockIndex = 0;
  std::uint64_t sourceGeneration = 0;
  double submittedTime = 0;
  double presentedTime = 0;  // NaN until known, 0 when never presented
};

// One preview picture's way through its frame, host clock seconds: the tick
// that began its work, its encoding, its commit (from the call to its
// return), when the GPU ran it, and when the interface thread heard it was
// done. NaN until known.
struct PictureTiming {
  double tick = 0;
  double encoding = 0;
  double committing = 0;
  double committed = 0;
  double gpuStart = 0;
  double gpuEnd = 0;
  double heard = 0;
};

// What the document tells of the view, when one is attached.
struct PreviewDescription {
  std::array<std::uint32_t, 2> drawableSize{};
  std::string pixelFormat;
  std::optional<std::string> colorSpace;
  std::uint32_t maximumDrawableCount = 0;
};

// The moment the document is read.
struct StatsReading {
  double mediaNow = 0;                // host clock, seconds
  double wallNow = 0;                 // seconds since the epoch
  std::optional<double> launchTime;   // the process's start, seconds since the epoch
  std::uint64_t outputDroppedFrames = 0;
  // Pipelines the preview's device has made since it started.
  std::uint64_t pipelinesMade = 0;
  std::optional<PreviewDescription> preview;
  std::optional<std::array<std::uint32_t, 2>> fixedDrawableSize;
  // What the renderer's own GPU memory holds, in bytes, by name.
  std::vector<std::pair<std::string, std::uint64_t>> memory;
  // The device's GPU time since it started, by command buffer label: label,
  // buffers, seconds.
  std::vector<std::tuple<std::string, std::uint64_t, double>> gpuWork;
};

class PresentationStats {
 public:
  struct Ticket {
    std::size_t index = 0;
    std::uint64_t epoch = 0;
    bool first = false;  // the first sample since the start
  };

  // Empties everything and starts counting.
  void start(std::uint64_t outputDroppedFrames, double mediaNow);
  bool running() const;

  // A submitted frame; a frame that shows what the one before showed counts
  // as a repeated source frame.
  Ticket record(double sourceTime, std::int64_t clockIndex, std::uint64_t sourceGeneration, double submittedTime);
  // From the frame's presented handler; a ticket of an earlier start is
  // ignored.
  void presented(const Ticket& ticket, double presentedTime);

  // The tick that begins a picture's work; the next committed picture
  // counts from it.
  void noteTick(double time);
  // A picture encoded from `encoding` on, about to be committed at
  // `committing`; then when its commit returned.
  Ticket notePictureEncoded(double encoding, double committing);
  void notePictureCommitted(const Ticket& ticket, double time);
  void notePictureCompleted(const Ticket& ticket, double gpuStart, double gpuEnd, double heard);

  void noteDrawableUnavailable();
  // The live look's values changed: the next picture submitted shows it.
  void noteLookChanged(double time);
  void noteGpuMilliseconds(double milliseconds);
  // A new movie frame at clock index `clockIndex`, `seconds` into the movie.
  void noteMovieFrame(std::int64_t clockIndex, double seconds);
  double videoTime() const;

  std::string document(const StatsReading& reading) const;

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  bool firstSubmitted_ = false;
  std::uint64_t epoch_ = 0;
  std::vector<PresentationSample> frames_;
  std::vector<double> gpuMilliseconds_;
  std::vector<PictureTiming> pictures_;
  std::vector<double> lookChanges_;
  double lastTick_ = 0;
  std::uint64_t decodeSkips_ = 0;
  std::uint64_t repeatedSourceFrames_ = 0;
  std::uint64_t drawableUnavailable_ = 0;
  std::uint64_t backpressureAtStart_ = 0;
  std::int64_t lastVideoIndex_ = -1;
  double videoTime_ = 0;
  double start_ = 0;
};

// The process's start in seconds since the epoch; none when the system
// does not tell.
std::optional<double> processLaunchTime();

}  // namespace orvelune::preview

#endif  // ORVELUNE_QA_HOOKS
