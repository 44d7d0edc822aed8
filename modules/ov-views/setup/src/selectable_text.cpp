/*
 * Shows a text that can be selected and copied but not edited. The selection lives in an edit
 * buffer as UTF-8 byte offsets, while the text block lays out and finds points by UTF-16 index; a
 * table made in set() translates between the two. Mouse presses and drags turn a point into a byte
 * offset and move the selection, key actions change the same buffer through act(), and
 * paintEvent() turns the selection back into a highlight. Buffer, table and block have to describe
 * the same text, so set() replaces them together.
 */
#include "ov_views/shell/midi_ui/selectable_text.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_ui/text_editor/segmentation.h"

namespace ov_views::shell::midi_ui::selectable_text {

namespace te = ov_ui::text_editor;

namespace {

// Byte offset of every UTF-16 index of `text`, and one past its end.
std::vector<std::size_t> utf16_to_bytes(const QString& text) {
  // For "aé€" the table is 0, 1, 3, 6: characters of one, two and three bytes, then the end. The
  // last entry means that even an empty text has one.
  std::vector<std::size_t> bytes;
  bytes.reserve(std::size_t(text.size()) + 1);
  std::size_t at = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    bytes.push_back(at);
    const char16_t unit = text.at(i).unicode();
    // The high half counts all four bytes of the pair, so the entry of the low half is already the
    // offset past the character. An index between the halves thus never gives an offset inside the
    // character.
    if (QChar::isHighSurrogate(unit)) at += 4;
    else if (QChar::isLowSurrogate(unit)) continue;
    else if (unit < 0x80) at += 1;
    else if (unit < 0x800) at += 2;
    else at += 3;
  }
  bytes.push_back(at);
  return bytes;
}

// The table never descends, so a binary search works. In "aé€" byte 3 gives index 2; byte 2,
// inside the é, goes up to index 2 as well.
int utf16_index(const std::vector<std::size_t>& bytes, std::size_t byte) {
  const auto found = std::lower_bound(bytes.begin(), bytes.end(), byte);
  return int(found - bytes.begin());
}

}  // namespace

SelectableText::SelectableText(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  new ov_ui::deck::FocusRing(*this, 2);
  setCursor(Qt::IBeamCursor);
  ov_ui::set_key_context(this, "OvTextEditor");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Wrapped text gets taller as it gets narrower; without this flag a layout would not ask
  // heightForWidth().
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  install_actions();
}

SelectableText::~SelectableText() = default;

void SelectableText::set(const std::string& text) {
  // The same text again keeps the buffer, and with it the user's selection, through a redraw. The
  // table is empty only before the first call, so a first text that is empty is still set up.
  if (buffer_.text != text || bytes_.empty()) {
    // The caret at the end: what was selected in another text means nothing.
    buffer_ = te::EditBuffer(text);
    const QString shown = QString::fromStdString(text);
    bytes_ = utf16_to_bytes(shown);
    block_.set(shown, font(), std::nullopt);
    updateGeometry();
  }
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::StaticText;
  node.label = text;
  node.apply(*this, objectName().toStdString());
  update();
}

int SelectableText::heightForWidth(int width) const { return int(block_.layout(width)); }

QSize SelectableText::sizeHint() const {
  const int width = int(block_.natural_width());
  return {width, heightForWidth(width)};
}

void SelectableText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // heightForWidth() lays out this same block at whatever width a layout asks about, so the real
  // width has to be restored before drawing. offset_at() does so for the same reason.
  block_.layout(width());
  QVector<QTextLayout::FormatRange> highlights;
  if (!buffer_.selection.empty()) {
    QTextLayout::FormatRange range;
    // With bytes 1 to 6 of "aé€" selected, the range starts at index 1 and its length is 3 - 1 =
    // 2.
    range.start = utf16_index(bytes_, buffer_.selection.start);
    range.length = utf16_index(bytes_, buffer_.selection.end) - range.start;
    range.format.setBackground(ov_ui::deck::display_cyan(0.3));
    highlights.push_back(range);
  }
  block_.draw(painter, QPointF(0, 0), palette().color(QPalette::WindowText), highlights);
}

std::size_t SelectableText::offset_at(QPointF at) {
  block_.layout(width());
  const int index = block_.index_at(at);
  // An index past the last character is held to the last entry, the size of the text. Before the
  // first set() there is no table and the offset is 0.
  return bytes_.empty() ? 0 : bytes_[std::size_t(std::clamp(index, 0, int(bytes_.size()) - 1))];
}

void SelectableText::mousePressEvent(QMouseEvent* event) { press(event); }

// Qt sends the second press of a double click here instead of to mousePressEvent(); without this
// the click count would miss it.
void SelectableText::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void SelectableText::press(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  // Clicks in a row within the double-click time and distance count up.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const QPointF at = event->position();
  const bool near = (at - last_press_at_).manhattanLength() <= QApplication::startDragDistance();
  // The time runs from the press before, not from the first one. With an interval of 400 ms,
  // presses on one spot at 0, 300 and 600 ms count 1, 2, 3, and one at 1100 ms starts again at 1.
  // A negative last_press_ms_ means there is no earlier press to count from.
  clicks_ = last_press_ms_ >= 0 && now - last_press_ms_ <= QGuiApplication::styleHints()->mouseDoubleClickInterval() && near
                ? clicks_ + 1
                : 1;
  last_press_ms_ = now;
  last_press_at_ = at;

  const std::size_t offset = offset_at(at);
  if (event->modifiers() & Qt::ShiftModifier) {
    // Tested before the click count, so a double click with Shift held moves the head and does not
    // pick a word.
    buffer_.move_head(offset);
  } else if (clicks_ >= 3) {
    buffer_.select_all();
  } else if (clicks_ == 2) {
    const auto segments = te::word_segments(buffer_.text);
    // Ranges exclude their end, so a click at the very end of the text hits no segment and the
    // caret goes to the end.
    const auto hit = std::find_if(segments.begin(), segments.end(),
                                  [&](const te::ByteRange& s) { return s.start <= offset && offset < s.end; });
    if (hit != segments.end()) {
      buffer_.selection = *hit;
      buffer_.reversed = false;
    } else {
      buffer_.collapse(buffer_.text.size());
    }
  } else {
    buffer_.collapse(offset);
  }
  dragging_ = true;
  update();
  event->accept();
}

void SelectableText::mouseMoveEvent(QMouseEvent* event) {
  // The button is checked as well as the flag, in case a release never reached this widget.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  buffer_.move_head(offset_at(event->position()));
  update();
}

void SelectableText::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

// The movement actions all change the buffer through here, so the marked range is dropped and a
// repaint asked for in one place. copy() changes nothing and stays outside.
template <class Move>
void SelectableText::act(Move move) {
  move(buffer_);
  buffer_.marked.reset();
  update();
}

void SelectableText::copy() const {
  // With nothing selected the clipboard keeps what it had.
  if (buffer_.selection.empty()) return;
  const auto& s = buffer_.selection;
  QGuiApplication::clipboard()->setText(QString::fromStdString(buffer_.text.substr(s.start, s.size())));
}

void SelectableText::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  // Only the measurements change with the font. The text is the same, so the table and the
  // selection stay valid.
  block_.set(QString::fromStdString(buffer_.text), font(), std::nullopt);
  updateGeometry();
}

void SelectableText::install_actions() {
  using B = te::EditBuffer;
  const auto on = [this](std::string_view name, std::function<void(B&)> move) {
    // The action keeps its own copy of the movement, since both the parameter and this helper are
    // gone once the constructor returns.
    actions_.push_back(ov_ui::on_action(this, name, [this, move](const ov_ui::Action&, ov_ui::DispatchContext&) {
      act(move);
    }));
  };
  // A collapsed selection moves its caret; a selection collapses to its end.
  on(te::Left::kName, [](B& b) {
    b.collapse(b.selection.empty() ? b.previous_boundary(b.head()) : b.selection.start);
  });
  on(te::Right::kName, [](B& b) {
    b.collapse(b.selection.empty() ? b.next_boundary(b.head()) : b.selection.end);
  });
  on(te::WordLeft::kName, [](B& b) {
    // With a selection, the word is sought from its start, not from the head, so the direction it
    // was made in does not matter.
    b.collapse(b.previous_word_start(b.selection.empty() ? b.head() : b.selection.start));
  });
  on(te::WordRight::kName, [](B& b) { b.word_right(); });
  on(te::Home::kName, [](B& b) { b.collapse(0); });
  on(te::End::kName, [](B& b) { b.collapse(b.text.size()); });
  on(te::SelectLeft::kName, [](B& b) { b.move_head(b.previous_boundary(b.head())); });
  on(te::SelectRight::kName, [](B& b) { b.select_right(); });
  on(te::SelectWordLeft::kName, [](B& b) { b.move_head(b.previous_word_start(b.head())); });
  on(te::SelectWordRight::kName, [](B& b) { b.select_word_right(); });
  on(te::SelectToHome::kName, [](B& b) { b.move_head(0); });
  on(te::SelectToEnd::kName, [](B& b) { b.move_head(b.text.size()); });
  on(te::SelectAll::kName, [](B& b) { b.select_all(); });
  actions_.push_back(ov_ui::on_action(this, te::Copy::kName,
                                      [this](const ov_ui::Action&, ov_ui::DispatchContext&) { copy(); }));
}

}  // namespace ov_views::shell::midi_ui::selectable_text
