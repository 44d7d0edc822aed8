// A chosen look's or an opened file's first picture: the status strip says
// it is on its way until the preview shows it (a heavy look's kernels can
// take seconds to build on a busy machine), and says once if it had to be
// drawn smaller.
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

constexpr const char* kDrawnSmaller = "Less detail to save memory";

}  // namespace

void Model::await_look_picture() {
  drawn_smaller_told = false;
  // Values the host already showed bring no new picture to wait for.
  const bool picture = media.kind != ov_host::MediaKind::None || sources.live.live;
  if (picture && preview_push_changed) {
    status.picture_on_its_way = true;
    status.told_before_picture = status.status;
  }
}

void Model::await_media_picture() {
  status.picture_on_its_way = true;
  status.told_before_picture = status.status;
  awaited_media = media.generation;
}

void Model::look_picture_shown(const ov_host::event::FrameTimed& frame) {
  // A picture of values set before the latest ones is not the look's.
  if (!frame.latest) return;
  // Until the opened file's first picture is there, a frame is of the media
  // it replaced (a movie that played on), unless a live source took over.
  if (awaited_media && *awaited_media == media.generation && shown_media != *awaited_media && !sources.live.live)
    return;
  awaited_media.reset();
  status.picture_on_its_way = false;
  status.told_before_picture.reset();
  if (frame.drawn_smaller && !drawn_smaller_told) {
    drawn_smaller_told = true;
    status.status = kDrawnSmaller;
  }
}

}  // namespace ov_model::model
