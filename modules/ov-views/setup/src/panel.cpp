/*
 * Provides small reusable widgets for settings pages: captioned fields, glass readouts, hover help
 * and labelled switches, with helpers that fill in props for the kit's own pieces. Constructors
 * build the children and layouts once, and set() then pours text, state and colours into them,
 * except that ReadOnlyLine makes its editor at the first set(). Both switch rows go through
 * toggle_key, which ties a key to the ModelHost for sound and to the caller's handler for the
 * change. Help works over time: entering starts a delay, its end shows a parentless Tooltip, and
 * leaving cancels or deletes it.
 */
#include "ov_views/shell/midi_ui/panel.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/setup/stack.h"

namespace ov_views::shell::midi_ui::panel {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::keys::KeyFeedback;
using setup::kit::Tone;
using setup::kit::tone;

namespace {

// Takes the hue in degrees and the rest as fractions, while Qt wants all three from 0 to 1: 120
// degrees becomes 0.333, a green.
QColor hsl(double degrees, double saturation, double lightness) {
  return QColor::fromHslF(float(degrees / 360.0), float(saturation), float(lightness));
}

// The caption above a control, also a rocker's.
DeckText::Props caption(const QString& text, bool dark) {
  return {text.toUpper(), DeckFont{7.5f, 650, 115, false}, tone(Tone::Caption, dark), 1.4f, 1, std::nullopt};
}

// Installs the layout on the widget, so children made without a parent and added to it become the
// widget's and are deleted with it.
QVBoxLayout* column(QWidget* on, int gap) {
  auto* layout = new QVBoxLayout(on);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return layout;
}

// The horizontal twin of column(). The glass readouts replace its zero margins afterwards to keep
// their text clear of the lip.
QHBoxLayout* row(QWidget* on, int gap) {
  auto* layout = new QHBoxLayout(on);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return layout;
}

constexpr auto kTooltipDelay = std::chrono::milliseconds(500);

}  // namespace

setup::kit::PageHeader::Props heading(const QString& title, const QString& blurb, bool dark) {
  return {dark, title, blurb, std::nullopt};
}

// An empty note turns into no note at all, so the box is not handed a blank one.
setup::kit::SettingsBox::Props section(const QString& title, const QString& note) {
  return {title, note.isEmpty() ? std::nullopt : std::optional(note)};
}

setup::kit::Paragraph::Props note(const QString& text, bool dark) {
  return {text, DeckFont{10.5f, 400, 100, false}, tone(Tone::Caption, dark), std::nullopt, std::nullopt, {}};
}

Field::Field(QWidget* parent) : QWidget(parent), caption_(new DeckText), control_(new Stack) {
  auto* layout = column(this, 4);
  layout->addWidget(caption_, 0, Qt::AlignLeft);
  layout->addWidget(control_);
}

void Field::set(const QString& text, bool dark) { caption_->set(caption(text, dark)); }

DisclosureLabel::DisclosureLabel(QWidget* parent)
    : QWidget(parent), glyph_(new ov_ui::deck::glyph::GlyphIcon({})), text_(new DeckText) {
  auto* layout = row(this, 4);
  layout->addWidget(glyph_, 0, Qt::AlignVCenter);
  layout->addWidget(text_, 0, Qt::AlignVCenter);
  layout->addStretch(1);
}

void DisclosureLabel::set(const QString& text, bool open, bool dark) {
  using ov_ui::deck::glyph::GlyphKind;
  glyph_->set({tone(Tone::Title, dark), 8, 700, open ? GlyphKind::ChevronDown : GlyphKind::ChevronRight});
  text_->set({text, DeckFont{11, 400, 100, false}, tone(Tone::Title, dark), 0, 1, std::nullopt});
}

// The lip margin is added on both sides, leaving at least 24 pixels between the lips. This is a
// minimum, so larger text can make the glass taller, whereas StatusDisplay has a fixed height.
Readout::Readout(QWidget* parent) : SmokedGlass(parent), text_(new ov_ui::deck::lights::VfdText({})) {
  setMinimumHeight(24 + 2 * kLipMargin);
  auto* layout = row(this, 0);
  layout->setContentsMargins(8 + kLipMargin, kLipMargin, 8 + kLipMargin, kLipMargin);
  layout->addWidget(text_, 1, Qt::AlignVCenter);
}

void Readout::set(const Props& props) {
  SmokedGlass::set({3, false});
  text_->set({props.text, props.size, 1, props.weight, props.lit, false});
}

StatusDisplay::StatusDisplay(QWidget* parent)
    : SmokedGlass(parent), lamp_(new ov_ui::deck::lights::Led), text_(new ov_ui::deck::lights::VfdText({})) {
  setFixedHeight(24 + 2 * kLipMargin);
  auto* layout = row(this, 8);
  layout->setContentsMargins(8 + kLipMargin, kLipMargin, 8 + kLipMargin, kLipMargin);
  layout->addWidget(lamp_, 0, Qt::AlignVCenter);
  layout->addWidget(text_, 0, Qt::AlignVCenter);
  layout->addStretch(1);
}

// The lamp and the text have separate lit flags, so one can be dark while the other glows.
void StatusDisplay::set(const Props& props) {
  SmokedGlass::set({3, false});
  lamp_->set({hsl(120, 0.8571, 0.65), 1, 7, props.lamp_lit});
  text_->set({props.text.toUpper(), 11, 0.6f, props.weight, props.text_lit, false});
}

// Only the layout is made here. The first set() adds the editor to it through layout(), which
// would be null without this call.
ReadOnlyLine::ReadOnlyLine(QWidget* parent) : QWidget(parent) { row(this, 0); }

// The label and id are taken on the first call only; later calls can change nothing but the text.
void ReadOnlyLine::set(const std::string& text, const std::string& id, const std::string& label) {
  if (!editor_) {
    editor_ = new ov_ui::text_editor::TextEditorView(text, this);
    new ov_ui::deck::FocusRing(*editor_, 2);
    layout()->addWidget(editor_);
    auto& editor = editor_->editor();
    editor.read_only = true;
    editor.mouse_enabled = true;
    editor.accessibility_label = label;
    editor.accessibility_id = id;
    editor.tab_index = 0;
    editor.text_color = ov_ui::deck::display_cyan();
    editor_->refresh();
  }
  // Compares first, so a page that redraws with the same text leaves the editor and what the user
  // has selected in it untouched.
  if (editor_->editor().buffer.text != text) editor_->editor().set_text(text);
}

// Every id other than the one tested gets the second label, so a new kind of readout needs its own
// case here.
std::string readout_label(std::string_view id) { return id == "mcp/endpoint" ? "Address" : "Send to"; }

SelectableReadout::SelectableReadout(QWidget* parent) : SmokedGlass(parent), line_(new ReadOnlyLine) {
  setFixedHeight(26 + 2 * kLipMargin);
  auto* layout = row(this, 0);
  layout->setContentsMargins(8 + kLipMargin, kLipMargin, 8 + kLipMargin, kLipMargin);
  layout->addWidget(line_, 1, Qt::AlignVCenter);
  ov_ui::deck::deck_font(*this, DeckFont{13, 600, 70, false});
}

// The width is that of the glass between its lips: 200 gives a widget of 200 + 2 * kLipMargin.
void SelectableReadout::set(const std::string& text, int width) {
  SmokedGlass::set({3, false});
  setFixedWidth(width + 2 * kLipMargin);
  // The object name must be set before the first set(), because the line keeps the id and label it
  // is first given.
  const std::string id = objectName().toStdString();
  line_->set(text, id, readout_label(id));
}

Tooltip::Tooltip(const QString& text, QWidget* parent) : QWidget(parent, Qt::ToolTip), text_(text) {
  // Showing the tip must not take the keyboard focus from the window being used.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = column(this, 0);
  layout->setContentsMargins(8, 8, 8, 8);
  // The window follows the size hint of its body. The text wraps at 360 - 16 = 344 pixels, and the
  // two 8 pixel margins bring the widest tip to 360.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* body = new setup::kit::Paragraph(
      {text, DeckFont{11, 400, 100, false}, hsl(210, 0.1111, 0.91), std::nullopt, 360 - 16, {}}, this);
  layout->addWidget(body);
}

void Tooltip::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), hsl(228, 0.0909, 0.0825)); }

Help::Help(QWidget* parent) : QWidget(parent), content_(new Stack) { column(this, 0)->addWidget(content_); }

// The tooltip is a window without a parent, so Qt would not delete it with this widget. The
// pointer is null when none is up, and deleting null does nothing.
Help::~Help() { delete tooltip_.data(); }

// New text removes a tip that still shows the old one, and the next appears only when the pointer
// enters again. A tip still waiting for its delay reads text_ when it opens, so it gets the new
// text.
void Help::set(const QString& text) {
  text_ = text;
  if (tooltip_ && tooltip_->text() != text) delete tooltip_.data();
}

void Help::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  pending_ = ov_ui::after(kTooltipDelay, [this] { show_tooltip(); });
}

// Covers both stages of a hover: the cancel stops a tip that has not opened yet, the delete closes
// one that has.
void Help::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  pending_.cancel();
  delete tooltip_.data();
}

// A new tooltip each time, below the pointer, kept on the screen.
void Help::show_tooltip() {
  delete tooltip_.data();
  tooltip_ = new Tooltip(text_);
  // The size must be settled before the clamps below, which use the tip's width and height.
  tooltip_->adjustSize();
  QPoint at = QCursor::pos() + QPoint(0, 20);
  if (const QScreen* screen = this->screen()) {
    const QRect room = screen->availableGeometry();
    // On a screen spanning 0 to 1919, a 360 wide tip asked for at 1800 moves to 1919 - 360 = 1559.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids, when the tip is wider than the screen; it then starts at the left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - tooltip_->width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - tooltip_->height())));
  }
  tooltip_->move(at);
  tooltip_->show();
}

std::string help_id(const QString& text) { return "services/help/" + text.toStdString(); }

// Maps a key's feedback to the sound number handed to the host. A value outside the four cases
// falls through to its remainder by 2, so it yields 0 or 1.
std::uint8_t feedback_sound(KeyFeedback feedback) {
  switch (feedback) {
    case KeyFeedback::Press: return 2;
    case KeyFeedback::Step: return 4;
    case KeyFeedback::Off: return 0;
    case KeyFeedback::On: return 1;
  }
  return static_cast<std::uint8_t>(feedback) % 2;
}

// The callbacks hold the host by reference, so it must outlive every key given these props.
ov_ui::deck::keys::ToggleKey::Props toggle_key(std::string id, const QString& label, bool on,
                                               std::function<void()> handler, ModelHost& host) {
  ov_ui::deck::keys::ToggleKey::Props props;
  props.id = std::move(id);
  props.label = label;
  props.on = on;
  props.lamp_color = ov_ui::deck::paint::hsla(1.0 / 3, 0.8571, 0.65);
  props.on_feedback = [&host](KeyFeedback feedback) {
    // The key stays silent while a modal is up or after shutdown; its change handler is not held
    // back by this test.
    if (host.modal_up() || host.shut_down()) return;
    host.play_control_feedback(feedback_sound(feedback));
  };
  // The key's new state is dropped: the handler takes no argument and must work out the change
  // itself, and the caller passes the resulting state as `on` in its next set().
  props.on_change = [handler = std::move(handler)](bool) {
    if (handler) handler();
  };
  return props;
}

Power::Power(QWidget* parent) : QWidget(parent), key_(new ov_ui::deck::keys::ToggleKey), label_(new DeckText) {
  auto* layout = row(this, 12);
  layout->addWidget(key_, 0, Qt::AlignVCenter);
  layout->addWidget(label_, 0, Qt::AlignVCenter);
  layout->addStretch(1);
}

// The id is built from the label, so "MIDI" gives "services/power/MIDI", and rewording a label
// also changes the id.
void Power::set(const QString& label, bool on, ModelHost& host, std::function<void()> handler, bool dark) {
  key_->set(toggle_key("services/power/" + label.toStdString(), label, on, std::move(handler), host));
  label_->set({label.toUpper(), DeckFont{9, 650, 115, false}, tone(Tone::Title, dark), 1.5f, 1, std::nullopt});
}

Rocker::Rocker(QWidget* parent)
    : QWidget(parent), caption_(new DeckText), key_(new ov_ui::deck::keys::ToggleKey), note_(new setup::kit::Paragraph) {
  auto* layout = column(this, 4);
  layout->addWidget(caption_, 0, Qt::AlignLeft);
  auto* beside = new QHBoxLayout;
  beside->setContentsMargins(0, 0, 0, 0);
  beside->setSpacing(12);
  beside->addWidget(key_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  beside->addWidget(note_, 1, Qt::AlignVCenter);
  layout->addLayout(beside);
  // Hidden until set() brings a note, so that an empty paragraph takes no room beside the key.
  note_->hide();
}

void Rocker::set(std::string id, const QString& label, bool on, ModelHost& host, std::function<void()> handler,
                 bool dark, std::optional<setup::kit::Paragraph::Props> note) {
  caption_->set(caption(label, dark));
  // The id is copied, not moved, because the note's object name is built from it below.
  key_->set(toggle_key(id, label, on, std::move(handler), host));
  note_->setVisible(note.has_value());
  if (note) {
    note_->setObjectName(QString::fromStdString(id + "/note"));
    note_->set(std::move(*note));
  }
}

}  // namespace ov_views::shell::midi_ui::panel
