// The library's thumbnails: every look asked of the shared cache, the tiles on
// screen first; the representative frame of a movie, the idle card as the
// source without media, and the hover preview.
#include <QScrollArea>
#include <algorithm>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/library/look_library.h"
#include "look_tile.h"
#include "ov_views/model_host/thumbnail_cache.h"
#include "ov_views/model_host/ui_answer.h"

namespace ov_views::shell::library {

namespace {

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
    auto reply = std::make_shared<model_host::UiAnswer<Picked>>(
        [alive = std::weak_ptr<int>(alive_), this, media](std::optional<Picked> answer) {
          if (alive.lock()) pick_answered(media, std::move(answer));
        });
    auto asked = model_host_->pick_thumbnail_source([reply](Picked answer) { reply->answer(std::move(answer)); });
    if (!asked) {
      reply->disarm();
      if (asked.error().kind != HostErrorKind::Unsupported) set_error(asked.error().message);
    }
  }

  if (model.media.kind == ov_host::MediaKind::None && source_of(model) != thumbnail_source_) {
    if (model_host_->shut_down()) return set_error("model host is shut down");
    if (!live_running(model)) {
      if (auto shown = model.host->show_idle(ov_host::IdleCard::resting()); !shown)
        return set_error(shown.error().message);
    }
  }
  thumbnail_source_ = source_of(model);
  if (force) {
    thumbnail_error_.reset();
    cache_->retry();
  }

  // Every look is asked for, the tiles in reading order before the looks the
  // grid does not show, and those on screen before all. The cache keeps what
  // it has, so asking again costs nothing.
  std::vector<ov_host::Values> sets;
  sets.reserve(tile_slots_.size() + model.looks.size());
  for (const auto& slot : tile_slots_)
    if (slot.look_index < model.looks.size()) sets.push_back(model.looks[slot.look_index].values);
  for (const auto& look : model.looks) sets.push_back(look.values);
  cache_->want(sets, model_host::ThumbnailCache::Urgency::Later);
  ask_visible_thumbnails();
}

void LookLibrary::ask_visible_thumbnails() {
  if (!scroll_ || !looks_) return;
  const QRect viewport = scroll_->viewport()->rect();
  std::vector<std::pair<QPoint, ov_host::Values>> shown;
  for (QWidget* child : looks_->findChildren<QWidget*>()) {
    // The tiles carry no meta-object of their own, so the cast is C++'s.
    const auto* tile = dynamic_cast<const LookTile*>(child);
    if (!tile || !tile->isVisibleTo(looks_)) continue;
    const QPoint at = tile->mapTo(scroll_->viewport(), QPoint(0, 0));
    if (!viewport.intersects(QRect(at, tile->size()))) continue;
    if (const Look* look = look_by_id(tile->props().id)) shown.emplace_back(at, look->values);
  }
  // Reading order, so the first rows fill first.
  std::ranges::stable_sort(shown, [](const auto& a, const auto& b) {
    return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
  });
  std::vector<ov_host::Values> sets;
  sets.reserve(shown.size());
  for (auto& [at, values] : shown) sets.push_back(values);
  if (!sets.empty()) cache_->want(sets, model_host::ThumbnailCache::Urgency::Now);
}

const Look* LookLibrary::look_by_id(const std::string& id) const {
  for (const auto& look : model_host_->model().looks)
    if (look.id == id) return &look;
  return nullptr;
}

const QImage* LookLibrary::thumbnail(const std::string& look_id) const {
  const Look* look = look_by_id(look_id);
  return look ? cache_->image(look->values) : nullptr;
}

bool LookLibrary::thumbnail_waiting(const std::string& look_id) const {
  const Look* look = look_by_id(look_id);
  return look && cache_->state(look->values) == model_host::ThumbnailCache::State::Waiting;
}

std::optional<std::string> LookLibrary::thumbnail_error() const {
  return thumbnail_error_ ? thumbnail_error_ : cache_->error();
}

void LookLibrary::pick_answered(std::uint64_t media, std::optional<ov_core::Result<bool, ov_host::HostError>> answer) {
  const auto& model = model_host_->model();
  // An answer for a movie that is no longer loaded is dropped.
  if (model.media.kind != ov_host::MediaKind::Movie || model.media.generation != media || !answer) return;
  if (*answer) {
    if (**answer) {
      cache_->renew();
      refresh_thumbnails(true);
    }
    return;
  }
  if (answer->error().kind != ov_host::HostErrorKind::Cancelled) set_error(answer->error().message);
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
