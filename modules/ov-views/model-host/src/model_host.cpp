// Construction, the two dispatch paths, the change events, the modal slot,
// the song scrub and the preferences views store through the host.
#include "ov_views/model_host/model_host.h"

#include <type_traits>
#include <variant>

#include "host_event_bell.h"
#include "ov_feedback/feedback.h"
#include "ov_model/model/model.h"
#include "ov_thermal/thermal.h"
#include "qt_links.h"

namespace ov_views::model_host {

namespace intent = ov_model::intent;
using ov_model::Intent;
using ov_prefs::Key;
using ov_prefs::PrefError;
using ov_prefs::PrefValue;

namespace {

// True for one kind of intent alone, EnqueueRenders inside Services; dispatch_system uses it to
// put a heat reading ahead of that intent.
bool adds_render_job(const Intent& i) {
  const auto* services = std::get_if<intent::Services>(&i.value);
  return services && std::holds_alternative<intent::services::EnqueueRenders>(services->intent);
}

// What a remote control may still do while a dialog is up: close its own
// gesture, keep an external clock and the glitch hold from sticking, and
// dismiss the problem message. Nothing that edits what the dialog shows.
bool allowed_under_modal(const Intent& i) {
  namespace pi = ov_model::perform_controller::intent;
  // The visit refuses by default: an intent kind without a branch here answers Busy while a dialog
  // is up, so a new kind has to be let in on purpose.
  return std::visit(
      [](const auto& arm) {
        using T = std::decay_t<decltype(arm)>;
        if constexpr (std::is_same_v<T, intent::EndGesture>) {
          return true;
        } else if constexpr (std::is_same_v<T, intent::Perform>) {
          return std::holds_alternative<pi::SetOscTempo>(arm.intent.value) ||
                 std::holds_alternative<pi::OscBeat>(arm.intent.value);
        } else if constexpr (std::is_same_v<T, intent::Services>) {
          return std::holds_alternative<intent::services::DismissProblem>(arm.intent) ||
                 std::holds_alternative<intent::services::MidiClock>(arm.intent);
        } else if constexpr (std::is_same_v<T, intent::General>) {
          // Letting go of the hold passes, pressing it does not: SetGlitchHold with `on` false is
          // allowed, with `on` true it is refused.
          const auto* hold = std::get_if<intent::general::SetGlitchHold>(&arm.intent);
          return hold != nullptr && !hold->on;
        } else {
          return false;
        }
      },
      i.value);
}

}  // namespace

ov_core::Result<HostEvents, ov_host::HostError> ModelHost::connect(ov_host::Host& host, bool with_test_events) {
  auto bell = std::make_shared<HostEventBell>();
  // The callback keeps only a weak reference, so the channel does not keep the bell alive, and a
  // ring after the bell has gone does nothing.
  auto [sender, receiver] =
      ov_host::unbounded_channel<ov_host::HostEvent>([weak = std::weak_ptr<HostEventBell>(bell)] { ring(weak); });
  if (auto set = host.set_event_sender(sender); !set) return ov_core::err(set.error());
  if (with_test_events) {
    if (auto set = host.set_qa_event_sender(sender); !set) {
      // When taking the first registration back fails too, the caller gets that error instead of
      // the one that refused the test sender.
      if (auto undone = host.set_event_sender(std::nullopt); !undone) return ov_core::err(undone.error());
      return ov_core::err(set.error());
    }
  }
  return HostEvents{std::move(sender), std::move(receiver), std::move(bell)};
}

ov_core::Result<std::unique_ptr<ModelHost>, std::string> ModelHost::create(
    std::unique_ptr<Model> model, std::shared_ptr<ov_host::Host> host, std::shared_ptr<const ov_host::core::Core> core,
    std::shared_ptr<ov_prefs::Prefs> prefs, std::shared_ptr<const ov_host::Clock> clock, HostEvents events,
    Options options) {
  const auto stored = prefs->get(Key::soundEnabled);
  if (!stored) return ov_core::err(stored.error().text());
  // Sound is off only when a stored bool says false. Nothing stored, or a value of another type,
  // leaves `flag` null and counts as on.
  const bool* flag = *stored ? (*stored)->get_if<bool>() : nullptr;
  const bool sound_on = flag == nullptr || *flag;

  std::shared_ptr<ov_thermal::ThermalSource> thermal = std::move(options.thermal);
  if (!thermal) thermal = ov_thermal::sysfs_thermal();
  std::unique_ptr<ModelHost> self(new ModelHost(std::move(model), std::move(host), std::move(core), std::move(prefs),
                                                std::move(clock), std::move(thermal), sound_on));
  self->start_host_events(std::move(events));
  self->host_poll_task_ = ov_ui::every(kHostPoll, [host = self.get()] { host->poll(); });
  // take_modal uses the links without a null check, so they must exist before anyone can claim the
  // slot; create therefore finishes this before it hands the host out.
  self->qt_ = std::make_unique<QtLinks>(*self);
  self->sync_perform_ticks();
  return self;
}

ModelHost::ModelHost(std::unique_ptr<Model> model, std::shared_ptr<ov_host::Host> host,
                     std::shared_ptr<const ov_host::core::Core> core, std::shared_ptr<ov_prefs::Prefs> prefs,
                     std::shared_ptr<const ov_host::Clock> clock, std::shared_ptr<ov_thermal::ThermalSource> thermal,
                     bool sound_on)
    : model_(std::move(model)),
      feedback_(std::make_unique<ov_feedback::Feedback>(sound_on)),
      host_(std::move(host)),
      core_(std::move(core)),
      prefs_(std::move(prefs)),
      clock_(std::move(clock)),
      thermal_(std::move(thermal)) {}

ModelHost::~ModelHost() {
  shutdown();
  // The links first: no window event may reach a host being taken apart.
  qt_.reset();
}

Changes ModelHost::dispatch_system(Intent i) {
  if (shut_down_) return 0;
  Changes changes = 0;
  // A queued render must see the machine's heat before it decides to start.
  if (adds_render_job(i))
    changes |= model_->dispatch(intent::Services{intent::services::ServiceTick{thermal_elevated()}});
  changes |= model_->dispatch(std::move(i));
  // The token lives no longer than the model's scrub, whichever intent ended it. A token left
  // behind would make begin_song_scrub refuse from then on.
  if (!model_->perform.scrub) song_scrub_.reset();
  sync_perform_ticks();
  // Read again because the flag may have been set since the check at the top; the service ticks
  // must not be started on a host that has shut down.
  if (shut_down_) {
    service_tick_task_.reset();
  } else {
    sync_service_ticks();
  }
  publish_changes(changes);
  return changes;
}

ov_core::Result<Changes, ExternalDispatchError> ModelHost::dispatch_external(Intent i) {
  // Tested before the modal slot, so a bridge hears ShuttingDown rather than Busy once the host
  // has shut down, even if a prompt was still up.
  if (shut_down_) return ov_core::err(ExternalDispatchError::ShuttingDown);
  if (modal_up() && !allowed_under_modal(i)) return ov_core::err(ExternalDispatchError::Busy);
  return dispatch_system(std::move(i));
}

ov_ui::Subscription ModelHost::subscribe(std::function<void(const ModelEvent&)> handler) {
  return emitter_.subscribe(std::move(handler));
}

void ModelHost::publish(ModelEvent event) { emitter_.send(std::move(event)); }

// Splits the set into single bits, lowest first: 0x5 gives Changed{1} and then Changed{4}, and an
// empty set publishes nothing. kUpdateStatusChanged is bit 21, within the loop's range.
void ModelHost::publish_changes(Changes changes) {
  for (int bit = 0; bit < 32; ++bit) {
    const Changes one = Changes{1} << bit;
    if (changes & one) publish(event::Changed{one});
  }
}

bool ModelHost::sound_enabled() const { return feedback_->sound_on(); }

bool ModelHost::thermal_elevated() { return ov_thermal::elevated(thermal_->state()); }

QWidget* ModelHost::modal_window() const { return qt_ ? qt_->modal_window() : nullptr; }

// With a rename held by window A, blocks(A) is false and blocks(B) true; with a Dialog both are
// true. Windows are compared by pointer and ModalClaim registers the top-level window for in-place
// prompts, so pass that and not a child widget.
bool ModelHost::blocks(const QWidget* window) const {
  if (!modal_up()) return false;
  const bool asked_in_place =
      std::holds_alternative<modal::RenameLook>(modal_kind_) || std::holds_alternative<modal::Confirmation>(modal_kind_);
  return !(asked_in_place && modal_ == window);
}

// Every refusal comes before take_modal, so a failed claim leaves the current holder and kind as
// they were and sends no event.
bool ModelHost::claim_modal(QWidget* window, ModalKind kind) {
  if (shut_down_ || modal_up() || window == nullptr) return false;
  if (const auto* rename = std::get_if<modal::RenameLook>(&kind); rename && !model_->find_cue(rename->look))
    return false;
  take_modal(window, std::move(kind));
  return true;
}

std::optional<MovieExportPresentation> ModelHost::claim_export_review(QWidget* window) {
  if (!claim_modal(window, modal::Dialog{})) return std::nullopt;
  // Numbered only after the slot is won, from 1 upwards, so the default generation 0 is never
  // handed out. The session and media generations are those of this moment; a later change to
  // either makes the proof differ from the model.
  export_presentation_ = MovieExportPresentation{window, ++presentation_counter_, model_->session_generation,
                                                 model_->media.generation};
  return export_presentation_;
}

void ModelHost::clear_export_presentation(const MovieExportPresentation& presentation) {
  // All four fields must match, so a late call from review 1 cannot drop the presentation of
  // review 2, even for the same window.
  if (export_presentation_ == presentation) export_presentation_.reset();
}

// Checks nothing itself: the caller has made sure that the slot is empty, the window is not null
// and the host is running. The event goes out last, once the slot and the links agree.
void ModelHost::take_modal(QWidget* window, ModalKind kind) {
  modal_ = window;
  modal_kind_ = std::move(kind);
  qt_->hold_modal(window);
  publish(event::ModalChanged{});
}

void ModelHost::release_modal(const QWidget* window) {
  // A second release, or one from a window that does not hold the slot, ends here without an
  // event.
  if (shut_down_ || !modal_up() || modal_ != window) return;
  modal_ = nullptr;
  modal_kind_ = modal::Dialog{};
  qt_->hold_modal(nullptr);
  publish(event::ModalChanged{});
}

void ModelHost::window_closed(const QWidget* window) {
  if (shut_down_) return;
  release_modal(window);
  // Tested apart from the slot, because release_modal leaves the presentation in place: it can
  // outlast the claim, and must not outlast its window.
  if (export_presentation_ && export_presentation_->window == window) export_presentation_.reset();
}

std::optional<SongScrubToken> ModelHost::begin_song_scrub(QWidget* window) {
  // The model is asked as well as the token, since a scrub begun by a plain BeginScrub intent has
  // no token here.
  if (shut_down_ || modal_up() || song_scrub_ || model_->perform.scrub) return std::nullopt;
  namespace pi = ov_model::perform_controller::intent;
  dispatch_system(intent::Perform{pi::BeginScrub{}});
  // The model may decline to begin; a token is issued only once its scrub is really there.
  if (!model_->perform.scrub) return std::nullopt;
  song_scrub_ = SongScrubToken{window, ++scrub_counter_};
  return song_scrub_;
}

ov_core::Result<bool, PrefError> ModelHost::toggle_sound() {
  if (shut_down_ || modal_up()) return false;
  // The new value is the inverse of what the preferences hold, not of what the feedback is
  // playing. It is stored first, so a failed write leaves the sound as it was and sends no event.
  const bool on = !ov_feedback::initial_sound_on(*prefs_);
  if (auto stored = prefs_->set(Key::soundEnabled, PrefValue::of_bool(on)); !stored) return ov_core::err(stored.error());
  feedback_->set_sound_on(on);
  publish(event::SoundChanged{});
  // True means that the setting was switched, not that the sound is now on.
  return true;
}

ov_core::Result<void, PrefError> ModelHost::store_preference(Key key, PrefValue value) {
  // After shut-down the value is dropped and the call still returns success, so success alone does
  // not prove that it was stored.
  if (shut_down_) return {};
  if (auto stored = prefs_->set(key, std::move(value)); !stored) return stored;
  publish(event::PreferenceChanged{key});
  return {};
}

}  // namespace ov_views::model_host
