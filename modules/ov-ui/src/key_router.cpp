/*
 * Turns key presses into actions and delivers both along a path of nodes given from the root to
 * the focused leaf. dispatch_key_down() offers the key to capture listeners, then interleaves the
 * nodes' bubble key listeners with the matching bindings, deepest first. A matching binding's
 * action goes through dispatch_action(), which has its own capture and bubble passes over the same
 * path and the application-wide node. A listener that stops propagation ends the dispatch, and the
 * key or action counts as handled.
 */
#include "ov_ui/keys/key_router.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ov_ui {

// Entries are shared so that a dispatch can hold a copy of the list while listeners are added or
// removed; `live` tells such a copy that an entry has since been removed.
struct KeyNode::Listeners {
  struct ActionEntry {
    std::string name;
    Phase phase;
    ActionListener listener;
    bool live = true;
  };
  struct KeyEntry {
    Phase phase;
    KeyListener listener;
    bool live = true;
  };
  std::vector<std::shared_ptr<ActionEntry>> actions;
  std::vector<std::shared_ptr<KeyEntry>> keys;
};

namespace {

using Listeners = KeyNode::Listeners;

template <class Entry>
Subscription unlisten(const std::shared_ptr<Listeners>& owner, std::vector<std::shared_ptr<Entry>> Listeners::*list,
                      const std::shared_ptr<Entry>& entry) {
  // Holds weak pointers, so a subscription may outlive its node and does not keep the listener
  // alive. Clearing `live` comes before the erase because a dispatch in progress may still hold
  // the entry in its own copy of the list.
  return Subscription([weak_owner = std::weak_ptr<Listeners>(owner), weak_entry = std::weak_ptr<Entry>(entry), list] {
    auto entry = weak_entry.lock();
    if (!entry) return;
    entry->live = false;
    if (auto owner = weak_owner.lock()) std::erase((*owner).*list, entry);
  });
}

// The entries of one node for one action and phase, as they were when the
// dispatch reached the node; a listener removed meanwhile is skipped.
std::vector<std::shared_ptr<Listeners::ActionEntry>> action_entries(const KeyNode& node, std::string_view name,
                                                                    Phase phase) {
  std::vector<std::shared_ptr<Listeners::ActionEntry>> entries;
  for (const auto& entry : node.listeners().actions)
    if (entry->phase == phase && entry->name == name) entries.push_back(entry);
  return entries;
}

}  // namespace

KeyNode::KeyNode() : listeners_(std::make_shared<Listeners>()) {}

Subscription KeyNode::on_action(std::string_view name, Phase phase, ActionListener listener) {
  auto entry = std::make_shared<Listeners::ActionEntry>(Listeners::ActionEntry{std::string(name), phase, std::move(listener)});
  listeners_->actions.push_back(entry);
  return unlisten(listeners_, &Listeners::actions, entry);
}

Subscription KeyNode::on_key_down(Phase phase, KeyListener listener) {
  auto entry = std::make_shared<Listeners::KeyEntry>(Listeners::KeyEntry{phase, std::move(listener)});
  listeners_->keys.push_back(entry);
  return unlisten(listeners_, &Listeners::keys, entry);
}

KeyRouter::KeyRouter() = default;
KeyRouter::~KeyRouter() = default;

// The binding is added as the last step, so a bad keystroke, an unregistered action or a bad
// context returns an error and leaves the table as it was. The action is cloned, and the caller
// keeps its own.
ov_core::Result<void, std::string> KeyRouter::bind(std::string_view keystroke, const Action& action,
                                                   std::string_view context) {
  auto parsed = Keystroke::parse(keystroke);
  if (!parsed) return ov_core::err(parsed.error());
  if (!registry_.contains(action.name()))
    return ov_core::err("binding \"" + std::string(keystroke) + "\": action \"" + std::string(action.name()) +
                        "\" is not registered");
  KeyBinding binding{std::string(keystroke), std::move(*parsed), action.clone(), std::string(context), std::nullopt};
  if (!context.empty()) {
    auto predicate = ContextPredicate::parse(context);
    if (!predicate) return ov_core::err(predicate.error());
    binding.predicate = std::move(*predicate);
  }
  bindings_.push_back(std::move(binding));
  return {};
}

ov_core::Result<void, std::string> KeyRouter::bind(std::string_view keystroke, std::string_view action_name,
                                                   const nlohmann::json& arguments, std::string_view context) {
  auto action = registry_.build(action_name, arguments);
  if (!action) return ov_core::err("binding \"" + std::string(keystroke) + "\": " + action.error());
  return bind(keystroke, **action, context);
}

// Finds the bindings for a keystroke that apply on this path, best first. Nodes without a context
// are left out of `stack`, so `holders` is needed to get from a context's depth back to its node.
std::vector<KeyRouter::Match> KeyRouter::matches_for(const Keystroke& keystroke, std::span<KeyNode* const> path) const {
  std::vector<KeyContext> stack;
  std::vector<std::size_t> holders;  // the path index of each context of `stack`
  for (std::size_t at = 0; at < path.size(); ++at)
    if (path[at]->context()) {
      stack.push_back(*path[at]->context());
      holders.push_back(at);
    }
  struct Ranked {
    std::size_t depth;
    std::size_t index;
  };
  std::vector<Ranked> ranked;
  for (std::size_t index = 0; index < bindings_.size(); ++index) {
    const auto& binding = bindings_[index];
    if (binding.keystroke != keystroke) continue;
    if (!binding.predicate) {
      // Depth 0 stands for a binding without context, which ranks below those matched at depth 1
      // or more.
      ranked.push_back({0, index});
    } else if (auto depth = binding.predicate->depth_of(stack)) {
      ranked.push_back({*depth, index});
    }
  }
  // The deeper context wins, and at equal depth the binding added later. If bindings 0 and 5 match
  // at depth 2 and binding 3 has no context, the order is 5, 0, 3.
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.index > b.index;
  });
  std::vector<Match> matches;
  // Depths count from 1: if the path's nodes 1 and 2 hold contexts, `holders` is {1, 2} and depth
  // 2 means path node 2.
  for (const auto& r : ranked)
    matches.push_back({&bindings_[r.index], r.depth == 0 ? std::nullopt : std::optional(holders[r.depth - 1])});
  return matches;
}

std::vector<const KeyBinding*> KeyRouter::bindings_for(const Keystroke& keystroke,
                                                       std::span<KeyNode* const> path) const {
  std::vector<const KeyBinding*> ordered;
  for (const auto& match : matches_for(keystroke, path)) ordered.push_back(match.binding);
  return ordered;
}

bool KeyRouter::dispatch_key_down(const KeyDown& key, std::span<KeyNode* const> path) {
  const auto run = [&](const KeyNode& node, Phase phase) {
    // Copied because a listener may change the node's list while it runs; one added meanwhile is
    // first heard at the next key.
    auto entries = node.listeners().keys;
    for (const auto& entry : entries) {
      if (!entry->live || entry->phase != phase) continue;
      DispatchContext context(phase);
      entry->listener(key, context);
      if (!context.propagating()) return true;
    }
    return false;
  };
  for (auto* node : path)
    if (run(*node, Phase::Capture)) return true;
  // A focused control's own keys come before the bindings of the contexts
  // around it, as a deeper context's binding comes before a shallower one's:
  // a knob's arrows never reach the transport's.
  std::size_t heard = path.size();  // the bubble listeners of path[heard…] have run
  // Runs bubble listeners from the leaf towards the root until those at `end` and deeper have been
  // heard. `heard` persists between calls, so no node hears the key twice in this phase.
  const auto bubble_down_to = [&](std::size_t end) {
    for (; heard > end; --heard)
      if (run(*path[heard - 1], Phase::Bubble)) return true;
    return false;
  };
  // Take a path of three nodes with contexts on 1 and 2, and a binding at each depth. The binding
  // of node 2 is tried first, then node 2's bubble listeners, the binding of node 1, node 1's
  // listeners, the binding without context and lastly the root's listeners. An action that nobody
  // handles lets the search go on.
  for (const auto& match : matches_for(key.keystroke, path)) {
    // A binding without context counts as enabled at the outermost element.
    if (bubble_down_to(match.holder ? *match.holder + 1 : 1)) return true;
    // The binding table may change while an action runs; keep the action.
    const auto action = match.binding->action;
    if (dispatch_action(*action, path)) return true;
  }
  // Reached when no binding handled the key; the nodes not yet heard get their turn, and with no
  // matches that is the whole path.
  return bubble_down_to(0);
}

// The order is application capture, path capture from root to leaf, path bubble from leaf to root,
// then application bubble. Returns false when no listener handled the action.
bool KeyRouter::dispatch_action(const Action& action, std::span<KeyNode* const> path) {
  const auto name = action.name();
  const auto run = [&](const KeyNode& node, Phase phase, bool latest_first) {
    auto entries = action_entries(node, name, phase);
    if (latest_first) std::reverse(entries.begin(), entries.end());
    for (const auto& entry : entries) {
      if (!entry->live) continue;
      DispatchContext context(phase);
      // A bubble listener handles the action unless it says otherwise.
      if (phase == Phase::Bubble) context.stop_propagation();
      entry->listener(action, context);
      if (!context.propagating()) return true;
    }
    return false;
  };
  if (run(app_, Phase::Capture, false)) return true;
  for (auto* node : path)
    if (run(*node, Phase::Capture, false)) return true;
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    if (run(**it, Phase::Bubble, false)) return true;
  // Application-wide bubble listeners run latest first, so a later one can take an action before
  // an earlier one; on path nodes they run in the order they were added.
  return run(app_, Phase::Bubble, true);
}

namespace {

// Counts listeners of either phase, without asking whether they would really handle the action.
bool takes(const KeyNode& node, std::string_view name) {
  return std::any_of(node.listeners().actions.begin(), node.listeners().actions.end(),
                     [&](const auto& entry) { return entry->name == name; });
}

}  // namespace

bool KeyRouter::is_action_available(std::string_view name, std::span<KeyNode* const> path) const {
  return takes(app_, name) || is_handled_on_path(name, path);
}

// Leaves out application-wide listeners, which is_action_available() adds.
bool KeyRouter::is_handled_on_path(std::string_view name, std::span<KeyNode* const> path) {
  return std::any_of(path.begin(), path.end(), [&](const KeyNode* node) { return takes(*node, name); });
}

Subscription KeyRouter::on_app_action(std::string_view name, Phase phase, ActionListener listener) {
  return app_.on_action(name, phase, std::move(listener));
}

// One router serves the whole program, so its bindings and application listeners are shared by all
// windows.
KeyRouter& key_router() {
  static KeyRouter router;
  return router;
}

}  // namespace ov_ui
