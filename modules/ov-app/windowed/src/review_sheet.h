// The export review as the deck places it: the session module's sheet on a
// faceplate, told to present itself over the deck's window, with the deck
// told whenever it opens or closes, also by its own keys.
#pragma once

#include <QWidget>
#include <memory>

#include "ov_ui/update.h"
#include "ov_views/shell/deck_parts.h"

namespace ov_ui::deck::surfaces {
class Faceplate;
}
namespace ov_views::shell::session_ui {
class ExportReview;
}

namespace ov_app {

class ReviewSheet final : public QWidget, public ov_views::shell::ExportReviewPart {
 public:
  ReviewSheet(std::shared_ptr<ov_views::model_host::ModelHost> host, QWidget* parent);
  ~ReviewSheet() override;

  bool is_open() const override;
  std::optional<ov_views::model_host::MovieExportPresentation> grant() const override;
  void present() override;
  void dismiss() override;
  ov_ui::Subscription observe(std::function<void()> changed) override;

  ov_views::shell::session_ui::ExportReview& review() const { return *review_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync();

  ov_ui::deck::surfaces::Faceplate* plate_;
  ov_views::shell::session_ui::ExportReview* review_;
  bool open_ = false;
  ov_ui::EventEmitter<> changed_;
  ov_ui::Subscription subscription_;
};

}  // namespace ov_app
