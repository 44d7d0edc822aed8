// The deck's side of the idle screen: which key the card highlights, the
// press, the glitch when the highlight moves, the blinking clock, and the
// word it publishes to the engine.
#include "deck_children.h"
#include "deck_report.h"
#include "idle_screen.h"
#include "ov_model/model/model.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell {

namespace mh = model_host;
using monitor::IdleItem;

namespace {

constexpr std::chrono::milliseconds kBlinkEvery{800};
constexpr std::chrono::milliseconds kGlitchFrame{50};

}  // namespace

// The card counts as mounted only in the main window's deck, while that window holds the preview
// and there is neither media nor a live source. Hover, focus and press are accepted only while
// this holds.
bool Deck::idle_mounted() const {
  const auto& model = model_host_->model();
  return !viewer_ && model_host_->preview_window() == mh::PreviewWindow::Main &&
         model.media.kind == ov_host::MediaKind::None && !model.sources.live.live;
}

void Deck::start_idle_card() {
  // The card must exist before hover, focus or press events come in, since their handlers use it
  // without a null check.
  idle_ = std::make_unique<monitor::IdleCard>();
  // A picture-only deck, or one that already has media, stops here with a card but no blink timer.
  if (viewer_ || model_host_->model().media.kind != ov_host::MediaKind::None) return;
  if (model_host_->shut_down()) {
    deck_detail::report("idle card", "model host is shut down");
  } else if (!model_host_->model().sources.live.live) {
    // The first word goes out directly, without waiting for the blink. With a live source nothing
    // is sent, but the timer below still starts.
    send_idle_word(monitor::idle_word(*idle_, monitor::reduced_motion()));
  }
  // The clock blinks from the first turn of the event loop, then every 0.8 s.
  const auto blink = [this] {
    // The timer keeps running while media is loaded; such ticks return before flipping the phase,
    // so the blink carries on from there once the media is gone.
    if (model_host_->model().media.kind != ov_host::MediaKind::None) return;
    reset_unmounted_idle_menu();
    idle_->blink_on = blink_phase_;
    publish_idle_state();
    blink_phase_ = !blink_phase_;
  };
  idle_blink_first_ = ov_ui::spawn(blink);
  idle_blink_ = ov_ui::every(kBlinkEvery, blink);
}

void Deck::set_idle_item(IdleItem item, bool on) {
  if (!idle_mounted()) return reset_unmounted_idle_menu();
  // Leaving clears the hover only if it names the item still hovered. If the pointer enters Live
  // before Open reports its leave, the late leave doesn't wipe out Live.
  if (on || idle_->hovered == item) idle_->hovered = on ? item : monitor::kIdleNone;
  update_idle_highlight();
}

void Deck::set_idle_focus(IdleItem item, bool on) {
  if (!idle_mounted()) return reset_unmounted_idle_menu();
  // Focus is kept apart from hover, so it survives the pointer passing over another key.
  if (on || idle_->focused == item) idle_->focused = on ? item : monitor::kIdleNone;
  update_idle_highlight();
}

void Deck::set_idle_pressed(IdleItem item, bool down) {
  if (!idle_mounted()) return reset_unmounted_idle_menu();
  // Only the highlighted key can be pressed, and a repeat of the same state publishes nothing.
  if (item != idle_->highlighted || idle_->pressed == down) return;
  idle_->pressed = down;
  publish_idle_state();
}

void Deck::update_idle_highlight() {
  // Hover wins over focus: with Open focused and Live hovered, Live is highlighted, and when the
  // pointer leaves, the highlight falls back to Open.
  const IdleItem target = idle_->hovered != monitor::kIdleNone ? idle_->hovered : idle_->focused;
  if (target == idle_->highlighted) return;
  // The old glitch is stopped and its step and the press are cleared before publishing, so the new
  // highlight doesn't go out with leftovers of the previous one.
  idle_->glitch_task.cancel();
  idle_->glitch_step = 0;
  idle_->highlighted = target;
  idle_->pressed = false;
  publish_idle_state();
  if (target != monitor::kIdleNone && !monitor::reduced_motion()) start_idle_glitch(target);
}

void Deck::start_idle_glitch(IdleItem item) {
  // Four frames 50 ms apart, then back to none; a newer highlight cancels it.
  auto step = std::make_shared<std::uint32_t>(0);
  // The count runs 1, 2, 3, 4 and then 0; the tick that reaches 0 stops the timer and publishes
  // the steady card. The count sits behind a shared pointer because a plain lambda can't change
  // what it captured by value.
  idle_->glitch_task = ov_ui::every(kGlitchFrame, [this, item, step] {
    *step = *step == 4 ? 0 : *step + 1;
    const std::uint32_t frame = *step;
    if (frame == 0) idle_->glitch_task.cancel();
    step_idle_glitch(item, frame);
  });
}

void Deck::step_idle_glitch(IdleItem item, std::uint32_t step) {
  if (!idle_mounted()) return reset_unmounted_idle_menu();
  if (item != idle_->highlighted) return;
  // Reduced motion is read again at each frame, so turning it on in mid-glitch settles the card at
  // once.
  idle_->glitch_step = monitor::reduced_motion() ? 0 : step;
  publish_idle_state();
}

void Deck::publish_idle_state() {
  const auto& model = model_host_->model();
  if (viewer_ || model.media.kind != ov_host::MediaKind::None || model.sources.live.live) return;
  std::uint64_t word = 0;
  // The main deck publishes for both windows: picture-only gets just the blink, the main window
  // also the highlight, press and glitch. With no preview window nothing is sent.
  switch (model_host_->preview_window()) {
    case mh::PreviewWindow::None: return;
    case mh::PreviewWindow::PictureOnly: word = monitor::idle_blink_word(idle_->blink_on); break;
    case mh::PreviewWindow::Main: word = monitor::idle_word(*idle_, monitor::reduced_motion()); break;
  }
  if (model_host_->shut_down()) return deck_detail::report("idle card", "model host is shut down");
  send_idle_word(word);
}

void Deck::send_idle_word(std::uint64_t word) {
  // Without a host the word is dropped and nothing is reported.
  const auto& host = model_host_->model().host;
  if (!host) return;
  const auto shown = host->show_idle(monitor::idle_record(word));
  // A build without the card says so once per publication, silently.
  if (!shown && shown.error().kind != ov_host::HostErrorKind::Unsupported)
    deck_detail::report("idle card", shown.error().message);
}

void Deck::reset_unmounted_idle_menu() {
  // Does nothing while the card is mounted or before it has been created. The fields are cleared
  // directly rather than through update_idle_highlight, so a card that is off screen publishes
  // nothing and starts no glitch. The blink state is left alone.
  if (!idle_ || idle_mounted()) return;
  idle_->glitch_task.cancel();
  idle_->hovered = monitor::kIdleNone;
  idle_->focused = monitor::kIdleNone;
  idle_->glitch_step = 0;
  idle_->highlighted = monitor::kIdleNone;
  idle_->pressed = false;
}

void Deck::activate_idle_key(IdleItem item) {
  if (!model_host_->modal_up() && !model_host_->shut_down()) model_host_->play_control_feedback(2);
  switch (item) {
    case monitor::kIdleOpen:
      ov_ui::dispatch_action(this, menus::OpenMedia());
      break;
    case monitor::kIdleLive:
      // The cast gives null both when there is no source button and when the widget isn't a
      // DeckPart, and the press then does nothing.
      if (auto* button = dynamic_cast<DeckPart*>(children_->source_button.data())) button->present_source_picker();
      break;
    case monitor::kIdlePlugins:
      if (const auto windows = windows_.lock())
        if (auto opened = windows->open_setup(SetupPage::Updates); !opened)
          deck_detail::report("window", opened.error());
      break;
    default:
      break;
  }
}

}  // namespace ov_views::shell
