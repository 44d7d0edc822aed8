// A Core over the engine's own parameter table, presets and look arithmetic,
// so that model tests see the real keys and looks.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "orvelune/activation.h"
#include "orvelune/look.h"
#include "orvelune/look_json.h"
#include "orvelune/macros.h"
#include "orvelune/modulation.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"
#include "orvelune/stages.h"
#include "ov_model/model/bank.h"

namespace ov_model::testing {

// Implements the Core interface for tests by carrying its calls over to the engine's own
// functions. A Bank is copied value by value into the engine's look and results are copied back
// the same way, so both sides must number the parameters alike up to kParameterCount. Descriptors,
// presets and schema are members handed out by reference or span, valid only while the EngineCore
// lives. Surprise and mutate always answer an error.
inline orvelune::CRTParameters engine_look(const Bank& values) {
  orvelune::CRTParameters look;
  for (std::size_t i = 0; i < kParameterCount; ++i)
    orvelune::setValue(look, static_cast<orvelune::ParamId>(i), values[i]);
  return look;
}

inline Bank bank_of(const orvelune::CRTParameters& look) {
  Bank values{};
  for (std::size_t i = 0; i < kParameterCount; ++i)
    values[i] = orvelune::getValue(look, static_cast<orvelune::ParamId>(i));
  return values;
}

// "a||b" gives "a", "" and "b". An empty text gives no items, and a bar at the very end adds no
// empty item: "a|" gives just "a".
inline std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    items.emplace_back(text.substr(0, bar));
    // Without this stop npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return items;
}

class EngineCore : public Core {
 public:
  // Presets for which `drop` answers true are left out.
  explicit EngineCore(const std::function<bool(std::string_view)>& drop = {});
  ~EngineCore() override;

  // The table is kept in id order, so the id is the index.
  const ParamDesc& descriptor(ParamId id) const override { return descriptors_[id.value()]; }
  std::span<const Preset> presets() const override { return presets_; }
  const SchemaInfo& schema() const override { return schema_; }

  void inactive_flags(const Bank& values, const Bank*, InactiveFlags& out) const override {
    const orvelune::CRTParameters look = engine_look(values);
    // Turned round: the engine tells which parameters are active, the caller wants those that are
    // not. The second bank is ignored.
    for (std::size_t i = 0; i < kParameterCount; ++i)
      out[i] = !orvelune::isParameterActive(static_cast<orvelune::ParamId>(i), look);
  }
  void apply_macros_into(const MacroAmounts& macros, const Bank& values, Bank& out) const override {
    orvelune::MacroAmounts amounts{};
    for (std::size_t i = 0; i < kMacroCount; ++i) amounts[i] = static_cast<float>(macros[i]);
    out = bank_of(orvelune::applyMacros(engine_look(values), amounts));
  }
  ov_core::Result<std::string, CoreError> look_json(const Bank& values) const override {
    return orvelune::toJson(engine_look(values));
  }
  ov_core::Result<Bank, CoreError> look_values(std::string_view text) const override {
    orvelune::CRTParameters look;
    // On a parse error the look, which may be half filled, is dropped and only the engine's
    // message is passed on.
    if (auto status = orvelune::fromJson(text, look); !status.ok()) return ov_core::err(CoreError{status.message});
    return bank_of(look);
  }
  ov_core::Result<Bank, CoreError> surprise(std::uint64_t) const override {
    return ov_core::err(CoreError{"not available"});
  }
  ov_core::Result<Bank, CoreError> mutate(const Bank&, std::uint64_t, double) const override {
    return ov_core::err(CoreError{"not available"});
  }
  // The same 0.5 for each macro whatever the bank, so tests get a fixed answer.
  MacroAmounts halden_home(const Bank&) const override {
    MacroAmounts home;
    home.fill(0.5);
    return home;
  }

 private:
  static const std::vector<Preset>& all_presets();

  std::vector<ParamDesc> descriptors_;
  SchemaInfo schema_;
  std::vector<Preset> presets_;
};

}  // namespace ov_model::testing
