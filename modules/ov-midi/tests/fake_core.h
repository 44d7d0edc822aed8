// A core service that knows a handful of parameters and macros; every
// other parameter is a number from 0 to 1 in the stage "Other".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ov_host/core.h"

namespace ov_midi::testing {

using ov_host::core::ParamDesc;
using ov_host::core::ParamKind;
using ov_schema::ParamId;

// Stands in for a core without an engine: the constructor fills a descriptor for each parameter
// id, describe() reshapes single ones, and the remaining overrides return empty or unchanged data.
class FakeCore final : public ov_host::core::Core {
 public:
  FakeCore() {
    for (const ParamId id : ParamId::all()) {
      // Indexing by the id's number creates the entry, so descriptor() later finds one for each id
      // of the table.
      ParamDesc& desc = descriptors_[id.value()];
      desc.id = id;
      desc.key = std::string(id.key());
      desc.label = desc.key;
      desc.group = "Other";
      desc.kind = ParamKind::Number;
      desc.maximum = 1;
    }
    // Glitch stands first but has the number 3, so neither macro's number is its position in the
    // list.
    schema_.macros = {{3, "glitch", "Glitch", ""}, {0, "warmth", "Warmth", ""}};
  }

  // Describes the parameter of that key; it must be one of the table's keys.
  ParamDesc& describe(std::string_view key, ParamKind kind, double minimum, double maximum, std::string label = "",
                      std::string group = "Other") {
    ParamDesc& desc = descriptors_[ParamId::from_key(key)->value()];
    desc.kind = kind;
    desc.minimum = minimum;
    desc.maximum = maximum;
    // An empty label keeps the one already there, at first the key, while the group is always
    // overwritten: a call without one puts the parameter back in "Other".
    if (!label.empty()) desc.label = std::move(label);
    desc.group = std::move(group);
    return desc;
  }

  // Throws std::out_of_range for an id without a descriptor, since at() adds nothing.
  const ParamDesc& descriptor(ParamId id) const override { return descriptors_.at(id.value()); }
  std::span<const ov_host::core::Preset> presets() const override { return {}; }
  const ov_host::core::SchemaInfo& schema() const override { return schema_; }
  void inactive_flags(const ov_host::core::Values&, const ov_host::core::Values*,
                      ov_host::core::InactiveFlags&) const override {}
  void apply_macros_into(const ov_host::core::MacroAmounts&, const ov_host::core::Values& values,
                         ov_host::core::Values& out) const override {
    // The amounts are ignored, so macros never move a value here.
    out = values;
  }
  ov_core::Result<std::string, ov_host::core::CoreError> look_json(const ov_host::core::Values&) const override {
    return std::string("{}");
  }
  ov_core::Result<ov_host::core::Values, ov_host::core::CoreError> look_values(std::string_view) const override {
    return ov_host::core::Values{};
  }
  ov_core::Result<ov_host::core::Values, ov_host::core::CoreError> surprise(std::uint64_t) const override {
    return ov_host::core::Values{};
  }
  ov_core::Result<ov_host::core::Values, ov_host::core::CoreError> mutate(const ov_host::core::Values& values,
                                                                          std::uint64_t, double) const override {
    // The two numbers are ignored; the result equals the input.
    return values;
  }
  ov_host::core::MacroAmounts halden_home(const ov_host::core::Values&) const override { return {}; }

 private:
  std::map<std::uint32_t, ParamDesc> descriptors_;
  ov_host::core::SchemaInfo schema_;
};

}  // namespace ov_midi::testing
