#include "review_sheet.h"

#include <QVBoxLayout>

#include "ov_ui/deck/surfaces.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/session_ui/export_review.h"

namespace ov_app {

namespace {

// The deck's sheet container centres the sheet at the size it has.
constexpr int kSheetWidth = 520;

}  // namespace

ReviewSheet::ReviewSheet(std::shared_ptr<ov_views::model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent), plate_(new ov_ui::deck::surfaces::Faceplate(this)), review_(nullptr) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(plate_);
  auto* inside = new QVBoxLayout(plate_);
  inside->setContentsMargins(0, 0, 0, 0);
  review_ = new ov_views::shell::session_ui::ExportReview(host, plate_);
  inside->addWidget(review_);
  // The review closes itself on Enter and Escape; the modal it gives back
  // is a model event.
  subscription_ = host->subscribe([this](const ov_views::model_host::ModelEvent&) { sync(); });
}

ReviewSheet::~ReviewSheet() = default;

bool ReviewSheet::is_open() const { return review_->presented(); }

std::optional<ov_views::model_host::MovieExportPresentation> ReviewSheet::grant() const {
  if (!review_->presented()) return std::nullopt;
  return review_->presentation();
}

void ReviewSheet::present() {
  review_->present(window());
  sync();
}

void ReviewSheet::dismiss() {
  review_->dismiss();
  sync();
}

ov_ui::Subscription ReviewSheet::observe(std::function<void()> changed) { return changed_.subscribe(std::move(changed)); }

// The deck shows the sheet in a render after the review asked for the focus,
// which a hidden widget cannot take: Enter and Escape need it.
void ReviewSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The review draws its text on the plate of the finish in force.
  plate_->set();
  QLayout* column = layout();
  column->activate();
  resize(kSheetWidth, column->hasHeightForWidth() ? column->totalHeightForWidth(kSheetWidth) : sizeHint().height());
  if (review_->presented()) review_->setFocus(Qt::OtherFocusReason);
}

void ReviewSheet::sync() {
  if (review_->presented() == open_) return;
  open_ = review_->presented();
  changed_.send();
}

}  // namespace ov_app
