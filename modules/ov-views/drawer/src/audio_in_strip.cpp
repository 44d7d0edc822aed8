/*
 * Shows the session sound with its status line, meters and source keys, and turns presses into
 * changes of the audio source. SoundStrip drives it: render() reads the host's model, hands
 * AudioInStrip its props and puts up the source menu while one is open, and key presses come back
 * through the source_key callback. Model events, menu changes and a one-shot timer that is started
 * again while sound flows each lead to another render(). Picking a file goes through path_prompt,
 * whose answer may come much later, and ends in load_song().
 */
#include "ov_views/shell/modulation/audio_in_strip.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ov_ui/file_panel.h"
#include "drawer_views.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/modulation/audio_strip.h"
#include "ov_views/shell/modulation/sound_status.h"
#include "ov_views/shell/modulation/style.h"
#include "ov_views/shell/modulation/units.h"
#include "ov_views/shell/monitor/fitted_labels.h"

namespace ov_views::shell::modulation::audio {

// Returns a prompt that does not block: open() comes back at once and the answer follows from a
// signal, with the chosen path or with nullopt when the dialog is rejected. The dialog lives on
// the heap and deletes itself on closing.
PathPrompt file_dialog_prompt() {
  return [](QWidget* window, PathAnswer answer) {
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, "Choose");
    ov_ui::file_panel::prepare(*dialog, window);
    // Both handlers share one answer. The first to run swaps it for null before calling it, so the
    // answer is given at most once, and the callable stays alive in the handler's own variable
    // while it runs.
    auto shared = std::make_shared<PathAnswer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [shared](const QString& file) {
      if (auto answer = std::exchange(*shared, nullptr)) answer(std::filesystem::path(file.toStdString()));
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [shared] {
      if (auto answer = std::exchange(*shared, nullptr)) answer(std::nullopt);
    });
    dialog->open();
  };
}

// One of the strip's five level meters: a track with its fill from the
// bottom and its letter under it.
class Meter final : public QWidget {
 public:
  // The height adds up from paintEvent(): the track takes y 0 to 22, and the letter's box of 10 px
  // starts at 24 and ends at 34.
  explicit Meter(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(12, 34); }
  void set(const std::string& id, const char* name, QString letter, double level, bool beat) {
    // std::clamp would let a NaN through to the painting and the accessible value, so the finite
    // test comes first. Infinity therefore reads as 0, not as a full meter, while 1.4 is held at
    // 1.
    level_ = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    letter_ = std::move(letter);
    beat_ = beat;
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Slider;
    node.label = name;
    node.value = units::fixed(level_, 2);
    node.range = ov_ui::a11y::A11yRange{level_, 0, 1, 0};
    node.read_only = true;
    node.apply(*this, id);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(3, 0, 6, 22);
    p.setBrush(QColor::fromHslF(0.487654, 0.870968, 0.69, 0.1));
    p.drawRoundedRect(track, 1.5, 1.5);
    p.setBrush(beat_ ? QColor::fromHslF(0.094697, 1.0, 0.56) : QColor::fromHslF(0.487654, 0.870968, 0.69));
    // The fill grows up from the foot of the track: level 0.5 gives h = 11, drawn from y 11 to 22.
    // At level 0 no fill is drawn.
    const double h = 22 * level_;
    if (h > 0) p.drawRoundedRect(QRectF(3, 22 - h, 6, h), 1.5, 1.5);
    p.setPen(QColor::fromHslF(0.6, 0.0704, 0.645));
    p.setFont(ov_ui::deck::DeckFont{7, 500, 100, true}.font());
    p.drawText(QRectF(0, 24, width(), 10), Qt::AlignCenter, letter_);
  }

 private:
  double level_ = 0;
  QString letter_;
  bool beat_ = false;
};

namespace {

// `kind` is the number that source_kind() returns and source_key() takes; it is independent of the
// place in the table.
struct SourceKey {
  std::uint8_t kind;
  const char* id;
  const char* legend;
  const char* label;
  const char* tooltip;
};
// The order here is the order of the keys from left to right. AudioInStrip::set() reads the entry
// with the same index as each key, so the table needs at least as many entries as source_keys_.
constexpr SourceKey kSourceKeys[] = {
    {0, "modulation/audio/movie", "Movie", "Use movie soundtrack for modulation",
     "The movie's own sound, analyzed once, so effects land on the same frames every time (and in exports)"},
    {2, "modulation/audio/input", "Input \u25be", "Choose live audio input",
     "A live input: a microphone, an audio interface, or a loopback device carrying another app's sound"},
    {1, "modulation/audio/file", "File\u2026", "Choose audio file for modulation",
     "A song or any audio file. With a movie it plays from the movie's start in place of its sound, and goes into "
     "exports; with a still or live picture it loops"},
    {3, "modulation/audio/off", "Off", "Turn off audio modulation and release input",
     "Turn off audio modulation and close the live input device"},
};

}  // namespace

// Builds both forms of the strip once: the face with title, status, meters and the menu key, and
// below it the row of source keys. set() later only shows or hides key_ and the row, and refills
// what is shown.
AudioInStrip::AudioInStrip(QWidget* parent)
    : QWidget(parent),
      panel_(new ov_ui::deck::surfaces::SmokedGlass({3, false})),
      face_(new QWidget(this)),
      title_(new ov_ui::deck::DeckText),
      status_(new monitor::fitting::FittedText(monitor::fitting::FittedText::Cut::Tail)),
      meters_(new QWidget),
      key_(new style::DrawerKey),
      source_row_(new QWidget(this)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);
  outer->addWidget(face_);
  outer->addWidget(source_row_);
  // The glass is a child of face_ but in no layout, so resizeEvent() has to size it; lower() keeps
  // it behind the labels and meters.
  panel_->setParent(face_);
  panel_->lower();
  auto* column = new QVBoxLayout(face_);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  column->addWidget(title_, 0, Qt::AlignLeft);
  // A long state gives way to the strip's width and ends in an ellipsis.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(status_);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* meter_row = new QHBoxLayout(meters_);
  meter_row->setContentsMargins(6, 4, 6, 4);
  meter_row->setSpacing(2);
  for (auto*& meter : meter_list_) {
    meter = new Meter;
    meter_row->addWidget(meter);
  }
  row->addWidget(meters_);
  row->addStretch(1);
  row->addWidget(key_, 0, Qt::AlignVCenter);
  column->addLayout(row);
  auto* keys = new QHBoxLayout(source_row_);
  keys->setContentsMargins(0, 0, 0, 0);
  keys->setSpacing(5);
  keys->addStretch(1);
  for (auto*& key : source_keys_) {
    key = new style::DrawerKey(source_row_);
    keys->addWidget(key);
  }
  keys->addStretch(1);
}

AudioInStrip::~AudioInStrip() = default;

void AudioInStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  panel_->setGeometry(face_->rect());
}

// Fills the widgets from the model and keeps no reference to it. The press handlers look in props_
// when the press comes, so they call the callbacks of the latest set().
void AudioInStrip::set(const Model& model, Props props) {
  props_ = std::move(props);
  const std::string status = rack::audio_status(model);
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  // Named as its title reads, with the sound's state, which a screen
  // reader otherwise never hears.
  node.label = "Session audio";
  node.description = status;
  node.apply(*this, "modulation/audio-in");
  title_->set(style::printed("SESSION AUDIO", 8, 0.8f, style::muted_ink(ov_ui::deck::Finish::Black)));
  status_->set_text(style::body(QString::fromStdString(status), 11, style::ink(ov_ui::deck::Finish::Black)));
  ov_ui::a11y::A11yNode meters;
  meters.role = ov_ui::a11y::Role::Group;
  meters.label = "Audio meters";
  meters.apply(*meters_, "modulation/audio-meters");
  ov_ui::deck::set_tooltip(*meters_, QStringLiteral("The session sound's level, bass, mids, highs and beat"));
  static const char* const kNames[] = {"Level", "Bass", "Mid", "High", "Beat"};
  static const char* const kLetters[] = {"L", "B", "M", "H", "\u266a"};
  const auto& levels = model.perform.audio_state.levels;
  // Names, letters and levels share one index, from 0 for the level to 4 for the beat, and index 4
  // alone takes the beat colour. A level the model does not hold reads 0.
  for (std::size_t i = 0; i < meter_list_.size(); ++i)
    meter_list_[i]->set("modulation/audio-meter/" + std::to_string(i), kNames[i], QString::fromUtf8(kLetters[i]),
                        i < levels.size() ? levels[i] : 0, i == 4);

  // One way to choose a source shows at a time: the menu key in the compact form, the row of keys
  // otherwise.
  key_->setVisible(props_.compact);
  source_row_->setVisible(!props_.compact);
  if (props_.compact) {
    style::DrawerKey::Props key;
    key.id = "modulation/audio-menu";
    key.legend = "Audio";
    key.accessibility =
        style::DrawerKey::Accessibility{"Session audio source", ov_ui::a11y::Role::Button, QString::fromStdString(status)};
    key.tooltip = "This Look and Every Look modulators share this sound. Off closes live input; bypassing modulators "
                  "leaves input monitoring active.";
    key.on_press = [this] {
      if (props_.open_menu) props_.open_menu(ov_ui::press_point(*key_));
    };
    key_->set(std::move(key));
    // The hidden source keys keep their old props; they are filled again when set() runs with
    // compact off.
    return;
  }
  // One number stands for the current source and the kinds in the table differ, so no two keys are
  // lit together.
  const std::uint8_t current = source_kind(model);
  for (std::size_t i = 0; i < source_keys_.size(); ++i) {
    const SourceKey& source = kSourceKeys[i];
    const bool on = source.kind == current;
    style::DrawerKey::Props key;
    key.id = source.id;
    key.legend = QString::fromUtf8(source.legend);
    key.accessibility =
        style::DrawerKey::Accessibility{source.label, ov_ui::a11y::Role::Button, on ? "On" : "Off"};
    key.tooltip = QString::fromUtf8(source.tooltip);
    key.on = on;
    key.toggle = true;
    key.compact = true;
    // The kind and the key's pointer are captured by value because the loop index is gone by the
    // time of a press. The pointer gives the place at which a menu can open.
    key.on_press = [this, kind = source.kind, opener = source_keys_[i]] {
      if (props_.source_key) props_.source_key(kind, ov_ui::press_point(*opener));
    };
    source_keys_[i]->set(std::move(key));
  }
}

// ---------------------------------------------------------------------------

SoundStrip::SoundStrip(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      port_(host_port(*host_)),
      strip_(new AudioInStrip(this)),
      overlays_(std::make_unique<ov_ui::ElementScope>(this)),
      refresh_(new QTimer(this)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(strip_);
  // One shot of 33 ms, about 30 renders a second. render() starts it again while sound flows; once
  // the sound stops it runs out and costs nothing.
  refresh_->setSingleShot(true);
  refresh_->setInterval(std::chrono::milliseconds(33));
  QObject::connect(refresh_, &QTimer::timeout, this, [this] { render(); });
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render(); });
  // Fills the strip at once instead of waiting for a model event.
  render();
}

SoundStrip::~SoundStrip() = default;

// May stay true for about 33 ms after the sound has stopped, since render() starts the timer but
// does not stop it.
bool SoundStrip::refreshing() const { return refresh_->isActive(); }

// Draws everything anew from the model together with menu_ and inputs_only_, so whoever changes
// one of those two has to call it afterwards.
void SoundStrip::render() {
  const auto& model = host_->model();
  // The meters follow the sound only while it flows.
  if (rack::audio_flowing(model) && !refresh_->isActive()) refresh_->start();
  AudioInStrip::Props props;
  props.compact = false;
  props.source_key = [this](std::uint8_t kind, QPointF at) {
    port_->play_feedback(2);
    // An input needs a device, so this key opens the menu with the devices alone. It has to return
    // here, as audio::source_key() does nothing for kind 2.
    if (kind == 2) return open_menu(at, true);
    if (audio::source_key(*port_, kind) == MenuOutcome::ChooseFile) choose_file();
  };
  strip_->set(model, std::move(props));
  overlays_->begin();
  // menu_ is both the place of the menu and the sign that it is open; the menu is asked for again
  // in each render while it holds a point.
  if (menu_) {
    ov_ui::menu::ContextMenu::Props menu;
    menu.id = "modulation/audio-menu/menu";
    menu.label = "Session audio source";
    menu.position = *menu_;
    menu.items = menu_items(audio_menu_items(model, inputs_only_));
    menu.on_event = [this](const ov_ui::menu::ContextMenuEvent& event) {
      // Any event but a selection passes an empty id, which choose() takes as closing without a
      // choice. The id is passed as a copy, so it outlives the event even if the menu goes away
      // during choose().
      choose(event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected ? event.id : std::string());
    };
    overlays_->child<ov_ui::menu::ContextMenu>("modulation/audio-menu/menu").set(std::move(menu));
  }
  overlays_->end();
}

// Both values are stored first because render() builds the menu from them.
void SoundStrip::open_menu(QPointF at, bool inputs_only) {
  menu_ = at;
  inputs_only_ = inputs_only;
  render();
}

// The menu is closed before the action runs, so a render that the dispatched change brings on no
// longer shows it. The render at the end is still needed for an empty item or a file choice, where
// no source change is sent here.
void SoundStrip::choose(const std::string& item) {
  menu_.reset();
  if (!item.empty() && audio_menu_action(*port_, item) == MenuOutcome::ChooseFile) choose_file();
  render();
}

void SoundStrip::choose_file() {
  // Without a prompt, choosing a file does nothing.
  if (!path_prompt) return;
  // The strip may be destroyed while the dialog is open; the QPointer is null by then and the
  // answer is dropped. A cancelled dialog brings no path and leaves the source as it was.
  path_prompt(window(), [weak = QPointer<SoundStrip>(this)](std::optional<std::filesystem::path> path) {
    if (!weak || !path) return;
    load_song(*weak->port_, *path);
  });
}

}  // namespace ov_views::shell::modulation::audio
