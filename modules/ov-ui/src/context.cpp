/*
 * Parses key contexts and the predicates written over them, and finds the depth at which a
 * predicate holds in a stack of contexts. PredicateParser turns the text into a tree of nodes;
 * depth_of then tries prefixes of the stack from the longest down, and holds() evaluates the tree
 * for each. Errors in either kind of text come back as messages that quote it.
 */
#include "ov_ui/keys/context.h"

#include <algorithm>

namespace ov_ui {

// An identifier uses only the string, a negation only the left child, and the other two kinds both
// children. Nodes are shared as const, so copies of a predicate can use one tree.
struct ContextPredicate::Node {
  enum class Kind { Identifier, Not, And, Or } kind;
  std::string identifier;
  std::shared_ptr<const Node> left;
  std::shared_ptr<const Node> right;
};

namespace {

using Node = ContextPredicate::Node;
using NodePtr = std::shared_ptr<const Node>;

// Digits and hyphens may follow but not lead: "list-2" is an identifier, "2-list" is not.
bool is_context_char(char c, bool first) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (!first && ((c >= '0' && c <= '9') || c == '-'));
}

// The prefix ends at the context being tested, and an identifier looks at that last one alone.
// With the contexts Page and List, "Page && List" therefore holds at neither depth, as no single
// context has both. The full stack is passed along for negation.
bool holds(const Node& node, std::span<const KeyContext> prefix, std::span<const KeyContext> stack) {
  switch (node.kind) {
    case Node::Kind::Identifier:
      return !prefix.empty() && prefix.back().contains(node.identifier);
    case Node::Kind::Not:
      // Negation looks at the whole stack and not just the prefix: one Menu at any depth makes
      // "!Menu" fail at every depth.
      for (std::size_t depth = 1; depth <= stack.size(); ++depth)
        if (holds(*node.left, stack.first(depth), stack)) return false;
      return !prefix.empty();
    case Node::Kind::And:
      return holds(*node.left, prefix, stack) && holds(*node.right, prefix, stack);
    case Node::Kind::Or:
      return holds(*node.left, prefix, stack) || holds(*node.right, prefix, stack);
  }
  return false;
}

// Recursive descent over: or := and ("||" and)*; and := unary ("&&" unary)*;
// unary := "!" unary | "(" or ")" | identifier.
class PredicateParser {
 public:
  explicit PredicateParser(std::string_view text) : text_(text) {}

  ov_core::Result<NodePtr, std::string> parse() {
    auto node = parse_or();
    // Comes before the check for leftover text, since a failed parse stops early and would
    // otherwise be reported as an unexpected rest.
    if (!error_.empty()) return ov_core::err(error_);
    skip_spaces();
    if (at_ < text_.size()) return fail("unexpected \"" + std::string(text_.substr(at_)) + "\"");
    return node;
  }

 private:
  ov_core::Err<std::string> fail(const std::string& why) {
    return ov_core::err("key context \"" + std::string(text_) + "\": " + why);
  }
  NodePtr error(const std::string& why) {
    // The first error is kept, and the null result makes each caller up the chain return at once.
    if (error_.empty()) error_ = fail(why).error;
    return nullptr;
  }
  void skip_spaces() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  // Moves on only when the token matches, so a caller can try one token after another at the same
  // place.
  bool take(std::string_view token) {
    skip_spaces();
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  NodePtr parse_or() {
    // Each operand is a whole "&&" chain, which makes that operator bind tighter: "A || B && C"
    // becomes A or (B and C).
    auto left = parse_and();
    while (left && take("||")) {
      auto right = parse_and();
      if (!right) return nullptr;
      left = std::make_shared<Node>(Node{Node::Kind::Or, {}, left, right});
    }
    return left;
  }
  NodePtr parse_and() {
    auto left = parse_unary();
    while (left && take("&&")) {
      auto right = parse_unary();
      if (!right) return nullptr;
      left = std::make_shared<Node>(Node{Node::Kind::And, {}, left, right});
    }
    return left;
  }
  NodePtr parse_unary() {
    if (take("!")) {
      // Takes just the next unary, so "!A && B" negates A alone, and "!!A" nests two negations.
      auto operand = parse_unary();
      if (!operand) return nullptr;
      return std::make_shared<Node>(Node{Node::Kind::Not, {}, operand, nullptr});
    }
    if (take("(")) {
      auto inner = parse_or();
      if (!inner) return nullptr;
      if (!take(")")) return error("missing \")\"");
      return inner;
    }
    skip_spaces();
    const auto start = at_;
    while (at_ < text_.size() && is_context_char(text_[at_], at_ == start)) ++at_;
    if (at_ == start) {
      return error(at_ < text_.size() ? "unexpected \"" + std::string(text_.substr(at_)) + "\""
                                      : std::string("an identifier is missing at the end"));
    }
    // Copies the name out of the text, as the parser only views the text and the tree outlives
    // both.
    return std::make_shared<Node>(Node{Node::Kind::Identifier, std::string(text_.substr(start, at_ - start)), {}, {}});
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

ov_core::Result<KeyContext, std::string> KeyContext::parse(std::string_view text) {
  KeyContext context;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const auto start = at;
    while (at < text.size() && text[at] != ' ') ++at;
    const auto identifier = text.substr(start, at - start);
    bool valid = true;
    for (std::size_t i = 0; i < identifier.size(); ++i) valid = valid && is_context_char(identifier[i], i == 0);
    if (!valid) return ov_core::err("key context \"" + std::string(text) + "\": \"" + std::string(identifier) + "\" is not an identifier");
    context.identifiers_.emplace_back(identifier);
  }
  // Text that is empty or holds nothing but spaces is refused, so a parsed context has at least
  // one identifier.
  if (context.identifiers_.empty()) return ov_core::err(std::string("key context \"\" names nothing"));
  return context;
}

bool KeyContext::contains(std::string_view identifier) const {
  return std::find(identifiers_.begin(), identifiers_.end(), identifier) != identifiers_.end();
}

ov_core::Result<ContextPredicate, std::string> ContextPredicate::parse(std::string_view text) {
  auto root = PredicateParser(text).parse();
  if (!root) return ov_core::err(root.error());
  ContextPredicate predicate;
  predicate.root_ = std::move(*root);
  return predicate;
}

// Depth 1 is the outermost context, and the deepest match wins: for Window, List, Row the
// predicate "List" gives 2. An empty stack gives no depth. Stopping at 1 also keeps the unsigned
// counter from wrapping below zero.
std::optional<std::size_t> ContextPredicate::depth_of(std::span<const KeyContext> stack) const {
  for (std::size_t depth = stack.size(); depth >= 1; --depth)
    if (holds(*root_, stack.first(depth), stack)) return depth;
  return std::nullopt;
}

}  // namespace ov_ui

