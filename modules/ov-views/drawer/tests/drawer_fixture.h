// A real model over the engine's table with helpers that set modulator slots
// directly in their banks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "model_fixture.h"
#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/drawer_state.h"

namespace ov_views::shell::modulation::testing {

namespace general = ov_model::intent::general;

// Gives each test its own model and helpers that write slots without dispatching, so routes can be
// arranged without an intent. Slot arguments count from 0.
class DrawerTest : public ov_model::testing::ModelTest {
 protected:
  // The helpers below dereference the model, so they can run only after make().
  void SetUp() override {
    ModelTest::SetUp();
    make();
  }

  const ov_model::SchemaInfo& schema() const { return model->core->schema(); }

  // The destination index of `key`.
  double destination_of(std::string_view key) const {
    const auto& keys = schema().modulation_destination_keys;
    // Index 0 means unassigned, the value route() writes for an empty name, so the search starts
    // at 1.
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (keys[i] == key) return static_cast<double>(i);
    // Marks the test failed but lets it run on: the fatal gtest macros return void and cannot be
    // used in a function with a result.
    ADD_FAILURE() << "no destination " << key;
    return 0;
  }
  // The first destination whose descriptor passes `test`.
  const ov_model::ParamDesc& destination_where(const std::function<bool(const ov_model::ParamDesc&)>& test) const {
    const auto& keys = schema().modulation_destination_keys;
    // Keys that name no parameter are passed over before the test function is called; the first
    // match in key order wins.
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (const auto id = ov_model::ParamId::from_key(keys[i]))
        if (test(model->core->descriptor(*id))) return model->core->descriptor(*id);
    ADD_FAILURE() << "no such destination";
    // A reference has to be returned even after the failure, so the first parameter stands in.
    return model->core->descriptor(ov_model::param_at(0));
  }

  void set(std::uint32_t slot, bool global, std::string_view field, double value) {
    // Keys count slots from 1 while callers count from 0: slot 2 with "Depth" becomes mod3Depth,
    // in either bank.
    const std::string key = "mod" + std::to_string(slot + 1) + std::string(field);
    if (global) {
      model->state.global_values[ov_model::index(find(key))] = value;
    } else {
      set_base(key, value);
    }
  }
  // This look's value, in the working values and in the base the model
  // recomputes them from.
  void set_base(std::string_view key, double value) {
    // Both arrays are needed: a write to values alone would be lost at the next recompute, and one
    // to the base alone would not show until then.
    model->base_values[ov_model::index(find(key))] = value;
    model->values[ov_model::index(find(key))] = value;
  }
  // A routed slot: destination, shape and depth, switched on.
  void route(std::uint32_t slot, bool global, std::string_view destination, double shape, double depth) {
    set(slot, global, "Target", destination.empty() ? 0 : destination_of(destination));
    set(slot, global, "Shape", shape);
    set(slot, global, "Depth", depth);
    set(slot, global, "Enabled", 1);
  }
};

// Applies each intent to the real model and keeps it as text.
class RecordingPort : public DrawerPort {
 public:
  // Keeps a reference, so the model must outlive the port.
  explicit RecordingPort(ov_model::model::Model& model) : model_(model) {}
  const ov_model::model::Model& model() const override { return model_; }
  void dispatch(ov_model::Intent intent) override {
    // The text is taken before the move, which may leave the intent empty.
    log.push_back(describe(intent));
    model_.dispatch(std::move(intent));
  }
  // Sounds share the log with the intents, so a test can check that one came after a write.
  void play_feedback(std::uint8_t sound) override { log.push_back("sound " + std::to_string(sound)); }

  std::vector<std::string> log;

 private:
  static std::string describe(const ov_model::Intent& intent) {
    // Default stream formatting shapes the expected strings: flags print as 0 or 1, and doubles
    // lose trailing zeros, so a depth of 1.0 reads "1".
    std::ostringstream out;
    std::visit(
        [&](const auto& i) {
          using T = std::decay_t<decltype(i)>;
          // A General intent wraps a second variant, hence the nested visit. Kinds without a
          // branch of their own still leave "general" or "other", so an unexpected intent shows up
          // when the whole log is compared.
          if constexpr (std::is_same_v<T, ov_model::intent::General>) {
            std::visit(
                [&](const auto& g) {
                  using G = std::decay_t<decltype(g)>;
                  if constexpr (std::is_same_v<G, general::SetModulationScope>) out << "scope " << g.global;
                  else if constexpr (std::is_same_v<G, general::SetModulator>)
                    out << "set " << g.slot << " " << g.suffix << " " << g.value;
                  else if constexpr (std::is_same_v<G, general::SetModulatorEnabled>)
                    out << "enable " << g.slot << " " << g.on;
                  else if constexpr (std::is_same_v<G, general::RemoveModulator>)
                    out << "remove " << g.slot << " " << g.global;
                  else if constexpr (std::is_same_v<G, general::MoveModulator>) out << "move " << g.slot;
                  else if constexpr (std::is_same_v<G, general::AddModulator>)
                    out << "add " << g.destination.value_or("none");
                  else if constexpr (std::is_same_v<G, general::AddAudioStarter>)
                    out << "starter " << int(g.kind);
                  else if constexpr (std::is_same_v<G, general::SetAllModulatorsEnabled>)
                    out << "all enabled " << g.on;
                  else if constexpr (std::is_same_v<G, general::SetModulatorSource>)
                    out << "source " << g.slot << " " << g.shape << " " << (g.reading ? std::to_string(*g.reading) : "-");
                  else out << "general";
                },
                i.intent);
          } else if constexpr (std::is_same_v<T, ov_model::intent::BeginGesture>) {
            out << "begin " << i.key;
          } else if constexpr (std::is_same_v<T, ov_model::intent::EndGesture>) {
            out << "end";
          } else if constexpr (std::is_same_v<T, ov_model::intent::Audio>) {
            out << "audio";
          } else {
            out << "other";
          }
        },
        intent.value);
    return out.str();
  }
  ov_model::model::Model& model_;
};

// The drawer's state over the recording port, on the "Clean Slate" look,
// with an empty log.
class PortedDrawerTest : public DrawerTest {
 protected:
  void SetUp() override {
    DrawerTest::SetUp();
    // Picked before the port exists, so this intent does not reach the log.
    model->dispatch(ov_model::intent::PickLook{"Clean Slate"});
    port = std::make_unique<RecordingPort>(*model);
    drawer = std::make_unique<DrawerState>(*port);
    // Drops whatever building the drawer may have logged, so the first entry a test sees is its
    // own.
    port->log.clear();
  }
  void TearDown() override {
    // The drawer works through the port and the port refers to the model, so they go in that
    // order, ahead of the base fixture.
    drawer.reset();
    port.reset();
    DrawerTest::TearDown();
  }
  std::unique_ptr<RecordingPort> port;
  std::unique_ptr<DrawerState> drawer;
};

}  // namespace ov_views::shell::modulation::testing
