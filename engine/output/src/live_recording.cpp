// The live recorder of the live output: a QuickTime movie written into the
// working file of an export file and published only when finished.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "live_output_internal.h"
#include "orvelune/log.h"
#include "orvelune/media/export_file.h"
#include "orvelune/output/live_output.h"
#include "ov_fs/file_names.h"
#include "prores_writer.h"

namespace orvelune::output {

namespace {

constexpr const char* kCouldNotWrite = "The recording couldn't be written.";

}  // namespace

RecordingPool::RecordingPool(std::shared_ptr<gpu::Device> device, std::uint64_t bytesPerRow, std::uint64_t height)
    : device(std::move(device)), bytesPerRow(bytesPerRow), height(height) {}

// Pending appends hold the pool, so when this runs each buffer is either idle or the last one.
RecordingPool::~RecordingPool() {
  for (auto buffer : idle) device->release(buffer);
  if (last) device->release(last);
}

// Buffers are made on demand, up to kBuffers, and then reused. A failed allocation is not counted,
// so a later call may try again.
gpu::BufferHandle RecordingPool::take() {
  std::lock_guard lock(mutex);
  if (!idle.empty()) {
    const auto buffer = idle.back();
    idle.pop_back();
    return buffer;
  }
  if (made == kBuffers) return {};
  const auto buffer = device->newBuffer(bytesPerRow * height, gpu::StorageMode::Shared);
  if (buffer) ++made;
  return buffer;
}

void RecordingPool::give(gpu::BufferHandle buffer) {
  std::lock_guard lock(mutex);
  idle.push_back(buffer);
}

// A buffer is in one place at a time: idle, last, or out with a pending frame. The old last one
// must go back here, or the pool would run dry after kBuffers frames.
void RecordingPool::keepAsLast(gpu::BufferHandle buffer) {
  std::lock_guard lock(mutex);
  if (last) idle.push_back(last);
  last = buffer;
}

// The buffer stays the pool's. Callers read it on the serial writer queue, where keepAsLast runs
// too, so it cannot be recycled while a repeat is being appended.
gpu::BufferHandle RecordingPool::lastAppended() {
  std::lock_guard lock(mutex);
  return last;
}

// Runs on with the clock once the first frame is taken. Before that it is 0, and after the stop it
// is the time of the last frame or repeat.
double OVLLiveOutput::recordedSeconds() const {
  const double start = recordStart_.load();
  if (recording() && start > 0) return now() - start;
  return recordedSeconds_.load();
}

// Members change only after the checks have passed, so a refused start leaves the earlier state as
// it was. The writer is not made here, as its size comes with the first frame.
bool OVLLiveOutput::startRecording(const std::filesystem::path& destination,
                                   const std::vector<std::filesystem::path>& protectedInputs,
                                   OVLOutputError* error) {
  if (recording()) {
    if (error) *error = outputError("Already recording.");
    return false;
  }
  auto file = std::make_shared<media::ExportFile>();
  const Status prepared = file->prepare(destination, protectedInputs, false);
  if (prepared.failed) {
    if (error) *error = outputError(prepared.message);
    return false;
  }
  // The recorder writes ProRes in QuickTime whatever the file is called; as
  // for an export, the name is looked at once the path itself may be used.
  if (auto problem = ov_fs::recording_name_problem(destination)) {
    if (error) *error = outputError(*problem);
    return false;
  }
  recordFile_ = std::move(file);
  // A group of its own, so that stopping this recording does not wait for appends of an earlier
  // one.
  inflight_ = std::make_shared<exec::Group>();
  recordURL_ = destination;
  recordingActive_ = true;
  writer_.reset();
  pool_.reset();
  writerFailed_ = false;
  failureReported_ = false;
  recordingHeld_ = false;
  // Marks for "nothing taken yet": 0 for the start, -1 for the last time (0 can be the first
  // frame's time) and NaN for the clock.
  recordStart_ = 0;
  recordedSeconds_ = 0;
  lastRecordSeconds_ = -1;
  recordStartClock_ = std::numeric_limits<double>::quiet_NaN();
  takenSinceTick_ = false;
  hasLast_ = false;
  return true;
}

// Needs recordFile_ and reports its own failures. writer_, pool_ and recordSize_ are set together,
// only on success, so a non-null writer_ implies the other two.
bool OVLLiveOutput::setUpWriter(const OVLOutputSize& size) {
  Status status;
  ProResWriter::Refusal refusal = ProResWriter::Refusal::none;
  std::unique_ptr<ProResWriter> writer = ProResWriter::create(recordFile_->workingFile(), std::uint32_t(size.width),
                                                              std::uint32_t(size.height), status, refusal);
  if (!writer) {
    recordingFailed(outputError(refusal == ProResWriter::Refusal::pictureSize
                                    ? "The recorder can't take this picture size."
                                    : status.message));
    return false;
  }
#ifdef ORVELUNE_QA_HOOKS
  if (failAppendsAfter_ >= 0) writer->failAppendsAfterForTesting(failAppendsAfter_);
#endif
  writer_ = std::move(writer);
  // Four bytes per BGRA8 pixel without row padding: 1920 × 1080 takes 7680 bytes a row and
  // 8,294,400 a buffer.
  pool_ = std::make_shared<RecordingPool>(device_, size.width * 4, size.height);
  recordSize_ = size;
  // Time begins with the first frame taken, not with the setup, which a held recording does
  // earlier.
  recordStart_ = 0;
  log::write(log::Level::Info, "output", "recording %lux%lu to %s", static_cast<unsigned long>(size.width),
             static_cast<unsigned long>(size.height), recordURL_.filename().c_str());
  return true;
}

// Encodes the copy of bgra_ into a pool buffer and returns the append for the completion handler
// to start. The time is fixed here, so a slow GPU or writer does not shift the frame in the movie.
std::function<void(bool)> OVLLiveOutput::prepareRecord(gpu::CommandBuffer& commandBuffer,
                                                       const gpu::RenderRequest& request,
                                                       const OVLOutputSize& size) {
  if (!writer_ && !setUpWriter(size)) {
    writerFailed_ = true;
    return {};
  }
  // Appends fail on the writer queue, so the failure is noticed here with the next frame.
  if (writer_->failed()) {
    recordingFailed(std::nullopt);
    return {};
  }
  // A writer that cannot keep up loses frames rather than queueing them.
  const gpu::BufferHandle buffer = pool_->take();
  // Leaves before a time is used or takenSinceTick_ is set, so recordTick can fill the gap by
  // repeating the last picture.
  if (!buffer) return {};

  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTextureToBuffer(bgra_, buffer, 0, pool_->bytesPerRow);
  blit.endEncoding();

  const std::int64_t ticks = nextRecordTicks();
  if (std::isnan(recordStartClock_)) {
    // The first frame's position in seconds: frame 48 at 24 frames per second gives 2.0.
    recordStartClock_ = request.frameRate > 0 ? double(request.frameIndex) / request.frameRate : 0.0;
  }
  takenSinceTick_ = true;

  // Entered before the commit, so that stopRecording waits for this frame even while it is still
  // on the GPU.
  inflight_->enter();
  // Holds the writer, pool and group of this recording, since a stop or a new start replaces the
  // members meanwhile. The output is held weakly, only to report a failure.
  return [weak = weak_from_this(), writer = writer_, pool = pool_, group = inflight_, queue = writerQueue_,
          buffer, ticks](bool completed) {
    queue->async([weak, writer, pool, group, buffer, ticks, completed] {
      bool kept = false;
      if (completed && !writer->failed()) {
        const auto* bytes = static_cast<const std::uint8_t*>(pool->device->contents(buffer));
        const Status appended = writer->append(bytes, pool->bytesPerRow, ticks);
        if (appended.failed) {
          reportAppendFailure(weak, writer, appended.message);
        } else {
          pool->keepAsLast(buffer);
          kept = true;
        }
      }
      // A kept buffer now belongs to the pool as its last picture; giving it back too would let a
      // new frame overwrite it.
      if (!kept) pool->give(buffer);
      group->leave();
    });
  };
}

// Each call uses up a time, and the results strictly increase. With a timescale of 600, for
// instance, 0.5004 s rounds to 300 ticks; if the previous frame also had 300, this one gets 301.
std::int64_t OVLLiveOutput::nextRecordTicks() {
  if (recordStart_.load() == 0) recordStart_ = now();
  double t = now() - recordStart_.load();
  std::int64_t ticks = std::llround(t * double(kRecordTimescale));
  // Two frames within one tick: the later one a tick after the earlier.
  if (lastRecordSeconds_ >= 0) {
    const std::int64_t last = std::llround(lastRecordSeconds_ * double(kRecordTimescale));
    if (ticks <= last) {
      ticks = last + 1;
      t = double(ticks) / double(kRecordTimescale);
    }
  }
  lastRecordSeconds_ = double(ticks) / double(kRecordTimescale);
  recordedSeconds_ = t;
  return ticks;
}

void OVLLiveOutput::reportAppendFailure(const std::weak_ptr<OVLLiveOutput>& weak,
                                        const std::shared_ptr<ProResWriter>& writer, std::string message) {
  exec::mainQueue()->async([weak, writer, message = std::move(message)] {
    auto self = weak.lock();
    // A late failure from a stopped recording must not be charged to the one that followed. The
    // captured pointer keeps the old writer alive, so a new one cannot have its address.
    if (self && self->writer_ == writer) self->recordingFailed(outputError(message));
  });
}

// Repeats the last picture when no frame was taken since the previous tick. False means that a
// running recording has no first frame yet, so there is nothing to repeat.
bool OVLLiveOutput::recordTick(gpu::CommandQueue& queue) {
  if (!kit_ || !recording() || writerFailed_ || recordingHeld_) return true;
  if (std::exchange(takenSinceTick_, false)) return true;
  // Passing this also shows that writer_ exists, because times are handed out only after the
  // writer is set up.
  if (lastRecordSeconds_ < 0) return false;
  if (writer_->failed()) {
    recordingFailed(std::nullopt);
    return true;
  }
  // The repeat goes through the queue like a frame: its handler runs after
  // those of the frames before it, which may still wait for their kernels,
  // so it appends the newest of them and in time order.
  gpu::CommandBuffer commandBuffer = queue.commandBuffer();
  if (!commandBuffer) return true;
  commandBuffer.setLabel("Orvelune output repeat");
  const std::int64_t ticks = nextRecordTicks();
  inflight_->enter();
  commandBuffer.addCompletedHandler([weak = weak_from_this(), writer = writer_, pool = pool_, group = inflight_,
                                     writerQueue = writerQueue_, ticks](const gpu::CompletedCommandBuffer&) {
    writerQueue->async([weak, writer, pool, group, ticks] {
      const gpu::BufferHandle last = pool->lastAppended();
      // No last picture exists if the frames before this one failed; then nothing is appended.
      if (last && !writer->failed()) {
        const auto* bytes = static_cast<const std::uint8_t*>(pool->device->contents(last));
        const Status appended = writer->append(bytes, pool->bytesPerRow, ticks);
        if (appended.failed) reportAppendFailure(weak, writer, appended.message);
      }
      group->leave();
    });
  });
  commandBuffer.commit();
  return true;
}

// Reports once per recording and takes no further frames, but does not end it: stopRecording must
// still be called to finish the file.
void OVLLiveOutput::recordingFailed(const std::optional<OVLOutputError>& error) {
  if (!recording() || failureReported_) return;
  writerFailed_ = true;
  failureReported_ = true;
  log::write(log::Level::Error, "output", "recorder: %s", error ? error->message.c_str() : "write failed");
  if (onRecordingFailure_) onRecordingFailure_(error ? *error : outputError(kCouldNotWrite));
}

// Takes the recording's state out of the members first, so a new one can start while this one is
// finished on the writer queue.
void OVLLiveOutput::stopRecording(RecordingCompletion completion) {
  const std::filesystem::path destination = recordURL_;
  std::shared_ptr<ProResWriter> writer = std::move(writer_);
  const bool failed = writerFailed_;
  std::shared_ptr<media::ExportFile> file = std::move(recordFile_);
  recordURL_.clear();
  recordingActive_ = false;
  writer_.reset();
  pool_.reset();
  recordFile_.reset();
  hasLast_ = false;
  if (!completion) completion = [](const std::filesystem::path&, const std::optional<OVLOutputError>&) {};

  if (!writer) {
    // Here the completion runs inside this call; on the path below it comes later, on the main
    // queue.
    completion({}, outputError(failed ? kCouldNotWrite : "Nothing was recorded."));
    return;  // the export file goes with its working folder
  }
  const double start = recordStart_.load();
  // Counts up to the stop, beyond the last frame: a first frame at 10.0 and a stop at 12.5 give
  // 2.5 seconds.
  const double duration = start > 0 ? now() - start : 0;
  auto group = inflight_;
  // Runs once the appends entered so far have left the group, so finish comes after the last of
  // them.
  group->notify(*writerQueue_, [writer, file, destination, duration, completion = std::move(completion)]() mutable {
    std::optional<OVLOutputError> error;
    // Read before finish, so that it speaks for the appends alone.
    const bool appendsFailed = writer->failed();
    const std::int64_t endTicks = duration > 0 ? std::llround(duration * double(kRecordTimescale)) : 0;
    const Status finished = writer->finish(endTicks);
    if (writer->appendedFrames() == 0) {
      // A movie without a single frame is no recording.
      error = outputError(appendsFailed ? kCouldNotWrite : "Nothing was recorded.");
    } else if (finished.failed) {
      error = outputError(finished.message);
    } else {
      // After a failed append the frames before it still form a playable
      // movie; the failure itself was reported when it happened.
      const Status published = file->publish();
      if (published.failed) error = outputError(published.message);
    }
    // The working folder goes before the completion is queued, so that a
    // completion never sees leftovers of its recording.
    file.reset();
    exec::mainQueue()->async([completion = std::move(completion), destination, error] {
      // The path is empty exactly when there is an error.
      completion(error ? std::filesystem::path{} : destination, error);
    });
  });
}

}  // namespace orvelune::output
