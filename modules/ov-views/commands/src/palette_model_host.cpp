/*
 * Connects the command palette to a model host. The adapter class forwards the palette's reads,
 * intents, feedback and change notices to the host, and a separate pair of functions serves look
 * thumbnails from the host's cache. Both keep a reference to the host, not a share in it, so the
 * host must outlive whatever is returned here.
 */
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/model_host/thumbnail_cache.h"
#include "ov_views/shell/command_palette/command_palette.h"

namespace ov_views::shell::command_palette {
namespace {

class ModelHostPalette final : public PaletteHost {
 public:
  explicit ModelHostPalette(model_host::ModelHost& host) : host_(host) {}
  const ov_model::model::Model& model() const override { return host_.model(); }
  void dispatch(ov_model::Intent intent) override { (void)host_.dispatch_system(std::move(intent)); }
  void detent() override {
    // No feedback while a modal is up.
    if (host_.modal_up()) return;
    host_.play_control_feedback(4);
  }
  // The event itself is dropped: the listener learns that something changed, not what.
  ov_ui::Subscription subscribe(std::function<void()> changed) override {
    return host_.subscribe([changed = std::move(changed)](const model_host::ModelEvent&) { changed(); });
  }

 private:
  model_host::ModelHost& host_;
};

}  // namespace

std::shared_ptr<PaletteHost> palette_host(model_host::ModelHost& host) {
  return std::make_shared<ModelHostPalette>(host);
}

LookThumbnails look_thumbnails(model_host::ModelHost& host) {
  auto cache = model_host::ThumbnailCache::of(host);
  LookThumbnails thumbnails;
  // Looks up the values by id at each call, so an edited look is drawn from its present values. An
  // unknown id gives nothing and asks for nothing.
  thumbnails.thumbnail = [cache, &host](const std::string& look_id) -> std::optional<QImage> {
    for (const auto& look : host.model().looks) {
      if (look.id != look_id) continue;
      if (const QImage* picture = cache->image(look.values)) return *picture;
      // A miss requests the picture and returns at once without it; a later call finds it when the
      // cache has it.
      cache->want(look.values, model_host::ThumbnailCache::Urgency::Now);
      return std::nullopt;
    }
    return std::nullopt;
  };
  thumbnails.observe = [cache](std::function<void()> changed) { return cache->observe(std::move(changed)); };
  return thumbnails;
}

}  // namespace ov_views::shell::command_palette
