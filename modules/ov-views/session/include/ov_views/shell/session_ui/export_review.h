// The deck's export key and the export review: the key tells what an export
// of the current media gives and asks the deck for one; the review is the
// sheet that shows what a movie export will contain, lets the user pick the
// format, and hands over to the movie save panel. The review holds the model
// host's modal while shown, and the host keeps its presentation pending until
// the panel answers, so that an answer for another movie or session is
// dropped.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/element_scope.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_event.h"

namespace ov_model::model {
class Model;
struct ExportSummary;
}  // namespace ov_model::model
namespace ov_ui::deck::keys {
class Key;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::session_ui {

// "Save Frame", "Export Timeline", "Export Movie", or "Rendering" while an
// export runs.
std::string export_label(const ov_model::model::Model& model);
// Why the export may not look like the preview; none when it will.
std::optional<std::string> export_warning(const ov_model::model::ExportSummary& summary);
// The save panel's name: the media file's stem and "_orvelune".
std::string default_movie_name(const std::optional<std::string>& media_path);
// The save panel's message: delivery, treatment, the warning and the note on
// continuous feedback, one per line.
std::string movie_panel_message(const ov_model::model::Model& model);

class ExportButton final : public QWidget {
 public:
  explicit ExportButton(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  ~ExportButton() override;

 private:
  void render();
  std::shared_ptr<model_host::ModelHost> host_;
  ov_ui::deck::keys::Key* key_;
  ov_ui::Subscription subscription_;
};

struct MovieFormat {
  double loop_seam = 0;
  double warm_up = 0;
  std::uint32_t codec = 0;
};

class ExportReview final : public QWidget {
 public:
  explicit ExportReview(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  // Ends the modal and the pending presentation it still holds.
  ~ExportReview() override;

  // Shows the sheet over `window` unless it is shown, the host has shut
  // down or another dialog is up; true when shown.
  bool present(QWidget* window);
  // Closes the sheet and opens the movie save panel.
  void choose();
  // Closes the sheet and gives the focus back.
  void cancel();
  // Closes the sheet.
  void dismiss();

  bool presented() const { return presented_; }
  // The export presentation the sheet or its save panel holds.
  const std::optional<model_host::MovieExportPresentation>& presentation() const { return presentation_; }
  const MovieFormat& format() const { return format_; }

 private:
  void render();
  void play_press() const;

  std::shared_ptr<model_host::ModelHost> host_;
  QPointer<QWidget> previous_focus_;
  QPointer<QWidget> modal_window_;  // the window whose modal the sheet holds
  std::optional<model_host::MovieExportPresentation> presentation_;
  MovieFormat format_;
  bool presented_ = false;
  ov_ui::ElementScope scope_;
  ov_ui::Subscription subscription_;
  std::vector<ov_ui::Subscription> listeners_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::session_ui
