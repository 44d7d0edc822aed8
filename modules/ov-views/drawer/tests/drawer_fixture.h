// A real model over the engine's table with helpers that set modulator slots
// directly in their banks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model_fixture.h"
#include "ov_model/model/model.h"

namespace ov_views::shell::modulation::testing {

class DrawerTest : public ov_model::testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    make();
  }

  const ov_model::SchemaInfo& schema() const { return model->core->schema(); }

  // The destination index of `key`.
  double destination_of(std::string_view key) const {
    const auto& keys = schema().modulation_destination_keys;
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (keys[i] == key) return static_cast<double>(i);
    ADD_FAILURE() << "no destination " << key;
    return 0;
  }
  // The first destination whose descriptor passes `test`.
  const ov_model::ParamDesc& destination_where(const std::function<bool(const ov_model::ParamDesc&)>& test) const {
    const auto& keys = schema().modulation_destination_keys;
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (const auto id = ov_model::ParamId::from_key(keys[i]))
        if (test(model->core->descriptor(*id))) return model->core->descriptor(*id);
    ADD_FAILURE() << "no such destination";
    return model->core->descriptor(ov_model::param_at(0));
  }

  void set(std::uint32_t slot, bool global, std::string_view field, double value) {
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

}  // namespace ov_views::shell::modulation::testing
