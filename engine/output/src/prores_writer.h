// A QuickTime movie with one ProRes 422 HQ video track in Rec. 709, written
// frame by frame from BGRA pictures stamped on a 1/90000 s time base.
// Not thread-safe: one thread (the writer queue) calls it after creation.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "orvelune/status.h"

namespace orvelune::output {

inline constexpr std::int64_t kRecordTimescale = 90000;

class ProResWriter {
 public:
  enum class Refusal { none, pictureSize, other };

  // Opens `path` and writes the header. Null on failure: `refusal` says
  // whether the picture size was refused, `status` carries the reason.
  static std::unique_ptr<ProResWriter> create(const std::filesystem::path& path, std::uint32_t width,
                                              std::uint32_t height, Status& status, Refusal& refusal);
  ~ProResWriter();
  ProResWriter(const ProResWriter&) = delete;
  ProResWriter& operator=(const ProResWriter&) = delete;

  std::int64_t appendedFrames() const { return appended_; }

  // One frame at `ticks` (1/90000 s), later than the previous one. After a
  // failure nothing more is appended.
  Status append(const std::uint8_t* bgra, std::uint64_t bytesPerRow, std::int64_t ticks);
  // Ends the movie at `endTicks` (the last frame lasts until then, at least
  // one tick) and writes the index, so that what was appended plays even
  // after an append failed. Once.
  Status finish(std::int64_t endTicks);

  // Any thread.
  bool failed() const { return failed_.load(); }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

#ifdef ORVELUNE_QA_HOOKS
  // Appends after the first `frames` fail as a full disk would.
  void failAppendsAfterForTesting(std::int64_t frames) { failAfter_ = frames; }
#endif

 private:
  struct Impl;
  explicit ProResWriter(std::unique_ptr<Impl> impl);
  Status drain(bool flushing);
  Status writePending(std::int64_t nextTicks);

  std::unique_ptr<Impl> impl_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::atomic<bool> failed_{false};
  bool finished_ = false;
  std::int64_t appended_ = 0;
  std::int64_t failAfter_ = -1;
};

}  // namespace orvelune::output
