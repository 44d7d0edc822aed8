/*
 * Pins down how a key press becomes an action: text is parsed into keystrokes and context
 * predicates, a registry builds actions by name, and the router walks a path of KeyNodes from root
 * to leaf to find a binding and someone to take its action. The parsing and registry tests stand
 * alone; the others share the Router fixture, whose press() goes through the bindings, while
 * dispatch_action() skips them and goes straight to the listeners. A listener lasts only as long
 * as the Subscription returned for it, so the tests keep these in locals.
 */
#include "ov_ui/keys/key_router.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ov_ui {
namespace {

using Log = std::vector<std::string>;

struct Play : UnitAction<Play> {
  static constexpr std::string_view kName = "test::Play";
};
struct Dismiss : UnitAction<Dismiss> {
  static constexpr std::string_view kName = "test::Dismiss";
};
struct EditorEscape : UnitAction<EditorEscape> {
  static constexpr std::string_view kName = "test::EditorEscape";
};
struct Next : UnitAction<Next> {
  static constexpr std::string_view kName = "test::Next";
};
// The one action here that carries data, so two of them are equal only if their pads are. The
// registry builds it through from_json(), whose error text ends up in the registry's own message
// after the action's name.
struct Trigger : ValueAction<Trigger> {
  static constexpr std::string_view kName = "test::Trigger";
  int pad = 0;
  friend bool operator==(const Trigger&, const Trigger&) = default;
  static ov_core::Result<Trigger, std::string> from_json(const nlohmann::json& arguments) {
    // Refuses null and fractions as well as text, so unlike the unit actions a Trigger cannot be
    // built without an argument.
    if (!arguments.is_number_integer()) return ov_core::err(std::string("the pad is a whole number"));
    Trigger trigger;
    trigger.pad = arguments.get<int>();
    return trigger;
  }
};

// This helper and key() dereference the parse result unchecked, so they are only for text known to
// be valid; refusals are tested on parse() directly.
KeyContext context(std::string_view text) { return *KeyContext::parse(text); }
Keystroke key(std::string_view text) { return *Keystroke::parse(text); }

// Both secondary and cmd set control, and ctrl sets meta. A dash normally separates parts, but a
// final dash after a separator is the key itself, so "secondary--" is control with "-". The name
// "return" is stored as "enter", which lets either spelling match the same key.
TEST(Keystroke, ParsesTheKeyTablesNotation) {
  struct Case {
    const char* text;
    bool control, alt, shift, meta;
    const char* key;
  };
  for (const auto& c : std::vector<Case>{
           {"escape", false, false, false, false, "escape"},
           {"secondary-shift-z", true, false, true, false, "z"},
           {"alt-shift-left", false, true, true, false, "left"},
           {"cmd-backspace", true, false, false, false, "backspace"},
           {"ctrl-cmd-space", true, false, false, true, "space"},
           {"shift-f10", false, false, true, false, "f10"},
           {"secondary--", true, false, false, false, "-"},
           {"secondary-=", true, false, false, false, "="},
           {"-", false, false, false, false, "-"},
           {"?", false, false, false, false, "?"},
           {"secondary-return", true, false, false, false, "enter"},
       }) {
    SCOPED_TRACE(c.text);
    auto parsed = Keystroke::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->control, c.control);
    EXPECT_EQ(parsed->alt, c.alt);
    EXPECT_EQ(parsed->shift, c.shift);
    EXPECT_EQ(parsed->meta, c.meta);
    EXPECT_EQ(parsed->key, c.key);
  }
}

// The whole message is compared, because it has to quote the full text as well as the part at
// fault. Key names are case-sensitive: "f10" parses but "F10" does not. In "shift--x" the second
// dash is followed by more text, so it leaves an empty part instead of being the key.
TEST(Keystroke, RefusesWhatIsNotAKeystroke) {
  for (const auto& [text, message] : std::vector<std::pair<const char*, const char*>>{
           {"", "keystroke \"\": empty"},
           {"hyper-x", "keystroke \"hyper-x\": unknown modifier \"hyper\""},
           {"secondary-", "keystroke \"secondary-\": no key after the modifiers"},
           {"shift-F10", "keystroke \"shift-F10\": unknown key \"F10\""},
           {"f25", "keystroke \"f25\": unknown key \"f25\""},
           {"shift--x", "keystroke \"shift--x\": an empty part"},
       }) {
    auto parsed = Keystroke::parse(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), message);
  }
}

// Running out of input and meeting unexpected input give different messages. A single "&" is not
// an operator, so reading stops after A and the rest, "& B", is reported.
TEST(ContextPredicate, RefusesWhatItCannotRead) {
  for (const auto& [text, message] : std::vector<std::pair<const char*, const char*>>{
           {"Orvelune &&", "key context \"Orvelune &&\": an identifier is missing at the end"},
           {"(A || B", "key context \"(A || B\": missing \")\""},
           {"A B", "key context \"A B\": unexpected \"B\""},
           {"A & B", "key context \"A & B\": unexpected \"& B\""},
       }) {
    auto parsed = ContextPredicate::parse(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), message);
  }
}

// Depth counts from one at the root, so in this stack OvPopover is at 2 and OvTextEditor at 3.
// When several elements match, the deepest counts: "OvPopover || Orvelune" gives 2, not 1. No
// match is nullopt.
TEST(ContextPredicate, HoldsAtTheDeepestMatchingDepth) {
  const std::vector<KeyContext> stack = {context("Orvelune"), context("OvPopover"), context("OvTextEditor")};
  struct Case {
    const char* predicate;
    std::optional<std::size_t> depth;
  };
  // A plain name is tested against one element, but a negated one against the whole stack. So
  // "!OvTextEditor" fails even at the root, while "!(OvSheet || OvDeckKey)" holds everywhere and
  // yields the deepest depth, 3.
  for (const auto& c : std::vector<Case>{
           {"Orvelune", 1},
           {"OvTextEditor", 3},
           {"OvPopover || Orvelune", 2},
           {"Orvelune && OvPopover", std::nullopt},  // both must be on one element
           {"Orvelune && !OvDeckKey", 1},
           {"!OvTextEditor", std::nullopt},          // anywhere on the stack
           {"!(OvSheet || OvDeckKey)", 3},
           {"OvSheet", std::nullopt},
       }) {
    SCOPED_TRACE(c.predicate);
    EXPECT_EQ(ContextPredicate::parse(c.predicate)->depth_of(stack), c.depth);
  }
}

// A unit action builds from whatever arguments it gets, while a value action can refuse them.
// Names are unique in a registry, and a second add() of the same type is an error, not a
// replacement.
TEST(ActionRegistry, BuildsActionsByNameFromTheirArguments) {
  ActionRegistry registry;
  ASSERT_TRUE(registry.add<Next>().ok());
  ASSERT_TRUE(registry.add<Trigger>().ok());
  for (const auto& arguments : {nlohmann::json(), nlohmann::json::object(), nlohmann::json(3)}) {
    auto next = registry.build("test::Next", arguments);
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE((*next)->equals(Next()));
    EXPECT_FALSE((*next)->equals(Play()));
  }
  auto trigger = registry.build("test::Trigger", 4);
  ASSERT_TRUE(trigger.ok());
  Trigger four;
  four.pad = 4;
  EXPECT_TRUE((*trigger)->equals(four));
  EXPECT_FALSE((*registry.build("test::Trigger", 5))->equals(four));

  EXPECT_EQ(registry.build("test::Trigger", "x").error(), "action \"test::Trigger\": the pad is a whole number");
  EXPECT_EQ(registry.build("test::Missing", {}).error(), "unknown action \"test::Missing\"");
  EXPECT_EQ(registry.add<Next>().error(), "action \"test::Next\" is registered already");
  // The builder passed here would succeed, so only the name can be the cause of the refusal. Both
  // halves must be present, joined by a double colon, and the type may not start with a digit.
  for (const char* bad : {"Next", "test::", "::Next", "test::9Next", "test:Next"})
    EXPECT_EQ(registry.add(bad, [](const nlohmann::json&) { return ov_core::Result<std::unique_ptr<Action>, std::string>(std::make_unique<Next>()); }).error(),
              "action name \"" + std::string(bad) + "\" is not namespace::Type");
}

// A router with its actions registered and a focus path of three elements.
class Router : public ::testing::Test {
 protected:
  // Trigger is left out on purpose of the registered set: ABindingThatCannotBeReadIsRefused relies
  // on its being unknown to this router.
  Router() {
    for (auto added : {router.registry().add<Play>(), router.registry().add<Dismiss>(),
                       router.registry().add<EditorEscape>(), router.registry().add<Next>()})
      EXPECT_TRUE(added.ok());
  }
  // A failed ASSERT returns from this helper only, so the test that called it goes on after the
  // failure is recorded.
  void bind(const char* keystroke, const Action& action, const char* context = "") {
    auto bound = router.bind(keystroke, action, context);
    ASSERT_TRUE(bound.ok()) << bound.error();
  }
  // True means that the key was used up, by a taken action or by a listener that stopped it; false
  // means that it went through unhandled.
  bool press(const char* keystroke) { return router.dispatch_key_down(KeyDown{key(keystroke)}, path); }
  // A bubble listener takes the action merely by running, unless it calls propagate(). A capture
  // listener has the opposite default: the dispatch goes on after it unless it calls
  // stop_propagation(). The flag therefore only matters for bubble listeners.
  ActionListener record(const char* what, bool propagate = false) {
    return [this, what, propagate](const Action& action, DispatchContext& context) {
      log.push_back(std::string(what) + " " + std::string(action.name()));
      if (propagate) context.propagate();
    };
  }

  KeyRouter router;
  KeyNode root, panel, leaf;
  // Ordered from the root to the focused element; a node's position here is its depth. The nodes
  // have to be declared before it, as it stores their addresses.
  std::vector<KeyNode*> path{&root, &panel, &leaf};
  Log log;
};

// The binding needs OvPopover somewhere on the path, but the action it yields travels the whole
// path. That is why the root's listener hears it once the panel, not the root, has the context.
TEST_F(Router, ABindingInAContextThePathLacksDoesNothing) {
  bind("escape", Dismiss(), "OvPopover");
  root.set_context(context("Orvelune"));
  auto listener = root.on_action(Dismiss::kName, Phase::Bubble, record("root"));
  EXPECT_FALSE(press("escape"));
  EXPECT_TRUE(log.empty());
  panel.set_context(context("OvPopover"));
  EXPECT_TRUE(press("escape"));
  EXPECT_EQ(log, Log{"root test::Dismiss"});
}

// Contexts are read anew at each press. The leaf's OvDeckKey defeats the predicate although
// Orvelune still holds at the root, so the second press adds nothing to the log.
TEST_F(Router, TheGlobalSpaceBindingDoesNotFireInsideADeckKey) {
  bind("space", Play(), "Orvelune && !OvDeckKey");
  root.set_context(context("Orvelune"));
  auto listener = root.on_action(Play::kName, Phase::Bubble, record("root"));
  EXPECT_TRUE(press("space"));
  leaf.set_context(context("OvDeckKey"));
  EXPECT_FALSE(press("space"));
  EXPECT_EQ(log, Log{"root test::Play"});
}

// The sort is by depth first: the editor's binding at depth 3, then the two at depth 2 with the
// later-bound Play ahead of Dismiss, and last the one without context.
TEST_F(Router, DeeperContextsAndLaterBindingsComeFirstAndAnUnhandledActionFallsThrough) {
  bind("escape", Next());  // no context: below every context
  bind("escape", Dismiss(), "OvPopover");
  bind("escape", EditorEscape(), "OvTextEditor");
  bind("escape", Play(), "OvPopover");
  root.set_context(context("Orvelune"));
  panel.set_context(context("OvPopover"));
  leaf.set_context(context("OvTextEditor"));
  std::vector<std::string> order;
  for (const auto* binding : router.bindings_for(key("escape"), path)) order.emplace_back(binding->action->name());
  EXPECT_EQ(order, (std::vector<std::string>{"test::EditorEscape", "test::Play", "test::Dismiss", "test::Next"}));

  // Nobody takes the editor's action or Play: Dismiss is next.
  auto listeners = {root.on_action(Dismiss::kName, Phase::Bubble, record("root")),
                    root.on_action(Next::kName, Phase::Bubble, record("root"))};
  // The root also listens for Next, yet the log holds only Dismiss: the first action that is taken
  // ends the search.
  EXPECT_TRUE(press("escape"));
  EXPECT_EQ(log, Log{"root test::Dismiss"});
}

// The listeners are added in a jumbled order, so the expected log can come only from phase and
// depth. The two capture listeners do not ask to propagate, and the dispatch still goes on past
// them.
TEST_F(Router, CaptureRunsFromTheRootBeforeBubbleFromTheLeaf) {
  auto listeners = {root.on_action(Next::kName, Phase::Bubble, record("root bubble")),
                    leaf.on_action(Next::kName, Phase::Bubble, record("leaf bubble", true)),
                    panel.on_action(Next::kName, Phase::Capture, record("panel capture")),
                    root.on_action(Next::kName, Phase::Capture, record("root capture")),
                    panel.on_action(Next::kName, Phase::Bubble, record("panel bubble"))};
  EXPECT_TRUE(router.dispatch_action(Next(), path));
  // The leaf lets it go on; the panel handles it, so the root's bubble never runs.
  EXPECT_EQ(log, (Log{"root capture test::Next", "panel capture test::Next", "leaf bubble test::Next",
                      "panel bubble test::Next"}));
}

// Stopping counts as handling: the result is true although no bubble listener ran.
TEST_F(Router, StoppingPropagationEndsTheDispatch) {
  auto stop = root.on_action(Next::kName, Phase::Capture, [&](const Action&, DispatchContext& context) {
    log.push_back("root capture");
    context.stop_propagation();
  });
  auto leaf_listener = leaf.on_action(Next::kName, Phase::Bubble, record("leaf"));
  EXPECT_TRUE(router.dispatch_action(Next(), path));
  EXPECT_EQ(log, Log{"root capture"});

  // Bubble listeners that all let it go on leave it unhandled.
  log.clear();
  stop.cancel();
  // The assignment drops the earlier leaf listener. Were it still there, it would take the action
  // and the dispatch would return true.
  leaf_listener = leaf.on_action(Next::kName, Phase::Bubble, record("leaf", true));
  EXPECT_FALSE(router.dispatch_action(Next(), path));
  EXPECT_EQ(log, Log{"leaf test::Next"});
}

// Application capture runs before the path and application bubble after it. Of the two bubble
// listeners the one added last goes first and takes the action, so "app first" does not appear.
TEST_F(Router, ApplicationListenersRunAroundThePathTheLatestBubbleFirst) {
  auto listeners = {router.on_app_action(Next::kName, Phase::Bubble, record("app first")),
                    router.on_app_action(Next::kName, Phase::Capture, record("app capture")),
                    leaf.on_action(Next::kName, Phase::Bubble, record("leaf", true)),
                    router.on_app_action(Next::kName, Phase::Bubble, record("app later"))};
  EXPECT_TRUE(router.dispatch_action(Next(), path));
  EXPECT_EQ(log, (Log{"app capture test::Next", "leaf test::Next", "app later test::Next"}));
}

// Bindings and key-down listeners meet by depth: a listener on an element
// hears the key before the bindings of the contexts around that element.
TEST_F(Router, AFocusedElementsKeysComeBeforeTheBindingsAroundIt) {
  struct Case {
    const char* name;
    const char* binding_context;  // "" for a binding without context
    bool on_leaf;  // the listener is on the leaf, else on the root
    // Key listeners pass the key on by default, unlike bubble listeners for actions, so one that
    // wants to keep the key has to stop it.
    bool listener_stops;
    bool action_taken;
    Log heard;
  };
  // At equal depth the binding goes before the key listener: with OvTextEditor the leaf's binding
  // beats the leaf's listener. A binding without context still runs before the root's listener but
  // after the leaf's. If nobody takes the action, the key carries on as if the binding were not
  // there.
  const std::vector<Case> cases = {
      {"a global binding comes after the leaf", "", true, true, true, {"leaf up"}},
      {"a global binding comes before the root", "", false, true, true, {"root test::Next"}},
      {"the deck's context comes after the leaf", "Orvelune", true, true, true, {"leaf up"}},
      {"a listener that passes the key on", "Orvelune", true, false, true, {"leaf up", "root test::Next"}},
      {"the leaf's own context comes first", "OvTextEditor", true, true, true, {"root test::Next"}},
      {"a listener around the binding's context", "OvTextEditor", false, true, true, {"root test::Next"}},
      {"an action nobody takes passes the key on", "OvTextEditor", true, true, false, {"leaf up"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own router and nodes, because a binding left from an earlier row would
    // fire in the later ones.
    KeyRouter fresh;
    ASSERT_TRUE(fresh.registry().add<Next>().ok());
    ASSERT_TRUE(fresh.bind("up", Next(), c.binding_context).ok());
    KeyNode root_node, panel_node, leaf_node;
    root_node.set_context(context("Orvelune"));
    leaf_node.set_context(context("OvTextEditor"));
    std::vector<KeyNode*> nodes{&root_node, &panel_node, &leaf_node};
    KeyNode& listening = c.on_leaf ? leaf_node : root_node;
    Log heard;
    auto keys = listening.on_key_down(Phase::Bubble, [&](const KeyDown& key, DispatchContext& context) {
      heard.push_back(std::string(&listening == &leaf_node ? "leaf " : "root ") + key.keystroke.key);
      if (c.listener_stops) context.stop_propagation();
    });
    // Left empty when nobody should take the action; the binding then still matches but finds no
    // listener.
    Subscription taken;
    if (c.action_taken)
      taken = root_node.on_action(Next::kName, Phase::Bubble, [&](const Action& action, DispatchContext&) {
        heard.push_back("root " + std::string(action.name()));
      });
    // True in each row, since either the action is taken or the listener stops the key.
    EXPECT_TRUE(fresh.dispatch_key_down(KeyDown{key("up")}, nodes));
    EXPECT_EQ(heard, c.heard);
  }
}

// The binding matches at the leaf, the deepest place there is, and its action has a listener.
// Stopping the key in the capture phase still prevents both.
TEST_F(Router, CaptureKeyListenersRunFromTheRootBeforeAnyBinding) {
  bind("space", Play(), "OvTextEditor");
  leaf.set_context(context("OvTextEditor"));
  auto play = root.on_action(Play::kName, Phase::Bubble, record("root"));
  auto capture = panel.on_key_down(Phase::Capture, [&](const KeyDown&, DispatchContext& context) {
    log.push_back("panel capture");
    context.stop_propagation();
  });
  EXPECT_TRUE(press("space"));
  EXPECT_EQ(log, Log{"panel capture"});
}

// Availability asks whether a listener could be reached, without running one. It therefore changes
// as soon as a Subscription ends or the path no longer includes the listening node.
TEST_F(Router, AvailabilityFollowsTheListenersOnThePath) {
  EXPECT_FALSE(router.is_action_available(Next::kName, path));
  {
    auto listener = panel.on_action(Next::kName, Phase::Bubble, record("panel"));
    EXPECT_TRUE(router.is_action_available(Next::kName, path));
    EXPECT_FALSE(router.is_action_available(Next::kName, std::vector<KeyNode*>{&root}));
  }
  EXPECT_FALSE(router.is_action_available(Next::kName, path));
  auto app = router.on_app_action(Next::kName, Phase::Bubble, record("app"));
  // An application listener makes the action available even with no focus path at all.
  // is_handled_on_path() looks at the nodes alone, which is how a caller can tell the two apart.
  EXPECT_TRUE(router.is_action_available(Next::kName, std::vector<KeyNode*>{}));
  EXPECT_FALSE(KeyRouter::is_handled_on_path(Next::kName, path)) << "the application's listener counted";
}

TEST_F(Router, ABindingThatCannotBeReadIsRefused) {
  EXPECT_EQ(router.bind("hyper-x", Next()).error(), "keystroke \"hyper-x\": unknown modifier \"hyper\"");
  EXPECT_EQ(router.bind("x", Next(), "A &&").error(), "key context \"A &&\": an identifier is missing at the end");
  EXPECT_EQ(router.bind("x", Trigger()).error(), "binding \"x\": action \"test::Trigger\" is not registered");
  EXPECT_EQ(router.bind("x", "test::Nope", nullptr).error(), "binding \"x\": unknown action \"test::Nope\"");
  // The four refusals above must leave no trace; a half-made binding would show up here.
  EXPECT_TRUE(router.bindings().empty());
  // Binding by name builds the action from JSON arguments; null is enough for a unit action.
  EXPECT_TRUE(router.bind("x", "test::Next", nullptr, "Orvelune").ok());
  EXPECT_EQ(router.bindings().size(), 1u);
}

}  // namespace
}  // namespace ov_ui
