/*
 * Shares one analysis per file among concurrent callers. Under the mutex a request either joins
 * the entry for its path or installs a new pending one; the analysis itself runs unlocked, and the
 * others wait on the entry's shared future. Finished results are dropped least recently used
 * first, yet a dropped track is still found through a weak reference while someone holds it.
 * Callers receive a light track that points at the shared one and carries their own offset.
 */
#include "audio_file_cache.h"

#include <sys/stat.h>

#include <cmath>
#include <exception>
#include <filesystem>

#include "orvelune/log.h"

namespace orvelune::media {

namespace detail {

FileCache::FileCache(Analyze analyze, Clock clock, Limits limits)
    : analyze_(std::move(analyze)), now_(std::move(clock)), limits_(limits) {}

FileCache& FileCache::shared() {
  static FileCache* cache = new FileCache();
  return *cache;
}

FileCache::Track FileCache::track(const std::string& path, double offset, const CancelFlag& cancel) {
  if (!std::isfinite(offset) || path.empty() || (cancel != nullptr && cancel->load())) return nullptr;
  struct stat status {};
  // The file is examined before the analysis, so one rewritten meanwhile no longer matches its
  // entry and is analysed again on the next request.
  if (::stat(path.c_str(), &status) != 0) return nullptr;
  std::error_code error;
  // Different spellings of a path, symbolic links included, meet in one entry.
  std::string key = std::filesystem::weakly_canonical(path, error).string();
  if (error) key = path;

  auto sameFile = [&](const Entry& entry) {
    return entry.device == status.st_dev && entry.inode == status.st_ino && entry.size == status.st_size &&
           entry.modifiedSeconds == status.st_mtim.tv_sec && entry.modifiedNanoseconds == status.st_mtim.tv_nsec;
  };

  std::shared_ptr<Entry> entry;
  Track found;
  std::promise<Track> promise;
  std::shared_future<Track> result;
  bool analyses = false;
  {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end() && sameFile(*it->second)) {
      const std::shared_ptr<Entry>& existing = it->second;
      Track alive = existing->track.lock();
      // A failure is answered from memory until retryAt: with a 5 s delay, one at second 100 still
      // answers null at 103 and is tried again at 105.
      const bool reuse = existing->pending ||
                         (!existing->failed && (existing->result.valid() || alive != nullptr)) ||
                         (existing->failed && now_() < existing->retryAt);
      if (reuse) {
        entry = existing;
        found = std::move(alive);
      }
    }
    if (entry == nullptr) {
      entry = std::make_shared<Entry>();
      entry->device = status.st_dev;
      entry->inode = status.st_ino;
      entry->size = status.st_size;
      entry->modifiedSeconds = status.st_mtim.tv_sec;
      entry->modifiedNanoseconds = status.st_mtim.tv_nsec;
      entry->result = promise.get_future().share();
      entries_[key] = entry;
      analyses = true;
    }
    entry->stamp = ++clock_;
    // Copied before trim, which may clear the entry's own future.
    result = entry->result;
    trim();
  }

  if (analyses) {
    Track produced;
    // Nothing may escape from here: the promise must get a value, or waiters would meet a broken
    // promise and the entry would stay pending.
    try {
      produced = analyze_(path, cancel, kMaxAnalysisSeconds);
    } catch (const std::exception& exception) {
      log::write(log::Level::Default, "audio", "audio analysis failed: %s", exception.what());
    } catch (...) {
      log::write(log::Level::Default, "audio", "audio analysis failed: %s", "unknown error");
    }
    {
      std::lock_guard lock(mutex_);
      entry->track = produced;
      entry->pending = false;
      entry->failed = produced == nullptr;
      entry->cancelled = produced == nullptr && cancel != nullptr && cancel->load();
      entry->retryAt = now_() + limits_.retryAfter;
      entry->bytes = produced != nullptr ? produced->frames.capacity() * sizeof(AudioFrame) : 0;
      // A changed file may have put a newer entry under this key, so only our own is erased.
      if (entry->cancelled) {
        // The next request analyses afresh under its own flag.
        if (auto it = entries_.find(key); it != entries_.end() && it->second == entry) entries_.erase(it);
      }
      trim();
    }
    // Set after the entry's flags, so a waiter that wakes to a null track can already read whether
    // it was cancelled.
    promise.set_value(produced);
    found = std::move(produced);
  } else if (found == nullptr && result.valid()) {
    found = result.get();  // waits for the analysis in progress
  }

  if (found == nullptr) {
    if (analyses) return nullptr;
    bool cancelledElsewhere;
    {
      std::lock_guard lock(mutex_);
      // Asking again checks our own flag and starts or joins a fresh analysis, as the cancelled
      // entry has left the map.
      cancelledElsewhere = entry->cancelled;
    }
    // The analysis we waited for was abandoned by its requester, not by us.
    return cancelledElsewhere ? track(path, offset, cancel) : nullptr;
  }
  auto answer = std::make_shared<AudioTrack>();
  // The frames are not copied; holding the root also keeps the entry's weak reference alive after
  // eviction.
  answer->root = found;
  answer->frameOffset = found->frameOffset;
  answer->start = found->start + offset;
  return answer;
}

// Drops results in order of their last request until both limits hold, then removes entries with
// neither a result nor a living track. With a limit of 32, a 33rd result pushes out the one with
// the lowest stamp.
void FileCache::trim() {
  std::uint64_t total = 0;
  std::size_t held = 0;
  for (const auto& [key, entry] : entries_) {
    total += entry->bytes;
    if (entry->result.valid()) ++held;
  }
  while (total > limits_.bytes || held > limits_.results) {
    auto victim = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      const Entry& candidate = *it->second;
      // A pending entry must keep its future, since later requests still join it. If only such
      // entries remain, the loop gives up over budget.
      if (candidate.pending || !candidate.result.valid()) continue;
      if (victim == entries_.end() || candidate.stamp < victim->second->stamp) victim = it;
    }
    if (victim == entries_.end()) break;
    Entry& dropped = *victim->second;
    // Users still holding the track find it through the weak reference.
    dropped.result = {};
    total -= dropped.bytes;
    dropped.bytes = 0;
    held -= 1;
    // A failed entry has no track to be found by, so nothing is worth keeping.
    if (dropped.failed) entries_.erase(victim);
  }
  std::erase_if(entries_, [](const auto& item) {
    const Entry& entry = *item.second;
    return !entry.pending && !entry.result.valid() && entry.track.expired();
  });
}

}  // namespace detail

std::shared_ptr<const AudioTrack> audioFileTrack(const std::string& path, double offset, const CancelFlag& cancel) {
  return detail::FileCache::shared().track(path, offset, cancel);
}

}  // namespace orvelune::media
