/*
 * Builds the simple panel's widgets once and fills them again from the model on every render.
 * build() creates the tree and records the widgets in Parts, following the order of the section
 * and knob tables, and the render methods walk the same tables to give them values and callbacks.
 * Those callbacks go to the SimplePanel, which sends the edits; a model change or a change of
 * panel state then requests another render. Since the widgets are matched to table entries by
 * index, build() and the render methods must loop over the tables in the same way.
 */
#include "ov_views/shell/simple/simple_panel_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/menu_state.h"
#include "ov_views/shell/midi_ui/control_menu.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "ov_views/shell/simple/simple_panel.h"
#include "ov_views/shell/theme/theme.h"
#include "panel_controls.h"

namespace ov_views::shell::simple {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;
namespace keys = ov_ui::deck::keys;

namespace {

// One fixed colour whatever the finish, unlike panel_ink().
QColor variation_ink() { return hsla(0.48765, 0.87097, 0.69); }

// Giving the widget to the layout's constructor installs the layout, so a widget can go through
// stack() or line() once. Later code adds to it through layout().
QVBoxLayout* stack(QWidget* widget, int gap, QMargins margins = {}) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(margins);
  column->setSpacing(gap);
  return column;
}

QHBoxLayout* line(QWidget* widget, int gap) {
  auto* row = new QHBoxLayout(widget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap);
  return row;
}

// Moves the box's own margins into its layout and then clears them on the box; Qt would otherwise
// apply both and indent the content twice. The margins have to be read before they are cleared.
// The returned widget already has a column layout with a gap of 14, which callers reach through
// layout().
QWidget* box_body(ov_ui::deck::surfaces::PrintedBox* box) {
  auto* outer = stack(box, 0);
  outer->setContentsMargins(box->contentsMargins());
  box->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget(box);
  outer->addWidget(body);
  stack(body, 14);
  return body;
}

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// Small explanatory lines that wrap in the box.
QLabel* note_label(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  ov_ui::deck::deck_font(*label, DeckFont{9.5f, 400, 100, false});
  return label;
}

void set_note(QLabel& label, std::string_view shown) {
  label.setText(text(shown));
  // Changes a copy of the label's palette and sets it back, so the other colour roles stay as they
  // were. WindowText is the role a QLabel draws its text in.
  QPalette palette = label.palette();
  QColor ink = panel_ink();
  ink.setAlphaF(0.75f);
  palette.setColor(QPalette::WindowText, ink);
  label.setPalette(palette);
}

}  // namespace

// Named, not anonymous: the panel's record of its parts holds it.
namespace view_parts {

// A clickable, focusable surface that runs one action on a click, and on
// Enter (and Space, when asked) with no modifier held.
class PressArea : public QWidget {
 public:
  explicit PressArea(QWidget* parent, bool space = false) : QWidget(parent), space_(space) {
    setFocusPolicy(Qt::StrongFocus);
    new ov_ui::deck::FocusRing(*this, 3);
    setCursor(Qt::PointingHandCursor);
  }
  // While this is empty, clicks do nothing and keys pass on to the base class.
  std::function<void(QPointF)> on_press;  // window position

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and inside the area, so a press can be called off by dragging out before
    // letting go.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !on_press) return;
    on_press(QPointF(mapTo(window(), event->position().toPoint())));
  }
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric pad arrives with the keypad modifier set, so that one is masked out
    // before the test for no modifiers.
    const bool bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (bare && (enter || (space_ && event->key() == Qt::Key_Space)) && on_press) {
      event->accept();
      // A key press has no pointer position, so the middle of the area stands for it. A menu
      // opened by key then appears over its button.
      return on_press(QPointF(mapTo(window(), rect().center())));
    }
    QWidget::keyPressEvent(event);
  }

 private:
  bool space_;
};

// One line of deck text that ends in "…" where its box cuts it.
class ElidedText : public DeckText {
 public:
  using DeckText::DeckText;
  // Keeps the whole text apart from what DeckText currently displays, so that a wider box can
  // bring back letters cut earlier. Text must come in through here: a direct set() would be
  // replaced by the old full text at the next resize.
  void show(Props props) {
    full_ = std::move(props);
    fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    DeckText::resizeEvent(event);
    fit();
  }

 private:
  void fit() {
    Props shown = full_;
    const float room = float(width());
    const auto wide = [&](const QString& text) {
      // Measures at the smallest scale the text may shrink to, so it is cut when even shrinking
      // would not make it fit.
      return ov_ui::deck::deck_text_width(text, shown.font, shown.tracking) * shown.min_scale > room;
    };
    // Before the first layout the width can be 0. The text is then left whole, and the resize that
    // follows fits it.
    if (room > 0 && wide(shown.text)) {
      const QString ellipsis = QString::fromUtf8("\u2026");
      // The longest prefix that fits with the ellipsis, found by halving.
      qsizetype low = 0, high = shown.text.size();
      // low is the longest prefix known to fit, or 0, and high the longest still possible.
      // Rounding mid up keeps the loop moving: with low 4 and high 5, mid is 5 and either bound
      // changes, while rounding down would give 4 again without end.
      while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (wide(shown.text.left(mid).trimmed() + ellipsis))
          high = mid - 1;
        else
          low = mid;
      }
      // Trimming drops a space left at the cut, so the ellipsis follows the last word directly.
      // The width test in the loop trims in the same way.
      shown.text = shown.text.left(low).trimmed() + ellipsis;
    }
    // Leaves the label alone when the resize did not change what it shows.
    if (!(shown == props())) set(std::move(shown));
  }

  Props full_;
};

// The panel's scroll bar floats in its right padding, so the content keeps
// the panel's whole width; it shows only while there is something to scroll.
class FloatingScrollBar : public QScrollBar {
 public:
  // Mirrors the scroll area's own bar, which stays hidden but goes on holding the range and the
  // position. The bar is a child of the panel rather than of the area, so it belongs to no layout
  // and has to place itself.
  FloatingScrollBar(QScrollArea& area, QWidget* panel) : QScrollBar(Qt::Vertical, panel), area_(area) {
    setObjectName("simple/scroll-bar");
    setStyleSheet(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 150); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
    QScrollBar* inner = area.verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int low, int high) {
      setRange(low, high);
      // A wheel over the bar moves the panel as far as one over the panel.
      setSingleStep(inner->singleStep());
      setVisible(high > low);
    });
    // The two connections do not call each other forever, because a scroll bar emits valueChanged
    // when its value really changes and the second call finds it equal.
    connect(inner, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    setPageStep(inner->pageStep());
    setVisible(false);
    // The panel's resize and show events are the cue to place the bar, as no layout does it.
    panel->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
      const QRect panel = parentWidget()->rect();
      // In a panel 300 wide right() is 299, so the bar starts at 291, covers 6 pixels and leaves 3
      // free at the edge. It stays inside the content's right margin of 14.
      setGeometry(panel.right() - 8, panel.top() + 4, 6, panel.height() - 8);
      setPageStep(area_.verticalScrollBar()->pageStep());
      // Keeps the bar above its sibling widgets, which could cover it.
      raise();
    }
    // The event is only watched; the panel must still handle it.
    return false;
  }

 private:
  QScrollArea& area_;
};

}  // namespace view_parts

using view_parts::ElidedText;
using view_parts::PressArea;

// Pointers into the widget tree, which this struct does not free. build() fills them and they stay
// the same from then on, except the faceplate, which render() replaces when the finish changes.
struct SimplePanelView::Parts {
  QWidget* content = nullptr;
  // Surfaces that paint the finish they were last set in.
  std::vector<std::pair<ov_ui::deck::surfaces::PrintedBox*, ov_ui::deck::surfaces::PrintedBox::Props>> boxes;
  // The properties are stored with the surface because render() has to set the same ones again for
  // a new finish.
  std::vector<std::pair<ov_ui::deck::surfaces::SmokedGlass*, ov_ui::deck::surfaces::SmokedGlass::Props>> glasses;
  // Empty until the first render, so that render always takes the branch that makes the faceplate
  // and sets the surfaces.
  std::optional<ov_ui::deck::Finish> finish;
  QPointer<QWidget> faceplate;
  // Header.
  DeckText* caption = nullptr;
  DeckText* owner = nullptr;
  // Takes the place of the library block below while a pad edit is in progress; render_header()
  // shows one and hides the other.
  QWidget* editing = nullptr;
  DeckText* mix_label = nullptr;
  DeckText* strength_label = nullptr;
  ov_ui::numeric_entry::NumericEntry* mix_entry = nullptr;
  ov_ui::numeric_entry::NumericEntry* strength_entry = nullptr;
  QWidget* library = nullptr;
  DeckText* category = nullptr;
  keys::Key* revert = nullptr;
  keys::Key* save = nullptr;
  keys::StepKey* previous_look = nullptr;
  keys::StepKey* next_look = nullptr;
  PressArea* look = nullptr;
  ov_ui::deck::lights::VfdText* look_channel = nullptr;
  ov_ui::deck::lights::VfdText* look_number = nullptr;
  ov_ui::deck::lights::VfdText* look_name = nullptr;
  ElidedText* summary = nullptr;
  ParamColumn* mix = nullptr;
  ParamColumn* strength = nullptr;
  PressArea* density = nullptr;
  DeckText* density_text = nullptr;
  // Variations.
  keys::StepKey* previous_variation = nullptr;
  keys::StepKey* next_variation = nullptr;
  ov_ui::deck::lights::VfdText* variation = nullptr;
  // Knobs and Bend.
  std::vector<MacroColumn*> characters;
  QLabel* knobs_note = nullptr;
  keys::SelectorKeys* bend_picker = nullptr;
  QWidget* bend_row = nullptr;
  // Three knobs serve all the circuits. Each render gives them the macros of the circuit shown.
  std::vector<MacroColumn*> bend_knobs;
  QLabel* bend_note = nullptr;
  // Settings sections, in table order.
  struct SectionParts {
    std::vector<ChoiceCell*> choices;
    std::vector<ToggleRow*> toggles;
    std::vector<ParamColumn*> knobs;
  };
  // Entry s belongs to section s of the table, and inside it the choices, toggles and knobs keep
  // the table's order too.
  std::vector<SectionParts> sections;
  // Feedback.
  std::vector<ParamColumn*> feedback;
  keys::SelectorKeys* style_picker = nullptr;
  // The two arrays are indexed by feedback style, so a style added to the table needs a larger
  // size here.
  std::array<QWidget*, 2> style_rows{};
  std::array<std::vector<ParamColumn*>, 2> style_knobs;
  QLabel* style_note = nullptr;
  // Footer.
  ToggleRow* flat_screen = nullptr;
  keys::Key* reset = nullptr;
  keys::Key* full = nullptr;
};

SimplePanelView::SimplePanelView(std::shared_ptr<model_host::ModelHost> model_host,
                                 std::optional<ov_ui::deck::EditGroup> edit_group, QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)), render_request_([this] { render(); }) {
  // The edit group is copied here, not moved, as it is used again below. The panel gets a way to
  // request a render rather than a direct call.
  panel_ = std::make_shared<SimplePanel>(model_host_, edit_group, [this] { render_request_.request(); });
  // The deck's held edits settle after its entries: the menus close.
  if (edit_group)
    edit_group->register_entry<SimplePanel>(
        panel_,
        [](SimplePanel& panel) {
          panel.settle_holds();
          return true;
        },
        ov_ui::deck::EditGroup::List::Holds);
  // SimplePanel is not a widget, so it hands commands such as saving a look to the view, which
  // dispatches them from its own place in the widget tree.
  panel_->set_run_command([this](const ov_ui::Action& command) { ov_ui::dispatch_action(this, command); });
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = std::string(menus::kSimpleModeName);
  node.apply(*this, "simple");
  setFixedWidth(kPanelWidth);
  menus_ = std::make_unique<ov_ui::ElementScope>(this);
  // Must come before the subscription and the first render, since rendering goes through parts_
  // and the widgets in it. It needs panel_ in turn, because the callbacks capture its pointer.
  build();
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent& event) { panel_->model_event(event); });
  // Observers hear of a new finish before it is installed: render after.
  finish_ = ov_ui::deck::Theme::observe([self = QPointer<SimplePanelView>(this)] {
    // The queued call gives the theme time to install the finish. The view may be destroyed before
    // the queue is reached, hence the guarded pointer and the second check.
    QMetaObject::invokeMethod(
        self, [self] { if (self) self->render(); }, Qt::QueuedConnection);
  });
  render();
}

SimplePanelView::~SimplePanelView() {
  if (watched_window_) watched_window_->removeEventFilter(this);
  // Cancelled before the panel is dropped: releasing a drag sends an intent, and a model event
  // caused by it would otherwise call into a panel that is going away.
  subscription_.cancel();
  panel_.reset();  // ends the drag in progress while the host is still here
}

// Lets the owner of the view end an open knob gesture without knowing about the SimplePanel.
void SimplePanelView::finish_interactions() { panel_->release(); }

// The top-level window is looked up on show, as a widget may be put into another window after it
// is made. The filter then moves from the old window to the new one. A panel that is its own
// window installs none.
void SimplePanelView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window() == watched_window_ || window() == this) return;
  if (watched_window_) watched_window_->removeEventFilter(this);
  watched_window_ = window();
  watched_window_->installEventFilter(this);
}

bool SimplePanelView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_) {
    // Losing the window in the middle of a drag can mean that the knob never gets its mouse
    // release, so the gesture is ended from here. The same holds for hiding and minimising.
    if (event->type() == QEvent::WindowDeactivate) panel_->window_active(false);
    if (event->type() == QEvent::Hide) panel_->window_visible(false);
    if (event->type() == QEvent::WindowStateChange && watched_window_->isMinimized()) panel_->window_visible(false);
  }
  return QWidget::eventFilter(watched, event);
}

// Runs once and creates structure only: sizes, layouts, fixed titles and the callbacks that never
// change. Texts, values and the other callbacks are set by the render methods, so the widgets made
// here are incomplete until the first render.
void SimplePanelView::build() {
  parts_ = std::make_unique<Parts>();
  Parts& p = *parts_;
  SimplePanel* panel = panel_.get();

  auto* scroll = new QScrollArea(this);
  // The controls take Tab and the kit's Tab scrolls to them: the area itself
  // would be a stop a screen reader hears as nothing.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area's own bar would take width from the content. It is switched off for display, and
  // FloatingScrollBar follows its range and position.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Makes the content as wide as the viewport, so its rows are laid out for the panel's width.
  scroll->setWidgetResizable(true);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  auto* root = stack(this, 0);
  root->addWidget(scroll);
  p.content = new QWidget;
  p.content->setObjectName("simple-content");
  auto* column = stack(p.content, 20, QMargins(14, 14, 14, 18));
  scroll->setWidget(p.content);
  // The scroll area fills its content with the default ground; the panel's
  // faceplate must show through.
  p.content->setAutoFillBackground(false);
  // Nothing in the column may widen it past the panel.
  p.content->setMinimumWidth(0);
  p.content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  new view_parts::FloatingScrollBar(*scroll, this);
  ov_ui::deck::deck_font(*p.content, DeckFont{11, 400, 100, false});

  // ---- Header ----
  auto* header_row = new QWidget(p.content);
  auto* header_line = line(header_row, 6);
  auto* header = new QWidget(header_row);
  header->setMinimumWidth(0);
  // Ignored keeps a long look name or owner name from asking for more width than the row has; the
  // stretch then gives the header what the density button leaves.
  header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* header_column = stack(header, 8);
  header_line->addWidget(header, 1, Qt::AlignTop);
  p.density = new PressArea(header_row);
  // A target as large as a key's, the legend in its middle.
  p.density->setMinimumSize(24, 24);
  p.density_text = new DeckText(p.density);
  line(p.density, 0)->addWidget(p.density_text, 0, Qt::AlignCenter);
  p.density->on_press = [panel](QPointF) { panel->toggle_density(); };
  header_line->addWidget(p.density, 0, Qt::AlignTop);
  column->addWidget(header_row);

  auto* titles = new QWidget(header);
  auto* title_column = stack(titles, 2);
  p.caption = new DeckText(titles);
  p.owner = new DeckText(titles);
  title_column->addWidget(p.caption);
  title_column->addWidget(p.owner);
  header_column->addWidget(titles);

  p.editing = new QWidget(header);
  auto* editing_row = line(p.editing, 12);
  // Takes the two pointers by reference because it creates the widgets and stores them in the
  // fields of Parts. Its two calls place the cells side by side, and the stretch after them keeps
  // both to the left.
  const auto readout = [&](DeckText*& label, ov_ui::numeric_entry::NumericEntry*& entry) {
    auto* cell = new QWidget(p.editing);
    auto* cell_column = stack(cell, 3);
    label = new DeckText(cell);
    entry = new ov_ui::numeric_entry::NumericEntry(cell);
    cell_column->addWidget(label);
    cell_column->addWidget(entry);
    editing_row->addWidget(cell);
  };
  readout(p.mix_label, p.mix_entry);
  readout(p.strength_label, p.strength_entry);
  editing_row->addStretch(1);
  header_column->addWidget(p.editing);

  // Sits in the same column as the editing block. Hidden widgets take no room in a Qt layout, so
  // whichever is shown closes up to the titles.
  p.library = new QWidget(header);
  auto* library_column = stack(p.library, 8);
  auto* category_row = new QWidget(p.library);
  auto* category_line = line(category_row, 6);
  p.category = new DeckText(category_row);
  p.revert = new keys::Key(category_row);
  p.save = new keys::Key(category_row);
  category_line->addWidget(p.category, 1, Qt::AlignVCenter);
  category_line->addWidget(p.revert);
  category_line->addWidget(p.save);
  library_column->addWidget(category_row);

  auto* look_row = new QWidget(p.library);
  auto* look_line = line(look_row, 6);
  p.previous_look = new keys::StepKey(look_row);
  // The second argument lets Space open the look menu as well as Enter.
  p.look = new PressArea(look_row, true);
  p.look->setFixedHeight(30);
  auto* look_glass = new ov_ui::deck::surfaces::SmokedGlass({4, false}, p.look);
  // The same properties as in the constructor call above. They must agree, because the first
  // render sets the surface again from this copy.
  p.glasses.push_back({look_glass, {4, false}});
  auto* look_fill = line(p.look, 0);
  look_fill->addWidget(look_glass);
  auto* look_texts = line(look_glass, 6);
  look_texts->setContentsMargins(10, 0, 10, 0);
  p.look_channel = new ov_ui::deck::lights::VfdText({}, look_glass);
  p.look_number = new ov_ui::deck::lights::VfdText({}, look_glass);
  p.look_name = new ov_ui::deck::lights::VfdText({}, look_glass);
  // The name takes the width left after the channel and the number, and a long one cannot push the
  // step keys out of the row.
  p.look_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  look_texts->addWidget(p.look_channel, 0, Qt::AlignVCenter);
  look_texts->addWidget(p.look_number, 0, Qt::AlignVCenter);
  look_texts->addWidget(p.look_name, 1, Qt::AlignVCenter);
  p.next_look = new keys::StepKey(look_row);
  look_line->addWidget(p.previous_look, 0, Qt::AlignVCenter);
  look_line->addWidget(p.look, 1);
  look_line->addWidget(p.next_look, 0, Qt::AlignVCenter);
  p.look->on_press = [panel](QPointF at) { panel->open_look_menu({float(at.x()), float(at.y())}); };
  library_column->addWidget(look_row);

  p.summary = new ElidedText(p.library);
  p.summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  library_column->addWidget(p.summary);
  // Made without a parent: knob_row() gets the row's parent and places the columns in its slots.
  // The other knob columns are made in the same way.
  p.mix = new ParamColumn;
  p.strength = new ParamColumn;
  library_column->addWidget(knob_row({p.mix, p.strength}, p.library));
  header_column->addWidget(p.library);

  // ---- Variations ----
  auto* variation_row = new QWidget(p.content);
  auto* variation_line = line(variation_row, 8);
  p.previous_variation = new keys::StepKey(variation_row);
  auto* display = new QWidget(variation_row);
  display->setFixedHeight(28);
  // The display takes the width between the two keys whatever its text, so the keys stay in place
  // while stepping from one variation to another.
  display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* display_glass = new ov_ui::deck::surfaces::SmokedGlass({4, false}, display);
  p.glasses.push_back({display_glass, {4, false}});
  line(display, 0)->addWidget(display_glass);
  auto* display_line = line(display_glass, 0);
  display_line->setContentsMargins(8, 0, 8, 0);
  p.variation = new ov_ui::deck::lights::VfdText({}, display_glass);
  display_line->addWidget(p.variation, 0, Qt::AlignCenter);
  p.next_variation = new keys::StepKey(variation_row);
  variation_line->addWidget(p.previous_variation, 0, Qt::AlignVCenter);
  variation_line->addWidget(display, 1);
  variation_line->addWidget(p.next_variation, 0, Qt::AlignVCenter);
  column->addWidget(variation_row);

  // ---- Knobs ----
  auto* knobs_box = new ov_ui::deck::surfaces::PrintedBox({"Knobs", "turn from where the look sits"}, p.content);
  // The object name is spelled out from the box's title and note. The sections below build theirs
  // from the table in the same form, so a change of title or note has to be made in both places.
  knobs_box->setObjectName("simple/printed/Knobs/turn from where the look sits");
  p.boxes.push_back({knobs_box, {"Knobs", "turn from where the look sits"}});
  QWidget* knobs_body = box_body(knobs_box);
  // The two rows below use indexes 0 to 5, so the table needs at least six knobs. A seventh would
  // be created but placed in no row.
  for (std::size_t i = 0; i < kCharacterKnobs.size(); ++i) p.characters.push_back(new MacroColumn);
  auto* knob_rows = new QWidget(knobs_body);
  auto* knob_rows_column = stack(knob_rows, 12);
  knob_rows_column->addWidget(knob_row({p.characters[0], p.characters[1], p.characters[2], p.characters[3]}, knob_rows));
  knob_rows_column->addWidget(knob_row({p.characters[4], p.characters[5]}, knob_rows));
  knobs_body->layout()->addWidget(knob_rows);
  p.knobs_note = note_label(knobs_body);
  knobs_body->layout()->addWidget(p.knobs_note);
  column->addWidget(knobs_box);

  // ---- Bend ----
  auto* bend_box = new ov_ui::deck::surfaces::PrintedBox({"Bend", "one circuit at a time"}, p.content);
  bend_box->setObjectName("simple/printed/Bend/one circuit at a time");
  p.boxes.push_back({bend_box, {"Bend", "one circuit at a time"}});
  QWidget* bend_body = box_body(bend_box);
  p.bend_picker = new keys::SelectorKeys(bend_body);
  bend_body->layout()->addWidget(p.bend_picker);
  for (int i = 0; i < 3; ++i) p.bend_knobs.push_back(new MacroColumn);
  // The whole row is kept as one widget, so render_sections() can hide the three knobs and their
  // gap together when no circuit is on.
  p.bend_row = knob_row({p.bend_knobs[0], p.bend_knobs[1], p.bend_knobs[2]}, bend_body);
  bend_body->layout()->addWidget(p.bend_row);
  p.bend_note = note_label(bend_body);
  bend_body->layout()->addWidget(p.bend_note);
  column->addWidget(bend_box);

  // ---- Settings sections ----
  const auto param_rows = [](std::size_t count, QWidget* body, std::vector<ParamColumn*>& knobs) {
    // Six parameters give a row of four and a row of two, which knob_row() fills up with empty
    // slots. A count of 0 adds no row. The new columns are appended to knobs in table order,
    // across the rows.
    for (std::size_t start = 0; start < count; start += 4) {
      std::vector<QWidget*> cells;
      for (std::size_t i = start; i < std::min(count, start + 4); ++i) {
        knobs.push_back(new ParamColumn);
        cells.push_back(knobs.back());
      }
      body->layout()->addWidget(knob_row(cells, body));
    }
  };
  // Adds one printed box for each table entry, with the choices first, then the toggles, then the
  // knobs. A section may leave any of the three out.
  for (const Section& section : kSections) {
    auto* box = new ov_ui::deck::surfaces::PrintedBox({text(section.title), text(section.note)}, p.content);
    box->setObjectName(QString("simple/printed/%1/%2").arg(text(section.title), text(section.note)));
    p.boxes.push_back({box, {text(section.title), text(section.note)}});
    QWidget* body = box_body(box);
    Parts::SectionParts parts;
    // Choices go two to a row. With three of them, the second row holds the third choice and a
    // plain empty widget, which keeps that choice at half width instead of letting it fill the
    // row.
    for (std::size_t start = 0; start < section.choices.size(); start += 2) {
      auto* row = new QWidget(body);
      auto* row_line = line(row, 10);
      for (std::size_t i = start; i < start + 2; ++i) {
        QWidget* cell = i < section.choices.size() ? static_cast<QWidget*>(new ChoiceCell(row)) : new QWidget(row);
        // The filler widget is not recorded, so index i in parts.choices still means choice i of
        // the section.
        if (i < section.choices.size()) parts.choices.push_back(static_cast<ChoiceCell*>(cell));
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row_line->addWidget(cell, 1, Qt::AlignTop);
      }
      body->layout()->addWidget(row);
    }
    // A row without toggles would still cost the body's gap, so none is made.
    if (!section.toggles.empty()) {
      auto* row = new QWidget(body);
      auto* row_line = line(row, 8);
      for (std::size_t i = 0; i < section.toggles.size(); ++i) {
        parts.toggles.push_back(new ToggleRow(row));
        row_line->addWidget(parts.toggles.back());
      }
      row_line->addStretch(1);
      body->layout()->addWidget(row);
    }
    param_rows(section.knobs.size(), body, parts.knobs);
    // Added even when all three lists are empty, since render_sections() looks the parts up by the
    // section's index.
    p.sections.push_back(std::move(parts));
    column->addWidget(box);
  }

  // ---- Feedback ----
  auto* feedback_box =
      new ov_ui::deck::surfaces::PrintedBox({"Feedback", "a loop that builds as it plays"}, p.content);
  feedback_box->setObjectName("simple/printed/Feedback/a loop that builds as it plays");
  p.boxes.push_back({feedback_box, {"Feedback", "a loop that builds as it plays"}});
  QWidget* feedback_body = box_body(feedback_box);
  // These knobs apply to both feedback styles and stay visible; the ones made in the loop below
  // belong to a single style.
  param_rows(kFeedbackKnobs.size(), feedback_body, p.feedback);
  p.style_picker = new keys::SelectorKeys(feedback_body);
  feedback_body->layout()->addWidget(p.style_picker);
  // The rows of both styles are built now and switched by visibility later, so changing the style
  // during use creates no widgets.
  for (std::size_t style = 0; style < kFeedbackStyles.size(); ++style) {
    p.style_rows[style] = new QWidget(feedback_body);
    stack(p.style_rows[style], 14);
    param_rows(kFeedbackStyles[style].knobs.size(), p.style_rows[style], p.style_knobs[style]);
    feedback_body->layout()->addWidget(p.style_rows[style]);
  }
  p.style_note = note_label(feedback_body);
  feedback_body->layout()->addWidget(p.style_note);
  column->addWidget(feedback_box);

  // ---- Footer ----
  // The row wraps: at the panel's width the keys go under the toggle.
  auto* footer = new QWidget(p.content);
  auto* footer_column = stack(footer, 8);
  p.flat_screen = new ToggleRow(footer);
  footer_column->addWidget(p.flat_screen, 0, Qt::AlignLeft);
  auto* footer_keys = new QWidget(footer);
  auto* footer_line = line(footer_keys, 8);
  p.reset = new keys::Key(footer_keys);
  p.full = new keys::Key(footer_keys);
  footer_line->addStretch(1);
  footer_line->addWidget(p.reset);
  footer_line->addWidget(p.full);
  footer_column->addWidget(footer_keys);
  column->addWidget(footer);
  // Takes up the spare height when the panel is taller than its content, so the boxes above keep
  // their natural height.
  column->addStretch(1);
}

// Can run at any time and in any number, as it derives everything from the model, the panel's
// state and the finish. The surfaces come first, and only when the finish is new; the text and
// controls are set on each call.
void SimplePanelView::render() {
  const auto finish = ov_ui::deck::Theme::current();
  if (parts_->finish != finish) {
    parts_->finish = finish;
    // On the first render the pointer is null, and deleting null does nothing.
    delete parts_->faceplate;
    parts_->faceplate = theme::panel_faceplate(finish == ov_ui::deck::Finish::Black, this);
    // A child added to a widget that is already visible stays hidden until it is shown explicitly.
    parts_->faceplate->show();
    for (auto& [box, props] : parts_->boxes) box->set(props);
    for (auto& [glass, props] : parts_->glasses) glass->set(props);
  }
  render_header();
  render_sections();
  render_menus();
}

// Fills either the editing readouts or the library block, whichever is visible. The hidden one
// keeps its old values, and the render that brings it back also refreshes it. The titles, density
// button and variation row are set in both cases.
void SimplePanelView::render_header() {
  Parts& p = *parts_;
  SimplePanel* panel = panel_.get();
  const auto& model = model_host_->model();
  const QColor ink = panel_ink();
  const auto feedback = [panel](keys::KeyFeedback value) { panel->key_feedback(value); };
  const auto deck_text = [&](DeckText& target, const QString& shown, DeckFont font, QColor color, float tracking = 0) {
    target.set(DeckText::Props{shown, font, color, tracking, 1, std::nullopt});
  };

  const bool comfortable = comfortable_controls(model);
  deck_text(*p.density_text, "aA", DeckFont{11, 400, 100, false}, ink);
  ov_ui::deck::set_tooltip(*p.density, QString::fromStdString(density_help(comfortable)));
  ov_ui::a11y::A11yNode density;
  density.role = ov_ui::a11y::Role::Button;
  // The name stays the same in both states. The description, which the tooltip shares, tells which
  // density is on and what a click does.
  density.label = "Toggle control density";
  density.description = density_help(comfortable);
  density.apply(*p.density, "simple/density");

  deck_text(*p.caption, "EFFECTS ON OUTPUT", DeckFont{7.5f, 650, 115, false}, ink, 1.2f);
  deck_text(*p.owner, QString::fromStdString(controls_owner_name(model)), DeckFont{12, 600, 100, false}, ink);

  const bool editing = model.perform.pad_edit.has_value();
  p.editing->setVisible(editing);
  p.library->setVisible(!editing);
  if (editing) {
    const auto readout = [&](DeckText& label, ov_ui::numeric_entry::NumericEntry& entry, ParamId param,
                             const char* name) {
      deck_text(label, name, DeckFont{7.5f, 650, 115, false}, ink, 1.2f);
      const auto& desc = model.core->descriptor(param);
      // Reads the working value, while the knobs set in render_sections() show the base value.
      const double value = model.values[param.value()];
      ov_ui::numeric_entry::NumericEntry::Props props;
      props.id = "simple/" + std::string(param.key()) + "/numeric";
      props.label = QString("Output ") + name;
      props.range = {desc.minimum, desc.maximum};
      props.value = value;
      // The entry gets the raw value with a scale for display: 0.42 is shown as "42%". What it
      // commits goes to the parameter without a further conversion here.
      props.scale = 100;
      props.display_text = QString::number(std::lround(value * 100)) + "%";
      props.edit_group = panel->edit_group();
      props.on_event = [panel, param](const ov_ui::numeric_entry::NumericEntryEvent& event) {
        // Other events from the entry are ignored, so unfinished typing never reaches the model.
        if (event.kind == ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed)
          panel->commit(KnobKind::Parameter, param.value(), event.value);
      };
      entry.set(std::move(props));
    };
    readout(*p.mix_label, *p.mix_entry, ParamId::intensity, "Mix");
    readout(*p.strength_label, *p.strength_entry, ParamId::lookAmount, "Strength");
  } else if (model.look_index < model.looks.size()) {
    const auto& look = model.looks[model.look_index];
    deck_text(*p.category, QString::fromStdString(look.category).toUpper(), DeckFont{7.5f, 650, 115, false}, ink, 1.2f);
    keys::Key::Props revert;
    revert.id = "simple/revert";
    revert.label = "Revert";
    revert.compact = true;
    revert.on_click = [panel] { panel->revert(); };
    revert.on_feedback = feedback;
    p.revert->set(std::move(revert));
    // Revert is offered once a working value is further from the stored look than the tolerance;
    // trigger parameters do not count.
    p.revert->setVisible(look_changed(model));
    keys::Key::Props save;
    save.id = "simple/save";
    save.label = "Save to Library";
    save.compact = true;
    save.on_click = [panel] { panel->save_look(); };
    save.on_feedback = feedback;
    p.save->set(std::move(save));

    // One helper sets both keys: the sign of delta picks the id, label and arrow, and delta itself
    // is what step_look() receives on a press.
    const auto step = [&](keys::StepKey& key, int delta) {
      keys::StepKey::Props props;
      props.id = delta < 0 ? "simple/previous" : "simple/next";
      props.label = delta < 0 ? "Previous look" : "Next look";
      props.glyph = delta < 0 ? ov_ui::deck::glyph::GlyphKind::ChevronLeft : ov_ui::deck::glyph::GlyphKind::ChevronRight;
      props.on_step = [panel, delta] { panel->step_look(delta); };
      key.set(std::move(props));
    };
    step(*p.previous_look, -1);
    step(*p.next_look, 1);

    ov_ui::a11y::A11yNode look_node;
    look_node.role = ov_ui::a11y::Role::Button;
    look_node.label = "Choose starting look";
    look_node.value = look.name;
    look_node.apply(*p.look, "simple/look");
    p.look_channel->set({"CH", 10, 1, 600, true, false});
    // The index counts from 0 and the display from 1, so the first look reads "01".
    p.look_number->set({QString::fromStdString(channel_number(model.look_index)), 13, 1, 600, true, false});
    p.look_name->set({QString::fromStdString(look.name).toUpper(), 12, 0.7f, 600, true, false});
    // Goes through show(), so the summary is cut to the width and kept whole for a later resize.
    p.summary->show({QString::fromStdString(look.summary), DeckFont{10, 400, 100, false}, ink, 0, 1, std::nullopt});
  }

  // Variations.
  const auto variation_key = [&](keys::StepKey& key, int delta) {
    keys::StepKey::Props props;
    props.id = delta < 0 ? "simple/variation/previous" : "simple/variation/next";
    props.label = delta < 0 ? "Previous variation" : "Next variation";
    props.glyph = delta < 0 ? ov_ui::deck::glyph::GlyphKind::ChevronLeft : ov_ui::deck::glyph::GlyphKind::ChevronRight;
    props.on_step = [panel, delta] { panel->step_variation(delta); };
    key.set(std::move(props));
  };
  variation_key(*p.previous_variation, -1);
  variation_key(*p.next_variation, 1);
  // The panel remembers which variation it applied last, and the model decides whether that still
  // holds. After an edit the display therefore changes to "EDITED" by itself, with no flag to
  // clear.
  const QString shown = QString::fromStdString(variation_text(shown_variation(panel->applied_variation(), model)));
  p.variation->set({shown, 12, 1, 600, true, false});
  p.variation->setObjectName("simple/variation");
  QPalette variation_palette = p.variation->palette();
  variation_palette.setColor(QPalette::WindowText, variation_ink());
  p.variation->setPalette(variation_palette);
}

// Sets every knob, menu, toggle and selector below the header, plus the mix and strength knobs in
// it. The local helpers keep one rule for the labels, lamps and callbacks of each kind of control.
// The callbacks capture indexes and ids by value, since they run long after this function has
// returned.
void SimplePanelView::render_sections() {
  Parts& p = *parts_;
  SimplePanel* panel = panel_.get();
  const auto& model = model_host_->model();
  const bool comfortable = comfortable_controls(model);
  // Worked out once from the base values. A change of base values can move a macro knob although
  // its amount is the same.
  const MacroAmounts homes = model.core->halden_home(model.base_values);
  // Null when no look is selected. The second lamp state then stays off, as there is nothing to
  // compare with.
  const auto* stored = model.look_index < model.looks.size() ? &model.current_look().values : nullptr;
  const auto& macro_hints = model.core->schema().macros;

  // Makes, for one binding target, the function a knob column calls with its own wrapper widget.
  // The target is moved into that function, so it does not depend on the argument given here.
  const auto learnable = [host = model_host_.get()](ov_midi::binding::Target target) {
    return [host, target = std::move(target)](QWidget* holder) {
      (void)midi_ui::learnable::midi_learnable(holder, *host, target);
    };
  };
  const auto label_of = [&](const std::string& base, std::string_view label, std::string hint, bool lit,
                            bool second) {
    return KnobLabel::Props{base, std::string(label), std::move(hint), lit, second, comfortable};
  };
  const auto macro = [&](MacroColumn& column, MacroId id, std::string_view label) {
    const double amount = model.macros[id.index()];
    // The knob works in positions and the model in amounts. With home 0.4 and amount 0.5 the knob
    // stands at 0.7 and its text reads "70". Turning it goes back through knob(), where commit()
    // converts the position to an amount.
    const double position = knob_position(amount, homes[id.index()]);
    std::string hint;
    // Matched by the index stored in the description, so the schema's list may be in another
    // order. Without a match the hint stays empty.
    for (const auto& desc : macro_hints)
      if (desc.index == id.index()) hint = desc.hint;
    const std::string base = "simple/" + std::string(id.key());
    MacroColumn::Props props{label_of(base, label, hint, amount != 0, false),
                             position,
                             homes[id.index()],
                             position_text(position),
                             panel->edit_group(),
                             std::make_shared<ov_ui::deck::KnobCallback>(
                                 [panel, index = id.index()](const ov_ui::deck::KnobEvent& event) {
                                   panel->knob(KnobKind::Macro, index, event);
                                 }),
                             learnable(ov_midi::binding::target::Macro{std::string(id.key())})};
    column.set(std::move(props));
  };
  // Sets a parameter knob with two separate comparisons for its lamp: base value against default,
  // and working value against the stored look. With default 0.2 and base, working and stored
  // values all at 0.5 the first is true and the second false; a working value of 0.6 makes both
  // true.
  const auto master = [&](ParamColumn& column, ParamId id, std::string_view label) {
    const auto& desc = model.core->descriptor(id);
    const double base_value = model.base_values[id.value()];
    const double working = model.values[id.value()];
    const ValueFormat format = value_format(id, desc);
    const bool lit = std::abs(base_value - desc.default_value) > kChangeTolerance;
    const bool second = stored && std::abs(working - (*stored)[id.value()]) > kChangeTolerance;
    ParamColumn::Props props;
    props.label = label_of("simple/" + std::string(id.key()), label, desc.hint, lit, second);
    props.value = base_value;
    props.default_value = desc.default_value;
    props.min = desc.minimum;
    props.max = desc.maximum;
    props.scale = format.scale;
    props.unit = format.unit;
    props.value_text = format_value(base_value, format);
    props.inactive = model.inactive[id.value()] != 0;
    props.changed = lit || second;
    props.edit_group = panel->edit_group();
    props.on_change = std::make_shared<ov_ui::deck::KnobCallback>(
        [panel, index = id.value()](const ov_ui::deck::KnobEvent& event) {
          panel->knob(KnobKind::Parameter, index, event);
        });
    // A typed value goes straight to commit() without a Begin or an End, so it is a single edit
    // outside a gesture unless commit() opens one.
    props.on_commit = [panel, index = id.value()](double value) { panel->commit(KnobKind::Parameter, index, value); };
    // Opening the menu stores the parameter and the position in the panel; the menu itself appears
    // at the next render.
    props.on_context = [panel, id](QPointF at) { panel->open_control_menu(id, {float(at.x()), float(at.y())}); };
    props.learnable = learnable(ov_midi::binding::target::Parameter{std::string(id.key())});
    column.set(std::move(props));
  };
  const auto selector_feedback = [panel](keys::KeyFeedback value) {
    // The selectors sound on the press alone and stay silent for other feedback, unlike the keys,
    // which pass all of it to key_feedback().
    if (value == keys::KeyFeedback::Press) panel->play(2);
  };

  p.mix->setVisible(true);
  master(*p.mix, kMix.param, kMix.label);
  master(*p.strength, kLookStrength.param, kLookStrength.label);

  for (std::size_t i = 0; i < kCharacterKnobs.size(); ++i)
    macro(*p.characters[i], kCharacterKnobs[i].macro, kCharacterKnobs[i].label);

  // Used as an index into the circuit table for the picker, the knobs and the note, so the three
  // always agree within a render.
  const std::size_t bend = panel->shown_bend();
  keys::SelectorKeys::Props picker;
  picker.id = "simple/bend/picker";
  picker.label = "Bend";
  for (const BendCircuit& circuit : kBends)
    picker.options.push_back({text(circuit.label).toUpper(), std::nullopt, std::nullopt, text(circuit.help)});
  picker.selected = bend;
  picker.on_select = [panel](std::size_t index) { panel->choose_bend(index); };
  picker.on_feedback = selector_feedback;
  picker.look = ov_ui::deck::keys::SelectorLook::SmallLamp;  // five circuits in the panel's width
  p.bend_picker->set(std::move(picker));
  p.bend_row->setVisible(bend != kBendOff);
  // The shared knobs take over this circuit's macros, values and callbacks together. A circuit
  // without macros leaves them as they were last set.
  if (const auto& macros = kBends[bend].macros)
    for (std::size_t k = 0; k < 3; ++k) macro(*p.bend_knobs[k], (*macros)[k], kBendKnobLabels[k]);
  // Inked at each render, as the finish may have changed.
  set_note(*p.knobs_note, "Each knob opens where the look sets it. Double-click a knob to put it back.");
  set_note(*p.bend_note, kBends[bend].help);

  for (std::size_t s = 0; s < kSections.size(); ++s) {
    const Section& section = kSections[s];
    auto& parts = p.sections[s];
    for (std::size_t i = 0; i < section.choices.size(); ++i) {
      const ParamId id = section.choices[i].param;
      const auto& desc = model.core->descriptor(id);
      const double base_value = model.base_values[id.value()];
      ChoiceCell::Props props;
      // The lamp follows the same two comparisons as the parameter knobs.
      props.label = label_of("simple/" + std::string(id.key()), section.choices[i].label, desc.hint,
                             std::abs(base_value - desc.default_value) > kChangeTolerance,
                             stored && std::abs(model.values[id.value()] - (*stored)[id.value()]) > kChangeTolerance);
      for (const auto& option : desc.options) props.options.push_back(QString::fromStdString(option));
      // Rounds and limits the stored number to a valid option: with four options 1.6 selects
      // option 2, and 7 selects option 3, the last one.
      props.selected = choice_option(base_value, desc.options.size());
      props.inactive = model.inactive[id.value()] != 0;
      props.on_choose = [panel, id](std::uint32_t option) { panel->choose_setting(id, option); };
      parts.choices[i]->set(std::move(props));
    }
    for (std::size_t i = 0; i < section.toggles.size(); ++i) {
      const ParamId id = section.toggles[i].param;
      // Any base value other than 0 shows as on; toggling writes 1 or 0.
      parts.toggles[i]->set({"simple/" + std::string(id.key()) + "/toggle", std::string(section.toggles[i].label),
                             model.base_values[id.value()] != 0, model.inactive[id.value()] != 0,
                             [panel, id](bool on) { panel->toggle(id, on); }});
    }
    for (std::size_t i = 0; i < section.knobs.size(); ++i)
      master(*parts.knobs[i], section.knobs[i].param, section.knobs[i].label);
  }

  for (std::size_t i = 0; i < kFeedbackKnobs.size(); ++i)
    master(*p.feedback[i], kFeedbackKnobs[i].param, kFeedbackKnobs[i].label);
  // Rounded to one of two styles: 0.4 gives style 0, while 0.5 gives style 1.
  const std::size_t style = feedback_style(model.base_values[ParamId::feedbackStyle.value()]);
  keys::SelectorKeys::Props styles;
  styles.id = "simple/feedback/style";
  styles.label = "Feedback style";
  for (const FeedbackStyle& each : kFeedbackStyles)
    styles.options.push_back({text(each.label).toUpper(), std::nullopt, std::nullopt, text(each.help)});
  styles.selected = style;
  styles.on_select = [panel](std::size_t index) { panel->choose_feedback_style(index); };
  styles.on_feedback = selector_feedback;
  p.style_picker->set(std::move(styles));
  for (std::size_t s = 0; s < kFeedbackStyles.size(); ++s) {
    p.style_rows[s]->setVisible(s == style);
    // Knobs of the hidden style are not updated. The change of style itself causes a render, which
    // fills them as they appear.
    if (s != style) continue;
    for (std::size_t i = 0; i < kFeedbackStyles[s].knobs.size(); ++i)
      master(*p.style_knobs[s][i], kFeedbackStyles[s].knobs[i].param, kFeedbackStyles[s].knobs[i].label);
  }
  set_note(*p.style_note, kFeedbackStyles[style].help);

  // Works like the toggles in the sections but has its own table entry, as it stands in the
  // footer.
  const ParamId flat = kFlatScreen.param;
  p.flat_screen->set({"simple/" + std::string(flat.key()) + "/toggle", std::string(kFlatScreen.label),
                      model.base_values[flat.value()] != 0, model.inactive[flat.value()] != 0,
                      [panel, flat](bool on) { panel->toggle(flat, on); }});
  const auto feedback = [panel](keys::KeyFeedback value) { panel->key_feedback(value); };
  keys::Key::Props reset;
  reset.id = "simple/reset-knobs";
  reset.label = "Reset knobs";
  reset.compact = true;
  reset.on_click = [panel] { panel->reset_knobs(); };
  reset.on_feedback = feedback;
  p.reset->set(std::move(reset));
  keys::Key::Props full;
  full.id = "simple/full-controls";
  full.label = QString("Open ") + text(menus::kFullModeName);
  full.compact = true;
  full.on_click = [panel] { panel->show_full_controls(); };
  full.on_feedback = feedback;
  p.full->set(std::move(full));
}

// Shows the menus whose state is set in the panel. A menu is closed by clearing that state and
// rendering again: the pass between begin() and end() then no longer asks for it.
void SimplePanelView::render_menus() {
  SimplePanel* panel = panel_.get();
  const auto& model = model_host_->model();
  menus_->begin();
  if (const auto& at = panel->look_menu()) {
    // Grouped by category, in the order the categories first appear.
    std::vector<std::string> categories;
    for (const auto& look : model.looks)
      if (std::find(categories.begin(), categories.end(), look.category) == categories.end())
        categories.push_back(look.category);
    auto items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>();
    // Goes through all the looks once per category, so the looks of a category are gathered under
    // one header even when the list mixes them. Within a category they keep the list's order.
    for (const auto& category : categories) {
      items->push_back(ov_ui::menu::Header{QString::fromStdString(category)});
      for (const auto& look : model.looks) {
        if (look.category != category) continue;
        ov_ui::menu::Item item;
        // The look's id comes back in the selection event and goes to choose_look() unchanged, so
        // two looks with the same name remain distinct.
        item.id = look.id;
        item.label = QString::fromStdString(look.name);
        items->push_back(std::move(item));
      }
    }
    ov_ui::menu::ContextMenu::Props props;
    props.items = std::move(items);
    props.id = "simple/look-menu";
    props.label = "Choose starting look";
    props.position = QPointF(at->first, at->second);
    props.on_event = [panel](const ov_ui::menu::ContextMenuEvent& event) {
      // choose_look() closes the menus itself. Every other event, such as dismissing the menu,
      // falls through to the close below.
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected) return panel->choose_look(event.id);
      panel->close_menus();
    };
    menus_->child<ov_ui::menu::ContextMenu>("simple/look-menu").set(std::move(props));
  }
  if (const auto& menu = panel->control_menu()) {
    const ov_midi::binding::Target target = ov_midi::binding::target::Parameter{std::string(menu->first.key())};
    ov_ui::menu::ContextMenu::Props props;
    props.items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>(
        midi_ui::control_menu_items(*model_host_, target));
    props.id = "simple/control-menu";
    props.label = "Control actions";
    props.position = QPointF(menu->second.first, menu->second.second);
    // The handler has its own copy of the target, because close_menus() clears the stored
    // parameter before the chosen action runs.
    props.on_event = [panel, host = model_host_.get(), target](const ov_ui::menu::ContextMenuEvent& event) {
      panel->close_menus();
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected)
        midi_ui::run_control_action(*host, event.id, target);
    };
    menus_->child<ov_ui::menu::ContextMenu>("simple/control-menu").set(std::move(props));
  }
  menus_->end();
}

}  // namespace ov_views::shell::simple
