/*
 * Builds the inspector panel and redraws it from ControlsState. The constructor lays out the
 * lasting frame: the resize groove, the top block, the chain list and the detail list. render()
 * then fills these by element id, so widgets are found again from one pass to the next. Input goes
 * the other way: callbacks call into the state, whose notify asks for one render at the end of the
 * update, or marks the panel stale while it is hidden. Callbacks that may outlive the panel hold
 * it through a QPointer, and the destructor silences notify before the menus go.
 */
#include "ov_views/shell/inspector/controls.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QLinearGradient>
#include <cmath>

#include "box.h"
#include "controls_parts.h"
#include "editors/editor_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_ui/text_input/text_input.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/inspector/cells.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/simple/rules.h"
#include "ov_views/shell/theme/theme.h"
#include "panel_parts.h"

namespace ov_views::shell::inspector {

using ov_ui::deck::DeckFont;

// The resize groove along the panel's left edge. Qt keeps sending moves to
// the pressed widget until release, also outside it, so the drag needs no
// window-wide handlers.
class Controls::Groove final : public QWidget {
 public:
  explicit Groove(ControlsState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setFixedWidth(8);
    setCursor(Qt::SizeHorCursor);
    // A screen reader's width, as a drag would leave it.
    set_value_ = ov_ui::a11y::on_set_value(*this, [this](double width) {
      // A NaN is no width and is dropped here; any other number is handed on as it comes.
      if (!std::isnan(width)) state_.set_width(width);
    });
  }
  // Publishes the current width and its limits in steps of 1, so it has to run again after a width
  // change for a screen reader to hear the new value.
  void render() {
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Slider;
    node.label = "Resize inspector";
    node.value = QString::number(state_.width()).toStdString();
    node.range = ov_ui::a11y::A11yRange{double(state_.width()), kMinWidth, kMaxWidth, 1};
    node.apply(*this, "inspector/resize-groove");
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The position is taken in screen coordinates because the groove moves with the panel's edge
    // while it is dragged; a local x would shift under the pointer.
    if (event->button() == Qt::LeftButton) state_.groove_pressed(float(event->globalPosition().x()));
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Without mouse tracking, Qt sends moves while any button is down, so the left button's own
    // state goes along for the drag to be told apart from, say, a right-button move.
    state_.groove_moved(float(event->globalPosition().x()), event->buttons() & Qt::LeftButton);
  }
  void mouseReleaseEvent(QMouseEvent*) override { state_.groove_released(); }

 private:
  ControlsState& state_;
  ov_ui::Subscription set_value_;
};

namespace {

// The density key ("aA") of the compact panel, here too: the controls
// larger or compact, with a target as large as a key's. A click, Enter,
// Space or the accessibility press switches, as the View menu's Larger
// Controls does: Space reaches no other binding from the inspector's keys.
class DensityKey final : public QWidget {
 public:
  DensityKey() : legend_(new ov_ui::deck::DeckText(this)) {
    // Tab reaches the key but a mouse click does not take the focus, so clicking it leaves the
    // keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(24, 24);
    new ov_ui::deck::FocusRing(*this, 3);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(legend_, 0, Qt::AlignCenter);
    ov_ui::set_key_context(this, "OvInspectorKey");
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { press(); });
  }
  // The key keeps no on or off flag of its own: the density comes in with each render, and the
  // same help text serves the tooltip and the accessible description.
  void set(bool comfortable, const QColor& ink) {
    legend_->set({QStringLiteral("aA"), DeckFont{11, 400, 100, false}, ink, 0, 1, std::nullopt});
    const std::string help = simple::density_help(comfortable);
    ov_ui::deck::set_tooltip(*this, QString::fromStdString(help));
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = "Toggle control density";
    node.description = help;
    node.apply(*this, "inspector/density");
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Releasing outside the key cancels the press, as with an ordinary button, and other mouse
    // buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
  }

 private:
  void press() { ov_ui::dispatch_action(this, menus::ToggleLargerControls()); }

  ov_ui::deck::DeckText* legend_;
  ov_ui::Subscription click_;
};

// Drawn over a list's view, following its size and scrolling, and leaves
// the pointer to what lies under it.
class ViewOverlay : public QWidget {
 public:
  // With no parent given, the overlay becomes a child of the scroll area itself. The constructor
  // does not call follow(), since a virtual call made here would not reach a subclass's scrolled()
  // or placement(); a subclass or its creator must make the first call once the object is
  // complete.
  explicit ViewOverlay(QScrollArea& area, QWidget* parent = nullptr)
      : QWidget(parent ? parent : &area), area_(area) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QScrollBar* bar = area.verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { follow(); });
    // The range also changes when the content grows or shrinks without any scrolling, and what the
    // overlay shows depends on it.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { follow(); });
    // Both are watched because the view can change size inside an area that keeps its own.
    area.viewport()->installEventFilter(this);
    area.installEventFilter(this);
  }
  void follow() {
    // scrolled() comes first so that the subclass has its new values before the repaint asked for
    // below; raise() then keeps the overlay above siblings added since.
    scrolled(*area_.verticalScrollBar());
    setGeometry(placement());
    raise();
    update();
  }

 protected:
  virtual void scrolled(const QScrollBar&) {}
  // In the parent's pixels: over the list's view.
  virtual QRect placement() const { return area_.viewport()->geometry(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) follow();
    // The base filter lets the event through, so the list still handles its own resizing and
    // moving.
    return QObject::eventFilter(watched, event);
  }
  QScrollArea& area_;
};

// The chain well's edges shade while keys lie beyond them: the top once the
// list is scrolled down, the bottom while more of it lies below.
class ChainShades final : public ViewOverlay {
 public:
  explicit ChainShades(QScrollArea& area) : ViewOverlay(area) { setObjectName("inspector/chain/shades"); }

 protected:
  void scrolled(const QScrollBar& bar) override {
    // Kept as Qt properties, which paintEvent reads back and which can also be read through a
    // plain QWidget. With a range of 0 to 200, a value of 50 sets both, 0 only the bottom and 200
    // only the top; a list that fits has equal limits and sets neither.
    setProperty("top", bar.value() > bar.minimum());
    setProperty("bottom", bar.value() < bar.maximum());
  }
  void paintEvent(QPaintEvent*) override {
    constexpr int kBand = 14;
    const QColor shade = dark_finish() ? QColor::fromHslF(0.1f, 0.06f, 0.08f, 0.55f)
                                       : QColor::fromHslF(0.1f, 0.06f, 0.45f, 0.35f);
    // The same colour with no opacity, so the gradient fades out without drifting towards another
    // tint.
    QColor clear = shade;
    clear.setAlphaF(0);
    QPainter painter(this);
    if (property("top").toBool()) {
      QLinearGradient down(0, 0, 0, kBand);
      down.setColorAt(0, shade);
      down.setColorAt(1, clear);
      painter.fillRect(QRect(0, 0, width(), kBand), down);
    }
    if (property("bottom").toBool()) {
      // Runs upwards from the lower edge, so the darkest line touches the border and the shade
      // thins out towards the keys.
      QLinearGradient up(0, height(), 0, height() - kBand);
      up.setColorAt(0, shade);
      up.setColorAt(1, clear);
      painter.fillRect(QRect(0, height() - kBand, width(), kBand), up);
    }
  }
};

// A thin indicator at the right edge of a list, instead of a scroll bar
// that would take width from the keys and cells the panel's widths allow
// for; the wheel still scrolls it.
class ScrollIndicator final : public ViewOverlay {
 public:
  // `beside`: in the gap to the right of the list, for a list whose items
  // fill its width, rather than over its right edge.
  ScrollIndicator(QScrollArea& area, bool beside)
      : ViewOverlay(area, beside ? area.parentWidget() : nullptr), beside_(beside) {
    // Takes its name from the area, which must therefore have been named before the indicator is
    // made.
    setObjectName(area.objectName() + "/indicator");
    // The bar is hidden but stays in use: it still holds the value, range and page step that this
    // class paints from, and the wheel still moves it.
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    follow();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QScrollBar* bar = area_.verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    // A list that fits its view has nothing to scroll and gets no thumb; this also keeps the
    // division by the range below from meeting a zero.
    if (range <= 0) return;
    constexpr qreal kThumbWidth = 3;
    // The thumb's share of the height is the page's share of the content. With a height and page
    // of 300 and a range of 600, it is 300 * 300 / 900 = 100 px long, and at value 300 it starts
    // at 200 * 300 / 600 = 100. The minimum of 16 keeps it visible in a very long list.
    const qreal length = std::max<qreal>(16, height() * qreal(bar->pageStep()) / (range + bar->pageStep()));
    // The travel is the height less the thumb, so at the maximum value the thumb's end meets the
    // lower edge whatever its length.
    const qreal top = (height() - length) * (bar->value() - bar->minimum()) / range;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark_finish() ? QColor::fromHslF(0.1f, 0.05f, 0.8f, 0.35f)
                                   : QColor::fromHslF(0.1f, 0.05f, 0.2f, 0.3f));
    painter.drawRoundedRect(QRectF(width() - kThumbWidth - 1, top, kThumbWidth, length), 1.5, 1.5);
  }
  QRect placement() const override {
    if (!beside_) return ViewOverlay::placement();
    // An indicator beside the list is a child of the area's parent, so the view's corner has to be
    // mapped into that widget's coordinates.
    const QRect view(area_.mapTo(parentWidget(), area_.viewport()->geometry().topLeft()), area_.viewport()->size());
    // QRect::right() is the last pixel inside, so adding 2 leaves one pixel free. A view 124 px
    // wide from 0 ends at 123 and the strip covers 125 to 129, inside the body's 8 px gap.
    return {view.right() + 2, view.top(), 5, view.height()};
  }

 private:
  bool beside_;
};

}  // namespace

Controls::Controls(std::shared_ptr<model_host::ModelHost> host, const ov_ui::deck::EditGroup* edit_group,
                   ControlsState::WidthCell width_cell, QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<ControlsState>(std::move(host), std::move(width_cell))),
      parts_(std::make_unique<Parts>()) {
  // A null group is allowed and leaves the default one in place; a given one is copied into the
  // panel's parts.
  if (edit_group) parts_->edit_group = *edit_group;
  setObjectName("inspector");
  ov_ui::deck::deck_font(*this, DeckFont{11, 400, 100, false});
  parts_->face = new ov_ui::deck::surfaces::Faceplate(this);
  // The faceplate is in no layout. It is lowered behind its siblings here, and resizeEvent and
  // render() set its size by hand.
  parts_->face->lower();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  parts_->groove = new Groove(*state_, this);
  row->addWidget(parts_->groove);
  auto* column = new QVBoxLayout();
  column->setContentsMargins(4, 8, 8, 0);
  column->setSpacing(8);
  row->addLayout(column, 1);

  parts_->top = new Box(QBoxLayout::TopToBottom, 8);
  column->addWidget(parts_->top);

  auto* body = new QHBoxLayout();
  body->setSpacing(8);
  column->addLayout(body, 1);
  // Both lists get the same transparent area, so the faceplate shows through, and their content
  // follows the view's width because it can't scroll sideways.
  const auto scroller = [this](const char* id) {
    auto* area = new QScrollArea(this);
    area->setObjectName(id);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->viewport()->setAutoFillBackground(false);
    return area;
  };
  parts_->chain_area = scroller("inspector/chain");
  parts_->chain_area->setFixedWidth(124);
  parts_->chain = new Box(QBoxLayout::TopToBottom, 4);
  parts_->chain->layout().setAlignment(Qt::AlignTop);
  parts_->chain_area->setWidget(parts_->chain);
  (new ChainShades(*parts_->chain_area))->follow();
  body->addWidget(parts_->chain_area);
  parts_->detail_area = scroller("inspector/stages");
  // Its printed boxes pad the cells: the grid's width leaves room for them,
  // none for more.
  parts_->detail = new Box(QBoxLayout::TopToBottom, 12, QMargins(0, 4, 0, 12));
  parts_->detail->layout().setAlignment(Qt::AlignTop);
  parts_->detail_area->setWidget(parts_->detail);
  body->addWidget(parts_->detail_area, 1);
  for (QScrollArea* area : {parts_->chain_area, parts_->detail_area}) {
    area->widget()->setAutoFillBackground(false);
    // The stage keys fill the chain's width; the body's gap after it is free.
    new ScrollIndicator(*area, area == parts_->chain_area);
  }

  // Menus and editor popovers get a scope on the panel itself, apart from the lists, so they are
  // neither clipped nor scrolled by them, and the destructor can drop them ahead of the rest.
  parts_->overlays = std::make_unique<ov_ui::ElementScope>(this);

  // Notifications of one update render once, at its end; a hidden panel
  // (the compact interface) renders when it is shown again.
  parts_->render_request = std::make_unique<ov_ui::RenderRequest>([self = QPointer<Controls>(this)] {
    if (!self) return;
    if (self->isVisible()) self->render();
    else self->parts_->stale = true;
  });
  // The raw pointer is good only while the parts live, which is one reason the destructor clears
  // notify before anything is torn down.
  state_->notify = [request = parts_->render_request.get()] { request->request(); };
  // Scrolling, or a layout that moved the rows, may bring rows not built
  // into view.
  const auto reveal_rows = [self = QPointer<Controls>(this)] {
    if (!self) return;
    // A render is requested only if the rows report this band as stale, so scrolling among rows
    // already built costs no redraw.
    const auto [top, bottom] = row_band(*self->parts_->detail_area, self->height());
    if (self->parts_->rows.stale(top, bottom)) self->parts_->render_request->request();
  };
  QScrollBar* scroll = parts_->detail_area->verticalScrollBar();
  connect(scroll, &QScrollBar::valueChanged, this, reveal_rows);
  connect(scroll, &QScrollBar::rangeChanged, this, reveal_rows);
  state_->scroll_detail_to_top = [self = QPointer<Controls>(this)] {
    if (self) self->parts_->detail_area->verticalScrollBar()->setValue(0);
  };
  // The constructor builds only the frame. Starting stale makes the first showEvent do the first
  // render.
  parts_->stale = true;
}

Controls::~Controls() {
  // An open menu reports its dismissal back into the panel: let the menus go
  // while the panel is whole, and redraw nothing after.
  state_->notify = nullptr;
  parts_->overlays.reset();
}

void Controls::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag is cleared before rendering, so a panel shown again with nothing missed in between is
  // not redrawn.
  if (std::exchange(parts_->stale, false)) render();
}

void Controls::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  parts_->face->setGeometry(rect());
  // The grid's columns follow the width the window leaves the panel.
  if (event->oldSize().width() != width()) parts_->render_request->request();
}

void Controls::finish_interactions() { state_->finish_interactions(); }

// Brings a parameter into reach: it selects the category holding it, then opens the sections that
// list it. A parameter found in no category changes nothing.
void Controls::reveal_control(ParamId param) {
  ControlsState& state = *state_;
  for (const auto& category : state.categories) {
    if (std::find(category.params.begin(), category.params.end(), param) == category.params.end()) continue;
    state.select_stage(category.label);
    for (const auto& layout : state.host().core().schema().stages) {
      // Several schema stages can share one category, so each layout under this label is searched.
      // For a Mask parameter the label is "Screen", and the layouts of Mask and Phosphor are
      // looked at along with Screen's own.
      if (navigation::category_label(layout.stage) != category.label) continue;
      const bool first = layout.stage == category.label;
      // Only a joined stage has its essentials under a section title that may be closed. Those of
      // the stage that gives the category its name need no opening here.
      if (!first && !layout.essentials.empty() &&
          std::find(layout.essentials.begin(), layout.essentials.end(), param.key()) != layout.essentials.end())
        state.set_sections_open(category.label + ":" + navigation::merged_section_title(layout.stage), true);
      // The open state is stored under the category label, a colon and the section title, so this
      // key must be formed the same way wherever sections are opened or closed.
      for (const auto& section : layout.sections)
        if (std::find(section.keys.begin(), section.keys.end(), param.key()) != section.keys.end())
          state.set_sections_open(category.label + ":" + section.title, true);
    }
    // Stops at the first category with the parameter; the selection would otherwise jump on to a
    // later one.
    return;
  }
}

DeckPartFactory deck_part() {
  return [](const DeckPartContext& context) -> QWidget* {
    // The weak pointer keeps this callback from prolonging the life of the shared widths. It gives
    // no width when the cell is gone, holds nothing yet, or holds an inspector width of 0 or less.
    auto laid_out = [widths = std::weak_ptr<std::optional<SideWidths>>(context.side_widths)]() -> std::optional<double> {
      const auto cell = widths.lock();
      if (!cell || !*cell || (*cell)->inspector <= 0) return std::nullopt;
      return (*cell)->inspector;
    };
    // The new panel is handed out as a plain pointer; a parent in the context owns it by Qt's
    // rules, otherwise the caller has to.
    return new Controls(context.model_host, context.edit_group.get(), std::move(laid_out), context.parent);
  };
}

void Controls::render() {
  // Cleared before anything is drawn, because the drawing below sets it again when it shows a
  // modulated control, and the end of this method reads the result.
  state_->modulation_requested = false;
  // Installed by the first render and kept after that, so repeated renders don't stack up key
  // handlers.
  if (!parts_->find_control_watch) watch_find_control();
  state_->grow_comparison();
  parts_->face->setGeometry(rect());
  parts_->face->set();
  parts_->groove->render();
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Controls";
  node.apply(*this, "inspector");

  parts_->top->scope().begin();
  render_header();
  render_search();
  render_comparison_header();
  parts_->top->scope().end();
  render_chain();
  render_detail();
  render_menus();
  // The running flag allows one timer loop at a time: a render made by the loop itself, or by
  // another change during it, does not start a second.
  if (state_->modulation_requested && !parts_->redraw_running) {
    parts_->redraw_running = true;
    schedule_modulation_redraw();
  }
}

// Every 41 ms while a render found a shown control moved by modulation; the
// first tick after a render without one ends the loop.
void Controls::schedule_modulation_redraw() {
  parts_->redraw_task = ov_ui::after(std::chrono::milliseconds(41), [self = QPointer<Controls>(this)] {
    if (!self) return;
    // Takes the answer left by the latest render and clears it. If no modulation was seen, the
    // loop ends and the next render that sees some can start it anew; otherwise it renders and
    // books the next tick.
    if (!std::exchange(self->state_->modulation_requested, false)) {
      self->parts_->redraw_running = false;
      return;
    }
    self->render();
    self->schedule_modulation_redraw();
  });
}

// Handles Ctrl+F ahead of the focused widget. Returning true uses the key up, and false lets it go
// on to whatever else is bound to it.
void Controls::watch_find_control() {
  parts_->find_control_watch = ov_ui::intercept_keys([self = QPointer<Controls>(this)](QWidget* window,
                                                                                       const ov_ui::KeyDown& key) {
    if (!self || window != self->window()) return false;
    const auto& k = key.keystroke;
    // The match is exact: Ctrl+Shift+F or Ctrl+Alt+F passes through untouched.
    if (k.key != "f" || !k.control || k.alt || k.shift || k.meta) return false;
    if (self->state_->simple_mode || self->state_->host().modal_up()) return false;
    QWidget* row = self->parts_->search_row;
    if (!row) return false;
    // Remembered so that a failed attempt can be undone, and held weakly in case the widget goes
    // away while the focus moves.
    const QPointer<QWidget> before = window->focusWidget();
    ov_ui::move_focus(row, true);
    QWidget* now = window->focusWidget();
    // Success means that the focus landed on something inside the row, not on the row itself.
    // Otherwise the earlier focus is put back, or cleared if there was none, and the key is passed
    // on.
    if (now && now != row && row->isAncestorOf(now)) return true;
    if (before) before->setFocus(Qt::OtherFocusReason);
    else if (now) now->clearFocus();
    return false;
  });
}

void Controls::render_header() {
  const Model& model = state_->model();
  const bool dark = dark_finish();
  auto& header = parts_->top->scope().child<Box>("inspector/look-header", QBoxLayout::TopToBottom, 6);
  auto& scope = header.scope();
  scope.begin();
  // A cue on screen takes over the header: its name replaces the current look's, and the note "ON
  // OUTPUT" stands where the save and look action keys would be.
  const auto cue = model.on_screen_cue();
  const std::string owner = cue ? cue->name : model.current_look().name;

  auto& title = scope.child<Box>("inspector/look-header/title", QBoxLayout::LeftToRight, 6);
  title.scope().begin();
  deck_text(title.scope(), "inspector/look-header/caption", "EFFECTS ON OUTPUT", DeckFont{9, 650, 115, false},
            secondary_ink(dark));
  // The name's width is ignored by the layout, so a long one is cut short instead of widening the
  // panel; the stretch set below gives it the space left after the caption.
  deck_text(title.scope(), "inspector/look-header/owner", QString::fromStdString(owner), DeckFont{12, 600, 100, false},
            caption_ink(dark))
      .setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title.scope().end();
  // Index 1 is the owner's name, the second child added, so adding a widget before it would send
  // the stretch to the wrong one.
  title.layout().setStretch(1, 1);

  auto& readouts = scope.child<Box>("inspector/look-header/readouts", QBoxLayout::LeftToRight, 12);
  readouts.scope().begin();
  master_readout(*this, readouts.scope(), "Mix", ov_schema::ParamId::from_key("intensity"), dark);
  master_readout(*this, readouts.scope(), "Strength", ov_schema::ParamId::from_key("lookAmount"), dark);
  readouts.layout().addStretch(1);

  if (cue) {
    auto& note = deck_text(readouts.scope(), "inspector/output-owner", "ON OUTPUT", DeckFont{9, 650, 115, false},
                           secondary_ink(dark));
    ov_ui::a11y::A11yNode a11y;
    a11y.role = ov_ui::a11y::Role::StaticText;
    a11y.label = "EFFECTS ON OUTPUT " + owner;
    a11y.apply(note, "inspector/output-owner");
    ov_ui::deck::set_tooltip(note, 
        "The controls below change the output picture. Selecting a different session look does not change what "
        "they edit.");
  } else {
    // A panel key like the deck's own: a click, Return, Space or a screen
    // reader's press runs the window's command, as its menu item and
    // Ctrl+Shift+S do.
    auto& save = readouts.scope().child<theme::PanelKeyView>("inspector/save-look/help");
    theme::PanelKey save_key;
    save_key.id = "inspector/save-look";
    save_key.label = "Save to Library";
    save_key.dark = dark;
    save_key.compact = true;
    save_key.on_click = [self = QPointer<Controls>(this)] {
      if (!self) return;
      self->state_->play(2);
      // The command is dispatched from the panel, so it takes the same route as the menu item and
      // this key needs no saving code of its own.
      ov_ui::dispatch_action(self, shell::menus::SaveLook());
    };
    save.set(std::move(save_key.help(
        "Save a reusable look to Library \u203a My Looks (Ctrl+Shift+S). Session looks stay separate.")));

    auto& actions = readouts.scope().child<ov_ui::deck::keys::Key>("inspector/look-actions");
    ov_ui::deck::keys::Key::Props key;
    key.id = "inspector/look-actions";
    key.accessible_label = QStringLiteral("Output look actions");
    key.help = QStringLiteral(
        "Choose a starting look or go back to its settings. Either changes the output picture.");
    key.icon = ov_ui::deck::glyph::GlyphKind::More;
    key.lit = state_->header_menu != HeaderMenu::Closed;
    key.compact = true;
    // The key's own widget is held weakly as well, since the menu opens at the point where it was
    // pressed and the key is not drawn while a cue is on output.
    key.on_click = [self = QPointer<Controls>(this), opener = QPointer<QWidget>(&actions)] {
      if (!self || !opener) return;
      const QPointF at = ov_ui::press_point(*opener);
      self->state_->open_look_actions({at.x(), at.y()});
    };
    actions.set(std::move(key));
  }
  readouts.scope().child<DensityKey>("inspector/density").set(simple::comfortable_controls(model), caption_ink(dark));
  readouts.scope().end();
  scope.end();
}

void Controls::render_search() {
  auto& row = parts_->top->scope().child<Box>("inspector/search-row", QBoxLayout::LeftToRight, 8);
  // Kept for watch_find_control, which moves the focus into this row.
  parts_->search_row = &row;
  row.scope().begin();
  auto& search = row.scope().child<ov_ui::text_input::TextInput>("inspector/search");
  ov_ui::text_input::TextInputProps props;
  props.id = "inspector/search";
  props.label = "Search controls  Ctrl+F";
  props.placeholder = "Find a control or stage";
  // The text comes from the state on every render, so a query changed elsewhere shows up in the
  // field too.
  props.text = state_->search_query;
  props.on_event = std::make_shared<ov_ui::text_input::TextInputCallback>(
      [self = QPointer<Controls>(this)](const ov_ui::text_input::TextInputEvent& event) {
        if (self && event.kind == ov_ui::text_input::TextInputEvent::Kind::Changed) self->state_->set_search(event.text);
      });
  search.set_props(props);
  search.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  auto& filter = row.scope().child<ov_ui::rack::RackChoice>("inspector/filter");
  ov_ui::rack::RackChoice::Props choice;
  choice.id = "inspector/filter";
  choice.label = "Control view";
  // The option's value is its index, which is cast straight to and from InspectorFilter. The
  // labels must therefore stay in the order of that enum, and a fifth filter needs both this bound
  // and the check in on_change raised.
  for (std::uint32_t i = 0; i < 4; ++i) choice.options.push_back({kFilterLabels[i], {}, {}, i});
  choice.selected = std::uint32_t(state_->view_filter);
  choice.width = 110;
  choice.on_change = [self = QPointer<Controls>(this)](std::uint32_t value) {
    if (self && value < 4) self->state_->set_filter(InspectorFilter(value));
  };
  filter.set(std::move(choice));
  row.scope().end();
}

void Controls::render_comparison_header() {
  const auto filter = state_->view_filter;
  // The other filters compare with nothing, so they get neither the title nor the refresh key.
  if (filter != InspectorFilter::FromNeutral && filter != InspectorFilter::FromLook) return;
  const Model& model = state_->model();
  const bool dark = dark_finish();
  auto& block = parts_->top->scope().child<Box>("inspector/comparison", QBoxLayout::TopToBottom, 4);
  auto& scope = block.scope();
  scope.begin();
  const std::string title = filter == InspectorFilter::FromNeutral
                                ? "Changed from Neutral \u00b7 compared with Clean Slate"
                                : "Changed from Look \u00b7 compared with " + model.current_look().name;
  deck_text(scope, "inspector/comparison/title", QString::fromStdString(title), DeckFont{11, 600, 100, false},
            caption_ink(dark));
  deck_text(scope, "inspector/comparison/note", "Controls stay here while you edit, including after a reset.",
            DeckFont{10, 400, 100, false}, secondary_ink(dark));
  auto& refresh = scope.child<ov_ui::rack::PanelButton>("inspector/refresh-comparison");
  ov_ui::rack::PanelButton::Props props;
  props.id = "inspector/refresh-comparison";
  props.label = "Refresh list";
  props.help = "Rebuild this list from current values. Controls back at the comparison value drop off the list.";
  props.on_click = [self = QPointer<Controls>(this)] {
    if (self) self->state_->refresh_comparison();
  };
  props.on_feedback = [state = state_.get()](ov_ui::rack::ButtonEvent event) { state->play(event ? 4 : 2); };
  refresh.set(std::move(props));
  scope.end();
}

void Controls::render_menus() {
  auto& scope = *parts_->overlays;
  scope.begin();
  // Shared by the menus below. An event other than a selection reaches the callback as an empty
  // choice, so the state also hears of a menu closed without one and can put it away.
  const auto menu = [&](const char* id, const char* label, std::vector<ov_ui::menu::MenuItem> items, Point at,
                        std::function<void(std::optional<std::string>)> chosen) {
    ov_ui::menu::ContextMenu::Props props;
    props.items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>(std::move(items));
    props.id = id;
    props.label = QString::fromUtf8(label);
    props.position = QPointF(at.x, at.y);
    props.on_event = [chosen = std::move(chosen)](const ov_ui::menu::ContextMenuEvent& event) {
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected) chosen(event.id);
      else chosen(std::nullopt);
    };
    scope.child<ov_ui::menu::ContextMenu>(id).set(std::move(props));
  };
  const QPointer<Controls> self(this);
  // The two header menus share one anchor and exclude each other, so choosing a starting look
  // opens its list where the actions menu stood.
  if (state_->header_menu == HeaderMenu::Actions) {
    menu("inspector/look-actions-menu", "Output look actions", state_->look_action_items(),
         state_->header_menu_anchor, [self](std::optional<std::string> item) {
           if (self) self->state_->look_action_chosen(item);
         });
  } else if (state_->header_menu == HeaderMenu::ChooseLook) {
    menu("inspector/look-menu", "Choose starting look", state_->look_choice_items(), state_->header_menu_anchor,
         [self](std::optional<std::string> item) {
           if (self) self->state_->look_chosen(item);
         });
  }
  if (state_->menu_target) {
    // One callback serves the three kinds of target. It passes on only the chosen item, so what
    // the menu was opened for has to be read from the state.
    const auto chosen = [self](std::optional<std::string> item) {
      if (self) self->state_->menu_chosen(item);
    };
    // Tests the kinds of target in turn, so one menu at most is drawn. A new kind of target shows
    // no menu until it gets a branch here.
    if (const auto* control = std::get_if<menu_target::Control>(&*state_->menu_target))
      menu("inspector/control-menu", "Control actions", state_->control_menu_items(control->param),
           control->position, chosen);
    else if (const auto* band = std::get_if<menu_target::RingingBand>(&*state_->menu_target))
      menu("inspector/ringing/menu", "Ringing band actions", state_->ringing_menu_items(band->band), band->position,
           chosen);
    else if (const auto* stage = std::get_if<menu_target::Stage>(&*state_->menu_target))
      menu("inspector/stage-menu", "Stage actions", state_->stage_menu_items(stage->id), stage->position, chosen);
  }
  // Drawn into the same scope as the menus, so an open editor also goes when the destructor resets
  // the overlays.
  editors::editor_panel({*this, *state_, parts_->edit_group, dark_finish()}, scope);
  scope.end();
}

}  // namespace ov_views::shell::inspector
