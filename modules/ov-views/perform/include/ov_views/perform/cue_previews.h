// One rendered picture per session look, for the views that show them. It
// renders all session looks again when they or the loaded media change, one
// request at a time; changes made while a render runs are picked up when it
// returns.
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

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform::preview {

inline constexpr std::uint32_t kThumbWidth = 240;
inline constexpr std::uint32_t kThumbHeight = 144;

class CuePreviews {
 public:
  // How the pictures are asked for; the model host's by default.
  using Render = std::function<ov_host::HostResult<void>(std::span<const ov_host::Values>, std::uint32_t,
                                                         std::uint32_t, ov_host::RenderedImagesDone)>;
  static std::shared_ptr<CuePreviews> create(model_host::ModelHost& host, Render render = {});
  ~CuePreviews();

  void refresh(bool force);
  // None when no picture came back for the look (yet).
  const QImage* image(const ov_model::session::Id& look) const;
  bool busy() const { return busy_; }
  std::uint64_t serial() const { return serial_; }
  // `changed` runs after the pictures were replaced.
  ov_ui::Subscription observe(std::function<void()> changed);

 private:
  CuePreviews(model_host::ModelHost& host, Render render);
  void answered(std::uint64_t serial, std::vector<ov_model::session::Id> ids,
                std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply);

  model_host::ModelHost& host_;
  Render render_;
  std::weak_ptr<CuePreviews> self_;
  std::vector<ov_model::session::Cue> rendered_;
  std::map<ov_model::session::Id, QImage> images_;
  std::uint64_t media_seen_ = ~std::uint64_t(0);
  std::uint64_t serial_ = 0;
  bool busy_ = false;
  ov_ui::EventEmitter<> changed_;
  ov_ui::Subscription subscription_;
};

// The picture covering `area` (cropped to keep its proportions), or the
// "LOOK" placeholder when there is none.
void paint_thumbnail(class QPainter& painter, const class QRectF& area, const QImage* image);

}  // namespace ov_views::shell::perform::preview
