/*
 * Turns the model's performance state into three short texts and shows them in a strip with a
 * Cancel key for a queued launch. program_text does the deciding and touches no widget; the strip
 * compares its result with the one last shown and redraws only on a difference. The model host's
 * PERFORMANCE changes drive refresh, which other code can also call directly. The constructor
 * leaves the labels without text, so they stay blank until the first refresh.
 */
#include "program_strip.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/monitor/fitted_labels.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"

namespace ov_views::shell {
namespace {

using ov_model::model::Model;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;
namespace pc = ov_model::perform_controller;
namespace session = ov_model::session;

// A cue that can't be found still gets a readable name, so callers may pass the result of a lookup
// unchecked.
QString cue_name(const session::Cue* cue) { return cue ? QString::fromStdString(cue->name) : QStringLiteral("Look"); }

// Nothing to play yet: an opened file's first picture is still on its way,
// as the status strip says.
bool file_picture_pending(const Model& model) {
  return model.status.picture_on_its_way && model.awaited_media.has_value();
}

// The order of the tests is the order of importance: editing hides recording, recording hides a
// held program, and these three hide whatever the clock or the steps would say.
QString word_of(const Model& model, const session::PerformDocument* document, bool arrange) {
  const auto& perform = model.perform;
  if (perform.pad_edit) return QStringLiteral("EDITING");
  if (perform.recording) return QStringLiteral("RECORDING");
  if (perform.program_held) return QStringLiteral("HELD");
  const bool paused = model.clock_paused();
  if (arrange) {
    // Arranged changes need a clock to run on, which here is a movie or sound from a file. Without
    // either the word is NO MEDIA, whether paused or not.
    const bool timed = model.media.kind == ov_host::MediaKind::Movie || model.state.session.audio_source == "file";
    if (!timed) return QStringLiteral("NO MEDIA");
    return paused ? QStringLiteral("STOPPED") : QStringLiteral("SET");
  }
  const QString ready = file_picture_pending(model) ? QStringLiteral("RENDERING") : QStringLiteral("READY");
  if (document && !document->steps.empty()) {
    // Steps exist but none has been launched, so there is no driver worth naming yet.
    if (!perform.current_step) return ready;
    if (paused) return QStringLiteral("WAITING");
    switch (perform.driver) {
      case pc::AdvanceDriver::Hand: return QStringLiteral("BY HAND");
      case pc::AdvanceDriver::Hits: return QStringLiteral("ON HITS");
      case pc::AdvanceDriver::Beats: return QStringLiteral("ON BEATS");
    }
  }
  const auto& cues = model.state.session.cues;
  return cues && !cues->empty() ? QStringLiteral("DIRECT") : ready;
}

std::optional<QString> next_event(const Model& model, const session::PerformDocument& document) {
  // The playhead comes from the movie's transport or, failing a movie, from the audio file.
  // Negative times count as zero, and so does a movie with no transport yet. With neither source
  // there is no next event to name.
  double playhead = 0;
  if (model.media.kind == ov_host::MediaKind::Movie) {
    playhead = model.transport ? std::max(model.transport->time, 0.0) : 0;
  } else if (model.state.session.audio_source == "file") {
    playhead = std::max(model.perform.playhead, 0.0);
  } else {
    return std::nullopt;
  }
  // Takes the first event in list order that lies strictly after the playhead, which is the
  // nearest one as long as the list is in time order. An event at exactly the playhead counts as
  // already reached.
  for (const session::LookEvent& event : document.events) {
    if (event.time > playhead)
      return QStringLiteral("NEXT  %1 at %2").arg(cue_name(model.event_look(document, event)), set_time(event.time));
  }
  // An empty list shows nothing, while a list that has been played through says that its last
  // change stays.
  if (document.events.empty()) return std::nullopt;
  return QStringLiteral("NEXT  Last change holds");
}

// The document must have at least one step, because the last line indexes the list
// unconditionally; program_text checks this before calling.
std::optional<QString> next_step(const Model& model, const session::PerformDocument& document) {
  const auto& steps = document.steps;
  const auto& perform = model.perform;
  if (perform.order == pc::SequenceOrder::Random) return QStringLiteral("NEXT  Random step");
  std::optional<std::size_t> current;
  const auto find = [&](const auto& matches) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < steps.size(); ++i)
      if (matches(steps[i])) return i;
    return std::nullopt;
  };
  if (perform.current_step)
    current = find([&](const session::PerformStep& step) { return step.id == *perform.current_step; });
  const auto& pad = model.state.session.selected_cue_id;
  // Without a running step, or when its id is no longer in the list, the selected pad's cue gives
  // the position: the first step that uses it.
  if (!current && pad) current = find([&](const session::PerformStep& step) { return step.cue_id == *pad; });
  // Stays at the first step when no position was found or when the list has a single step.
  std::size_t next = 0;
  const auto count = std::int64_t(steps.size());
  if (current && steps.size() > 1) {
    const auto at = std::int64_t(*current);
    if (perform.order == pc::SequenceOrder::PingPong) {
      // Signed arithmetic is needed because the step ahead can be -1. With four steps, position 3
      // and direction 1, ahead is 4 and out of range, so the turn gives 3 - 1 = 2; at position 0
      // with direction -1 it gives 1.
      const std::int64_t ahead = at + perform.ping_pong_direction;
      next = std::size_t(ahead >= 0 && ahead < count ? ahead : at - perform.ping_pong_direction);
    } else {
      next = std::size_t((at + 1) % count);
    }
  }
  return QStringLiteral("NEXT  %1 · %2").arg(next + 1).arg(cue_name(model.find_cue(steps[next].cue_id)));
}

}  // namespace

QString set_time(double seconds) {
  const double minutes = std::floor(seconds / 60);
  // 65.25 seconds is 1 minute and 5.25 left over; padded with zeros to six characters this gives
  // "1:05.250".
  return QStringLiteral("%1:%2").arg(qint64(minutes)).arg(seconds - minutes * 60, 6, 'f', 3, QLatin1Char('0'));
}

ProgramText program_text(const Model& model) {
  ProgramText text;
  if (const auto cue = model.on_screen_cue()) {
    text.name = QString::fromStdString(cue->name);
  } else if (model.look_index < model.looks.size()) {
    text.name = QString::fromStdString(model.current_look().name);
  }
  const auto& stored = model.state.session.perform_document;
  const session::PerformDocument* document = stored ? &*stored : nullptr;
  const bool arrange = document && document->workspace == "arrange";
  text.word = word_of(model, document, arrange);

  // A queued launch takes the place of whatever the sequence would bring next. If its cue is no
  // longer in the session, the usual next text is shown and queued stays false, so no Cancel key
  // appears.
  if (const auto& pending = model.perform.pending_launch) {
    if (const session::Cue* queued = model.find_cue(pending->cue)) {
      text.next = QStringLiteral("QUEUED  ") + QString::fromStdString(queued->name);
      text.queued = true;
      return text;
    }
  }
  if (arrange) {
    text.next = next_event(model, *document);
  } else if (document && !document->steps.empty()) {
    text.next = next_step(model, *document);
  }
  return text;
}

ProgramStrip::ProgramStrip(std::shared_ptr<model_host::ModelHost> host, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), cancel_launch_(std::move(cancel)) {
  setObjectName("perform/program-strip");
  setFixedHeight(26);
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, hsla(228.0 / 360, 0.091, 0.0825));
  setPalette(background);
  glass_ = new ov_ui::deck::surfaces::SmokedGlass({3, false}, this);
  // The glass is a backdrop outside the row layout: it lies beneath its siblings, lets the pointer
  // through, and gets its size from resizeEvent.
  glass_->setAttribute(Qt::WA_TransparentForMouseEvents);
  glass_->lower();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(5);
  auto* led = new ov_ui::deck::lights::Led({hsla(2.9 / 360, 1.0, 0.58), 1, 6, true}, this);
  led->setFixedSize(6, 6);
  row->addWidget(led, 0, Qt::AlignVCenter);
  name_ = new monitor::fitting::FittedText(monitor::fitting::FittedText::Cut::Tail, this);
  row->addWidget(name_, 1, Qt::AlignVCenter);
  word_ = new DeckText(this);
  row->addWidget(word_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  next_ = new monitor::fitting::FittedText(monitor::fitting::FittedText::Cut::Tail, this);
  next_->setMaximumWidth(220);
  row->addWidget(next_, 0, Qt::AlignVCenter);
  cancel_ = new ov_ui::deck::keys::Key(this);
  row->addWidget(cancel_, 0, Qt::AlignVCenter);
  subscription_ = host_->subscribe([this](const model_host::ModelEvent& event) {
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    if (changed && (changed->bit & ov_model::changes::PERFORMANCE) != 0) refresh();
  });
}

void ProgramStrip::refresh() {
  ProgramText text = program_text(host_->model());
  // An empty shown_ differs from any text, so the first call always draws. Later calls with equal
  // text stop here, which matters because performance changes come so often.
  if (shown_ != text) set(text);
  shown_ = std::move(text);
}

void ProgramStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  glass_->setGeometry(rect());
}

void ProgramStrip::set(const ProgramText& text) {
  const QColor ink = hsla(210.0 / 360, 0.111, 0.91);
  name_->set_text(
      DeckText::Props{text.name, DeckFont{12, 400, 100, false}, ink, 0, 1, std::nullopt});
  word_->set(DeckText::Props{text.word, DeckFont{7.5f, 650, 115, false}, hsla(216.0 / 360, 0.055, 0.545), 0.8f, 1,
                             std::nullopt});
  next_->setVisible(text.next.has_value());
  if (text.next) {
    const QColor color = text.queued ? hsla(34.1 / 360, 1.0, 0.56) : hsla(216.0 / 360, 0.07, 0.645);
    next_->set_text(
        DeckText::Props{*text.next, DeckFont{11, 400, 100, false}, color, 0, 1, std::nullopt});
  }
  cancel_->setVisible(text.queued);
  // The key is given its properties just when it is about to be seen; while hidden it keeps the
  // old ones.
  if (text.queued) {
    ov_ui::deck::keys::Key::Props key;
    key.id = "perform/cancel-queue";
    key.label = QStringLiteral("Cancel");
    key.help = QStringLiteral("Cancel the queued launch");
    key.compact = true;
    key.on_click = cancel_launch_;
    cancel_->set(std::move(key));
  }
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = QStringLiteral("On screen: %1. %2").arg(text.name, text.word).toStdString();
  node.apply(*this, "perform/program-strip");
}

}  // namespace ov_views::shell
