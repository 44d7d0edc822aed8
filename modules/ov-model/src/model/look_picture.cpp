// A chosen look's first picture: the status strip says it is on its way
// until the preview shows it (a heavy look's kernels can take seconds to
// build on a busy machine), and says once if it had to be drawn smaller.
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

constexpr const char* kDrawnSmaller = "Less detail to save memory";

}  // namespace

void Model::await_look_picture() {
  drawn_smaller_told = false;
  // Values the host already showed bring no new picture to wait for.
  const bool picture = media.kind != ov_host::MediaKind::None || sources.live.live;
  if (picture && preview_push_changed) status.picture_on_its_way = true;
}

void Model::look_picture_shown(const ov_host::event::FrameTimed& frame) {
  // A picture of values set before the latest ones is not the look's.
  if (!frame.latest) return;
  status.picture_on_its_way = false;
  if (frame.drawn_smaller && !drawn_smaller_told) {
    drawn_smaller_told = true;
    status.status = kDrawnSmaller;
  }
}

}  // namespace ov_model::model
