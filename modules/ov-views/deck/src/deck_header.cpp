/*
 * Builds the deck's top row once and refills it on each render: the constructor creates the texts
 * and keys and fixes their order, and render pushes colours, labels, states and click handlers
 * into those same widgets. Clicks go back to the deck, by direct call or by an action dispatched
 * on it. Keys owned by other views arrive in the props and are slotted into the same row. The
 * mouse handlers share one flag, armed by a left press and used up by the first move, which turns
 * a drag into a window move.
 */
#include "deck_header.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "ov_model/model/intent.h"
#include "ov_prefs/prefs.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"
#include "ov_views/shell/menus/menu_state.h"
#include "ov_views/shell/theme/theme.h"

namespace ov_views::shell {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;

// Both limits are inclusive and are compared with the window's width from the props, not with the
// header's own: at 1309 the setup key shows only its icon, at 1310 its label too.
constexpr int kLabelWidth = 1310;     // from here the keys print their labels
constexpr int kSubtitleWidth = 1100;  // from here the logotype shows its subtitles

// Hues are given as fractions of a full turn, so 48 degrees is written 48.0 / 360. The dark theme
// gets the light ink.
QColor icon_color(bool dark) {
  return dark ? hsla(48.0 / 360, 0.102, 0.8775) : hsla(30.0 / 360, 0.04, 0.125);
}

// An action without a shortcut gives an empty string, which history_key tests to leave out the
// brackets in its help.
QString shortcut(const ov_ui::Action& command) {
  return QString::fromStdString(menus::shortcut_label(command).value_or(""));
}

// The wrapper that sets a key 8 px off what comes before it.
QWidget* padded(QWidget* content, QWidget* parent) {
  // The 8 px margin adds to the row's own spacing of 8, so a wrapped key stands 16 px from its
  // neighbour on the left.
  auto* wrapper = new QWidget(parent);
  auto* row = new QHBoxLayout(wrapper);
  row->setContentsMargins(8, 0, 0, 0);
  row->setSpacing(0);
  content->setParent(wrapper);
  row->addWidget(content);
  return wrapper;
}

}  // namespace

// The deck is held by reference, so it must outlive the header. The keys made here have no label,
// icon or handler until the first render.
DeckHeader::DeckHeader(Deck& deck, QWidget* parent) : QWidget(parent), deck_(deck) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row_widget = new QWidget(this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Header";
  node.apply(*row_widget, "header");
  row_widget->setFixedHeight(50);
  // The row is a plain QWidget, which ignores mouse presses, so a press on its bare parts climbs
  // to DeckHeader and can start a window drag.
  row_widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  row_ = new QHBoxLayout(row_widget);
  // The window manager draws the title bar and its buttons outside the
  // content, so the row needs no room kept clear for them on the left.
  row_->setContentsMargins(14, 0, 14, 0);
  row_->setSpacing(8);
  column->addWidget(row_widget);
  column->addWidget(new ov_ui::deck::surfaces::Groove(this));

  auto* logotype = new QWidget(row_widget);
  ov_ui::a11y::A11yNode logo;
  logo.role = ov_ui::a11y::Role::StaticText;
  logo.label = "ORVELUNE";
  logo.apply(*logotype, "header/logotype");
  auto* logo_row = new QHBoxLayout(logotype);
  logo_row->setContentsMargins(3, 0, 0, 0);
  logo_row->setSpacing(12);
  name_ = new DeckText(logotype);
  logo_row->addWidget(name_, 0, Qt::AlignVCenter);
  subtitles_ = new QWidget(logotype);
  auto* lines = new QVBoxLayout(subtitles_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(1);
  subtitle_ = new DeckText(subtitles_);
  model_line_ = new DeckText(subtitles_);
  lines->addWidget(subtitle_);
  lines->addWidget(model_line_);
  logo_row->addWidget(subtitles_, 0, Qt::AlignVCenter);
  // With the texts transparent to the mouse, a press on them lands on the logotype widget and
  // climbs to the header, so the window can be dragged by its name too.
  for (QWidget* text : {static_cast<QWidget*>(name_), subtitles_, static_cast<QWidget*>(subtitle_),
                        static_cast<QWidget*>(model_line_)})
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
  row_->addWidget(logotype, 0, Qt::AlignVCenter);

  modes_ = new QWidget(row_widget);
  modes_->setObjectName("header/mode");
  auto* mode_row = new QHBoxLayout(modes_);
  mode_row->setContentsMargins(0, 0, 0, 0);
  mode_row->setSpacing(4);
  simple_ = new theme::PanelKeyView(modes_);
  full_ = new theme::PanelKeyView(modes_);
  mode_row->addWidget(simple_);
  mode_row->addWidget(full_);
  row_->addWidget(padded(modes_, row_widget), 0, Qt::AlignVCenter);
  finder_ = new theme::PanelKeyView(row_widget);
  row_->addWidget(padded(finder_, row_widget), 0, Qt::AlignVCenter);
  // The stretch splits the row: what was added before it keeps to the left, and what follows,
  // including the keys render inserts later, keeps to the right.
  row_->addStretch(1);
  undo_ = new theme::PanelKeyView(row_widget);
  redo_ = new theme::PanelKeyView(row_widget);
  viewer_ = new theme::PanelKeyView(row_widget);
  setup_ = new theme::PanelKeyView(row_widget);
  for (QWidget* key : {undo_, redo_, viewer_, setup_}) row_->addWidget(key, 0, Qt::AlignVCenter);
  // The help hangs on the container of the two mode keys, so one text explains both.
  mode_help_ = theme::help(modes_, QStringLiteral("Tovi: a look, a few knobs and a bend. ") +
                                       QString::fromUtf8(menus::kFullModeName.data(),
                                                         qsizetype(menus::kFullModeName.size())) +
                                       QStringLiteral(": the full signal chain."));
}

// The guard silences only the feedback: callers carry on with their action even when the host is
// shut down or a modal is up.
void DeckHeader::press_feedback() {
  auto& host = deck_.model_host();
  if (!host.shut_down() && !host.modal_up()) host.play_control_feedback(2);
}

// A null key means the deck has none and is skipped. A key already in the row keeps its position
// and the index is ignored, so repeated renders don't insert it twice; it is only shown again.
void DeckHeader::place(QWidget* key, int index) {
  if (key == nullptr) return;
  if (row_->indexOf(key) < 0) row_->insertWidget(index, key, 0, Qt::AlignVCenter);
  key->show();
}

void DeckHeader::render(const HeaderProps& props) {
  const QColor ink = icon_color(props.dark);
  const bool wide = props.width >= kLabelWidth;
  name_->set(DeckText::Props{QStringLiteral("ORVELUNE"), DeckFont{16, 850, 112, false}, ink, 1.2f, 1, std::nullopt});
  subtitles_->setVisible(props.width >= kSubtitleWidth);
  subtitle_->set(DeckText::Props{QStringLiteral("VIDEO SIGNAL PROCESSOR"), DeckFont{7, 650, 115, false},
                                 props.dark ? hsla(45.0 / 360, 0.0294, 0.66) : hsla(30.0 / 360, 0.0385, 0.26), 1.3f,
                                 1, std::nullopt});
  model_line_->set(DeckText::Props{QStringLiteral("OV-50  \u00B7  CRT / VHS"), DeckFont{7, 650, 115, false},
                                   props.dark ? hsla(60.0 / 360, 0.0123, 0.595) : hsla(36.0 / 360, 0.0505, 0.2475),
                                   1.3f, 1, std::nullopt});

  // The enclosing scope is captured by reference because this helper is used only within the
  // current render; the click handler it builds lives longer and takes its own copies.
  const auto mode_key = [&](theme::PanelKeyView& key, std::string_view value, std::string_view label, bool active) {
    theme::PanelKey k;
    k.id = "deck/mode/" + std::string(value);
    k.label = QString::fromUtf8(label.data(), qsizetype(label.size()));
    k.dark = props.dark;
    k.toggle = true;
    k.on = active;
    // The handler remembers whether the key was lit at this render, and owns its mode name as a
    // string rather than a view.
    k.on_click = [this, active, value = std::string(value)] {
      // The lit mode key asks for its panel: where the library stood in for
      // the controls, they come back.
      if (active) return deck_.show_right_column();
      auto& host = deck_.model_host();
      // A change of mode plays feedback 4 where press_feedback plays 2, hence the separate guard.
      // The lit key has returned by now and plays nothing.
      if (!host.shut_down() && !host.modal_up()) host.play_control_feedback(4);
      deck_.set_ui_mode(value);
    };
    key.set(std::move(k));
  };
  mode_key(*simple_, ov_prefs::kSimpleInterfaceMode, menus::kSimpleModeName, props.simple);
  mode_key(*full_, ov_prefs::kFullInterfaceMode, menus::kFullModeName, !props.simple);

  // The wrapper is hidden, not just the key: a visible wrapper would still take up its 8 px margin
  // and the row's spacing.
  finder_->parentWidget()->setVisible(props.palette);
  const QString find_keys = shortcut(menus::TogglePalette());
  theme::PanelKey finder;
  finder.id = "header/finder";
  // The accessible name stays the same while the printed label changes with the width.
  finder.a11y_label = QStringLiteral("Finder");
  finder.label = wide ? QStringLiteral("Find ") + find_keys : QStringLiteral("Find");
  finder.dark = props.dark;
  finder.on = props.palette_open;
  finder.on_click = [this] {
    press_feedback();
    ov_ui::dispatch_action(&deck_, menus::TogglePalette());
  };
  finder.help(QStringLiteral("Finder: find a look, a control or an action (") + find_keys + QStringLiteral(")"));
  finder_->set(std::move(finder));

  // One builder serves both keys; the redo flag picks the id, icon, help text and the direction
  // passed to undo_step.
  const auto history_key = [&](theme::PanelKeyView& key, bool redo, bool enabled) {
    theme::PanelKey k;
    k.id = redo ? "header/redo" : "header/undo";
    k.a11y_label = redo ? QStringLiteral("Redo") : QStringLiteral("Undo");
    k.icon = chrome::UndoRedoIcon::Props{ink, redo};
    k.dark = props.dark;
    k.compact = true;
    k.disabled = !enabled;
    k.on_click = [this, redo] {
      press_feedback();
      deck_.undo_step(redo);
    };
    const QString keys = redo ? shortcut(ov_ui::text_editor::Redo()) : shortcut(ov_ui::text_editor::Undo());
    // With a shortcut of Ctrl+Z the help reads "Undo (Ctrl+Z)"; without one it is just "Undo".
    k.help((redo ? QStringLiteral("Redo") : QStringLiteral("Undo")) +
           (keys.isEmpty() ? QString() : QStringLiteral(" (") + keys + QStringLiteral(")")));
    key.set(std::move(k));
  };
  history_key(*undo_, false, props.can_undo);
  history_key(*redo_, true, props.can_redo);

  theme::PanelKey viewer;
  viewer.id = "deck/viewer-toggle";
  // Below the label width the printed label is empty, so this name is the one text that identifies
  // the key.
  viewer.a11y_label = QStringLiteral("Picture only");
  viewer.label = wide ? QStringLiteral("Picture Only") : QString();
  viewer.icon = ov_ui::deck::glyph::GlyphIcon::Props{ink, 12, 500, ov_ui::deck::glyph::GlyphKind::Monitor};
  viewer.dark = props.dark;
  viewer.on = props.picture_only;
  // The deck is looked up through a QPointer after the feedback, so the toggle is skipped if the
  // deck is gone by then.
  viewer.on_click = [this, weak = QPointer<Deck>(&deck_)] {
    press_feedback();
    if (weak) weak->toggle_viewer();
  };
  viewer.help(QStringLiteral("Picture only: the picture full screen without the controls, like watching the set (") +
              shortcut(menus::ToggleViewer()) +
              QStringLiteral(", or double-click the picture). Esc or this key again returns to the deck."));
  viewer_->set(std::move(viewer));

  theme::PanelKey setup;
  setup.id = "header/setup";
  // In a wide window the accessible name matches the printed label; for the bare icon it spells
  // out the action.
  setup.a11y_label = wide ? QStringLiteral("Setup") : QStringLiteral("Open setup");
  setup.label = wide ? QStringLiteral("Setup") : QString();
  setup.icon = chrome::SlidersIcon::Props{ink};
  setup.dark = props.dark;
  setup.on_click = [this] {
    press_feedback();
    ov_ui::dispatch_action(&deck_, menus::OpenSetup());
  };
  setup.help(QStringLiteral("Video out, OSC, MIDI mappings and appearance (") + shortcut(menus::OpenSetup()) +
             QStringLiteral(")"));
  setup_->set(std::move(setup));

  // Other views' keys: the source and MIDI keys before the picture-only key,
  // the record key or the export key last.
  place(props.source_button, row_->indexOf(viewer_));
  // The index is looked up again because the insertion above may have shifted the viewer key. On
  // the first render it sits at 6: the source key goes in at 6 and pushes it to 7, then the MIDI
  // key goes in at 7, which gives source, MIDI, picture only.
  place(props.midi_button, row_->indexOf(viewer_));
  QWidget* last = props.live ? props.record_key : props.export_button;
  QWidget* other = props.live ? props.export_button : props.record_key;
  // The hidden key keeps its slot in the layout but takes no space. Both keys are appended after
  // setup, so whichever is shown stands last, and switching between live and recorded sources
  // needs no reordering.
  if (other) other->hide();
  place(last, row_->count());
}

void DeckHeader::mousePressEvent(QMouseEvent* event) {
  // A press only arms the drag; a click without movement leaves the window where it is.
  if (event->button() == Qt::LeftButton) drag_armed_ = true;
  QWidget::mousePressEvent(event);
}

// A double click is the title bar's: it zooms the window and never moves it.
void DeckHeader::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  // QWidget's default double-click handler calls mousePressEvent, which would arm the drag again,
  // so the left button doesn't go through it.
  drag_armed_ = false;
  QWidget* window = this->window();
  if (window->isMaximized()) window->showNormal();
  else window->showMaximized();
}

void DeckHeader::mouseMoveEvent(QMouseEvent* event) {
  // A move event carries no button of its own, so the held buttons are tested instead.
  if (drag_armed_ && (event->buttons() & Qt::LeftButton)) {
    // Disarmed before the system takes over the pointer, as the release may not reach this widget
    // then; it also limits each press to one move request. The handle is null until the window has
    // a native one.
    drag_armed_ = false;
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
  }
  QWidget::mouseMoveEvent(event);
}

void DeckHeader::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag_armed_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace ov_views::shell
