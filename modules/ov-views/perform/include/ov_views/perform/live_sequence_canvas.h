// The live sequence canvas as a widget: turns pointer, key, wheel and drag
// events into the canvas's behaviour and paints its layout.
#pragma once
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/update.h"
#include "ov_ui/tasks.h"
#include "ov_views/perform/sequence_canvas.h"

namespace ov_ui {
class ElementScope;
}
class QMimeData;

namespace ov_views::shell::perform::preview {
class CuePreviews;
}

namespace ov_views::shell::perform::sequence {

// The MIME type of a look drag inside the application; its data is the key.
inline constexpr const char* kLookDragMime = "application/x-orvelune-look";

class LiveSequenceCanvas : public QWidget {
 public:
  LiveSequenceCanvas(model_host::ModelHost& host, Services services, QWidget* parent = nullptr);
  ~LiveSequenceCanvas() override;

  SequenceCanvas& behaviour() { return canvas_; }
  // "Selected step actions": the step menu as the last right press left it.
  bool step_menu_open() const { return canvas_.menu_open(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void sync_bounds();

  void render_menu();
  // The steps' elements, where their cards are painted; then the paint.
  void render_steps();
  void changed();

  model_host::ModelHost& host_;
  SequenceCanvas canvas_;
  // The steps' pictures, from the cache the library and the finder share.
  std::shared_ptr<preview::CuePreviews> previews_;
  ov_ui::Subscription previews_changed_;
  std::unique_ptr<ov_ui::ElementScope> menu_scope_;
  std::unique_ptr<ov_ui::ElementScope> steps_scope_;
  QPointF menu_at_;
  ov_ui::Subscription observation_;
  ov_ui::Task tick_;
};

// The key a dragged MIME payload carries, when the canvas takes it.
std::optional<std::string> dragged_look(const QMimeData& data);

}  // namespace ov_views::shell::perform::sequence
