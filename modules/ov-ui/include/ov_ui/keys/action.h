// Actions: named commands that key bindings, menus and views dispatch along
// the focus path. Each is registered under its name ("ov_ui::FocusNext") and
// can be built from that name and JSON arguments.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "ov_core/result.h"

namespace ov_ui {

class Action {
 public:
  virtual ~Action() = default;
  virtual std::string_view name() const = 0;
  virtual std::unique_ptr<Action> clone() const = 0;
  // The same action with the same payload.
  virtual bool equals(const Action& other) const = 0;
};

// An action without payload: every value of it is the same action, and
// building it ignores the arguments. `Self` declares
// `static constexpr std::string_view kName`.
template <class Self>
class UnitAction : public Action {
 public:
  std::string_view name() const override { return Self::kName; }
  std::unique_ptr<Action> clone() const override { return std::make_unique<Self>(); }
  bool equals(const Action& other) const override { return other.name() == Self::kName; }
};

// An action with payload: `Self` declares kName, operator== and
// `static ov_core::Result<Self, std::string> from_json(const nlohmann::json&)`.
template <class Self>
class ValueAction : public Action {
 public:
  std::string_view name() const override { return Self::kName; }
  std::unique_ptr<Action> clone() const override { return std::make_unique<Self>(self()); }
  bool equals(const Action& other) const override {
    return other.name() == Self::kName && static_cast<const Self&>(other) == self();
  }
  // So that `Self` can default its operator== to compare its fields.
  friend bool operator==(const ValueAction&, const ValueAction&) { return true; }

 private:
  const Self& self() const { return static_cast<const Self&>(*this); }
};

using ActionFactory =
    std::function<ov_core::Result<std::unique_ptr<Action>, std::string>(const nlohmann::json& arguments)>;

class ActionRegistry {
 public:
  // Refuses a name that is not "namespace::Type" or is taken.
  ov_core::Result<void, std::string> add(std::string_view name, ActionFactory factory);

  template <class A>
  ov_core::Result<void, std::string> add() {
    return add(A::kName, [](const nlohmann::json& arguments) -> ov_core::Result<std::unique_ptr<Action>, std::string> {
      if constexpr (requires { A::from_json(arguments); }) {
        auto built = A::from_json(arguments);
        if (!built) return ov_core::err(built.error());
        return std::unique_ptr<Action>(std::make_unique<A>(std::move(*built)));
      } else {
        return std::unique_ptr<Action>(std::make_unique<A>());
      }
    });
  }

  // The action of this name built from `arguments`; an unknown name or
  // arguments the action refuses give a message.
  ov_core::Result<std::unique_ptr<Action>, std::string> build(std::string_view name,
                                                              const nlohmann::json& arguments) const;
  bool contains(std::string_view name) const;

  static bool is_action_name(std::string_view name);

 private:
  std::unordered_map<std::string, ActionFactory> factories_;
};

}  // namespace ov_ui
