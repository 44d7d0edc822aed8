/*
 * Gathers the timings of preview frames between one start and the next and writes them out as one
 * JSON string. A frame or picture is appended when it is submitted or encoded, and its ticket, an
 * index with an epoch, lets later calls fill in the times that were still unknown. The methods of
 * the class share one mutex, so those calls may come from other threads. start has to come first
 * for pictures, look changes, GPU times and movie frames, which are dropped while enabled_ is
 * false.
 */
#include "presentation_stats.h"

#ifdef ORVELUNE_QA_HOOKS

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace orvelune::preview {

void PresentationStats::start(std::uint64_t outputDroppedFrames, double mediaNow) {
  std::lock_guard lock(mutex_);
  frames_.clear();
  gpuMilliseconds_.clear();
  pictures_.clear();
  lookChanges_.clear();
  lastTick_ = std::numeric_limits<double>::quiet_NaN();
  decodeSkips_ = repeatedSourceFrames_ = drawableUnavailable_ = 0;
  // The dropped-frame total keeps counting outside this class, so its value at the start is kept
  // and subtracted later: 40 at the start and 43 at the reading are reported as 3.
  backpressureAtStart_ = outputDroppedFrames;
  // A value of -1 means no movie frame has come yet, so a movie that begins at index 500 does not
  // count 500 skips.
  lastVideoIndex_ = -1;
  videoTime_ = 0;
  firstSubmitted_ = false;
  start_ = mediaNow;
  // The vectors are filled again from index 0, so an old ticket's index can point to a new entry.
  // The raised epoch is what tells the two apart.
  ++epoch_;
  enabled_ = true;
}

bool PresentationStats::running() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

PresentationStats::Ticket PresentationStats::record(double sourceTime, std::int64_t clockIndex,
                                                    std::uint64_t sourceGeneration, double submittedTime) {
  std::lock_guard lock(mutex_);
  if (!frames_.empty()) {
    const PresentationSample& last = frames_.back();
    // Only the sample just before is compared, and exactly: A, A, A counts two repeats, while A,
    // B, A counts none.
    if (last.sourceTime == sourceTime && last.clockIndex == clockIndex && last.sourceGeneration == sourceGeneration) {
      ++repeatedSourceFrames_;
    }
  }
  frames_.push_back({sourceTime, clockIndex, sourceGeneration, submittedTime,
                     std::numeric_limits<double>::quiet_NaN()});
  const bool first = !firstSubmitted_;
  firstSubmitted_ = true;
  return {frames_.size() - 1, epoch_, first};
}

void PresentationStats::presented(const Ticket& ticket, double presentedTime) {
  std::lock_guard lock(mutex_);
  if (ticket.epoch == epoch_ && ticket.index < frames_.size()) frames_[ticket.index].presentedTime = presentedTime;
}

void PresentationStats::noteTick(double time) {
  std::lock_guard lock(mutex_);
  lastTick_ = time;
}

PresentationStats::Ticket PresentationStats::notePictureEncoded(double encoding, double committing) {
  std::lock_guard lock(mutex_);
  // This ticket can never match an entry: before the first start there are no pictures, and after
  // it the epoch is at least 1.
  if (!enabled_) return {0, 0, false};
  constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
  // The tick is read but not cleared, so two pictures encoded after one tick both carry it.
  pictures_.push_back({lastTick_, encoding, committing, unknown, unknown, unknown, unknown});
  return {pictures_.size() - 1, epoch_, pictures_.size() == 1};
}

void PresentationStats::notePictureCommitted(const Ticket& ticket, double time) {
  std::lock_guard lock(mutex_);
  if (ticket.epoch == epoch_ && ticket.index < pictures_.size()) pictures_[ticket.index].committed = time;
}

void PresentationStats::notePictureCompleted(const Ticket& ticket, double gpuStart, double gpuEnd, double heard) {
  std::lock_guard lock(mutex_);
  if (ticket.epoch != epoch_ || ticket.index >= pictures_.size()) return;
  PictureTiming& picture = pictures_[ticket.index];
  // A device that tells no GPU times leaves them unknown.
  if (gpuEnd > gpuStart && gpuStart > 0) {
    picture.gpuStart = gpuStart;
    picture.gpuEnd = gpuEnd;
  }
  picture.heard = heard;
}

void PresentationStats::noteDrawableUnavailable() {
  std::lock_guard lock(mutex_);
  if (enabled_) ++drawableUnavailable_;
}

void PresentationStats::noteLookChanged(double time) {
  std::lock_guard lock(mutex_);
  if (enabled_) lookChanges_.push_back(time);
}

void PresentationStats::noteGpuMilliseconds(double milliseconds) {
  std::lock_guard lock(mutex_);
  if (enabled_) gpuMilliseconds_.push_back(milliseconds);
}

void PresentationStats::noteMovieFrame(std::int64_t clockIndex, double seconds) {
  std::lock_guard lock(mutex_);
  if (!enabled_) return;
  // A step from index 10 to 14 adds 3 skipped frames. A repeated index or a jump backwards adds
  // none, and the test also keeps the difference positive before it is made unsigned.
  if (lastVideoIndex_ >= 0 && clockIndex > lastVideoIndex_ + 1) {
    decodeSkips_ += std::uint64_t(clockIndex - lastVideoIndex_ - 1);
  }
  lastVideoIndex_ = clockIndex;
  videoTime_ = seconds;
}

double PresentationStats::videoTime() const {
  std::lock_guard lock(mutex_);
  return videoTime_;
}

// Holds the lock while the whole document is built, so the frames, pictures and counters in it
// belong to the same moment.
std::string PresentationStats::document(const StatsReading& reading) const {
  using nlohmann::json;
  std::lock_guard lock(mutex_);
  // A host-clock time as milliseconds after the process started.
  const auto sinceLaunch = [&](double mediaTime) -> json {
    if (!reading.launchTime) return nullptr;
    // Turns a media-clock time into wall time by its distance from the moment of reading. With
    // mediaNow 50, wallNow 1000 and a time of 48, the wall time is 998; a launch at 997.5 then
    // gives 500 ms.
    return ((reading.wallNow - (reading.mediaNow - mediaTime)) - *reading.launchTime) * 1000.0;
  };
  json frames = json::array();
  json firstPresented = nullptr;
  std::uint64_t presentedZero = 0;
  for (const PresentationSample& sample : frames_) {
    frames.push_back({{"source_pts", sample.sourceTime},
                      {"clock_index", sample.clockIndex},
                      {"submitted_time", sample.submittedTime},
                      {"presented_time", std::isnan(sample.presentedTime) ? json(nullptr) : json(sample.presentedTime)}});
    // A frame still waiting holds NaN, which fails both this test and the next, so it counts
    // neither as never shown nor as the first one shown.
    if (sample.presentedTime == 0) ++presentedZero;
    if (firstPresented.is_null() && sample.presentedTime > 0) firstPresented = sinceLaunch(sample.presentedTime);
  }
  // JSON has no NaN, so unknown times are written as null.
  const auto known = [](double time) { return std::isnan(time) ? json(nullptr) : json(time); };
  json pictures = json::array();
  for (const PictureTiming& picture : pictures_) {
    pictures.push_back({{"tick", known(picture.tick)},
                        {"encoding", picture.encoding},
                        {"committing", picture.committing},
                        {"committed", known(picture.committed)},
                        {"gpu_start", known(picture.gpuStart)},
                        {"gpu_end", known(picture.gpuEnd)},
                        {"heard", known(picture.heard)}});
  }
  // Each change of the look, and when the first picture that shows it was
  // presented: the first submitted after it, or the next one presented.
  json lookChanges = json::array();
  // This index only moves forward, which relies on look changes being noted in time order; the
  // list is then walked once for all changes.
  std::size_t frame = 0;
  for (const double changed : lookChanges_) {
    while (frame < frames_.size() && frames_[frame].submittedTime < changed) ++frame;
    // The search for a shown frame uses its own index, so the next change still starts from the
    // right submission. With submissions at 1.0, 1.1 and 1.2 and a change at 1.05, it starts at
    // the second frame and moves to the third if the second was never presented. Two changes may
    // report the same frame.
    std::size_t shown = frame;
    while (shown < frames_.size() && !(frames_[shown].presentedTime > 0)) ++shown;
    lookChanges.push_back(
        {{"changed", changed}, {"presented", shown < frames_.size() ? json(frames_[shown].presentedTime) : json(nullptr)}});
  }
  json document = {
      {"app", ORVELUNE_BUNDLE_ID " (QA hooks)"},
      {"duration_s", enabled_ ? reading.mediaNow - start_ : 0.0},
      {"launch_to_first_frame_ms", frames_.empty() ? json(nullptr) : sinceLaunch(frames_.front().submittedTime)},
      {"launch_to_first_presented_ms", firstPresented},
      {"frames", std::move(frames)},
      {"counters",
       {{"decode_skips", decodeSkips_},
        {"repeated_source_frames", repeatedSourceFrames_},
        {"drawable_unavailable", drawableUnavailable_},
        {"output_backpressure", reading.outputDroppedFrames - backpressureAtStart_},
        {"presented_time_zero", presentedZero},
        {"pipelines_made", reading.pipelinesMade}}},
      {"gpu_ms", gpuMilliseconds_},
      {"pictures", std::move(pictures)},
      {"look_changes", std::move(lookChanges)},
  };
  // This object is written even when no view is attached; it then holds only fixed_drawable_size.
  json preview = json::object();
  if (reading.preview) {
    preview["drawable_size"] = reading.preview->drawableSize;
    preview["pixel_format"] = reading.preview->pixelFormat;
    preview["colorspace"] = reading.preview->colorSpace ? json(*reading.preview->colorSpace) : json(nullptr);
    preview["maximum_drawable_count"] = reading.preview->maximumDrawableCount;
  }
  preview["fixed_drawable_size"] = reading.fixedDrawableSize ? json(*reading.fixedDrawableSize) : json(nullptr);
  document["preview"] = std::move(preview);
  json memory = json::object();
  for (const auto& [name, bytes] : reading.memory) memory[name] = bytes;
  document["memory_bytes"] = std::move(memory);
  json work = json::object();
  for (const auto& [label, count, seconds] : reading.gpuWork) {
    work[label.empty() ? "unlabelled" : label] = {{"count", count}, {"seconds", seconds}};
  }
  document["gpu_work"] = std::move(work);
  return document.dump();
}

// Takes the process's start from its stat line and the clocks, and returns nothing as soon as one
// of the readings fails.
std::optional<double> processLaunchTime() {
  // Ticks after boot, the 22nd field; the name before it may hold spaces.
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The last closing parenthesis is looked for, since the name may contain one itself.
  const std::size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  unsigned long long ticks = 0;
  // What follows the name begins with the third field, so the count starts at 3. If the 22nd is
  // missing or not a number, ticks stays 0 and is refused below.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) std::from_chars(field.data(), field.data() + field.size(), ticks);
  }
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticks == 0 || ticksPerSecond <= 0) return std::nullopt;
  // Placed on the boot clock it counts on: the boot time the system gives
  // in whole seconds put every launch up to a second early.
  timespec boot{};
  timespec wall{};
  if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || clock_gettime(CLOCK_REALTIME, &wall) != 0) return std::nullopt;
  const double sinceBoot = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9;
  const double now = double(wall.tv_sec) + double(wall.tv_nsec) * 1e-9;
  // With 500 s since boot and a start at 49000 ticks of 100 per second, the process began at 490
  // s, so the result is 10 s before now.
  return now - (sinceBoot - double(ticks) / double(ticksPerSecond));
}

}  // namespace orvelune::preview

#endif  // ORVELUNE_QA_HOOKS
