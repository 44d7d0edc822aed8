// A QuickTime movie with one ProRes 422 HQ video track in Rec. 709, written
// frame by frame from BGRA pictures stamped on a 1/90000 s time base.
// Not thread-safe: one thread (the writer queue) calls it after creation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "orvelune/media/movie_writer.h"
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

  std::int64_t appendedFrames() const { return movie_->appendedFrames(); }

  // One frame at `ticks` (1/90000 s), later than the previous one. After a
  // failure nothing more is appended.
  Status append(const std::uint8_t* bgra, std::uint64_t bytesPerRow, std::int64_t ticks);
  // Ends the movie at `endTicks` (the last frame lasts until then, at least
  // one tick) and writes the index, so that what was appended plays even
  // after an append failed. Once.
  Status finish(std::int64_t endTicks) { return movie_->finish(std::max<std::int64_t>(endTicks, 0)); }

  // Any thread.
  bool failed() const { return movie_->failed(); }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

#ifdef ORVELUNE_QA_HOOKS
  // Appends after the first `frames` fail as a full disk would.
  void failAppendsAfterForTesting(std::int64_t frames) { movie_->failAppendsAfterForTesting(frames); }
#endif

 private:
  ProResWriter(std::unique_ptr<media::MovieWriter> movie, std::uint32_t width, std::uint32_t height)
      : movie_(std::move(movie)), width_(width), height_(height) {}

  std::unique_ptr<media::MovieWriter> movie_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace orvelune::output
