#include "ov_ui/popover/popover.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/popover/actions.h"

namespace ov_ui::popover {
namespace {

using deck::paint::hsla;

struct Look {
  int padding;
  double radius;
  SurfaceColors colors;
};

Look look(PopoverStyle style) {
  const SurfaceColors panel = panel_surface(deck::is_dark(deck::Theme::current()));
  switch (style) {
    case PopoverStyle::Smoked: {
      const QColor glass = hsla(0.63725, 0.06883, 0.1235);
      return {14, 8, {glass, glass, hsla(0, 0, 1, 0.12), hsla(0.58333, 0.11111, 0.91)}};
    }
    case PopoverStyle::Compact: return {10, 3, panel};
    case PopoverStyle::Panel: return {14, 3, panel};
  }
  return {14, 3, panel};
}

}  // namespace

void cycle_focus_within(QWidget* container, bool forward) {
  // Only the popover's own fields take the focus on the way: a screen
  // reader hears each one that does.
  if (move_focus(container, forward)) return;
  if (!container->window()->focusWidget()) container->setFocus(Qt::OtherFocusReason);
}

// The content, which scrolls when the popover is given less height than it
// asks for; otherwise it is exactly as large as its content.
class Popover::ContentArea final : public QScrollArea {
 public:
  explicit ContentArea(QWidget* parent) : QScrollArea(parent), inner_(new QWidget), rows_(new QVBoxLayout(inner_)) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    setWidget(inner_);
    // A scroll area hears nothing of its content's new size: pass it on, so
    // that the panel's layout, and the panel's placing, take it.
    inner_->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
    // The panel's surface shows through.
    for (QWidget* layer : {static_cast<QWidget*>(this), viewport(), inner_}) layer->setAutoFillBackground(false);
    // A field reached with Tab comes into view.
    focus_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && inner_->isAncestorOf(now)) ensureWidgetVisible(now, 0, 8);
    });
  }
  ~ContentArea() override { disconnect(focus_); }

  QWidget* inner() const { return inner_; }
  QVBoxLayout* rows() const { return rows_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool bar_shown_or_hidden =
        watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    if ((watched == inner_ && event->type() == QEvent::LayoutRequest) || bar_shown_or_hidden) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }

  QSize sizeHint() const override { return inner_->sizeHint(); }
  QSize minimumSizeHint() const override { return {inner_->minimumSizeHint().width(), 0}; }
  bool hasHeightForWidth() const override { return inner_->hasHeightForWidth(); }
  // While the scroll bar shows, the content is narrower by it and its lines
  // may wrap: asking for the height they need there lets the bar go, and
  // without it the content asks for its own width's height again. Asking
  // for the full width's alone, the bar would stay for the wrapped line.
  int heightForWidth(int width) const override {
    const QScrollBar* bar = verticalScrollBar();
    return inner_->heightForWidth(bar->isVisible() ? width - bar->sizeHint().width() : width);
  }

 private:
  QWidget* inner_;
  QVBoxLayout* rows_;
  QMetaObject::Connection focus_;
};

Popover::Popover(QWidget* parent)
    : OverlayElement(parent, new OverlayPanel),
      frame_(new QVBoxLayout(&panel())),
      area_(new ContentArea(&panel())),
      content_(area_->inner(), area_->rows()) {
  frame_->setSpacing(0);
  frame_->setSizeConstraint(QLayout::SetNoConstraint);
  frame_->addWidget(area_);
  set_key_context(&panel(), "OvPopover");
  set_tab_stop(&panel(), false);
  listeners_.push_back(on_action<DismissPopover>(
      &panel(), [this](const DismissPopover&, DispatchContext&) { dismiss_and_report(); }));
}

Popover::~Popover() = default;

void Popover::set(Props props) {
  props_ = std::move(props);
  OverlayPanel& container = panel();

  const Look style = look(props_.style);
  container.set_surface(style.colors, style.radius);
  frame_->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
  container.setFocusPolicy(props_.takes_focus ? Qt::ClickFocus : Qt::NoFocus);
  listeners_.resize(1);
  if (props_.takes_focus) {
    listeners_.push_back(on_action<FocusNext>(
        &container, [&container](const FocusNext&, DispatchContext&) { cycle_focus_within(&container, true); }));
    listeners_.push_back(on_action<FocusPrevious>(
        &container, [&container](const FocusPrevious&, DispatchContext&) { cycle_focus_within(&container, false); }));
  }

  content_.begin();
  if (props_.content) props_.content(content_);
  content_.end();

  a11y::render_anew(container);
  a11y::A11yNode node;
  node.role = a11y::Role::Dialog;
  node.label = props_.title.toStdString();
  node.apply(container, props_.id);

  Presentation presentation;
  presentation.priority = kPopoverPriority;
  presentation.shielded = props_.dismiss_on_outside_click;
  if (props_.dismiss_on_outside_click) presentation.on_shield_press = [this] { dismiss_and_report(); };
  presentation.anchor = props_.anchor;
  presentation.top = props_.top;
  presentation.on_screen = props_.on_screen;
  if (props_.style == PopoverStyle::Compact) presentation.width = kCompactWidth;
  else if (props_.width) presentation.width = int(std::lround(*props_.width));
  present(std::move(presentation), props_.takes_focus);

  if (const auto& state = this->state()) {
    const auto dismissed = [on_event = props_.on_event] {
      if (on_event) on_event(PopoverEvent::Dismissed);
    };
    state->set_changed([this, dismissed] { this->state()->sync(props_.open, dismissed); });
    state->sync(props_.open, dismissed);
  }
}

void Popover::closed_from_outside() { dismiss_and_report(); }

void Popover::dismiss_and_report() {
  if (!dismiss_overlay()) return;
  if (const auto on_event = props_.on_event) on_event(PopoverEvent::Dismissed);
}

}  // namespace ov_ui::popover
