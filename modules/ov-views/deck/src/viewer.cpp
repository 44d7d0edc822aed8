// The picture-only window's deck: the picture area alone over the whole
// window, in the colour and opacity its preferences ask for.
#include <QVBoxLayout>

#include "deck_children.h"
#include "deck_report.h"
#include "ov_model/model/model.h"
#include "ov_prefs/prefs.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/files/modal_layer.h"
#include "ov_views/shell/shell_window.h"
#include "picture_area.h"

namespace ov_views::shell {

namespace {

using ov_prefs::Key;

// The viewer's background: the low 24 bits of a stored integer, else black.
QColor viewer_background(ov_prefs::Prefs& prefs) {
  const auto stored = prefs.get(Key::viewerBackgroundRGB);
  if (!stored || !*stored) return Qt::black;
  const auto* rgb = (*stored)->get_if<std::int64_t>();
  return rgb ? QColor::fromRgb(QRgb(std::uint32_t(*rgb) & 0xFFFFFF)) : QColor(Qt::black);
}

bool capture_compatible(ov_prefs::Prefs& prefs) {
  const auto stored = prefs.get(Key::viewerCaptureCompatibility);
  if (!stored || !*stored) return false;
  const bool* flag = (*stored)->get_if<bool>();
  return flag && *flag;
}

}  // namespace

void Deck::build_viewer() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  picture_ = new monitor::PictureArea(*this, this);
  column->addWidget(picture_);
}

void Deck::render_viewer() {
  if (window_) {
    if (window_->windowTitle() != QLatin1String("Orvelune Picture Only"))
      window_->setWindowTitle(QStringLiteral("Orvelune Picture Only"));
    QPalette background = window_->palette();
    const QColor colour = viewer_background(*model_host_->prefs());
    if (background.color(QPalette::Window) != colour) {
      background.setColor(QPalette::Window, colour);
      window_->setPalette(background);
    }
    // A capture program reads a window that is not quite opaque.
    const double opacity = capture_compatible(*model_host_->prefs()) ? 0.99 : 1.0;
    if (window_->windowOpacity() != opacity) window_->setWindowOpacity(opacity);
  }
  if (auto surround = model_host_->update_preview_surround(true); !surround)
    deck_detail::report("viewer surround", surround.error().message);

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
