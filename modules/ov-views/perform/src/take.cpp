/*
 * Records a performance as a take and then offers that take for review. RecordControl is the
 * record key with a popover that explains what will be captured and asks before an earlier take is
 * replaced. RecordedReview appears once a take exists and recording has stopped, and lets the user
 * make it the set or discard it. Both subscribe to the host and redraw from the model, so handlers
 * only dispatch intents, change their own view state and ask for a render. While either asks for
 * confirmation it holds a modal claim, which render() takes and releases to match that state.
 */
#include "ov_views/perform/take.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/popover/popover.h"
#include "ov_views/model_host/modal_claim.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/set_colors.h"
#include "ov_views/shell/modulation/units.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::take {

namespace pi = ov_model::perform_controller::intent;
namespace keys = ov_ui::deck::keys;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

// A take can be replayed only against material that can be played again. That rules out a live
// source or "input" sound at once, and then needs a movie with a path or sound from a "file". A
// movie with "input" sound is therefore not editable, while "file" sound is enough without a
// movie.
bool editable_take(const ov_model::model::Model& model) {
  const auto& sound = model.state.session.audio_source;
  const bool movie = model.media.kind == ov_host::MediaKind::Movie && model.media_path.has_value();
  return !model.sources.live.live && sound != "input" && (movie || sound == "file");
}

// Writes minutes, a colon and seconds to three places, so 75.5 becomes "1:15.500". Negative and
// non-finite times count as 0, and there is no hour field: 3600 becomes "60:00.000".
std::string take_time(double seconds) {
  const double s = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
  const double minutes = std::floor(s / 60);
  std::string seconds_part = modulation::units::fixed(s - minutes * 60, 3);
  // Two digits, the point and three decimals make six characters. Five seconds come out as "5.000"
  // and get one zero in front, giving "0:05.000".
  if (seconds_part.size() < 6) seconds_part.insert(0, 6 - seconds_part.size(), '0');
  return modulation::units::fixed(minutes, 0) + ":" + seconds_part;
}

// A take that can't be reviewed is called control events rather than a set. One change in a
// reviewable take reads "RECORDED SET · 1 LOOK CHANGE"; zero takes the plural.
std::string review_title(std::size_t changes, bool reviewable) {
  return std::string(reviewable ? "RECORDED SET" : "CONTROL EVENTS") + " \u00b7 " + std::to_string(changes) +
         " LOOK " + (changes == 1 ? "CHANGE" : "CHANGES");
}

// The reviewable test comes first, so a take that can't become the set never claims to replace
// one. The warning about replacing appears only when the current set holds something to lose.
std::string span_line(double start, double end, bool reviewable, bool set_has_content) {
  const char* what = !reviewable       ? "control events only"
                     : set_has_content ? "replaces the current set \u00b7 Undo restores it"
                                       : "look changes and moves";
  return take_time(start) + " \u2013 " + take_time(end) + " \u00b7 " + what;
}

namespace {

// Tells whether the processed output is being recorded, which is separate from a take in
// model.perform.recording. No state from the host counts as not recording.
bool live_recording(const ov_model::model::Model& model) {
  const auto state = model.host->recording_state();
  return state && state->recording;
}

// A popover's sentence: it wraps to the popover's width.
QLabel* text_line(QWidget* parent, const std::string& text, float size = 10) {
  auto* line = new QLabel(qtext(text), parent);
  // Plain text is forced because QLabel otherwise guesses the format, and a reason that looks like
  // markup would be rendered as such.
  line->setTextFormat(Qt::PlainText);
  line->setWordWrap(true);
  line->setFont(DeckFont{size, 400, 100, false}.font());
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, panel_ink());
  line->setPalette(palette);
  return line;
}

// A popover's legend, heard as a heading.
DeckText* heading_line(QWidget* parent, const char* shown, const char* id) {
  auto* legend = new DeckText(printed_legend(shown), parent);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Heading;
  node.label = ov_ui::a11y::as_written(shown);
  node.apply(*legend, id);
  return legend;
}

// The key belongs to its parent widget, so callers only have to place it in a layout. The enabled
// state is fixed at creation, and a change to it needs the box to be built again.
keys::Key* action_key(QWidget* parent, std::string id, QString label, std::function<void()> press, bool enabled,
                      const std::shared_ptr<model_host::ModelHost>& host) {
  auto* key = new keys::Key(parent);
  keys::Key::Props props;
  props.id = std::move(id);
  props.label = std::move(label);
  props.compact = true;
  props.disabled = !enabled;
  props.on_click = std::move(press);
  props.on_feedback = key_feedback(host);
  key->set(std::move(props));
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------

RecordControl::RecordControl(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), render_request_([this] { render(); }) {
  setObjectName("perform/record-control");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  key_ = new keys::Key(this);
  row->addWidget(key_);
  overlay_ = std::make_unique<ov_ui::ElementScope>(this);
  // Model events only ask for a render. The direct call below draws the first state without
  // waiting for an event.
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_request_.request(); });
  render();
}

// The claim is let go first, while the widget and its other members still exist.
RecordControl::~RecordControl() { claim_.reset(); }

void RecordControl::render() {
  const auto& model = host_->model();
  const bool take = model.perform.recording;
  // press() acts on this copy and not on the model, so the key does what its label said when it
  // was last drawn, even if recording has started or ended since.
  take_when_drawn_ = take;
  keys::Key::Props key;
  key.id = "perform/record-take";
  key.label = take ? "Stop" : "Record set";
  key.has_lamp = true;
  key.lit = take;
  key.lamp_color = colors::on_air_red();
  key.compact = true;
  // The key is blocked during an output recording, an export or a pad edit, but not by the reason
  // a take can't start. In that case the press opens the popover, which shows the reason.
  key.disabled = model.is_recording() || model.services.export_running || model.perform.pad_edit.has_value();
  key.on_click = [this] { press(); };
  key.on_feedback = key_feedback(host_);
  key_->set(std::move(key));
  make_learnable(key_, *host_, std::string("record"));

  // Only the replace view is a question. The options view holds no claim.
  const bool asking = view_ == View::Replace && anchor_;
  if (!asking) {
    question_.answered();
    claim_.reset();
  }
  // Renders can come many times while the question is up. The standing test makes sure that the
  // question and its claim are set up once and not on each pass.
  if (asking && !question_.standing()) {
    question_ = ov_ui::Question(this);
    claim_ = std::make_unique<model_host::ModalClaim>(host_, window(), model_host::modal::Confirmation{});
  }
  overlay_->begin();
  if (view_ && anchor_) {
    ov_ui::popover::Popover::Props popover;
    popover.id = "perform/record-options";
    popover.title = "Capture performance";
    popover.width = 328;
    popover.style = ov_ui::popover::PopoverStyle::Panel;
    popover.anchor.bounds = {anchor_->x(), anchor_->y(), anchor_->width(), anchor_->height()};
    popover.anchor.side = ov_ui::popover::PopoverSide::Above;
    // Copied because the content callback is kept by the popover, and view_ may be reset by the
    // time it runs.
    const View view = *view_;
    popover.content = [this, view](ov_ui::ElementScope& content) {
      const auto& m = host_->model();
      // Each view has its own id, so moving from the options to the replace question starts with
      // an empty box instead of reusing the other one's widgets.
      auto& box = content.child<QWidget>(view == View::Options ? "perform/record-options-view" : "perform/record-replace");
      // A handful of lines, rebuilt only when what they say changes.
      const auto reason = m.start_take_unavailable_reason();
      // Joins the facts that the text and keys below depend on into one string. A new condition in
      // the content has to be added here as well, or the box would keep showing the old state.
      const QString shown = QString("%1|%2|%3|%4|%5")
                                .arg(editable_take(m))
                                .arg(qtext(reason.value_or("")))
                                .arg(m.sources.live.live)
                                .arg(live_recording(m))
                                .arg(m.perform.recording);
      if (box.layout() && box.property("ovShown").toString() == shown) return;
      box.setProperty("ovShown", shown);
      for (auto* child : box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Deletion is put off to the event loop, since one of these keys may still be inside its
        // own click handler. Hiding keeps the old lines out of sight until then.
        child->hide();
        child->deleteLater();
      }
      // A widget takes only one layout, so the old one must go before the new column is made.
      // Deleting it removes the nested rows but not the widgets, which the loop has dealt with.
      delete box.layout();
      auto* column = new QVBoxLayout(&box);
      column->setContentsMargins(0, 0, 0, 0);
      if (view == View::Replace) {
        column->setSpacing(6);
        column->addWidget(heading_line(&box, "Replace the previous recorded set?", "perform/replace-heading"));
        column->addWidget(text_line(&box,
                                    "Use the previous recording as the set, or discard it, before recording another. "
                                    "You can undo the replacement."));
        auto* row = new QHBoxLayout;
        row->setSpacing(5);
        row->addWidget(action_key(&box, "perform/replace-recording", "Replace Recording", [this] { replace(); },
                                  true, host_));
        row->addWidget(action_key(&box, "perform/cancel-replace", "Cancel", [this] { close(); }, true, host_));
        row->addStretch(1);
        column->addLayout(row);
        return;
      }
      column->setSpacing(10);
      const bool editable = editable_take(m);
      column->addWidget(heading_line(&box, editable ? "EDITABLE SET" : "CAPTURE SCOPE", "perform/take-heading"));
      column->addWidget(text_line(
          &box, editable ? "Record pad presses and control moves against this movie or song. Play set replays them, "
                           "and Export renders them."
                         : "Control events only. Incoming live video and audio are not captured, so this recording "
                           "cannot be replayed as the set."));
      column->addWidget(
          text_line(&box, "Every Look modulators keep their session settings; changes to them are not recorded."));
      // The key stays visible but disabled when there is a reason against starting, and that
      // reason is then written under it.
      column->addWidget(action_key(&box, "perform/start-take",
                                   editable ? "Record editable set" : "Capture control events", [this] { start(); },
                                   !reason, host_),
                        0, Qt::AlignLeft);
      if (reason) column->addWidget(text_line(&box, *reason));
      if (m.sources.live.live) {
        column->addWidget(text_line(&box,
                                    "Processed output saves the live picture, effects included, to a movie. Its "
                                    "control moves can't be edited afterwards."));
        // Output recording is offered only with a live source, and its key is disabled while a
        // take is being recorded. The label follows the host's recording state.
        column->addWidget(action_key(&box, "perform/record-processed-output",
                                     live_recording(m) ? "Stop output recording" : "Record processed output",
                                     [this] { record_processed_output(); }, !m.perform.recording, host_),
                          0, Qt::AlignLeft);
      }
    };
    // Every event from the popover closes it, whatever its kind.
    popover.on_event = [this](ov_ui::popover::PopoverEvent) { close(); };
    overlay_->child<ov_ui::popover::Popover>("perform/record-options").set(std::move(popover));
  }
  overlay_->end();
}

// A press does one of three things. It stops a running take, starts one at once when the material
// is editable and nothing stands in the way, or opens the options popover. The direct start passes
// the same flag as replace().
void RecordControl::press() {
  const auto& model = host_->model();
  if (take_when_drawn_) {
    dispatch(*host_, pi::StopTake{});
  } else if (editable_take(model) && !model.start_take_unavailable_reason()) {
    dispatch(*host_, pi::StartTake{true});
  } else {
    // The anchor is stored before the view, and render() needs both to draw the popover. close()
    // clears only the view, so each opening press measures the key's place anew.
    anchor_ = QRectF(QPointF(key_->mapTo(key_->window(), QPoint(0, 0))), QSizeF(key_->size()));
    view_ = View::Options;
  }
  render();
}

// Handles the start key inside the popover. With an earlier take in the document nothing is
// dispatched yet: the view changes to the replace question, at the same anchor. Otherwise the take
// starts and the popover closes.
void RecordControl::start() {
  if (host_->model().state.session.perform_document && host_->model().state.session.perform_document->take) {
    view_ = View::Replace;
  } else {
    dispatch(*host_, pi::StartTake{false});
    view_.reset();
  }
  render_request_.request();
}

// Reached only from the question's confirming key. The claim is still held during the dispatch and
// is released by the render that close() asks for.
void RecordControl::replace() {
  dispatch(*host_, pi::StartTake{true});
  close();
}

void RecordControl::record_processed_output() {
  close();
  // The popover is closed already at this point, so with another modal up the press does nothing
  // more.
  if (host_->modal_up()) return;
  // Read again at the press, so the toggle follows the actual state and not the label drawn
  // earlier.
  const bool running = live_recording(host_->model());
  host_->dispatch_system(ov_model::intent::Services{ov_model::intent::services::SetRecording{!running}});
}

void RecordControl::close() {
  view_.reset();
  render_request_.request();
}

// ---------------------------------------------------------------------------

struct RecordedReview::Parts {
  // The widgets here are owned by RecordedReview through their Qt parent, and these pointers only
  // reach them. The overlay scope is the one thing that this struct owns.
  DeckText* title = nullptr;
  keys::Key* review = nullptr;
  keys::Key* use = nullptr;
  keys::Key* discard = nullptr;
  DeckText* span = nullptr;
  DeckText* reason = nullptr;
  std::unique_ptr<ov_ui::ElementScope> overlay;
};

RecordedReview::RecordedReview(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), parts_(std::make_unique<Parts>()), render_request_([this] { render(); }) {
  auto& p = *parts_;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 8, 0, 8);
  line->setSpacing(5);
  p.title = new DeckText(this);
  p.review = new keys::Key(this);
  p.use = new keys::Key(this);
  p.discard = new keys::Key(this);
  line->addWidget(p.title);
  line->addStretch(1);
  line->addWidget(p.review);
  line->addWidget(p.use);
  line->addWidget(p.discard);
  column->addLayout(line);
  p.span = new DeckText(this);
  p.reason = new DeckText(this);
  column->addWidget(p.span);
  column->addWidget(p.reason);
  p.overlay = std::make_unique<ov_ui::ElementScope>(this);
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_request_.request(); });
  render();
}

// As in RecordControl, the claim is released before the other members are torn down.
RecordedReview::~RecordedReview() { claim_.reset(); }

// Draws nothing but the hidden state unless a finished take exists. Otherwise it refreshes the
// title, the three keys and the time span, and then the discard question if one is open.
void RecordedReview::render() {
  auto& p = *parts_;
  const auto& model = host_->model();
  const auto& document = model.state.session.perform_document;
  const bool shown = document && document->take && !model.perform.recording;
  setVisible(shown);
  p.overlay->begin();
  if (!shown) {
    // A take can vanish or a new recording can begin while the question is up. Clearing all three
    // here closes the question, and keeps it from coming back by itself with the next take.
    confirmation_.reset();
    question_.answered();
    claim_.reset();
    // The early return still has to close the pass opened above. As no popover was declared in it,
    // an open question goes away.
    p.overlay->end();
    return;
  }
  const auto& take = *document->take;
  // No reason means that the take can be reviewed. The title, the keys and the span line all
  // follow from this one value.
  const auto reason = model.take_review_unavailable_reason();
  const std::string title = review_title(take.events.size(), !reason);
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.label = title;
  node.value = title;
  node.apply(*this, "perform/recorded-review");
  p.title->set(printed_legend(qtext(title)));

  const bool enabled = !reason && !model.services.export_running && !model.perform.recording &&
                       !model.perform.pad_edit && !model.is_recording();
  auto review = key_sized(host_, "perform/review-take", "Use & Play Set", pi::UseTakeAndRewind{}, enabled, true);
  review.help = "Make this recording the set and play it from where it started";
  p.review->set(std::move(review));
  // With a reason the play key disappears, while "Use as Set" stays in place and is disabled
  // through the enabled flag above.
  p.review->setVisible(!reason);
  auto use = key_sized(host_, "perform/use-take", "Use as Set", pi::UseTake{}, enabled, true);
  use.help = "Make this recording the set; the picture keeps playing what it plays now";
  p.use->set(std::move(use));
  keys::Key::Props discard;
  discard.id = "perform/discard-take";
  discard.label = QString::fromUtf8("Discard Recording\u2026");
  discard.compact = true;
  // The key isn't tied to the enabled flag, so a take that can't become the set can still be
  // discarded. The press only opens the question, next to the point that was pressed.
  discard.on_click = [this] { open_confirmation(ov_ui::press_point(*parts_->discard)); };
  discard.on_feedback = key_feedback(host_);
  p.discard->set(std::move(discard));

  // A take without a start time is counted from 0. One starting at 60 and lasting 12.5 seconds
  // spans "1:00.000 – 1:12.500".
  const double start = take.start_time.value_or(0);
  // Look changes, control lanes and hits each count as content, and a missing performance counts
  // as having neither lanes nor hits.
  const bool set_has_content = !document->events.empty() ||
                               (model.performance && (!model.performance->lanes.empty() || !model.performance->hits.empty()));
  DeckText::Props span;
  span.text = qtext(span_line(start, start + take.duration, !reason, set_has_content));
  span.font = DeckFont{10, 400, 100, true};
  span.color = panel_ink();
  p.span->set(std::move(span));
  p.reason->setVisible(reason.has_value());
  if (reason) {
    DeckText::Props why = span;
    why.text = qtext(*reason);
    p.reason->set(std::move(why));
  }

  if (!confirmation_) {
    question_.answered();
    claim_.reset();
  }
  // This follows the same pattern as in RecordControl: the claim is taken when the question first
  // appears and kept through later renders until confirmation_ is cleared.
  if (confirmation_ && !question_.standing()) {
    question_ = ov_ui::Question(this);
    claim_ = std::make_unique<model_host::ModalClaim>(host_, window(), model_host::modal::Confirmation{});
  }
  if (confirmation_) {
    ov_ui::popover::Popover::Props popover;
    popover.id = "perform/discard-confirmation";
    popover.title = "Discard recording";
    popover.style = ov_ui::popover::PopoverStyle::Panel;
    popover.anchor.bounds = {confirmation_->x(), confirmation_->y(), 1, 1};
    popover.content = [this](ov_ui::ElementScope& content) {
      auto& box = content.child<QWidget>("perform/discard-box");
      // Unlike the record popover, this text depends on nothing in the model, so once built the
      // box is left as it is.
      if (box.layout()) return;
      auto* column = new QVBoxLayout(&box);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(6);
      column->addWidget(heading_line(&box, "Discard this recorded performance?", "perform/discard-heading"));
      column->addWidget(text_line(&box, "This does not change the current set. Undo restores the recording."));
      auto* row = new QHBoxLayout;
      row->setSpacing(5);
      row->addWidget(action_key(&box, "perform/confirm-discard", "Discard Recording",
                                [this] {
                                  dispatch(*host_, pi::DiscardTake{});
                                  close_confirmation();
                                },
                                true, host_));
      row->addWidget(action_key(&box, "perform/cancel-discard", "Cancel", [this] { close_confirmation(); }, true, host_));
      row->addStretch(1);
      column->addLayout(row);
    };
    popover.on_event = [this](ov_ui::popover::PopoverEvent) { close_confirmation(); };
    p.overlay->child<ov_ui::popover::Popover>("perform/discard-confirmation").set(std::move(popover));
  }
  p.overlay->end();
}

// Only stores where the question belongs. The claim and the popover come with the render asked for
// here.
void RecordedReview::open_confirmation(QPointF at) {
  confirmation_ = QRectF(at, QSizeF(1, 1));
  render_request_.request();
}

// Used by both keys and by the popover's own events. The claim isn't released here but in
// render(), which finds confirmation_ empty.
void RecordedReview::close_confirmation() {
  confirmation_.reset();
  render_request_.request();
}

}  // namespace ov_views::shell::perform::take
