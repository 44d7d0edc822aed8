/*
 * Keeps one rendered thumbnail per set of values for the host's current media and has missing ones
 * rendered one batch at a time. want() marks sets as waiting and queues them, pump() defers to
 * send(), which takes a batch from the front, and answered() stores the images, fails the sets or
 * queues them again. urgent_ is the number of sets at the front that go out in batches of their
 * own. A change of source or a request set aside raises epoch_, by which a late answer is known
 * and dropped.
 */
#include "ov_views/model_host/thumbnail_cache.h"

#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/tasks.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/model_host/ui_answer.h"

namespace ov_views::model_host {

namespace {

using Reply = std::optional<ov_host::HostResult<ov_host::RenderedImages>>;

// Weak pointers, so this table never keeps a cache alive; the views that hold one do.
std::map<const ModelHost*, std::weak_ptr<ThumbnailCache>>& shared_caches() {
  static std::map<const ModelHost*, std::weak_ptr<ThumbnailCache>> caches;
  return caches;
}

}  // namespace

std::shared_ptr<ThumbnailCache> ThumbnailCache::of(ModelHost& host) {
  auto& caches = shared_caches();
  if (auto found = caches[&host].lock()) return found;
  auto made = create(host);
  caches[&host] = made;
  return made;
}

// The weak self_ can only be set once a shared pointer exists, so the set-up that needs it is done
// here and not in the constructor. A cache made directly through this function is not entered in
// the shared table.
std::shared_ptr<ThumbnailCache> ThumbnailCache::create(ModelHost& host, Render render) {
  std::shared_ptr<ThumbnailCache> made(new ThumbnailCache(host, std::move(render)));
  made->self_ = made;
  made->source_ = made->current_source();
  // Holds the cache weakly, or the subscription, which the cache owns, would keep it alive for
  // good.
  made->subscription_ = host.subscribe([weak = std::weak_ptr<ThumbnailCache>(made)](const ModelEvent& event) {
    if (!std::holds_alternative<event::MediaReady>(event)) return;
    if (auto cache = weak.lock()) cache->follow_source();
  });
  return made;
}

ThumbnailCache::ThumbnailCache(ModelHost& host, Render render) : host_(host), render_(std::move(render)) {
  if (!render_)
    render_ = [&host](std::span<const ov_host::Values> sets, std::uint32_t width, std::uint32_t height,
                      ov_host::RenderedImagesDone done) {
      return host.render_thumbnails(sets, width, height, std::move(done));
    };
}

ThumbnailCache::~ThumbnailCache() {
  auto& caches = shared_caches();
  // The expiry check matters when a cache made by create() dies while a shared one for the same
  // host lives on: that one's entry must stay.
  if (const auto found = caches.find(&host_); found != caches.end() && found->second.expired()) caches.erase(found);
}

// The renewal count is part of the source, so renew() makes it differ although the media is the
// same.
ThumbnailCache::Source ThumbnailCache::current_source() const {
  const auto& media = host_.model().media;
  return {media.generation, media.width, media.height, renewals_};
}

std::pair<std::uint32_t, std::uint32_t> ThumbnailCache::size() const {
  // Unknown dimensions get a fixed width, which also keeps the division below from dividing by
  // zero. Otherwise the width follows the source's shape: one twice as wide as high gives twice
  // kHeight, within 8 to 4096.
  if (source_.width == 0 || source_.height == 0) return {256, kHeight};
  const double width = std::round(double(kHeight) * double(source_.width) / double(source_.height));
  return {std::uint32_t(std::clamp(width, 8.0, 4096.0)), kHeight};
}

// Falls back to the picture from before a renewal while the new one is waiting. The pointer leads
// into the cache's own maps, so it must not be kept past the next change to them.
const QImage* ThumbnailCache::image(const ov_host::Values& values) const {
  if (const auto found = entries_.find(values); found != entries_.end() && found->second.state == State::Ready)
    return &found->second.image;
  if (const auto found = previous_.find(values); found != previous_.end()) return &found->second;
  return nullptr;
}

ThumbnailCache::State ThumbnailCache::state(const ov_host::Values& values) const {
  const auto found = entries_.find(values);
  return found == entries_.end() ? State::Unknown : found->second.state;
}

void ThumbnailCache::want(std::span<const ov_host::Values> sets, Urgency urgency) {
  // Comes first, so that the sets below are queued for the source as it is now.
  follow_source();
  ++tick_;
  std::vector<ov_host::Values> ahead;
  bool fresh = false;
  for (const auto& values : sets) {
    Entry& entry = entries_[values];
    entry.asked = tick_;
    if (entry.state == State::Unknown) {
      entry.state = State::Waiting;
      fresh = true;
      if (urgency == Urgency::Later) queue_.push_back(values);
    }
    // Sets that are ready, failed or being rendered are not asked for again; a waiting one is
    // moved ahead even if an earlier call queued it for later.
    if (urgency == Urgency::Now && entry.state == State::Waiting && !entry.rendering) ahead.push_back(values);
  }
  if (!ahead.empty()) {
    // Moved to the front in the order asked; the request in flight already
    // left the queue.
    std::erase_if(queue_, [&ahead](const auto& values) { return std::ranges::find(ahead, values) != ahead.end(); });
    queue_.insert(queue_.begin(), ahead.begin(), ahead.end());
    urgent_ = ahead.size();
  }
  evict();
  // The views draw the new ones as waiting.
  if (fresh) changed_.send();
  pump();
}

void ThumbnailCache::renew() {
  ++renewals_;
  follow_source();
}

void ThumbnailCache::retry() {
  for (auto& [values, entry] : entries_) {
    if (entry.state != State::Failed) continue;
    entry.state = State::Waiting;
    entry.retried = false;
    queue_.push_back(values);
  }
  pump();
}

void ThumbnailCache::follow_source() {
  const Source now = current_source();
  if (now == source_) return;
  // Old pictures may stand in only after a renewal of the same media; for other media they would
  // show the wrong content.
  const bool same_media = now.media == source_.media && now.width == source_.width && now.height == source_.height;
  source_ = now;
  ++epoch_;
  previous_.clear();
  queue_.clear();
  for (auto& [values, entry] : entries_) {
    if (same_media && entry.state == State::Ready) previous_[values] = entry.image;
    entry.image = QImage();
    entry.rendering = false;
    entry.retried = false;
    entry.early = 0;
    if (entry.state != State::Unknown) {
      entry.state = State::Waiting;
      queue_.push_back(values);
    }
  }
  // What was asked last goes first.
  std::ranges::stable_sort(queue_, [this](const auto& a, const auto& b) { return entries_.at(a).asked > entries_.at(b).asked; });
  // After the sort the sets stamped by the latest want() lie at the front, so their count is the
  // urgent part.
  urgent_ = std::size_t(std::ranges::count_if(queue_, [this](const auto& values) { return entries_.at(values).asked == tick_; }));
  in_flight_ = false;  // its answer belongs to the old source
  later_.reset();
  changed_.send();
  pump();
}

void ThumbnailCache::pump() {
  // At the end of the update, so that every view's wants of this turn are
  // ordered before a request goes out.
  if (pump_queued_) return;
  pump_queued_ = true;
  ov_ui::defer([weak = self_] {
    if (auto cache = weak.lock()) {
      cache->pump_queued_ = false;
      cache->send();
    }
  });
}

void ThumbnailCache::send() {
  if (in_flight_ && !in_flight_urgent_ && urgent_ > 0 && !later_ && !host_.shut_down()) set_aside();
  if (in_flight_ || later_ || queue_.empty() || host_.shut_down()) return;
  std::vector<ov_host::Values> sets;
  // What is on screen goes alone, without the next looks filling the batch.
  in_flight_urgent_ = urgent_ > 0;
  // With 2 urgent sets among 10 queued, the first batch holds at most those 2 and the others wait
  // for a later one.
  const std::size_t batch = in_flight_urgent_ ? std::min(urgent_, kOnScreenBatch) : kBatch;
  while (!queue_.empty() && sets.size() < batch) {
    sets.push_back(queue_.front());
    queue_.pop_front();
    entries_[sets.back()].rendering = true;
  }
  urgent_ -= std::min(urgent_, sets.size());
  const auto [width, height] = size();
  const std::uint64_t epoch = epoch_;
  auto answer = std::make_shared<UiAnswer<ov_host::HostResult<ov_host::RenderedImages>>>([weak = self_, epoch, sets](Reply reply) {
    if (auto cache = weak.lock()) cache->answered(epoch, sets, std::move(reply));
  });
  // Set before the call, so that the state is in place however early the answer comes.
  in_flight_ = true;
  in_flight_sets_ = sets;
  auto asked = render_(sets, width, height,
                       [answer](ov_host::HostResult<ov_host::RenderedImages> result) { answer->answer(std::move(result)); });
  if (asked) return;
  // The request was refused outright, so the failure is dealt with here and not through the
  // answer.
  answer->disarm();
  in_flight_ = false;
  for (const auto& values : sets) {
    Entry& entry = entries_[values];
    entry.state = State::Failed;
    entry.rendering = false;
  }
  if (asked.error().kind != ov_host::HostErrorKind::Unsupported) error_ = asked.error().message;
  changed_.send();
}

void ThumbnailCache::set_aside() {
  // The engine ends the request in flight when the next one comes; its looks
  // are asked for again, behind the tiles on screen.
  ++epoch_;
  in_flight_ = false;
  std::vector<ov_host::Values> back;
  for (auto& values : in_flight_sets_) {
    // Skips sets evicted or no longer marked as rendering.
    const auto found = entries_.find(values);
    if (found == entries_.end() || !found->second.rendering) continue;
    found->second.rendering = false;
    back.push_back(std::move(values));
  }
  in_flight_sets_.clear();
  // Goes in behind the urgent part: with urgent_ at 2, a queue of A B C and X Y coming back, the
  // order becomes A B X Y C.
  queue_.insert(queue_.begin() + std::ptrdiff_t(std::min(urgent_, queue_.size())), back.begin(), back.end());
}

void ThumbnailCache::answered(std::uint64_t epoch, std::vector<ov_host::Values> sets, Reply reply) {
  if (epoch != epoch_) return;  // rendered over a source since replaced, or set aside, and already asked again
  in_flight_ = false;
  in_flight_sets_.clear();
  // An empty reply means no answer will come, which is different from a reply that carries an
  // error.
  const bool cancelled = reply && !*reply && reply->error().kind == ov_host::HostErrorKind::Cancelled;
  // Nothing drawn at all: the source has no frame yet (the media is still
  // opening), not a look the engine cannot draw.
  const bool early = reply && *reply && std::ranges::none_of(**reply, [](const auto& buffer) {
    return buffer && !buffer->empty();
  });
  std::vector<ov_host::Values> again;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const auto found = entries_.find(sets[i]);
    if (found == entries_.end()) continue;
    Entry& entry = found->second;
    entry.rendering = false;
    // Failure is assumed, and the branches below lift it for a picture that loads or a set that
    // gets another try.
    entry.state = State::Failed;
    if (early && entry.early < kEarlyTries) {
      ++entry.early;
      entry.state = State::Waiting;
      again.push_back(sets[i]);
    } else if (reply && *reply) {
      const auto& buffers = **reply;
      if (i < buffers.size() && buffers[i] && !buffers[i]->empty() &&
          entry.image.loadFromData(buffers[i]->data(), int(buffers[i]->size()), "PNG"))
        entry.state = State::Ready;
      // The old picture goes even if the new one did not load, so a failed set no longer shows it.
      previous_.erase(sets[i]);
    } else if (cancelled && !entry.retried && !host_.shut_down()) {
      // Another job took the engine once: these go first again.
      entry.retried = true;
      entry.state = State::Waiting;
      again.push_back(sets[i]);
    }
  }
  queue_.insert(queue_.begin(), again.begin(), again.end());
  if (in_flight_urgent_) urgent_ += again.size();
  if (reply && *reply) {
    error_.reset();
  } else if (again.empty()) {
    // Noted only when nothing is tried again; a retry under way is not yet a failure.
    error_ = reply ? reply->error().message : std::string("oneshot canceled");
  }
  changed_.send();
  if (early && !again.empty()) {
    // While later_ is set send() does nothing, which leaves the source time to get its first
    // frame.
    later_ = ov_ui::after(kEarlyWait, [weak = self_] {
      if (auto cache = weak.lock()) {
        cache->later_.reset();
        cache->pump();
      }
    });
    return;
  }
  pump();
}

// Drops the sets asked for longest ago, but never waiting ones, as the queue still refers to them.
// The cache may therefore stay too large: 3 over capacity with only 2 sets not waiting, it loses
// both and remains 1 over.
void ThumbnailCache::evict() {
  if (entries_.size() <= kCapacity) return;
  std::vector<std::pair<std::uint64_t, const ov_host::Values*>> ages;
  for (const auto& [values, entry] : entries_)
    if (entry.state != State::Waiting) ages.emplace_back(entry.asked, &values);
  std::ranges::sort(ages);
  std::size_t excess = entries_.size() - kCapacity;
  std::vector<ov_host::Values> gone;
  for (const auto& [asked, values] : ages) {
    if (excess == 0) break;
    gone.push_back(*values);
    --excess;
  }
  for (const auto& values : gone) {
    entries_.erase(values);
    previous_.erase(values);
  }
}

}  // namespace ov_views::model_host
