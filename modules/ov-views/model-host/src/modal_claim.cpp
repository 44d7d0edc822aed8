#include "ov_views/model_host/modal_claim.h"

#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

ModalClaim::ModalClaim(const std::shared_ptr<ModelHost>& host, QWidget* window) : host_(host) {
  if (!host || window == nullptr) return;
  auto* owner = new QWidget(window);
  owner->setObjectName("modal-claim");
  owner->hide();
  // In an update, so that the views have let go of the focus before the
  // prompt takes it.
  if (ov_ui::update([&] { return host->claim_modal(owner, modal::Dialog{}); })) {
    owner_ = owner;
  } else {
    delete owner;
  }
}

ModalClaim::~ModalClaim() { release(); }

void ModalClaim::release() {
  QWidget* owner = owner_.data();
  owner_.clear();
  if (owner == nullptr) return;
  if (auto host = host_.lock()) ov_ui::update([&] { host->release_modal(owner); });
  owner->deleteLater();
}

}  // namespace ov_views::model_host
