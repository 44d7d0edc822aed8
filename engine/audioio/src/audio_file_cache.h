// The process-wide cache in front of the sound-file analysis: one analysis
// per unchanged file however many ask at once, results kept within a budget,
// failures answered from memory for a while.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "orvelune/media/audio_file_track.h"

namespace orvelune::media::detail {

struct FileCacheLimits {
  std::uint64_t bytes = 256ull << 20;  // of frames held
  std::size_t results = 32;
  std::chrono::steady_clock::duration retryAfter = std::chrono::seconds(5);  // after a failure
};

class FileCache {
 public:
  using Limits = FileCacheLimits;
  using Track = std::shared_ptr<const AudioTrack>;
  using Analyze = std::function<Track(const std::string& path, const CancelFlag& cancel, double maxSeconds)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr double kMaxAnalysisSeconds = 3600.0;

  explicit FileCache(Analyze analyze = analyzeAudioFile, Clock clock = &std::chrono::steady_clock::now,
                     Limits limits = {});

  // See audioFileTrack.
  Track track(const std::string& path, double offset, const CancelFlag& cancel);

  // The cache audioFileTrack uses; never destroyed.
  static FileCache& shared();

 private:
  struct Entry {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::shared_future<Track> result;  // invalid once evicted
    std::weak_ptr<const AudioTrack> track;
    std::uint64_t bytes = 0;
    std::uint64_t stamp = 0;
    bool pending = true;
    bool failed = false;
    bool cancelled = false;
    std::chrono::steady_clock::time_point retryAt{};
  };

  void trim();  // with mutex_ held

  Analyze analyze_;
  Clock now_;
  Limits limits_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::uint64_t clock_ = 0;
};

}  // namespace orvelune::media::detail
