/*
 * Draws the transport keys and the clock readouts, and turns key presses into intents for the
 * model host. The constructor creates the keys blank, and render() gives them their glyphs, lamps
 * and actions from the current model. Model events about performance, transport or the finish ask
 * for another render through render_request_. The keys are matched to their rows by index alone,
 * so KeyName, keys_ and the rows table must keep the same order.
 */
#include "ov_views/shell/monitor/transport_deck.h"

#include <QHBoxLayout>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/monitor/transport.h"

namespace ov_views::shell::monitor::transport {

namespace intent = ov_model::intent;
namespace changes = ov_model::changes;
using ov_ui::deck::glyph::GlyphKind;
using ov_ui::deck::keys::Key;

namespace {

// The values are indexes into keys_, so a new key needs its place here, in keys_ and in the rows
// of render().
enum class KeyName : std::uint8_t { Start, Previous, Play, Next, Loop };

}  // namespace

TransportDeck::TransportDeck(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)), render_request_([this] { render(); }) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Transport";
  node.apply(*this, "monitor/transport");
  setFixedHeight(40);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 14, 0);
  row->setSpacing(10);
  auto* group = new QHBoxLayout;
  group->setSpacing(4);
  // Taken by reference, so the new key is stored in keys_ itself. The layout order is therefore
  // the index order.
  for (auto*& key : keys_) {
    key = new Key(this);
    group->addWidget(key, 0, Qt::AlignVCenter);
  }
  // The play key is the wide one.
  keys_[std::size_t(KeyName::Play)]->setMinimumWidth(48);
  row->addLayout(group);
  readouts_ = new ClockReadouts(model_host_, this);
  row->addWidget(readouts_, 1, Qt::AlignVCenter);
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent& event) {
    // This event carries no change bits, so it is handled ahead of the bit test below.
    if (std::holds_alternative<model_host::event::FinishChanged>(event)) return render_request_.request();
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    if (changed && (changed->bit & (changes::PERFORMANCE | changes::TRANSPORT))) render_request_.request();
  });
  render();
}

TransportDeck::~TransportDeck() = default;

// Passes the request on to the readouts, which own the scrub.
void TransportDeck::finish_interactions() { readouts_->end_scrub(); }

void TransportDeck::render() {
  const auto& model = model_host_->model();
  // With no transport in the model, playing and first_frame are both false, so the keys show Play
  // and none of them is disabled.
  const bool playing = model.transport && model.transport->playing;
  const bool looping = model.state.session.looping;
  const bool set_loop = model.active_loop_range().has_value();
  const bool first_frame = model.transport && on_first_frame(*model.transport);
  // The shared pointer is copied into the closure, and so into the keys' click handlers, which
  // keep the host alive as long as they exist. The test for a modal or a shut-down host runs at
  // the press, not at the render.
  const auto send = [host = model_host_](ov_model::Intent sent) {
    if (host->modal_up() || host->shut_down()) return;
    host->dispatch_system(std::move(sent));
  };
  const auto transport = [send](ov_model::TransportIntent value) { send(intent::Transport{std::move(value)}); };
  struct Row {
    const char* id;
    GlyphKind glyph;
    std::string help;
    bool lamp;
    bool lit;
    std::function<void()> press;
    bool disabled = false;
  };
  // Start and Previous are disabled on the first frame, where there is nothing before the
  // playhead. The loop lamp stays dark while the set's own loop is active, even when looping is
  // true. Its action sends the opposite of the looping value read in this render, so a change to
  // that value needs a new render before the next press.
  const Row rows[] = {
      {"transport/start", GlyphKind::ToStart, "Go to start (↑)", false, false,
       [transport] { transport(intent::transport::GoToStart{}); }, first_frame},
      {"transport/previous", GlyphKind::StepBack, "Previous frame (←)", false, false,
       [transport] { transport(intent::transport::StepFrames{-1}); }, first_frame},
      {"transport/play", playing ? GlyphKind::Pause : GlyphKind::Play, "Play / pause (space)", true, playing,
       [send] { send(intent::TogglePlay{}); }},
      {"transport/next", GlyphKind::StepForward, "Next frame (→)", false, false,
       [transport] { transport(intent::transport::StepFrames{1}); }},
      {"transport/loop", GlyphKind::Loop, loop_help(set_loop), true, looping && !set_loop,
       [transport, looping] { transport(intent::transport::SetLoop{!looping}); }},
  };
  // The loop is bounded by keys_, so rows must have at least as many entries.
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const Row& row = rows[i];
    Key::Props props;
    props.id = row.id;
    props.accessible_label = QString::fromStdString(row.help);
    props.help = QString::fromStdString(row.help);
    props.icon = row.glyph;
    props.has_lamp = row.lamp;
    props.lit = row.lit;
    props.compact = true;
    props.on_click = row.press;
    props.disabled = row.disabled;
    keys_[i]->set(std::move(props));
  }
}

// The factory returns a bare pointer, and the parent passed in the context owns the widget.
DeckPartFactory deck_part() {
  return [](const DeckPartContext& context) -> QWidget* { return new TransportDeck(context.model_host, context.parent); };
}

}  // namespace ov_views::shell::monitor::transport
