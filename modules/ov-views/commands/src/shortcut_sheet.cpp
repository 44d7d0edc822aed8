/*
 * Shows the keyboard shortcuts in columns under a header and a note. The constructor builds the
 * lasting frame; each render() fills in the texts, builds the columns anew and fits the sheet to
 * the window. Opening and closing only change a flag: set_open() sends changed_, and whoever
 * listens has to show or hide the sheet. The list takes no focus, so scroll_by_key() moves it for
 * keys that reach the sheet or the holder given to scroll_keys_from().
 */
#include "ov_views/shell/shortcuts/shortcut_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/shortcuts/shortcuts.h"
#include "scroll_style.h"

namespace ov_views::shell::shortcuts {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

constexpr int kMaxWidth = 1000;
// Taken off the window once, not on each side: a window 1024 wide gives 1000, and a wider one gets
// no wider sheet because of kMaxWidth.
constexpr int kSideRoom = 24;
constexpr int kBottomRoom = 74;

// Read at each call, so a new theme shows in the colours from the next render() on.
bool dark() { return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()); }

QColor label_color() { return dark() ? QColor::fromHslF(0.1333, 0.102, 0.8775) : QColor::fromHslF(0.0833, 0.04, 0.125); }
QColor note_color() { return dark() ? QColor::fromHslF(0.125, 0.0294, 0.66) : QColor::fromHslF(0.0833, 0.0385, 0.26); }

DeckText::Props text(QString value, DeckFont font, QColor color, float tracking = 0) {
  DeckText::Props props;
  props.text = std::move(value);
  props.font = font;
  props.color = color;
  props.tracking = tracking;
  return props;
}

// The keys of a row: cyan on a near-black cap.
class KeyText final : public QWidget {
 public:
  explicit KeyText(QString keys) : keys_(std::move(keys)) {
    const QSizeF text = QFontMetricsF(font()).size(Qt::TextSingleLine, keys_);
    // Rounded up so that no part of a glyph is cut, with 7 pixels left and right and 4 above and
    // below. Text of 20.3 by 13 gives 21 + 14 = 35 by 13 + 8 = 21.
    setFixedSize(static_cast<int>(std::ceil(text.width())) + 14, static_cast<int>(std::ceil(text.height())) + 8);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = keys_.toStdString();
    node.apply(*this, "");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.addRoundedRect(QRectF(rect()), 3, 3);
    painter.fillPath(cap, QColor::fromHslF(0.6429, 0.0909, 0.0385));
    painter.setFont(font());
    painter.setPen(QColor::fromHslF(0.4877, 0.871, 0.69));
    painter.drawText(rect(), Qt::AlignCenter, keys_);
  }

 private:
  // Used both for measuring and for painting; with two different fonts the fixed size would no
  // longer fit the keys.
  static QFont font() { return DeckFont{11, 600, 70}.font(); }
  QString keys_;
};

QWidget* row(const Row& shown) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* label = new DeckText(text(QString::fromStdString(shown.label), DeckFont{11, 400, 100}, label_color()));
  label->setMinimumWidth(0);
  // The label's own width is ignored, so a long label gives way instead of widening the column or
  // pushing the keys out.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(label, 1, Qt::AlignVCenter);
  // A row without keys shows its label alone, across the whole width.
  if (const auto keys = shown.keys_label()) {
    layout->addSpacing(6);
    layout->addWidget(new KeyText(QString::fromStdString(*keys)), 0, Qt::AlignVCenter);
  }
  return line;
}

QWidget* column(const Column& sections) {
  auto* stack = new QWidget;
  stack->setMinimumWidth(0);
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(18);
  for (const auto& section : sections) {
    auto* box = new ov_ui::deck::surfaces::PrintedBox({QString::fromStdString(section.title), std::nullopt});
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const auto& shown : section.rows) rows->addWidget(row(shown));
    layout->addWidget(box);
  }
  // Takes up the spare height, so the sections stay together at the top.
  layout->addStretch(1);
  return stack;
}

}  // namespace

ShortcutSheet::ShortcutSheet(std::function<void()> press_feedback, QWidget* parent)
    : QWidget(parent), press_feedback_(std::move(press_feedback)) {
  setFocusPolicy(Qt::ClickFocus);
  ov_ui::set_key_context(this, "ShortcutSheet");
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Keyboard shortcuts";
  node.apply(*this, "shortcuts");
  dismiss_ = ov_ui::on_action(this, DismissShortcutSheet::kName,
                              [this](const ov_ui::Action&, ov_ui::DispatchContext&) { set_open(false); });

  // The Done key is the sheet's one stop, so the list is read with the keys.
  scroll_keys_ = ov_ui::on_key_down(
      this, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) { scroll_by_key(key, context); });

  // The plate is in no layout, so render() has to give it the sheet's size. It is lowered to lie
  // behind the other children.
  plate_ = new ov_ui::deck::surfaces::Faceplate(this);
  plate_->lower();
  auto* panel = new QVBoxLayout(this);
  panel->setContentsMargins(24, 24, 24, 24);
  panel->setSpacing(20);

  header_ = new QHBoxLayout;
  auto* header = header_;
  title_ = new DeckText;
  done_ = new ov_ui::deck::keys::Key;
  header->addWidget(title_);
  header->addStretch(1);
  header->addWidget(done_, 0, Qt::AlignVCenter);
  panel->addLayout(header);

  note_ = new DeckText;
  panel->addWidget(note_);

  list_ = new QScrollArea;
  list_->setObjectName("shortcuts/list");
  list_->setFrameShape(QFrame::NoFrame);
  // The columns take the width of the viewport, which is why the list can do without a horizontal
  // bar.
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMinimumHeight(0);
  list_->setFocusPolicy(Qt::NoFocus);  // the Done key is the sheet's one stop
  thin_scroll_bar(*list_);
  list_->viewport()->setAutoFillBackground(false);
  panel->addWidget(list_, 1);
  columns_ = nullptr;
  hide();
}

ShortcutSheet::~ShortcutSheet() = default;

// Asking for the present state sends nothing, so listeners hear only real changes. The Done key
// and the dismiss action both end here.
void ShortcutSheet::set_open(bool open) {
  if (open_ == open) return;
  open_ = open;
  changed_.send();
}

void ShortcutSheet::scroll_keys_from(QWidget* holder) {
  holder_keys_ = ov_ui::on_key_down(holder, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
    // The holder gets keys while the sheet is hidden too; without this test they would scroll an
    // unseen list and be kept from their other handlers.
    if (isVisible()) scroll_by_key(key, context);
  });
}

// Moves the list for the arrow, page, Home and End keys without modifiers. Any other key returns
// before stop_propagation() and stays free for other handlers.
void ShortcutSheet::scroll_by_key(const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
  const ov_ui::Keystroke& stroke = key.keystroke;
  if (stroke.control || stroke.alt || stroke.shift || stroke.meta || stroke.function) return;
  QScrollBar* bar = list_->verticalScrollBar();
  const std::string& name = stroke.key;
  if (name == "up" || name == "down")
    bar->triggerAction(name == "up" ? QScrollBar::SliderSingleStepSub : QScrollBar::SliderSingleStepAdd);
  else if (name == "pageup" || name == "pagedown")
    bar->triggerAction(name == "pageup" ? QScrollBar::SliderPageStepSub : QScrollBar::SliderPageStepAdd);
  else if (name == "home" || name == "end")
    bar->triggerAction(name == "home" ? QScrollBar::SliderToMinimum : QScrollBar::SliderToMaximum);
  else
    return;
  context.stop_propagation();
}

void ShortcutSheet::build_columns() {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 6, 0, 0);
  row->setSpacing(22);
  row->setAlignment(Qt::AlignTop);
  for (const auto& sections : columns()) row->addWidget(column(sections), 1, Qt::AlignTop);
  // The scroll area deletes the columns of the last draw; the deck draws the
  // open sheet again on every change, and the list keeps its place.
  const int place = list_->verticalScrollBar()->value();
  list_->setWidget(content);
  list_->verticalScrollBar()->setValue(place);
  content->setAutoFillBackground(false);
  // setWidget() has deleted the widget that columns_ pointed to, so the pointer must be renewed
  // before render() asks it for its height.
  columns_ = content;
}

// The texts and columns come first because the height below is worked out from their size hints.
void ShortcutSheet::render(QSize window_size) {
  title_->set(text("KEYBOARD SHORTCUTS", DeckFont{14, 650, 115}, label_color(), 2));
  done_->set({.id = "shortcuts/done",
              .label = "Done",
              .on_click = [this] { set_open(false); },
              .on_feedback = [this](ov_ui::deck::keys::KeyFeedback) {
                // The feedback callback may be empty, and calling an empty std::function throws.
                if (press_feedback_) press_feedback_();
              }});
  note_->set(text("Pads take the picture live; Play set follows the recorded set. Sequence keys apply while the "
                  "sequence is focused. Text fields keep their normal shortcuts.",
                  DeckFont{11, 400, 100}, note_color()));
  build_columns();
  plate_->set();

  // Never below zero, even for a tiny window: 1400 gives 1000, 800 gives 776 and 10 gives 0.
  const int width = std::max(0, std::min(window_size.width() - kSideRoom, kMaxWidth));
  const int most = std::max(0, window_size.height() - kBottomRoom);
  setFixedWidth(width);
  // As tall as the columns need, and no taller than the window allows: then
  // the list scrolls under the header and the note.
  const int natural = 24 + header_->sizeHint().height() + 20 + note_->sizeHint().height() + 20 +
                      columns_->sizeHint().height() + 24;
  setFixedHeight(std::min(natural, most));
  // Comes after both fixed sizes are set, since rect() would otherwise give the plate the size of
  // the last draw.
  plate_->setGeometry(rect());
}

}  // namespace ov_views::shell::shortcuts
