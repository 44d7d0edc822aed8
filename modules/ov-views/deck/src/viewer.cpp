// The picture-only window's deck: the picture area alone over the whole
// window, in the colour and opacity its preferences ask for.
#include <QVBoxLayout>

#include "deck_children.h"
#include "deck_report.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/files/modal_layer.h"
#include "ov_views/shell/monitor/viewer.h"
#include "ov_views/shell/shell_window.h"
#include "picture_area.h"

namespace ov_views::shell {

void Deck::build_viewer() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  picture_ = new monitor::PictureArea(*this, this);
  column->addWidget(picture_);
}

void Deck::render_viewer() {
  namespace viewer = monitor::viewer;
  // The window was configured when it opened; a failure now changes nothing.
  if (window_) (void)viewer::configure_viewer(*window_, *model_host_);
  if (auto surround = model_host_->update_preview_surround(true); !surround)
    deck_detail::report("viewer surround", surround.error().message);
  if (window_) {
    auto& prefs = *model_host_->prefs();
    viewer::appearance(*window_, viewer::viewer_background(prefs), viewer::capture_compatible(prefs));
  }

  const monitor::PictureProps picture = picture_props();
  drawn_elsewhere_ = picture.picture_elsewhere;
  picture_->set(picture);
  const bool is_blocked = blocked();
  render_preview_menu(preview_menu_at_.has_value() && !model_host_->modal_up());
  if (!modal_scope_) modal_scope_ = std::make_unique<ov_ui::ElementScope>(this);
  modal_scope_->begin();
  if (is_blocked) modal_scope_->child<files::ModalLayer>("library/save-modal", this).raise();
  modal_scope_->end();
}

}  // namespace ov_views::shell
