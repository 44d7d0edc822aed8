// The pictures of looks over the engine's thumbnail source, shared by every
// view of one model host (the library's tiles, the finder's look rows, the
// session looks and the live sequence's steps). A picture is keyed by the
// look's values, so two views showing the same look ask the engine once.
// Pictures are rendered a few at a time, one request in flight, what is on
// screen before the rest and in a request of its own, so that it is not
// kept waiting for pictures nobody sees yet; each arrives as soon as its
// request returns.
#pragma once

#include <QImage>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ov_host/host.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_views::model_host {

class ModelHost;

class ThumbnailCache {
 public:
  using Render = std::function<ov_host::HostResult<void>(std::span<const ov_host::Values>, std::uint32_t,
                                                         std::uint32_t, ov_host::RenderedImagesDone)>;
  // Small enough that a tile at the library's widest is drawn from it at
  // one to one, and that a picture costs a fraction of a preview frame.
  static constexpr std::uint32_t kHeight = 144;
  // Looks per engine request. The engine takes a request of up to eight
  // looks as tiles on screen, which go between live pictures without waiting
  // their share of the GPU, so what is on screen goes in requests of at most
  // that many and the rest in larger ones, which tiles newly on screen set
  // aside rather than wait for.
  static constexpr std::size_t kOnScreenBatch = 8;
  static constexpr std::size_t kBatch = 12;
  // Pictures kept, well above the built-in looks with a full session.
  static constexpr std::size_t kCapacity = 384;
  // An answer with no picture at all comes before the source has a frame:
  // asked again this much later, this many times.
  static constexpr std::chrono::milliseconds kEarlyWait{500};
  static constexpr std::uint8_t kEarlyTries = 20;

  enum class Urgency : std::uint8_t { Later, Now };
  enum class State : std::uint8_t { Unknown, Waiting, Ready, Failed };

  // The cache of `host`, made on first use and shared while any view holds it.
  static std::shared_ptr<ThumbnailCache> of(ModelHost& host);
  // A cache of its own, rendering through `render` (the model host's by
  // default).
  static std::shared_ptr<ThumbnailCache> create(ModelHost& host, Render render = {});
  ~ThumbnailCache();
  ThumbnailCache(const ThumbnailCache&) = delete;
  ThumbnailCache& operator=(const ThumbnailCache&) = delete;

  // The picture of `values` over the current source; none while it waits
  // or when the engine gave none.
  const QImage* image(const ov_host::Values& values) const;
  State state(const ov_host::Values& values) const;
  // Asks for the pictures not yet had. `Now` puts them, in the given order,
  // ahead of everything else waiting; `Later` behind it.
  void want(std::span<const ov_host::Values> sets, Urgency urgency);
  void want(const ov_host::Values& values, Urgency urgency) { want(std::span(&values, 1), urgency); }
  // The engine's source picture changed without new media (a representative
  // frame, a chosen frame): every picture is made again.
  void renew();
  // Asks again for the pictures a failed request left without one.
  void retry();

  // The picture size for the current source: kHeight high, as wide as the
  // frame's shape allows (8 to 4096), 16:9 when a side is unknown.
  std::pair<std::uint32_t, std::uint32_t> size() const;
  // The last failure; none after a request that succeeded.
  const std::optional<std::string>& error() const { return error_; }
  // Runs after pictures arrived, or when the source or the error changed.
  ov_ui::Subscription observe(std::function<void()> changed) { return changed_.subscribe(std::move(changed)); }
  bool in_flight() const { return in_flight_; }
  std::size_t waiting_count() const { return queue_.size(); }

 private:
  struct Source {
    std::uint64_t media = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t renewals = 0;
    bool operator==(const Source&) const = default;
  };
  struct Entry {
    State state = State::Unknown;
    QImage image;
    std::uint64_t asked = 0;  // when a view last wanted it, for eviction
    bool rendering = false;   // in the request in flight
    bool retried = false;     // asked again once after a cancelled request
    std::uint8_t early = 0;   // answers that came before there was a picture to draw over
  };

  ThumbnailCache(ModelHost& host, Render render);
  Source current_source() const;
  // Starts over when the source moved on: pictures of the old one are kept to
  // show until their new ones arrive.
  void follow_source();
  void pump();
  void send();
  // The request in flight makes way for tiles newly on screen: its looks wait
  // behind them and its answer is not awaited.
  void set_aside();
  void answered(std::uint64_t epoch, std::vector<ov_host::Values> sets,
                std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply);
  void evict();

  ModelHost& host_;
  Render render_;
  std::weak_ptr<ThumbnailCache> self_;
  Source source_;
  std::uint64_t renewals_ = 0;
  std::uint64_t epoch_ = 0;  // advances with each new source and each request set aside
  std::uint64_t tick_ = 0;
  std::map<ov_host::Values, Entry> entries_;
  std::map<ov_host::Values, QImage> previous_;  // of the source before
  std::deque<ov_host::Values> queue_;
  std::size_t urgent_ = 0;  // at the front of the queue, asked for as on screen
  bool in_flight_urgent_ = false;
  std::vector<ov_host::Values> in_flight_sets_;
  bool in_flight_ = false;
  bool pump_queued_ = false;
  std::optional<ov_ui::Task> later_;  // the next request, after an answer with nothing drawn
  std::optional<std::string> error_;
  ov_ui::EventEmitter<> changed_;
  ov_ui::Subscription subscription_;
};

}  // namespace ov_views::model_host
