// Key dispatch, free of the toolkit: the binding table, the elements on a
// focus path with their contexts and listeners, and the dispatch of
// keystrokes and actions along that path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ov_core/result.h"
#include "ov_ui/keys/action.h"
#include "ov_ui/keys/context.h"
#include "ov_ui/keys/keystroke.h"
#include "ov_ui/update.h"

namespace ov_ui {

enum class Phase : std::uint8_t { Capture, Bubble };

// What a listener may do about the dispatch it takes part in. Capture
// listeners let it go on unless they stop it; bubble listeners of an action
// end it unless they call propagate(); key-down listeners let it go on
// unless they stop it.
class DispatchContext {
 public:
  explicit DispatchContext(Phase phase) : phase_(phase) {}
  Phase phase() const { return phase_; }
  void stop_propagation() { propagating_ = false; }
  void propagate() { propagating_ = true; }
  bool propagating() const { return propagating_; }

 private:
  friend class KeyRouter;
  Phase phase_;
  bool propagating_ = true;
};

struct KeyDown {
  Keystroke keystroke;
  bool repeat = false;
};

using ActionListener = std::function<void(const Action&, DispatchContext&)>;
using KeyListener = std::function<void(const KeyDown&, DispatchContext&)>;

// One element's part in dispatch: its key context and its listeners.
class KeyNode {
 public:
  KeyNode();

  void set_context(std::optional<KeyContext> context) { context_ = std::move(context); }
  const std::optional<KeyContext>& context() const { return context_; }

  Subscription on_action(std::string_view name, Phase phase, ActionListener listener);
  Subscription on_key_down(Phase phase, KeyListener listener);

  struct Listeners;
  const Listeners& listeners() const { return *listeners_; }

 private:
  std::optional<KeyContext> context_;
  std::shared_ptr<Listeners> listeners_;
};

// A row of a key table, as the modules that own actions hand them over.
struct BindingRow {
  std::string keystroke;
  std::shared_ptr<const Action> action;
  std::string context;  // empty: no context
};

struct KeyBinding {
  std::string keystroke_text;
  Keystroke keystroke;
  std::shared_ptr<const Action> action;
  std::string context_text;  // empty: no context
  std::optional<ContextPredicate> predicate;
};

class KeyRouter {
 public:
  KeyRouter();
  ~KeyRouter();

  ActionRegistry& registry() { return registry_; }
  const ActionRegistry& registry() const { return registry_; }

  // Appends a binding. A keystroke or context text that cannot be parsed,
  // or an action that is not registered, is refused with a message.
  ov_core::Result<void, std::string> bind(std::string_view keystroke, const Action& action,
                                          std::string_view context = {});
  ov_core::Result<void, std::string> bind(std::string_view keystroke, std::string_view action_name,
                                          const nlohmann::json& arguments, std::string_view context = {});
  ov_core::Result<void, std::string> bind(const BindingRow& row) { return bind(row.keystroke, *row.action, row.context); }
  const std::vector<KeyBinding>& bindings() const { return bindings_; }

  // The bindings of `keystroke` enabled on `path` (root first), in the order
  // they are tried: deeper context first, then the later binding first.
  // A binding without context is enabled everywhere, below every context.
  std::vector<const KeyBinding*> bindings_for(const Keystroke& keystroke, std::span<KeyNode* const> path) const;

  // Runs the capture key-down listeners from the root, then walks from the
  // focused element outwards: the bindings enabled by a context on an
  // element come first, then that element's bubble key-down listeners;
  // bindings without context count as enabled at the root. A binding whose
  // action nobody handles passes the key on. True when something handled
  // the key.
  bool dispatch_key_down(const KeyDown& key, std::span<KeyNode* const> path);
  // Application capture listeners, capture along the path from the root,
  // bubble from the leaf, then application bubble listeners (the latest
  // first). True when a listener ended the dispatch.
  bool dispatch_action(const Action& action, std::span<KeyNode* const> path);
  // Whether a listener on the path or in the application takes `name`.
  bool is_action_available(std::string_view name, std::span<KeyNode* const> path) const;
  // Whether a listener on the path takes `name`; the application's do not count.
  static bool is_handled_on_path(std::string_view name, std::span<KeyNode* const> path);

  Subscription on_app_action(std::string_view name, Phase phase, ActionListener listener);

 private:
  struct Match {
    const KeyBinding* binding;
    // The path index of the element whose context enabled the binding;
    // none for a binding without context.
    std::optional<std::size_t> holder;
  };
  std::vector<Match> matches_for(const Keystroke& keystroke, std::span<KeyNode* const> path) const;

  ActionRegistry registry_;
  std::vector<KeyBinding> bindings_;
  KeyNode app_;
};

// The application's router.
KeyRouter& key_router();

}  // namespace ov_ui
