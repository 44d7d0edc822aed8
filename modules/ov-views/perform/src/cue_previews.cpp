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

// Hands the engine's answer to a previews cache that still exists, on the UI
// thread; an answer the engine drops unsent arrives as none.
class Reply {
 public:
  using Handler = std::function<void(std::optional<ov_host::HostResult<ov_host::RenderedImages>>)>;
  explicit Reply(Handler handler) : handler_(std::move(handler)) {}
  ~Reply() {
    if (!done_) deliver(std::nullopt);
  }
  void answer(ov_host::HostResult<ov_host::RenderedImages> value) {
    if (done_) return;
    done_ = true;
    deliver(std::move(value));
  }
  void disarm() { done_ = true; }

 private:
  void deliver(std::optional<ov_host::HostResult<ov_host::RenderedImages>> value) {
    ov_ui::post([handler = handler_, value = std::move(value)]() mutable {
      ov_ui::update([&] { handler(std::move(value)); });
    });
  }
  Handler handler_;
  bool done_ = false;
};

const std::vector<ov_model::session::Cue>& session_looks(const ov_model::model::Model& model) {
  static const std::vector<ov_model::session::Cue> none;
  return model.state.session.cues ? *model.state.session.cues : none;
}

}  // namespace

std::shared_ptr<CuePreviews> CuePreviews::create(model_host::ModelHost& host, Render render) {
  std::shared_ptr<CuePreviews> made(new CuePreviews(host, std::move(render)));
  made->self_ = made;
  std::weak_ptr<CuePreviews> weak = made;
  made->subscription_ = host.subscribe([weak](const model_host::ModelEvent& event) {
    auto previews = weak.lock();
    if (!previews) return;
    if (const auto* changed = std::get_if<model_host::event::Changed>(&event)) {
      if (changed->bit & 0x214) previews->refresh(false);
    } else if (std::holds_alternative<model_host::event::MediaReady>(event)) {
      previews->refresh(true);
    }
  });
  made->refresh(false);
  return made;
}

CuePreviews::CuePreviews(model_host::ModelHost& host, Render render) : host_(host), render_(std::move(render)) {
  if (!render_)
    render_ = [&host](std::span<const ov_host::Values> sets, std::uint32_t width, std::uint32_t height,
                      ov_host::RenderedImagesDone done) {
      return host.render_thumbnails(sets, width, height, std::move(done));
    };
}

CuePreviews::~CuePreviews() = default;

ov_ui::Subscription CuePreviews::observe(std::function<void()> changed) { return changed_.subscribe(std::move(changed)); }

const QImage* CuePreviews::image(const ov_model::session::Id& look) const {
  const auto found = images_.find(look);
  return found == images_.end() ? nullptr : &found->second;
}

void CuePreviews::refresh(bool force) {
  if (host_.shut_down()) return;
  const auto& model = host_.model();
  const auto& looks = session_looks(model);
  const std::uint64_t media = model.media.generation;
  if (!force && looks == rendered_ && media == media_seen_) return;
  rendered_ = looks;
  media_seen_ = media;
  ++serial_;
  std::erase_if(images_, [&looks](const auto& entry) {
    return std::none_of(looks.begin(), looks.end(), [&entry](const auto& look) { return look.id == entry.first; });
  });
  if (busy_) return;
  if (looks.empty()) {
    images_.clear();
    changed_.send();
    return;
  }
  std::vector<ov_host::Values> sets;
  std::vector<ov_model::session::Id> ids;
  for (const auto& look : looks) {
    sets.push_back(model.saved_look_values(look.id).value_or(model.values));
    ids.push_back(look.id);
  }
  const std::uint64_t serial = serial_;
  auto reply = std::make_shared<Reply>([weak = self_, serial, ids](auto answer) {
    if (auto previews = weak.lock()) previews->answered(serial, ids, std::move(answer));
  });
  auto asked = render_(sets, kThumbWidth, kThumbHeight,
                       [reply](ov_host::HostResult<ov_host::RenderedImages> answer) { reply->answer(std::move(answer)); });
  if (!asked) {
    reply->disarm();
    return;
  }
  busy_ = true;
}

void CuePreviews::answered(std::uint64_t serial, std::vector<ov_model::session::Id> ids,
                           std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply) {
  busy_ = false;
  if (serial != serial_) return refresh(true);
  if (!reply || !*reply) return;
  std::map<ov_model::session::Id, QImage> made;
  const auto& buffers = **reply;
  for (std::size_t i = 0; i < ids.size() && i < buffers.size(); ++i) {
    if (!buffers[i] || buffers[i]->empty()) continue;
    QImage picture;
    if (picture.loadFromData(buffers[i]->data(), int(buffers[i]->size()), "PNG")) made[ids[i]] = std::move(picture);
  }
  images_ = std::move(made);
  changed_.send();
}

void paint_thumbnail(QPainter& painter, const QRectF& area, const QImage* image) {
  if (image && !image->isNull()) {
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
