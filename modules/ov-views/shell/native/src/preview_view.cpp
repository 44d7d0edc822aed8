// The preview widget behind the toolkit view functions. The engine calls
// them on the UI thread; the widget holds the last finished picture and
// paints it over the surround colour, letting the pointer through to the
// deck beneath it.
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "orvelune/ov_capi.h"
#include "ov_views/native/surface.h"

namespace ov_views::native {
namespace {

class PreviewView final : public QWidget {
 public:
  PreviewView() {
    setObjectName("preview");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

  void place(QWidget* superview, QWidget* sibling_above) {
    if (superview_) superview_->removeEventFilter(this);
    setParent(superview);
    superview_ = superview;
    superview->installEventFilter(this);
    setGeometry(superview->rect());
    if (sibling_above != nullptr) stackUnder(sibling_above);
    show();
    watch(window());
  }

  void take_out() {
    if (superview_) superview_->removeEventFilter(this);
    superview_ = nullptr;
    hide();
    setParent(nullptr);
    watch(nullptr);
  }

  // The view lies under the whole window, so a plain update() would repaint
  // every view above it: only where the picture was and is now changes.
  void set_frame(ov_rect frame, double scale) {
    const QRectF placed(frame.x, frame.y, frame.width, frame.height);
    if (placed == frame_ && scale == scale_) return;
    update(picture_rect());
    frame_ = placed;
    scale_ = scale;
    update(picture_rect());
  }
  void set_hidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    update(picture_rect());
  }
  void set_surround(double red, double green, double blue) {
    const QColor surround = QColor::fromRgbF(float(red), float(green), float(blue));
    if (surround == surround_) return;
    surround_ = surround;
    update();
  }
  void present(const ov_preview_picture& picture) {
    // The last picture's pixels are written over: a new image each time
    // would be a megabyte allocated and freed per picture.
    const QSize size(int(picture.width), int(picture.height));
    if (picture_.size() != size) picture_ = QImage(size, QImage::Format_RGB32);
    for (std::uint32_t row = 0; row < picture.height; ++row)
      std::memcpy(picture_.scanLine(int(row)), picture.bgra + row * picture.bytes_per_row, picture.width * 4u);
    update(picture_rect());
  }
  void set_watcher(ov_window_changed_fn changed, void* context) {
    changed_ = changed;
    context_ = context;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), surround_);
    if (hidden_ || picture_.isNull() || frame_.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown_rect(), picture_);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == superview_ && event->type() == QEvent::Resize) setGeometry(superview_->rect());
    if (watched == watched_window_) {
      switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
          if (changed_ != nullptr) changed_(context_);
          break;
        default:
          break;
      }
    }
    return false;
  }

 private:
  QRect picture_rect() const { return frame_.toAlignedRect(); }

  // The frame changes at once; the engine's picture for it comes later (a
  // full-screen one takes a second on a software device). Until then the
  // picture drawn for the frame before keeps its own shape, centred, rather
  // than stretched into one of another shape.
  QRectF shown_rect() const {
    const double picture = double(picture_.width()) / picture_.height();
    const double frame = frame_.width() / frame_.height();
    if (std::abs(picture / frame - 1) < 0.01) return frame_;
    QSizeF fitted = frame_.size();
    if (picture > frame) {
      fitted.setHeight(fitted.width() / picture);
    } else {
      fitted.setWidth(fitted.height() * picture);
    }
    return QRectF(frame_.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
  }

  void watch(QWidget* window) {
    if (watched_window_ == window) return;
    if (watched_window_ && watched_window_ != superview_) watched_window_->removeEventFilter(this);
    watched_window_ = window;
    if (window != nullptr && window != superview_) window->installEventFilter(this);
  }

  QPointer<QWidget> superview_;
  QPointer<QWidget> watched_window_;
  QImage picture_;
  QRectF frame_;
  double scale_ = 1;
  QColor surround_ = Qt::black;
  bool hidden_ = false;
  ov_window_changed_fn changed_ = nullptr;
  void* context_ = nullptr;
};

QWidget* widget(void* view) { return static_cast<QWidget*>(view); }
PreviewView* preview(void* view) { return static_cast<PreviewView*>(view); }

}  // namespace

const ov_view_ops& widget_view_ops() {
  static const ov_view_ops ops{
      sizeof(ov_view_ops),
      0,
      [](void* view) -> void* { return widget(view)->parentWidget(); },
      [](void* view) -> std::uint32_t {
        const QWidget* window = widget(view)->window();
        std::uint32_t state = OV_WINDOW_PRESENT;
        if (window->isVisible() && !window->isMinimized()) state |= OV_WINDOW_VISIBLE;
        return state;
      },
      [](void* from, void* to, ov_rect rect) {
        const QPointF origin = widget(to)->mapFromGlobal(widget(from)->mapToGlobal(QPointF(rect.x, rect.y)));
        return ov_rect{origin.x(), origin.y(), rect.width, rect.height};
      },
      [](void*) -> void* { return new PreviewView; },
      [](void* view, void* superview, void* sibling_above) {
        preview(view)->place(widget(superview), widget(sibling_above));
      },
      [](void* view) { preview(view)->take_out(); },
      [](void* view, ov_rect frame, double scale) { preview(view)->set_frame(frame, scale); },
      [](void* view, std::uint8_t hidden) { preview(view)->set_hidden(hidden != 0); },
      [](void* view, double red, double green, double blue) { preview(view)->set_surround(red, green, blue); },
      [](void* view, const ov_preview_picture* picture) { preview(view)->present(*picture); },
      [](void* view, ov_window_changed_fn changed, void* context) { preview(view)->set_watcher(changed, context); },
      [](void* view) { delete preview(view); },
  };
  return ops;
}

ov_core::Result<ov_host::PlatformSurface, ov_host::HostError> surface(QWidget* view) {
  using ov_host::HostError;
  using ov_host::HostErrorKind;
  if (view == nullptr) return ov_core::err(HostError{HostErrorKind::Unsupported, "the underlying handle is not available"});
  QWidget* parent = view->parentWidget();
  if (parent == nullptr) return ov_core::err(HostError{HostErrorKind::Internal, "the interface's view has no parent"});
  return ov_host::PlatformSurface(ov_host::ToolkitSurface{&widget_view_ops(), parent, view});
}

}  // namespace ov_views::native
