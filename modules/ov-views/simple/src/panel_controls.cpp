/*
 * Provides the reusable cells of the simple panel: labelled knobs for macros and parameters, a
 * choice list, a toggle row, and the row that places knob cells side by side. Each cell builds its
 * children once and takes a complete set of props in set(), which passes values down and hands the
 * caller's callbacks to the inner controls; the cells do not change the model themselves. The row
 * has its own layout, which asks knob_cells for the x and width of each cell. That function keeps
 * to equal slots where it can and lends free margin to labels that are too wide.
 */
#include "panel_controls.h"

#include <QHBoxLayout>
#include <QLayout>
#include <algorithm>
#include <cmath>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/hint/hint_label.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/rack/rack_choice.h"

namespace ov_views::shell::simple {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::Theme;
using ov_ui::deck::paint::hsla;

namespace {

// Installs the layout on the widget, which must not have one already, and clears the margins Qt
// would otherwise add from the style.
QVBoxLayout* column_layout(QWidget* widget, int gap) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap);
  return column;
}

QString upper(const std::string& text) { return QString::fromStdString(text).toUpper(); }

}  // namespace

// Reads the theme on each call, so a cell picks up a new theme's colour only when its set() runs
// again.
QColor panel_ink() {
  return ov_ui::deck::is_dark(Theme::current()) ? hsla(0.13333, 0.10204, 0.8775) : hsla(0.083333, 0.04, 0.125);
}

KnobLabel::KnobLabel(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  lamp_ = new ov_ui::deck::lights::Lamp({6.5f, false, false}, this);
  text_ = new ov_ui::hint::HintLabel(this);
  row->addWidget(lamp_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 1, Qt::AlignVCenter);
}

// The second state implies a lit lamp: with lit false and second true the lamp is still given as
// lit. The hint keeps the label's own case while the visible text is upper case, so "Glow" shows
// as "GLOW".
void KnobLabel::set(const Props& props) {
  lamp_->set({6.5f, props.lit || props.second, props.second});
  ov_ui::hint::HintLabelProps label{ov_ui::hint::Hint(props.label, props.hint), upper(props.label).toStdString(),
                                    props.base + "/hint", props.comfortable ? 8.5f : 7.5f, panel_ink()};
  text_->set_props(label);
  // The height depends on density alone (15 or 11), not on the text, so knobs under neighbouring
  // labels start at the same y.
  setFixedHeight(props.comfortable ? 15 : 11);
}

// The knob sits in a wrapper of its own, so that the learnable callback gets a widget that covers
// the knob but not the label or the value.
MacroColumn::MacroColumn(QWidget* parent) : QWidget(parent) {
  auto* column = column_layout(this, 2);
  label_ = new KnobLabel(this);
  learn_ = new QWidget(this);
  auto* learn = column_layout(learn_, 0);
  knob_ = new ov_ui::deck::Knob(learn_);
  learn->addWidget(knob_, 0, Qt::AlignHCenter);
  value_ = new DeckText(this);
  column->addWidget(label_);
  column->addWidget(learn_, 0, Qt::AlignHCenter);
  column->addWidget(value_, 0, Qt::AlignHCenter);
}

// Sets no min or max, unlike ParamColumn, so a macro position is read on the knob's default range.
void MacroColumn::set(Props props) {
  label_->set(props.label);
  learn_->setObjectName(QString::fromStdString(props.label.base + "/learn"));
  ov_ui::deck::Knob::Props knob;
  knob.id = props.label.base + "/knob";
  knob.label = props.label.label;
  knob.value = props.position;
  knob.default_value = props.home;
  knob.value_text = props.value_text;
  knob.on_change = props.on_change;
  knob.edit_group = props.edit_group;
  knob.size = 44;
  knob_->set(std::move(knob));
  // The wrapper takes the knob's size; a column first laid out while hidden
  // would keep it at nothing.
  learn_->setFixedSize(knob_->size());
  // Runs on every set() with the same wrapper, so the callback has to cope with being applied
  // repeatedly.
  if (props.learnable) props.learnable(learn_);
  value_->set(DeckText::Props{QString::fromStdString(props.value_text), DeckFont{9, 500, 100, false}, panel_ink(), 0, 1,
                              std::nullopt});
}

// Like MacroColumn, but the value below the knob is a numeric entry that can be typed into.
ParamColumn::ParamColumn(QWidget* parent) : QWidget(parent) {
  auto* column = column_layout(this, 2);
  label_ = new KnobLabel(this);
  learn_ = new QWidget(this);
  auto* learn = column_layout(learn_, 0);
  knob_ = new ov_ui::deck::Knob(learn_);
  learn->addWidget(knob_, 0, Qt::AlignHCenter);
  entry_ = new ov_ui::numeric_entry::NumericEntry(this);
  column->addWidget(label_);
  column->addWidget(learn_, 0, Qt::AlignHCenter);
  column->addWidget(entry_, 0, Qt::AlignHCenter);
}

void ParamColumn::set(Props props) {
  // Stored first and read from the member afterwards, because props has been moved from. The copy
  // is also needed later, when mousePressEvent looks for the context callback.
  props_ = std::move(props);
  label_->set(props_.label);
  learn_->setObjectName(QString::fromStdString(props_.label.base + "/learn"));
  ov_ui::deck::Knob::Props knob;
  knob.id = props_.label.base + "/knob";
  knob.label = props_.label.label;
  knob.value = props_.value;
  knob.default_value = props_.default_value;
  knob.min = props_.min;
  knob.max = props_.max;
  knob.value_text = props_.value_text;
  knob.on_change = props_.on_change;
  knob.edit_group = props_.edit_group;
  knob.size = 38;
  knob.disabled = props_.inactive;
  knob.changed = props_.changed;
  knob_->set(std::move(knob));
  learn_->setFixedSize(knob_->size());
  if (props_.learnable) props_.learnable(learn_);

  ov_ui::numeric_entry::NumericEntry::Props entry;
  entry.id = props_.label.base + "/numeric";
  entry.label = QString::fromStdString(props_.label.label);
  entry.range = {props_.min, props_.max};
  entry.value = props_.value;
  entry.scale = props_.scale;
  entry.unit = props_.unit;
  entry.display_text = QString::fromStdString(props_.value_text);
  entry.edit_group = props_.edit_group;
  entry.disabled = props_.inactive;
  entry.bright = props_.changed;
  // Typing and turning take separate routes: the knob reports through on_change, the entry through
  // on_commit, and only once the value is committed. The callback is copied into the closure, so
  // it does not depend on props_, and an empty one is skipped.
  entry.on_event = [commit = props_.on_commit](const ov_ui::numeric_entry::NumericEntryEvent& event) {
    if (event.kind == ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed && commit) commit(event.value);
  };
  entry_->set(std::move(entry));
}

// Anything but a right press with a handler goes to the base class, which lets it travel on to the
// parent. The inactive flag is not consulted here.
void ParamColumn::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton || !props_.on_context) return QWidget::mousePressEvent(event);
  const QWidget* top = window();
  // Menus are placed in window coordinates, so the point is mapped: in a cell at (40, 100) of the
  // window, a press at (5, 6) is reported as (45, 106).
  props_.on_context(top ? QPointF(mapTo(top, event->position().toPoint())) : event->position());
}

ChoiceCell::ChoiceCell(QWidget* parent) : QWidget(parent) {
  auto* column = column_layout(this, 3);
  label_ = new KnobLabel(this);
  choice_ = new ov_ui::rack::RackChoice(this);
  column->addWidget(label_);
  column->addWidget(choice_);
  setMinimumWidth(0);
}

void ChoiceCell::set(Props props) {
  label_->set(props.label);
  setObjectName(QString::fromStdString(props.label.base));
  ov_ui::rack::RackChoice::Props choice;
  // Each option carries its position in the list as its number, so the order of props.options has
  // meaning and must match the numbering the caller expects.
  for (std::uint32_t i = 0; i < props.options.size(); ++i) choice.options.push_back({props.options[i], {}, {}, i});
  choice.id = props.label.base + "/menu";
  choice.label = QString::fromStdString(props.label.label);
  choice.selected = props.selected;
  choice.disabled = props.inactive;
  choice.on_change = std::move(props.on_choose);
  choice_->set(std::move(choice));
}

ToggleRow::ToggleRow(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  key_ = new ov_ui::deck::keys::ToggleKey(this);
  text_ = new DeckText(this);
  row->addWidget(key_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 0, Qt::AlignVCenter);
}

// The key gets the label in its own case, and the text beside it shows the same label in upper
// case.
void ToggleRow::set(Props props) {
  ov_ui::deck::keys::ToggleKey::Props key;
  key.id = props.id;
  key.label = QString::fromStdString(props.label);
  key.on = props.on;
  key.disabled = props.inactive;
  key.on_change = std::move(props.on_change);
  key_->set(std::move(key));
  text_->set(DeckText::Props{upper(props.label), DeckFont{8, 650, 115, false}, panel_ink(), 0.8f, 1, std::nullopt});
}

namespace {

// How far a widened cell's knob may sit off its slot's middle.
constexpr int kMostOffMiddle = 6;

// The cells on `natural.size()` equal slots, each widened over its
// neighbours' free margins as far as it needs and may.
std::vector<CellSpan> on_slots(const std::vector<int>& natural, int width) {
  const std::size_t n = natural.size();
  std::vector<CellSpan> spans(n);
  // Returns before the divisions by n below.
  if (n == 0) return spans;
  for (std::size_t i = 0; i < n; ++i) {
    // Rounds the edges rather than the widths, so neighbours meet exactly and the widths add up to
    // the row. A width of 301 on four slots gives edges 0, 75, 151, 226, 301.
    const int left = int(std::lround(double(width) * double(i) / double(n)));
    const int right = int(std::lround(double(width) * double(i + 1) / double(n)));
    spans[i] = {left, right - left};
  }
  // Each side of a slot its own content leaves free.
  const auto free_side = [&](std::size_t j) { return std::max(0, spans[j].width - std::max(0, natural[j])) / 2; };
  // Written to a copy while free_side keeps reading the original slots, so the result does not
  // depend on the order of the loop. A cell lends each neighbour at most half its free width, so
  // two neighbours widening over it cannot meet.
  std::vector<CellSpan> widened = spans;
  for (std::size_t i = 0; i < n; ++i) {
    const int short_by = natural[i] - spans[i].width;
    if (short_by <= 0) continue;
    // The first and last cells have no neighbour on their outer side, which makes their even
    // growth zero; they can widen only through the uneven part below.
    const int room_left = i > 0 ? free_side(i - 1) : 0;
    const int room_right = i + 1 < n ? free_side(i + 1) : 0;
    // Growing equally on both sides keeps the knob on the slot's middle. With slots of 75 and
    // natural widths 60, 98, 40, 0, the second cell is 23 short, has 7 free on its left and 17 on
    // its right, and so grows by 7 each way.
    const int grow = std::min({(short_by + 1) / 2, room_left, room_right});
    // What one side cannot give the other may, a little: the knob moves off
    // the slot's middle by half of it.
    int rest = std::max(0, short_by - 2 * grow);
    // Uneven growth moves the middle by half its amount, hence the limit of twice kMostOffMiddle
    // for both sides together. Continuing the example, 9 are still missing, the left has nothing
    // more and the right gives 9: the cell ends at x 68 with width 98, its middle 4.5 off.
    const int more_left = std::min({rest, room_left - grow, kMostOffMiddle * 2});
    rest -= more_left;
    const int more_right = std::min({rest, room_right - grow, kMostOffMiddle * 2 - more_left});
    widened[i] = {spans[i].x - grow - more_left, spans[i].width + 2 * grow + more_left + more_right};
  }
  return widened;
}

bool all_whole(const std::vector<CellSpan>& spans, const std::vector<int>& natural) {
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (spans[i].width < natural[i]) return false;
  return true;
}

}  // namespace

// Tries the regular grid first, because it keeps knobs in line from one row to the next, and gives
// it up only if that makes every label whole.
std::vector<CellSpan> knob_cells(const std::vector<int>& natural, int width) {
  std::vector<CellSpan> cells = on_slots(natural, width);
  if (all_whole(cells, natural)) return cells;
  // Empty slots at the row's end leave room the grid cannot pass on to a
  // label at the far side: the cells before them share the row instead.
  std::size_t used = natural.size();
  while (used > 0 && natural[used - 1] <= 0) --used;
  // With no used cell, or none empty at the end, there is no spare room to share out.
  if (used == 0 || used == natural.size()) return cells;
  const std::vector<int> occupied(natural.begin(), natural.begin() + std::ptrdiff_t(used));
  // For a width of 300 and natural widths 110, 60, 0, 0, the grid gives the first cell only 82.
  // Sharing between the two used cells gives each 150, and both fit.
  std::vector<CellSpan> shared = on_slots(occupied, width);
  // If sharing would still cut a label, the grid is the better result, since its columns at least
  // line up.
  if (!all_whole(shared, occupied)) return cells;
  // The caller indexes the spans by cell, so the empty ones get a zero-width span at the right
  // edge.
  shared.resize(natural.size(), CellSpan{width, 0});
  return shared;
}

namespace {

// Four equal slots, one cell in each; see knob_cells.
class KnobRowLayout final : public QLayout {
 public:
  explicit KnobRowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
  }
  // A QLayout subclass has to delete its own items. This frees the layout items, not the widgets
  // in them, which belong to their parent.
  ~KnobRowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return int(items_.size()); }
  // Qt walks a layout by raising the index until it gets null, so an index out of range has to
  // return null here and in takeAt.
  QLayoutItem* itemAt(int index) const override {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  QSize sizeHint() const override {
    QSize size(0, 0);
    for (const QLayoutItem* item : items_) {
      const QSize hint = item->isEmpty() ? QSize(0, 0) : item->sizeHint();
      size = {size.width() + std::max(0, hint.width()), std::max(size.height(), hint.height())};
    }
    return size;
  }
  // A minimum width of zero lets the panel decide the width; only the height is demanded.
  QSize minimumSize() const override { return {0, sizeHint().height()}; }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    // The cells' own hints: the layout item's says nothing of the width of a
    // cell whose size is the slot's.
    std::vector<int> natural;
    for (QLayoutItem* item : items_)
      natural.push_back(item->isEmpty() || !item->widget() ? 0 : std::max(0, item->widget()->sizeHint().width()));
    const auto spans = knob_cells(natural, rect.width());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      QLayoutItem* item = items_[i];
      // A cell gets no more height than it asks for, so shorter cells sit at the top of the row
      // instead of being stretched.
      const int height = std::min(rect.height(), std::max(0, item->sizeHint().height()));
      item->setGeometry(QRect(rect.x() + spans[i].x, rect.y(), spans[i].width, height));
      // A widened cell lies over its neighbours' free margins: on top, so its
      // label hears the pointer there.
      if (QWidget* cell = item->widget(); cell && natural[i] > spans[i].width) cell->raise();
    }
  }

 private:
  std::vector<QLayoutItem*> items_;
};

}  // namespace

// Places up to four cells and fills the remaining slots with blank widgets. A blank one has no
// natural width, so knob_cells sees it as empty and can lend its room.
QWidget* knob_row(const std::vector<QWidget*>& cells, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new KnobRowLayout(row);
  for (std::size_t i = 0; i < 4; ++i) {
    QWidget* cell = i < cells.size() ? cells[i] : new QWidget(row);
    cell->setParent(row);
    // The slot decides the width, so the cell's own hint must not. This also makes the layout item
    // report no width, which is why setGeometry asks the widget directly.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(cell);
  }
  return row;
}

}  // namespace ov_views::shell::simple
