// The MIDI bridge over a model host held in memory: a handful of values,
// macros, looks and the learn flag, with every dispatched intent written
// down as a short text ("set bloom 3", "macro 3 1", "fire degaussAt" …).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_core.h"
#include "orvelune/exec/queue.h"
#include "ov_model/model/intent.h"
#include "ov_midi/bindings_document.h"
#include "ov_midi_bridge/midi_controller.h"

namespace ov_midi::testing {

class FakeClock final : public ov_host::Clock {
 public:
  double now() const override { return time; }
  double time = 1000;
};

class FakePrefs final : public ov_prefs::Prefs {
 public:
  ov_core::Result<std::optional<ov_prefs::PrefValue>, ov_prefs::PrefError> get(ov_prefs::Key key) override {
    if (const auto error = read_errors.find(key); error != read_errors.end()) return ov_core::err(error->second);
    const auto found = values.find(key);
    if (found == values.end()) return std::optional<ov_prefs::PrefValue>();
    if (found->second.type() != ov_prefs::pref_type(key)) return ov_core::err(ov_prefs::PrefError::wrong_type(key));
    return std::optional<ov_prefs::PrefValue>(found->second);
  }
  ov_core::Result<void, ov_prefs::PrefError> set(ov_prefs::Key key, ov_prefs::PrefValue value) override {
    if (refuse_writes) return ov_core::err(ov_prefs::PrefError::message("the disk is full"));
    values.insert_or_assign(key, std::move(value));
    return {};
  }
  ov_core::Result<void, ov_prefs::PrefError> remove(ov_prefs::Key key) override {
    values.erase(key);
    return {};
  }

  // The stored bindings document as text.
  std::string bindings() const {
    const auto found = values.find(ov_prefs::Key::midiBindings);
    if (found == values.end()) return "";
    const auto& bytes = *found->second.get_if<ov_prefs::Bytes>();
    return {bytes.begin(), bytes.end()};
  }
  void store_bindings(std::string_view text) {
    values.insert_or_assign(ov_prefs::Key::midiBindings,
                            ov_prefs::PrefValue::of_data(ov_prefs::Bytes(text.begin(), text.end())));
  }

  std::map<ov_prefs::Key, ov_prefs::PrefValue> values;
  std::map<ov_prefs::Key, ov_prefs::PrefError> read_errors;
  bool refuse_writes = false;
};

class FakeHost final : public bridge::ModelHostPort {
 public:
  void dispatch_system(ov_model::Intent intent) override {
    if (!shut_down) apply(std::move(intent));
  }
  ov_core::Result<void, bridge::ExternalDispatchError> dispatch_external(ov_model::Intent intent) override;
  bool modal_up() const override { return modal; }
  const ov_host::core::Core& core() const override { return fake_core; }
  double base_value(ov_schema::ParamId id) const override { return value_of(base, id); }
  double look_value(ov_schema::ParamId id) const override { return value_of(look, id); }
  double macro_amount(std::size_t index) const override { return macros.at(index); }
  bridge::PerformSettings perform_settings() const override { return perform; }
  std::vector<std::string> look_names() const override { return looks; }
  bool midi_learning() const override { return learning; }
  std::unique_ptr<bridge::Registration> subscribe(std::function<void()> observer) override;
  const ov_host::Clock& clock() const override { return fake_clock; }
  void post(std::function<void()> task) override { queue.async(std::move(task)); }
  std::unique_ptr<bridge::Registration> after(std::chrono::nanoseconds delay, std::function<void()> task) override;

  // Moves the clock on and runs the timers that fall due, in time order.
  void advance(double seconds);

  // What was dispatched since the last call, as texts.
  std::vector<std::string> taken() { return std::exchange(log, {}); }
  // Tells the subscribers, as the host does after an update.
  void emit();

  void set_base(std::string_view key, double value) { base[key_of(key).value()] = value; }
  double base_of(std::string_view key) const { return value_of(base, key_of(key)); }

  FakeCore fake_core;
  FakeClock fake_clock;
  orvelune::exec::PumpedMainQueue queue;
  std::map<std::uint32_t, double> base;
  std::map<std::uint32_t, double> look;
  std::array<double, ov_schema::kMacroCount> macros{};
  bridge::PerformSettings perform;
  std::vector<std::string> looks;
  bool learning = false;
  bool modal = false;
  bool shut_down = false;

 private:
  static ov_schema::ParamId key_of(std::string_view key) { return *ov_schema::ParamId::from_key(key); }
  static double value_of(const std::map<std::uint32_t, double>& bank, ov_schema::ParamId id) {
    const auto found = bank.find(id.value());
    return found == bank.end() ? 0 : found->second;
  }
  void apply(ov_model::Intent intent);

  struct Timer {
    double due;
    std::weak_ptr<std::function<void()>> task;
  };

  std::vector<std::string> log;
  std::vector<std::weak_ptr<std::function<void()>>> subscribers_;
  std::vector<Timer> timers_;
};

// The controls and targets most tests bind.
inline const binding::Control kKnob{binding::Kind::Cc, 0, 74};
inline const binding::Control kPad{binding::Kind::Note, 0, 36};
inline const binding::Target kBloom = binding::target::Parameter{"bloom"};
inline const binding::Target kTap = binding::target::Perform{"tap"};

// One binding; its id is fixed by the number.
binding::Binding make_binding(int number, binding::Control control, binding::Target target,
                              encoding::Encoding encoding = encoding::Encoding::Absolute);

class BridgeTest : public ::testing::Test {
 protected:
  // An input that starts and never sends anything.
  static bridge::MidiController::InputStarter silent_input() {
    return [](input::EventSender, double) {
      return ov_core::Result<std::unique_ptr<input::Input>, std::string>(std::unique_ptr<input::Input>());
    };
  }
  bridge::MidiController& start(bridge::MidiController::InputStarter input = silent_input()) {
    bridge = bridge::MidiController::start(host, prefs, std::move(input));
    return *bridge;
  }
  // A bridge that starts with these bindings stored.
  bridge::MidiController& start_with(const std::vector<binding::Binding>& bindings) {
    prefs->store_bindings(binding::write_document(bindings));
    return start();
  }
  // One batch of messages from source 1.
  void send(std::vector<message::Message> messages, std::vector<clock::ClockEvent> ticks = {}) {
    bridge->receive(input::event::Messages{{std::move(messages), std::move(ticks), 1}});
  }
  void cc(std::uint8_t controller, std::uint8_t value, std::uint8_t channel = 0) {
    send({message::ControlChange{channel, controller, value}});
  }
  // What was dispatched since the last look, without the clock.
  std::vector<std::string> dispatched() { return taken(false); }
  // The clock states pushed since the last look.
  std::vector<std::string> clocks() { return taken(true); }
  std::vector<std::string> taken(bool clock) {
    std::vector<std::string> texts;
    for (auto& text : host.taken()) {
      if (text.starts_with("clock ") == clock) texts.push_back(std::move(text));
    }
    return texts;
  }

  FakeHost host;
  std::shared_ptr<FakePrefs> prefs = std::make_shared<FakePrefs>();
  std::shared_ptr<bridge::MidiController> bridge;
};

}  // namespace ov_midi::testing
