#include "ov_views/model_host/modal_claim.h"

#include <variant>

#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

ModalClaim::ModalClaim(const std::shared_ptr<ModelHost>& host, QWidget* window, ModalKind kind)
    : host_(host), kind_(std::move(kind)) {
  if (!host || window == nullptr) return;
  // The host lets the window it holds for an in-place prompt go on taking
  // input; a dialog's window is held by a stand-in, as the dialog is.
  const bool in_place = !std::holds_alternative<modal::Dialog>(kind_);
  QWidget* owner = in_place ? window->window() : new QWidget(window);
  if (!in_place) {
    owner->setObjectName("modal-claim");
    owner->hide();
  }
  // In an update, so that the views have let go of the focus before the
  // prompt takes it.
  if (ov_ui::update([&] { return host->claim_modal(owner, kind_); })) {
    owner_ = owner;
    own_owner_ = !in_place;
  } else if (!in_place) {
    delete owner;
  }
}

ModalClaim::~ModalClaim() { release(); }

bool ModalClaim::owns() const {
  const auto host = host_.lock();
  return owner_ && host && !host->shut_down() && host->modal_window() == owner_ && host->modal_kind() == kind_;
}

void ModalClaim::release() {
  const bool owned = owns();
  QWidget* owner = owner_.data();
  owner_.clear();
  if (owner == nullptr) return;
  if (auto host = host_.lock(); host && owned) ov_ui::update([&] { host->release_modal(owner); });
  if (own_owner_) owner->deleteLater();
}

}  // namespace ov_views::model_host
