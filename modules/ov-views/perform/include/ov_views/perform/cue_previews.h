// One rendered picture per session look, for the views that show them, from
// the thumbnail cache every view of the model host shares: a session look
// that shows a library look unchanged is the library's picture. It asks for
// them again when the looks or the loaded media change.
#pragma once
#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ov_host/host.h"
#include "ov_model/session/records.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/thumbnail_cache.h"

namespace ov_views::shell::perform::preview {

class CuePreviews {
 public:
  // A cache of its own rendering through `render` when given, else the
  // model host's shared cache.
  using Render = model_host::ThumbnailCache::Render;
  static std::shared_ptr<CuePreviews> create(model_host::ModelHost& host, Render render = {});
  ~CuePreviews();

  void refresh(bool force);
  // None while the look's picture is waiting, or when none came back.
  const QImage* image(const ov_model::session::Id& look) const;
  bool waiting(const ov_model::session::Id& look) const;
  // Advances each time the session looks changed.
  std::uint64_t serial() const { return serial_; }
  const model_host::ThumbnailCache& cache() const { return *cache_; }
  // `changed` runs after pictures arrived or the looks changed.
  ov_ui::Subscription observe(std::function<void()> changed);

 private:
  CuePreviews(model_host::ModelHost& host, std::shared_ptr<model_host::ThumbnailCache> cache);

  model_host::ModelHost& host_;
  std::shared_ptr<model_host::ThumbnailCache> cache_;
  std::vector<ov_model::session::Cue> rendered_;
  std::map<ov_model::session::Id, ov_host::Values> values_;
  std::uint64_t media_seen_ = ~std::uint64_t(0);
  std::uint64_t serial_ = 0;
  ov_ui::EventEmitter<> changed_;
  std::vector<ov_ui::Subscription> subscriptions_;
};

// The picture covering `area` (cropped to keep its proportions), or the
// "LOOK" placeholder when there is none.
void paint_thumbnail(class QPainter& painter, const class QRectF& area, const QImage* image);

}  // namespace ov_views::shell::perform::preview
