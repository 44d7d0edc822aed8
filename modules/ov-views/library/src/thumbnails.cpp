// The library's thumbnails: batches of every look rendered by the engine in
// the background, the representative frame of a movie, the idle card as the
// source without media, and the hover preview.
#include <QByteArray>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/library/look_library.h"
#include "thumbnail.h"

namespace ov_views::shell::library {

namespace {

using Images = std::vector<std::optional<std::vector<std::uint8_t>>>;

// The answer of one engine call, delivered on the UI thread to a library
// that still exists; a call the engine drops unanswered answers "closed"
// (none) when its last copy goes. A call refused at once is disarmed.
template <class T>
class Reply {
 public:
  using Handler = std::function<void(LookLibrary&, std::optional<T>)>;
  Reply(std::weak_ptr<int> alive, LookLibrary* library, Handler handler)
      : alive_(std::move(alive)), library_(library), handler_(std::move(handler)) {}
  ~Reply() {
    if (!done_) deliver(std::nullopt);
  }
  void answer(T value) {
    if (done_) return;
    done_ = true;
    deliver(std::move(value));
  }
  void disarm() { done_ = true; }

 private:
  void deliver(std::optional<T> value) {
    ov_ui::post([alive = alive_, library = library_, handler = handler_, value = std::move(value)]() mutable {
      if (!alive.lock()) return;
      ov_ui::update([&] { handler(*library, std::move(value)); });
    });
  }

  std::weak_ptr<int> alive_;
  LookLibrary* library_;
  Handler handler_;
  bool done_ = false;
};

bool live_running(const ov_model::model::Model& model) {
  return model.sources.live.live && model.sources.live.source_a.has_value();
}

ThumbnailSource source_of(const ov_model::model::Model& model) {
  return {model.media.generation, model.media.width, model.media.height};
}

}  // namespace

void LookLibrary::refresh_thumbnails(bool force) {
  const auto& model = model_host_->model();
  using ov_host::HostErrorKind;

  if (model.media.kind == ov_host::MediaKind::Movie && representative_media_ != model.media.generation) {
    const std::uint64_t media = model.media.generation;
    representative_media_ = media;
    using Picked = ov_core::Result<bool, ov_host::HostError>;
    auto reply = std::make_shared<Reply<Picked>>(
        alive_, this, [media](LookLibrary& library, std::optional<Picked> answer) {
          library.pick_answered(media, std::move(answer));
        });
    auto asked = model_host_->pick_thumbnail_source([reply](Picked answer) { reply->answer(std::move(answer)); });
    if (!asked) {
      reply->disarm();
      if (asked.error().kind != HostErrorKind::Unsupported) set_error(asked.error().message);
    }
  }

  const bool unchanged = same_looks(thumbnail_requests_, model.looks) && source_of(model) == thumbnail_source_;
  if (!force && unchanged) return;

  if (model.media.kind == ov_host::MediaKind::None && source_of(model) != thumbnail_source_) {
    if (model_host_->shut_down()) return set_error("model host is shut down");
    if (!live_running(model)) {
      if (auto shown = model.host->show_idle(ov_host::IdleCard::resting()); !shown)
        return set_error(shown.error().message);
    }
  }

  thumbnail_source_ = source_of(model);
  thumbnail_requests_.clear();
  thumbnail_requests_.reserve(model.looks.size());
  for (const auto& look : model.looks) thumbnail_requests_.push_back({look.id, look.values});
  if (!batches_.snapshot()) return;  // the running batch will see the new generation
  batches_.started();
  const std::uint64_t generation = batches_.generation();

  std::vector<std::string> ids;
  std::vector<ov_host::Values> sets;
  ids.reserve(thumbnail_requests_.size());
  sets.reserve(thumbnail_requests_.size());
  for (const auto& request : thumbnail_requests_) {
    ids.push_back(request.id);
    sets.push_back(request.values);
  }
  const auto [width, height] = thumbnail_size(thumbnail_source_.width, thumbnail_source_.height);
  using Rendered = ov_core::Result<Images, ov_host::HostError>;
  auto reply = std::make_shared<Reply<Rendered>>(
      alive_, this, [ids, generation](LookLibrary& library, std::optional<Rendered> answer) {
        library.batch_answered(ids, generation, std::move(answer));
      });
  auto asked = model_host_->render_thumbnails(sets, width, height,
                                              [reply](Rendered answer) { reply->answer(std::move(answer)); });
  if (!asked) {
    reply->disarm();
    batches_.failed();
    if (asked.error().kind != HostErrorKind::Unsupported) set_error(asked.error().message);
  }
}

void LookLibrary::pick_answered(std::uint64_t media, std::optional<ov_core::Result<bool, ov_host::HostError>> answer) {
  const auto& model = model_host_->model();
  // An answer for a movie that is no longer loaded is dropped.
  if (model.media.kind != ov_host::MediaKind::Movie || model.media.generation != media || !answer) return;
  if (*answer) {
    if (**answer) refresh_thumbnails(true);
    return;
  }
  if (answer->error().kind != ov_host::HostErrorKind::Cancelled) set_error(answer->error().message);
}

void LookLibrary::batch_answered(const std::vector<std::string>& ids, std::uint64_t generation,
                                 std::optional<ov_core::Result<Images, ov_host::HostError>> answer) {
  if (batches_.answered(generation) == BatchGuard::Answer::Stale) return refresh_thumbnails(true);
  if (!answer) {
    thumbnail_error_ = "oneshot canceled";
  } else if (!*answer) {
    thumbnail_error_ = answer->error().message;
  } else {
    std::map<std::string, ThumbnailImage> made;
    const Images& images = **answer;
    for (std::size_t i = 0; i < ids.size() && i < images.size(); ++i) {
      if (!images[i]) continue;
      const auto& bytes = *images[i];
      made[ids[i]] = std::make_shared<const Thumbnail>(
          QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    thumbnails_ = std::move(made);
    thumbnail_error_.reset();
  }
  redraw();
}

void LookLibrary::hover_tile(std::size_t look_index, bool entered) {
  using namespace std::chrono_literals;
  if (entered) {
    hovered_tile_ = look_index;
    return start_hover(look_index, 350ms);
  }
  if (hovered_tile_ != look_index) return;
  hovered_tile_.reset();
  if (!audition_) {
    hover_task_.reset();
    return;
  }
  start_hover(std::nullopt, 150ms);
}

void LookLibrary::start_hover(std::optional<std::size_t> target, std::chrono::milliseconds delay) {
  hover_task_ = ov_ui::after(delay, [alive = std::weak_ptr<int>(alive_), this, target] {
    if (!alive.lock()) return;
    hover_task_.reset();
    set_audition(target);
  });
}

}  // namespace ov_views::shell::library
