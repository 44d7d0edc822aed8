// Key contexts and the predicates that bindings are registered under.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"

namespace ov_ui {

// The identifiers one element puts on the context stack ("OvDeckKey";
// several are separated by spaces).
class KeyContext {
 public:
  static ov_core::Result<KeyContext, std::string> parse(std::string_view text);
  bool contains(std::string_view identifier) const;
  const std::vector<std::string>& identifiers() const { return identifiers_; }

 private:
  std::vector<std::string> identifiers_;
};

// A binding's condition on the context stack: identifiers combined with
// "!", "&&", "||" and parentheses ("Orvelune && !OvDeckKey").
class ContextPredicate {
 public:
  static ov_core::Result<ContextPredicate, std::string> parse(std::string_view text);

  // The stack runs from the window's root to the focused element. The result
  // is the largest depth d (1 ≤ d ≤ stack size) at which the predicate holds
  // for the first d contexts, or nothing. An identifier tests the deepest
  // context of those d; "!X" holds when X holds at no depth of the stack.
  std::optional<std::size_t> depth_of(std::span<const KeyContext> stack) const;

  struct Node;

 private:
  std::shared_ptr<const Node> root_;
};

}  // namespace ov_ui
