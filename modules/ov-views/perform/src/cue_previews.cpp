/*
 * Keeps a preview picture for each session look and tells observers when the pictures may have
 * changed. refresh maps look ids to sets of values and asks the thumbnail cache for them; image
 * and waiting then go through that map to the cache. Host events lead to refresh, while news from
 * the cache is passed straight on to observers. paint_thumbnail is separate and draws an image or
 * a placeholder.
 */
#include "ov_views/perform/cue_previews.h"

#include <QPainter>
#include <QPainterPath>

#include "ov_model/model/model.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/tasks.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::perform::preview {

namespace {

const std::vector<ov_model::session::Cue>& session_looks(const ov_model::model::Model& model) {
  static const std::vector<ov_model::session::Cue> none;
  return model.state.session.cues ? *model.state.session.cues : none;
}

}  // namespace

// A given render function gets a cache of its own; otherwise the host's cache from
// ThumbnailCache::of is used. The callbacks hold a weak pointer, because this object owns the
// subscriptions and a strong one would keep it alive for good.
std::shared_ptr<CuePreviews> CuePreviews::create(model_host::ModelHost& host, Render render) {
  auto cache = render ? model_host::ThumbnailCache::create(host, std::move(render)) : model_host::ThumbnailCache::of(host);
  std::shared_ptr<CuePreviews> made(new CuePreviews(host, std::move(cache)));
  std::weak_ptr<CuePreviews> weak = made;
  made->subscriptions_.push_back(host.subscribe([weak](const model_host::ModelEvent& event) {
    auto previews = weak.lock();
    if (!previews) return;
    if (const auto* changed = std::get_if<model_host::event::Changed>(&event)) {
      // One matching bit is enough, and refresh(false) still returns early if neither looks nor
      // media changed.
      if (changed->bit & 0x214) previews->refresh(false);
    } else if (std::holds_alternative<model_host::event::MediaReady>(event)) {
      previews->refresh(true);
    }
  }));
  made->subscriptions_.push_back(made->cache_->observe([weak] {
    if (auto previews = weak.lock()) previews->changed_.send();
  }));
  made->refresh(false);
  return made;
}

CuePreviews::CuePreviews(model_host::ModelHost& host, std::shared_ptr<model_host::ThumbnailCache> cache)
    : host_(host), cache_(std::move(cache)) {}

CuePreviews::~CuePreviews() = default;

ov_ui::Subscription CuePreviews::observe(std::function<void()> changed) { return changed_.subscribe(std::move(changed)); }

// Null means either an unknown look or no picture in the cache yet; waiting tells whether one is
// pending.
const QImage* CuePreviews::image(const ov_model::session::Id& look) const {
  const auto found = values_.find(look);
  return found == values_.end() ? nullptr : cache_->image(found->second);
}

bool CuePreviews::waiting(const ov_model::session::Id& look) const {
  const auto found = values_.find(look);
  return found != values_.end() && cache_->state(found->second) == model_host::ThumbnailCache::State::Waiting;
}

void CuePreviews::refresh(bool force) {
  // Leaves before the model is read once the host has shut down.
  if (host_.shut_down()) return;
  const auto& model = host_.model();
  const auto& looks = session_looks(model);
  const std::uint64_t media = model.media.generation;
  if (!force && looks == rendered_ && media == media_seen_) return;
  // The serial counts changes of the look list only, so a refresh caused by media leaves it as it
  // was. The comparison must come before rendered_ is overwritten.
  if (looks != rendered_) ++serial_;
  rendered_ = looks;
  media_seen_ = media;
  values_.clear();
  std::vector<ov_host::Values> sets;
  sets.reserve(looks.size());
  for (const auto& look : looks) {
    // A look without saved values of its own is pictured with the model's current values.
    sets.push_back(model.saved_look_values(look.id).value_or(model.values));
    values_[look.id] = sets.back();
  }
  // Session looks are few and all on screen where they are shown.
  if (!sets.empty()) cache_->want(sets, model_host::ThumbnailCache::Urgency::Now);
  changed_.send();
}

void paint_thumbnail(QPainter& painter, const QRectF& area, const QImage* image) {
  if (image && !image->isNull()) {
    // The image fills the area and the overflow is clipped: 200 by 100 in a 50 by 50 area becomes
    // 100 by 50, losing 25 at each side.
    const QSizeF size = QSizeF(image->size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *image);
    painter.restore();
    return;
  }
  painter.fillRect(area, ov_ui::deck::paint::hsla(0.6333, 0.0909, 0.0825));
  ov_ui::deck::DeckFont font{7, 600, 100, false};
  painter.save();
  painter.setFont(font.font());
  painter.setPen(ov_ui::deck::paint::hsla(0.6, 0.0549, 0.545));
  painter.drawText(area, Qt::AlignCenter, "LOOK");
  painter.restore();
}

}  // namespace ov_views::shell::perform::preview
