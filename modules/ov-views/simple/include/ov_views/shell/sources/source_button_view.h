// The deck header's "Input" key with the source picker it opens, and the
// Record Output key. Both render from the model on every model event.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui/update.h"
#include "ov_views/shell/deck_parts.h"
#include "ov_views/shell/sources/source_button.h"

namespace ov_ui {
class ElementScope;
}
namespace ov_ui::deck::keys {
class Key;
}

namespace ov_views::shell::sources {

// "source/button-root".
class SourceButtonView final : public QWidget, public DeckPart {
 public:
  SourceButtonView(std::shared_ptr<model_host::ModelHost> model_host, OpenPanel open_panel = platform_open_panel(),
                   QWidget* parent = nullptr);
  ~SourceButtonView() override;

  // The idle card's live key asks for the picker the Input key opens.
  void present_source_picker() override { button_->present(LiveSlot::A); }

  SourceButton& button() { return *button_; }
  void render();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void store_anchor();

  std::shared_ptr<model_host::ModelHost> model_host_;
  std::shared_ptr<SourceButton> button_;
  QWidget* help_;
  ov_ui::deck::keys::Key* key_;
  std::optional<QRectF> anchor_;
  std::unique_ptr<ov_ui::ElementScope> overlay_;
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
};

// "source/record-help" around "header/record-output".
class RecordingKeyView final : public QWidget {
 public:
  explicit RecordingKeyView(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent = nullptr);
  void render();

 private:
  std::shared_ptr<model_host::ModelHost> model_host_;
  ov_ui::deck::keys::Key* key_;
  ov_ui::Subscription subscription_;
};

}  // namespace ov_views::shell::sources
