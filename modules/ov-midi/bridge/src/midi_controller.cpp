/*
 * Ties the MIDI input, the preferences and the model host together on the UI thread. Events from
 * the input's threads go through a channel; a posted task drains it and passes each event to
 * receive. Independently, a timer that rearms itself pushes the clock to the model and tells the
 * observers. Bindings and clock live in one MidiState, which the agents' control shares. Edits
 * from the MIDI page work on a clone, which replaces the controller inside that state after a
 * successful save.
 */
#include "ov_midi_bridge/midi_controller.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>

#include "ov_midi/alsa_midi_system.h"
#include "ov_midi/bindings_document.h"
#include "ov_model/model/intent.h"

namespace ov_midi::bridge {
namespace {

constexpr std::chrono::milliseconds kClockTask{100};

using ov_prefs::Key;
using ov_prefs::PrefError;
using ov_prefs::PrefValue;

}  // namespace

MidiController::InputStarter MidiController::alsa_input() {
  return [](input::EventSender sender, double started) {
    return input::Input::start(std::move(sender), started, input::alsa_midi_system());
  };
}

MidiController::MidiController(ModelHostPort& host, std::shared_ptr<ov_prefs::Prefs> prefs)
    : host_(host), prefs_(std::move(prefs)), started_(host.clock().now()), state_(std::make_shared<MidiState>()) {}

MidiController::~MidiController() = default;

// The preferences are read before the input starts, so the first message already meets the stored
// bindings. The callbacks hold weak pointers, so neither the host nor the input keeps the
// controller alive.
std::shared_ptr<MidiController> MidiController::start(ModelHostPort& host, std::shared_ptr<ov_prefs::Prefs> prefs,
                                                      InputStarter start_input) {
  std::shared_ptr<MidiController> self(new MidiController(host, std::move(prefs)));
  self->read_preferences();
  self->control_ = std::make_shared<MidiControl>(self->prefs_, self->state_, host.clock(), self->started_);

  std::weak_ptr<MidiController> weak = self;
  self->model_subscription_ = host.subscribe([weak] {
    const auto live = weak.lock();
    if (!live) return;
    auto& controller = live->state_->controller;
    controller.learning = live->host_.midi_learning();
    // An armed target must not outlive learn mode, or the next time it is switched on a moved
    // control would bind to it.
    if (!controller.learning) controller.learn_target.reset();
    live->notify();
  });

  auto [sender, receiver] = ov_host::unbounded_channel<input::Event>();
  // Deliveries come from other threads: the first after a drain posts the next one.
  auto posted = std::make_shared<std::atomic<bool>>(false);
  input::EventSender events(sender, [posted, &host, weak] {
    // Only the delivery that turns the flag from false to true posts a task; later ones rely on
    // that task to find their events in the channel.
    if (posted->exchange(true)) return;
    host.post([posted, weak] {
      // Cleared before draining: an event that arrives during the drain then posts another task.
      // Cleared afterwards, it could stay in the channel until the next delivery.
      posted->store(false);
      if (const auto live = weak.lock()) live->drain();
    });
  });
  auto started = start_input(std::move(events), self->started_);
  if (!started) {
    self->state_->status = started.error();
    // Without an input the controller is still usable: preferences are loaded and bindings can be
    // edited, but no clock task runs.
    return self;
  }
  self->input_ = std::move(*started);
  self->connect(std::move(receiver));
  return self;
}

void MidiController::unreadable_bindings(const std::string& why) {
  state_->bindings_problem = why;
  state_->status = "Couldn't load MIDI bindings: " + why;
  // The page shows it; a script or a log hears of it as of any other file
  // that could not be read.
  std::fprintf(stderr, "orvelune: midi: %s\n", state_->status->c_str());
}

void MidiController::read_preferences() {
  // The first preference that cannot be read ends the reading; the later
  // ones keep their defaults.
  controller::Controller& controller = state_->controller;
  // The outer optional is empty if reading must stop, the inner one if nothing usable is stored
  // and the default applies.
  const auto read = [&](Key key) -> std::optional<std::optional<PrefValue>> {
    auto got = prefs_->get(key);
    if (got) return std::move(*got);
    // Another type than the key's counts as nothing stored; for the mappings
    // the page says so.
    if (got.error().is_wrong_type()) {
      // The store's text names a type; the person needs the problem.
      if (key == Key::midiBindings) unreadable_bindings("the saved mappings are not stored as mapping data");
      return std::optional<PrefValue>();
    }
    state_->status = got.error().text();
    return std::nullopt;
  };

  const auto bindings = read(Key::midiBindings);
  if (!bindings) return;
  if (const auto* bytes = *bindings ? (*bindings)->get_if<ov_prefs::Bytes>() : nullptr) {
    const auto document =
        binding::read_document(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!document) {
      unreadable_bindings(document.error().text());
      // Protects the unreadable document from being replaced by a binding that is learned or
      // detected later.
      keep_stored_document_ = true;
      return;
    }
    controller.set_bindings(*document);
  }

  const auto source = read(Key::midiClockSource);
  if (!source) return;
  if (const auto* stored = *source ? (*source)->get_if<std::int64_t>() : nullptr) {
    // Clamped because a plain cast would wrap: a stored 4294967296 becomes 2147483647 here, not 0,
    // which would mean any source.
    controller.clock.select(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        *stored, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
  }

  const auto program_change = read(Key::midiProgramChange);
  if (!program_change) return;
  const auto* on = *program_change ? (*program_change)->get_if<bool>() : nullptr;
  // Program changes are on unless false was stored.
  controller.program_change = on == nullptr || *on;
}

void MidiController::connect(ov_host::Receiver<input::Event> events) {
  events_.emplace(std::move(events));
  connected_ = true;
  arm_clock_task();
}

// The host's timer fires once, so each tick arms the next. Clearing connected_ ends the chain.
void MidiController::arm_clock_task() {
  std::weak_ptr<MidiController> weak = weak_from_this();
  clock_task_ = host_.after(kClockTask, [weak] {
    const auto live = weak.lock();
    if (!live || !live->connected_) return;
    live->clock_tick();
    live->arm_clock_task();
  });
}

void MidiController::drain() {
  if (!events_) return;
  for (input::Event& event : events_->drain()) {
    // An event may end in a shutdown; what came after it is not handled.
    if (!events_) return;
    receive(std::move(event));
  }
}

void MidiController::clock_tick() {
  push_clock();
  if (activity_pending_) {
    // This is the time of the tick, not of the message, so it can lag behind the traffic by about
    // one interval.
    last_activity_ = host_.clock().now();
    activity_pending_ = false;
  }
  notify();
}

void MidiController::push_clock() {
  // Counted from the bridge's start, the same origin the input was given for its events.
  const double t = std::max(host_.clock().now() - started_, 0.0);
  const clock::Reading reading = state_->controller.clock.read(t);
  (void)host_.dispatch_external(
      ov_model::intent::Services{ov_model::intent::services::MidiClock{reading.tempo, reading.beat, reading.running}});
}

bool MidiController::learn(const binding::Target& target) {
  controller::Controller& controller = state_->controller;
  if (!controller.learning || host_.modal_up()) return false;
  // Choosing the armed target again disarms it; choosing a different one replaces it.
  if (controller.learn_target == target) controller.learn_target.reset();
  else controller.learn_target = target;
  notify();
  return true;
}

void MidiController::set_learning(bool on) {
  // Under a modal dialog the request isn't sent, but the model's flag is still read below, so the
  // controller shows what the model really has.
  if (!host_.modal_up()) host_.dispatch_system(ov_model::intent::General{ov_model::intent::general::SetMidiLearn{on}});
  controller::Controller& controller = state_->controller;
  controller.learning = host_.midi_learning();
  if (!controller.learning) controller.learn_target.reset();
  notify();
}

template <class Edit>
ov_core::Result<void, PrefError> MidiController::edit(Edit apply) {
  // Nothing before the save touches the live controller, so returning early on a failed write
  // needs no undoing.
  controller::Controller copy = state_->controller.clone();
  apply(copy);
  if (auto saved = save(*prefs_, copy.bindings); !saved) return saved;
  // Assigned into the shared state, not to a new one, so that MidiControl keeps seeing the current
  // clock.
  state_->controller = std::move(copy);
  keep_stored_document_ = false;
  state_->bindings_problem.reset();
  notify();
  return {};
}

ov_core::Result<void, PrefError> MidiController::set_program_change(bool on) {
  if (auto saved = prefs_->set(Key::midiProgramChange, ov_prefs::PrefValue::of_bool(on)); !saved) return saved;
  state_->controller.program_change = on;
  notify();
  return {};
}

ov_core::Result<void, PrefError> MidiController::remove(const binding::Uuid& id) {
  return edit([&](controller::Controller& c) { c.remove(id); });
}

ov_core::Result<void, PrefError> MidiController::remove_all() {
  return edit([](controller::Controller& c) { c.bindings.clear(); });
}

ov_core::Result<void, PrefError> MidiController::set_encoding(const binding::Uuid& id, encoding::Encoding value) {
  return edit([&](controller::Controller& c) { c.set_encoding(id, value); });
}

ov_core::Result<void, PrefError> MidiController::save(ov_prefs::Prefs& prefs,
                                                      std::span<const binding::Binding> bindings) {
  const std::string text = binding::write_document(bindings);
  // Stored as bytes, the type read_preferences looks for under this key.
  return prefs.set(Key::midiBindings, PrefValue::of_data(ov_prefs::Bytes(text.begin(), text.end())));
}

// The order matters: first the timer and the channel are cut off, then the input is stopped, and
// only then do the final intents go out, so no late event can start a hold or the clock again.
void MidiController::shutdown() {
  connected_ = false;
  clock_task_.reset();
  events_.reset();
  // Joins the input thread: nothing it uses outlives it.
  input_.reset();
  if (glitch_held_) {
    (void)host_.dispatch_external(ov_model::intent::General{ov_model::intent::general::SetGlitchHold{false}});
    glitch_held_ = false;
  }
  // Reset before the push, so the last reading the model is sent is that of a reset clock.
  state_->controller.clock.reset();
  push_clock();
}

std::shared_ptr<void> MidiController::observe(std::function<void()> observer) {
  // The returned handle owns the function, while observers_ keeps a weak pointer; dropping the
  // handle is therefore enough to unsubscribe.
  auto held = std::make_shared<std::function<void()>>(std::move(observer));
  observers_.push_back(held);
  return held;
}

void MidiController::notify() {
  std::erase_if(observers_, [](const auto& observer) { return observer.expired(); });
  // An observer may observe anew or drop its handle while being told.
  const auto current = observers_;
  for (const auto& observer : current) {
    // The lock keeps the function alive while it runs, even if it drops its own handle; an
    // observer dropped by an earlier one in this round is skipped.
    if (const auto live = observer.lock()) (*live)();
  }
}

}  // namespace ov_midi::bridge
