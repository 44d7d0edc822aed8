// The core service: the application's view of the look model that needs no
// engine host. Parameter descriptors, the schema and the built-in presets are
// read from the engine once; the look operations call it per request.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_schema/macro_id.h"
#include "ov_schema/param_id.h"

namespace ov_host::core {

using ov_schema::MacroId;
using ov_schema::ParamId;

// A look: one value per parameter, indexed by ParamId.
using Values = std::array<double, ov_schema::kParamCount>;
// One amount per macro, indexed by MacroId.
using MacroAmounts = std::array<double, ov_schema::kMacroCount>;
// 1 where a parameter has no effect in a look, else 0.
using InactiveFlags = std::array<std::uint8_t, ov_schema::kParamCount>;

struct CoreError {
  std::string message;

  std::string to_string() const { return message; }
};

enum class ParamKind : std::uint8_t { Toggle = 0, Number = 1, Choice = 2, TriggerTime = 3 };

struct ParamDesc {
  ParamId id;
  std::string key;
  std::string label;
  std::string control_label;   // the short label its control shows
  std::string target_label;    // the label as a modulation destination
  std::string group;           // the stage it belongs to
  std::string hint;            // may be empty
  std::string activation_hint; // empty when nothing is needed
  std::vector<std::string> options;  // choice labels in order; empty otherwise
  ParamKind kind = ParamKind::Number;
  double default_value = 0;
  double minimum = 0;
  double maximum = 0;

  ParamDesc clone() const { return *this; }
};

// A built-in look.
struct Preset {
  std::string name;
  std::string category;
  std::string summary;
  Values values{};
  std::string family;
  std::string variant;
  std::vector<std::string> uses;
  std::vector<std::string> character;
  std::uint32_t emulation_order = 0;  // 0 outside the emulation order
  std::uint32_t featured = 0;         // 0 when not featured, else the rank
  std::vector<std::string> aliases;
};

struct MacroDesc {
  std::uint64_t index = 0;  // the MacroId index
  std::string key;
  std::string label;
  std::string hint;
};

struct StageFamily {
  std::string identifier;
  std::string title;
  std::vector<std::string> stages;
  bool collapsed_by_default = false;
};

struct ControlSection {
  std::string title;
  std::vector<std::string> keys;
};

struct StageLayout {
  std::string stage;
  std::vector<std::string> essentials;
  std::vector<ControlSection> sections;
};

// The macros that shape a look (indices 0 to 10), walked in list order
// without copying.
class ShapeMacros {
 public:
  static constexpr std::uint64_t kLastIndex = 10;

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = MacroDesc;
    using difference_type = std::ptrdiff_t;
    using pointer = const MacroDesc*;
    using reference = const MacroDesc&;

    iterator() = default;
    iterator(const MacroDesc* at, const MacroDesc* end) : at_(at), end_(end) { skip(); }

    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

   private:
    void skip() {
      while (at_ != end_ && at_->index > kLastIndex) ++at_;
    }

    const MacroDesc* at_ = nullptr;
    const MacroDesc* end_ = nullptr;
  };

  explicit ShapeMacros(std::span<const MacroDesc> macros) : macros_(macros) {}

  iterator begin() const { return {macros_.data(), macros_.data() + macros_.size()}; }
  iterator end() const { return {macros_.data() + macros_.size(), macros_.data() + macros_.size()}; }

 private:
  std::span<const MacroDesc> macros_;
};

struct SchemaInfo {
  std::vector<MacroDesc> macros;  // the engine's list order, not index order
  std::vector<StageFamily> families;
  std::vector<StageLayout> stages;
  std::vector<std::string> stages_by_importance;
  std::uint64_t modulator_count = 0;
  // One per destination; empty text for a destination that names no parameter.
  std::vector<std::string> modulation_destination_keys;
  std::vector<std::string> line_modulation_keys;

  ShapeMacros shape_macros() const { return ShapeMacros(macros); }
};

class Core {
 public:
  virtual ~Core() = default;

  virtual const ParamDesc& descriptor(ParamId id) const = 0;
  virtual std::span<const Preset> presets() const = 0;
  virtual const SchemaInfo& schema() const = 0;
  // `global` carries the session's global modulators; null for none. On an
  // engine failure every parameter counts as active.
  virtual void inactive_flags(const Values& values, const Values* global, InactiveFlags& out) const = 0;
  // On an engine failure out becomes a copy of `values`. `out` may be `values`.
  virtual void apply_macros_into(const MacroAmounts& amounts, const Values& values, Values& out) const = 0;
  virtual ov_core::Result<std::string, CoreError> look_json(const Values& values) const = 0;
  virtual ov_core::Result<Values, CoreError> look_values(std::string_view json) const = 0;
  virtual ov_core::Result<Values, CoreError> surprise(std::uint64_t seed) const = 0;
  virtual ov_core::Result<Values, CoreError> mutate(const Values& values, std::uint64_t seed,
                                                    double amount) const = 0;
  // Where each macro's knob starts for the look; 0.5 each on an engine failure.
  virtual MacroAmounts halden_home(const Values& values) const = 0;
};

}  // namespace ov_host::core
