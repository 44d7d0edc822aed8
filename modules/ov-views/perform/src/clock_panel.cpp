/*
 * Builds the panel for the shared tempo and beat, and the small readout that opens it. The panel
 * creates its widgets once in the constructor; after that render() rewrites their contents from
 * the model, first directly and then at each host event. Controls never change the model
 * themselves: they carry intents, and what they show comes from the next render. The readout knows
 * no host at all: its owner hands it tempo, beat and open state through set() and hears of a press
 * through on_press.
 */
#include "ov_views/perform/clock_panel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <array>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/clock_rules.h"
#include "ov_views/shell/modulation/audio_in_strip.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::clock {

namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::ClockSource;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;
namespace keys = ov_ui::deck::keys;

namespace {

// Marks the first beat of the bar, in the panel's dots and in the readout's lamps alike.
QColor beat_amber() { return hsla(0.0947, 1.0, 0.56); }
QColor beat_cyan() { return hsla(0.4877, 0.871, 0.69); }
QColor beat_grey() { return hsla(0.6, 0.055, 0.545); }

// Puts a stretch only before the row's items. The caller must add the closing stretch after its
// last widget, otherwise the items are pushed to the right edge instead of the centre. The column
// takes ownership of the row.
QHBoxLayout* centred_row(QVBoxLayout* column, int gap) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap);
  row->addStretch(1);
  column->addLayout(row);
  return row;
}

struct SourceKey {
  const char* label;
  ClockSource source;
};
// Matched by position with Parts::sources, so a fifth source needs a fifth key there too. The
// label also ends the key's element id, as in "perform/source-Audio", so rewording a label changes
// the id.
constexpr std::array<SourceKey, 4> kSources{{{"Audio", ClockSource::Audio},
                                             {"Manual", ClockSource::Manual},
                                             {"MIDI", ClockSource::Midi},
                                             {"OSC", ClockSource::Osc}}};

}  // namespace

// Plain pointers to widgets that are children of the panel: Qt deletes them with it, and freeing
// Parts leaves them alone. They are null until the constructor body fills them, so render() must
// not run earlier.
struct ClockPanel::Parts {
  ov_ui::deck::surfaces::InsetPanel* face = nullptr;
  DeckText* tempo_legend = nullptr;
  ov_ui::numeric_entry::NumericEntry* bpm = nullptr;
  std::array<DeckText*, 4> dots{};
  DeckText* source_legend = nullptr;
  std::array<keys::Key*, 4> sources{};
  DeckText* status = nullptr;
  std::array<keys::Key*, 8> keys{};
  // Is given the host itself; render() does not touch it.
  modulation::audio::SoundStrip* sound = nullptr;
};

ClockPanel::ClockPanel(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      edit_group_(std::make_shared<ov_ui::deck::EditGroup>()),
      parts_(std::make_unique<Parts>()) {
  setObjectName("perform/clock-panel");
  ov_ui::deck::deck_font(*this, DeckFont{11, 400, 100, false});
  auto& p = *parts_;
  p.face = new ov_ui::deck::surfaces::InsetPanel(ov_ui::deck::surfaces::InsetPanel::Props{3}, this);
  // The face belongs to no layout and covers the whole panel, so it must lie beneath its siblings
  // or it would hide them.
  p.face->lower();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 9, 12, 9);
  column->setSpacing(6);

  auto* tempo = centred_row(column, 16);
  auto* entry_column = new QVBoxLayout;
  entry_column->setSpacing(6);
  p.tempo_legend = new DeckText(this);
  p.bpm = new ov_ui::numeric_entry::NumericEntry(this);
  entry_column->addWidget(p.tempo_legend);
  entry_column->addWidget(p.bpm);
  tempo->addLayout(entry_column);
  auto* dots = new QHBoxLayout;
  dots->setSpacing(5);
  for (auto& dot : p.dots) {
    dot = new DeckText(this);
    dots->addWidget(dot);
  }
  tempo->addLayout(dots);
  tempo->addStretch(1);

  p.source_legend = new DeckText(this);
  column->addWidget(p.source_legend, 0, Qt::AlignHCenter);
  auto* sources = centred_row(column, 5);
  for (auto& key : p.sources) {
    key = new keys::Key(this);
    sources->addWidget(key);
  }
  sources->addStretch(1);

  p.status = new DeckText(this);
  column->addWidget(p.status, 0, Qt::AlignHCenter);

  auto* row = centred_row(column, 5);
  for (auto& key : p.keys) {
    key = new keys::Key(this);
    row->addWidget(key);
  }
  row->addStretch(1);

  // The sound the Audio source follows.
  p.sound = new modulation::audio::SoundStrip(host_, this);
  column->addWidget(p.sound);

  // The callback captures the bare panel, so the subscription is kept as a member and must not
  // outlive it. The direct render() after it fills the widgets, which have no contents until then.
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render(); });
  render();
}

// Defined here because destroying Parts needs its full type.
ClockPanel::~ClockPanel() = default;

void ClockPanel::paintEvent(QPaintEvent*) {
  // No layout sizes the face, so it is fitted to the panel by hand, here and in render().
  parts_->face->setGeometry(rect());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(beat_grey(), 1));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen is centred on its path, so half a pixel of inset keeps the whole line inside
  // the widget: at width 200 the path runs from 0.5 to 199.5 and the line covers pixels 0 to 199.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

void ClockPanel::render() {
  auto& p = *parts_;
  const auto& model = host_->model();
  const auto& perform = model.perform;
  // One answer for the tempo entry, the source keys and the bottom row, so they are enabled and
  // disabled together.
  const bool enabled = controls_enabled(model);
  p.face->setGeometry(rect());

  p.tempo_legend->set(printed_legend("CLOCK \u00b7 BPM"));
  ov_ui::numeric_entry::NumericEntry::Props entry;
  entry.id = "perform/bpm";
  entry.label = "Shared tempo in BPM";
  entry.range = {30, 300};
  entry.value = perform.bpm;
  // The tempo as the dock's readout shows it, one way everywhere.
  entry.display_text = qtext(tempo_text(perform.bpm));
  entry.unit = "BPM";
  entry.width = 84;
  entry.height = 30;
  entry.font_size = 24;
  entry.disabled = !enabled;
  entry.edit_group = *edit_group_;
  entry.on_event = [weak = std::weak_ptr<model_host::ModelHost>(host_)](
                       const ov_ui::numeric_entry::NumericEntryEvent& event) {
    // Other events of the entry, such as those before a commit, leave the tempo alone. The host is
    // held weakly so that the stored callback does not keep it alive.
    if (event.kind != ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed) return;
    if (auto host = weak.lock()) dispatch(*host, pi::SetManualTempo{event.value});
  };
  p.bpm->set(std::move(entry));

  // In C++ the remainder takes the sign of the dividend, so a beat index below zero gives -3 to 0.
  // Adding 4 to a negative one brings it back into the bar: index -1 gives -1, then 3, the last
  // beat, while -4 gives 0 and stays the first.
  const std::int64_t counter = perform.beat_index % 4;
  const int beat = int(counter < 0 ? counter + 4 : counter);
  for (int i = 0; i < 4; ++i) {
    DeckText::Props dot;
    dot.text = QString::fromUtf8("\u25cf");
    dot.font = DeckFont{11, 400, 100, false};
    // Only the current beat is coloured: amber when it is the first of the bar, cyan on the other
    // three.
    dot.color = i != beat ? beat_grey() : i == 0 ? beat_amber() : beat_cyan();
    p.dots[std::size_t(i)]->set(std::move(dot));
  }

  p.source_legend->set(printed_legend("TEMPO SOURCE"));
  for (std::size_t i = 0; i < kSources.size(); ++i) {
    auto key = key_sized(host_, std::string("perform/source-") + kSources[i].label, kSources[i].label,
                         pi::SetClockSource{kSources[i].source}, enabled, true);
    key.has_lamp = true;
    key.lit = perform.clock_source == kSources[i].source;
    p.sources[i]->set(std::move(key));
  }

  DeckText::Props status;
  status.text = qtext(status_line(model));
  status.font = DeckFont{10, 400, 100, false};
  status.color = panel_ink();
  p.status->set(std::move(status));
  // The legends head what follows them and the status line says what the
  // clock follows: a screen reader hears them as they read.
  const struct {
    DeckText* text;
    const char* id;
    ov_ui::a11y::Role role;
    std::string label;
  } spoken[] = {{p.tempo_legend, "perform/clock-legend", ov_ui::a11y::Role::Heading, "Clock, BPM"},
                {p.source_legend, "perform/clock-source-legend", ov_ui::a11y::Role::Heading, "Tempo source"},
                {p.status, "perform/clock-status", ov_ui::a11y::Role::StaticText, status_line(model)}};
  // Applied at each render, so the spoken status follows the printed one; both come from
  // status_line().
  for (const auto& s : spoken) {
    ov_ui::a11y::A11yNode node;
    node.role = s.role;
    node.label = s.label;
    node.apply(*s.text, s.id);
  }

  // Slower and Faster carry a finished tempo worked out from this value, while the half and double
  // keys carry only a factor. The row must therefore be rendered again after a tempo change, or a
  // second press of Faster would send the same tempo as the first.
  const double bpm = perform.bpm;
  // The glyph keys say what they do: read by their glyphs alone they would
  // be heard as "Decrease" or "Previous", with no word of the tempo or beat.
  const struct {
    const char* id;
    const char* label;
    const char* spoken;
    const char* help;
    PerformIntent intent;
  } row[] = {
      {"perform/tap", "Tap", nullptr, nullptr, pi::TapTempo{}},
      {"perform/half", "\u00bd\u00d7", "Half tempo", "Halve the tempo", pi::ScaleTempo{0.5}},
      {"perform/double", "2\u00d7", "Double tempo", "Double the tempo", pi::ScaleTempo{2.0}},
      {"perform/slower", "\u2212", "Slower", "Half a BPM slower", PerformIntent::set_manual_tempo(slower(bpm))},
      {"perform/faster", "+", "Faster", "Half a BPM faster", PerformIntent::set_manual_tempo(faster(bpm))},
      {"perform/nudge-earlier", "\u25c0", "Nudge beat earlier", "Move the beat a twentieth of a beat earlier",
       pi::NudgeBeat{-0.05}},
      {"perform/nudge-later", "\u25b6", "Nudge beat later", "Move the beat a twentieth of a beat later",
       pi::NudgeBeat{0.05}},
      {"perform/restart-bar", "Restart Bar", nullptr, nullptr, pi::RestartBar{}},
  };
  // Keys and rows are paired by position, and the loop counts the keys: the table needs a row for
  // each of the eight, in the order they stand on the panel.
  for (std::size_t i = 0; i < p.keys.size(); ++i) {
    // The key gets a copy of the intent because the table is const and its own intent is needed
    // again below for learning.
    auto key = key_sized(host_, row[i].id, QString::fromUtf8(row[i].label), row[i].intent.clone(), enabled, true);
    // A null text leaves the key's own: "Tap" and "Restart Bar" already read well as words.
    if (row[i].spoken) key.accessible_label = QString::fromUtf8(row[i].spoken);
    if (row[i].help) key.help = QString::fromUtf8(row[i].help);
    p.keys[i]->set(std::move(key));
    make_learnable(p.keys[i], *host_, row[i].intent);
  }
}

// ---------------------------------------------------------------------------

TempoReadout::TempoReadout(QWidget* parent) : QWidget(parent) {
  setObjectName("perform/clock");
  // Tab reaches the readout, but a mouse click does not give it the focus.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  ov_ui::set_key_context(this, keys::kDeckKeyContext);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 6, 2);
  row->setSpacing(4);
  auto* glass = new ov_ui::deck::surfaces::SmokedGlass(ov_ui::deck::surfaces::SmokedGlass::Props{3, false}, this);
  auto* inside = new QHBoxLayout(glass);
  inside->setContentsMargins(6, 2, 6, 2);
  inside->setSpacing(4);
  // Stands in until the first set() brings the real tempo.
  tempo_ = new ov_ui::deck::lights::VfdText({"120.0", 13, 1, 600, true, true}, glass);
  auto* unit = new ov_ui::deck::lights::VfdText({"BPM", 8, 1, 600, true, true}, glass);
  inside->addWidget(tempo_, 0, Qt::AlignVCenter);
  inside->addWidget(unit, 0, Qt::AlignVCenter);
  // Taken by reference, so that each new lamp is stored in the member array for set() to find.
  for (auto*& led : leds_) {
    led = new ov_ui::deck::lights::Led(glass);
    led->setFixedSize(8, 8);
    inside->addWidget(led, 0, Qt::AlignVCenter);
  }
  row->addWidget(glass);
  click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) {
    if (props_.on_press) props_.on_press();
  });
}

TempoReadout::~TempoReadout() = default;

void TempoReadout::set(Props props) {
  // Its text and lamps draw themselves as they change; the frame is drawn
  // from whether the menu is open and the focus, and renders come many times
  // a second while a movie plays.
  const std::pair<bool, bool> frame{props.open, ov_ui::focus_visible(this)};
  // Compared before the stored frame is overwritten, and the open state is read before props is
  // moved from; in another order a change would be missed.
  const bool redraw = frame != frame_rendered_;
  frame_rendered_ = frame;
  props_ = std::move(props);
  const QString text = qtext(tempo_text(props_.bpm));
  tempo_->set({text, 13, 1, 600, true, true});
  for (int i = 0; i < 4; ++i) {
    ov_ui::deck::lights::Led::Props led;
    led.color = i == 0 ? beat_amber() : hsla(0.3333, 0.857, 0.65);
    led.level = 1;
    led.size = 6;
    // The beat counts from 0, so 0 lights the first lamp and is spoken below as "Beat 1 of 4". A
    // value outside 0 to 3 lights none.
    led.lit = i == props_.beat;
    leds_[i]->set(led);
  }
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Button;
  node.label = ("Tempo " + text + " BPM. Opens tempo source, tap and nudge").toStdString();
  // The lit lamp is the bar's phase, which is otherwise only seen.
  node.value = "Beat " + std::to_string(props_.beat + 1) + " of 4";
  node.apply(*this, "perform/clock");
  if (redraw) update();
}

// Draws nothing while the menu is closed and no focus shows. When both apply, the focus ring takes
// the place of the open outline.
void TempoReadout::paintEvent(QPaintEvent*) {
  const bool keyed = ov_ui::focus_visible(this);
  if (!props_.open && !keyed) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (keyed) return ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 4);
  painter.setPen(QPen(hsla(0.4877, 0.871, 0.69, 0.65), 1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void TempoReadout::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the readout cancels the press, and other buttons do nothing. The callback
  // may be empty, so it is checked before the call.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && props_.on_press)
    props_.on_press();
}

}  // namespace ov_views::shell::perform::clock
