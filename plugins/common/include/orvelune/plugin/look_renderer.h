// Renders looks of the look menu on a preview frame for the look browser:
// small thumbnails for the grid and one large preview of the selected look.
// One picture at a time on a worker thread of its own; finished pictures
// are kept in a cache of at most 48 MiB keyed by source generation, look and
// width; a request already under way is not made twice; a new large preview
// cancels older ones that have not started. Requests, the cache and the
// deliveries belong to the thread that owns the renderer (the panel's).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "orvelune/look.h"
#include "orvelune/plugin/preview_frame.h"

namespace orvelune::plugin {

// 8-bit RGBA, the top row first.
struct LookPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

class LookRenderer {
 public:
  static constexpr std::size_t kCacheBytes = 50'331'648;
  static constexpr std::uint32_t kLargeWidth = 768;

  using Completion = std::function<void(std::shared_ptr<const LookPicture>, std::optional<std::string> message)>;
  // Runs a task later on the owning thread.
  using Post = std::function<void(std::function<void()>)>;

  struct Job {
    CRTParameters look;
    bool passThrough = false;  // the unprocessed picture
    std::shared_ptr<const LookPreviewFrame> source;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  struct Result {
    std::shared_ptr<const LookPicture> picture;
    std::optional<std::string> message;
  };
  // Renders one job on the worker thread; the default renders on an engine
  // of the renderer's own, made on first use.
  using RenderFunction = std::function<Result(const Job&)>;

  explicit LookRenderer(Post post, RenderFunction render = {});
  ~LookRenderer();
  LookRenderer(const LookRenderer&) = delete;
  LookRenderer& operator=(const LookRenderer&) = delete;

  // "generation:look:width".
  static std::string key(std::int64_t look, std::int64_t generation, std::uint64_t width);
  // The height of a picture `width` wide of a `frame`: its aspect, at least 8.
  static std::uint32_t heightFor(const LookPreviewFrame& frame, std::uint32_t width);

  // `look` indexes the look menu; a negative one asks for the unprocessed
  // picture. The completion runs at most once: at once for a cached
  // picture, never for a request merged into an earlier one or dropped.
  void render(std::int64_t look, std::shared_ptr<const LookPreviewFrame> source, std::int64_t generation,
              std::uint32_t width, bool selected, Completion completion);

  void cancelAll();    // queued work is dropped; running work is not delivered
  void clearCache();
  void close();        // nothing is queued or delivered afterwards
  bool closed() const { return closed_; }
  std::size_t pendingCount() const { return pending_.size(); }
  std::size_t cachedBytes() const { return cacheBytes_; }

 private:
  struct Operation {
    std::string key;
    Job job;
    bool selected = false;
    bool cancelled = false;
    Completion completion;
  };

  void run();
  void deliver(const std::shared_ptr<Operation>& operation, Result result);
  void cache(const std::string& key, std::shared_ptr<const LookPicture> picture);

  Post post_;
  RenderFunction render_;
  // Deliveries posted before the renderer went away find it gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool closed_ = false;
  std::map<std::string, std::shared_ptr<Operation>> pending_;
  // Least recently used first.
  std::list<std::pair<std::string, std::shared_ptr<const LookPicture>>> cache_;
  std::unordered_map<std::string, decltype(cache_)::iterator> cached_;
  std::size_t cacheBytes_ = 0;

  // Shared with the worker.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Operation>> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

// Renders jobs on an engine made on the first job, on the system's default
// device; the engine goes with the function.
LookRenderer::RenderFunction engineRenderFunction();

}  // namespace orvelune::plugin
