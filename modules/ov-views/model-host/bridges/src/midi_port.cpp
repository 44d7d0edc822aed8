/*
 * Answers the MIDI bridge's questions from the model host's current model and passes its intents
 * and tasks on. Values are read afresh at each call and nothing is cached here. Subscriptions and
 * delayed tasks are wrapped as the bridge's own Registration type, so the bridge holds them
 * without knowing the UI library's types.
 */
#include "ov_views/model_host/midi_port.h"

#include "ov_model/model/model.h"

namespace ov_views::model_host {
namespace {

namespace midi = ov_midi::bridge;

// Has no behaviour beyond ownership: destroying the Registration destroys the held subscription or
// task with it.
template <class Held>
class Kept final : public midi::Registration {
 public:
  explicit Kept(Held held) : held_(std::move(held)) {}

 private:
  Held held_;
};

}  // namespace

void MidiHostPort::dispatch_system(ov_model::Intent intent) { host_.dispatch_system(std::move(intent)); }

ov_core::Result<void, midi::ExternalDispatchError> MidiHostPort::dispatch_external(ov_model::Intent intent) {
  const auto applied = host_.dispatch_external(std::move(intent));
  if (applied) return {};
  // The two enums share names but are separate types, so the value is translated; whatever is not
  // Busy is reported as ShuttingDown.
  return ov_core::err(applied.error() == ExternalDispatchError::Busy ? midi::ExternalDispatchError::Busy
                                                                      : midi::ExternalDispatchError::ShuttingDown);
}

double MidiHostPort::base_value(ov_schema::ParamId id) const { return host_.model().base_values[ov_model::index(id)]; }

double MidiHostPort::look_value(ov_schema::ParamId id) const {
  const auto& model = host_.model();
  // Reads from the current look, so the answer can differ from base_value for the same id.
  return model.current_look().values[ov_model::index(id)];
}

double MidiHostPort::macro_amount(std::size_t index) const { return host_.model().macros.at(index); }

midi::PerformSettings MidiHostPort::perform_settings() const {
  const auto& perform = host_.model().perform;
  return {perform.glide_beats, perform.hit_sensitivity, perform.hit_gap};
}

std::vector<std::string> MidiHostPort::look_names() const {
  std::vector<std::string> names;
  // Names keep the order of the model's looks, so a position in this list is also a position
  // there; no looks gives an empty list.
  for (const auto& look : host_.model().looks) names.push_back(look.name);
  return names;
}

bool MidiHostPort::midi_learning() const { return host_.model().state.midi_learning; }

std::unique_ptr<midi::Registration> MidiHostPort::subscribe(std::function<void()> observer) {
  return std::make_unique<Kept<ov_ui::Subscription>>(
      host_.subscribe([observer = std::move(observer)](const ModelEvent&) { observer(); }));
}

void MidiHostPort::post(std::function<void()> task) { ov_ui::post(std::move(task)); }

std::unique_ptr<midi::Registration> MidiHostPort::after(std::chrono::nanoseconds delay, std::function<void()> task) {
  return std::make_unique<Kept<ov_ui::Task>>(ov_ui::after(delay, std::move(task)));
}

}  // namespace ov_views::model_host
