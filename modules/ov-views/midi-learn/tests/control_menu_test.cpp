// The per-control menu: the items for each kind of target, the actions they
// run, the OSC addresses, and one-control learn ending by itself.
#include <QClipboard>
#include <QGuiApplication>

#include "learn_fixture.h"
#include "ov_views/shell/midi_ui/control_menu.h"
#include "ov_views/shell/midi_ui/learnable.h"

namespace ov_views::shell::midi_ui::testing {
namespace {

namespace target = binding::target;
namespace general = ov_model::intent::general;
using ov_ui::menu::MenuItem;

// Each row as a line: "id label", "-" for a separator, "# text" for a
// header, "!" marking a disabled item and "x" a destructive one.
std::vector<std::string> lines(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& row : items) {
    if (const auto* item = std::get_if<ov_ui::menu::Item>(&row)) {
      // The marks stand right before the id with no space: a destructive "unmap" reads "xunmap
      // ..." and a disabled "add" reads "!add ...". An item that is both would start with "!x".
      out.push_back(std::string(item->enabled ? "" : "!") + (item->destructive ? "x" : "") + item->id + " " +
                    item->label.toStdString());
    } else if (const auto* header = std::get_if<ov_ui::menu::Header>(&row)) {
      out.push_back("# " + header->text.toStdString());
    } else {
      // Whatever is neither an item nor a header is written as a separator, so a further kind of
      // row would show up here as "-" too.
      out.push_back("-");
    }
  }
  return out;
}

// Builds on LearnTest without starting the bridge, so each test decides whether the menu sees MIDI
// services. Tests that expect "learn" or "unmap" rows call start_bridge() first.
class ControlMenuTest : public LearnTest {
 protected:
  void general_intent(ov_model::ExtensionIntent intent) {
    ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::General{std::move(intent)}); });
  }
  // Slot `slot` aimed at `key`.
  void aim(ov_model::ModulatorSlot slot, const std::string& key) {
    // A modulator's target is stored as the position of the key in this list, held as a double. A
    // key that is not in the list would give the list's length, an index past the end, so pass
    // destinations only.
    const auto& keys = model_host->model().core->schema().modulation_destination_keys;
    const double index = double(std::find(keys.begin(), keys.end(), key) - keys.begin());
    general_intent(general::SetModulator{"Target", slot, index});
    general_intent(general::SetModulator{"Depth", slot, 0.25});
  }
  // Built afresh from the model on each call, so a test can run an action and compare the next
  // menu with the one before.
  std::vector<std::string> menu(const binding::Target& t) { return lines(control_menu_items(*model_host, t)); }
  // Settles afterwards, so work the action left on the scheduler or in Qt's event queue is done
  // before the test reads the model or the bindings.
  void run(std::string_view action, const binding::Target& t) {
    run_control_action(*model_host, action, t);
    settle();
  }
};

// Needs no model host, as the address follows from the target alone. The cases pin the irregular
// names: degaussAt, syncKickAt and powerOffAt lose "At" and become lower case while flashAt stays
// whole, "previous" shortens to "prev", and "pad12" splits into the route and its number,
// "/orvelune/pad 12". Perform names without a route of their own fall under /orvelune/perform/.
TEST(TargetAddress, NamesTheOscRouteOfEachTarget) {
  const std::vector<std::pair<binding::Target, std::string>> cases{
      {target::Parameter{"bloom"}, "/orvelune/param/bloom"},
      {target::Macro{"warmth"}, "/orvelune/macro/warmth"},
      {target::Trigger{"degaussAt"}, "/orvelune/trigger/degauss"},
      {target::Trigger{"syncKickAt"}, "/orvelune/trigger/synckick"},
      {target::Trigger{"powerOffAt"}, "/orvelune/trigger/poweroff"},
      {target::Trigger{"flashAt"}, "/orvelune/trigger/flashAt"},
      {target::GlitchHold{}, "/orvelune/glitch"},
      {target::Perform{"tap"}, "/orvelune/clock/tap"},
      {target::Perform{"next"}, "/orvelune/pad/next"},
      {target::Perform{"previous"}, "/orvelune/pad/prev"},
      {target::Perform{"restartBar"}, "/orvelune/clock/restart"},
      {target::Perform{"pad12"}, "/orvelune/pad 12"},
      {target::Perform{"sensitivity"}, "/orvelune/perform/sensitivity"},
      {target::Perform{"recordMoves"}, "/orvelune/perform/recordMoves"},
  };
  for (const auto& [t, address] : cases) EXPECT_EQ(target_address(t), address);
}

TEST_F(ControlMenuTest, PinnedDestinationWithTwoModulatorsAndAMapping) {
  start_bridge();
  general_intent(general::TogglePinnedControl{"bloom"});
  aim(2, "bloom");
  aim(5, "bloom");
  auto list = bindings();
  list.push_back({{}, {binding::Kind::Cc, 0, 74}, target::Parameter{"bloom"}, ov_midi::encoding::Encoding::Absolute});
  // Gives the binding an id that differs from a default one.
  list.back().id[15] = 1;
  // The list goes both into the preferences and onto the running controller, so the two agree when
  // "unmap" takes the entry out further down.
  ASSERT_TRUE(ov_midi::bridge::MidiController::save(*prefs, list));
  controller->state().controller.set_bindings(list);

  // Ids carry the slot counted from 0 and labels count from 1, so slot 5 is "show/5 Show Modulator
  // 6". The whole list is compared, which fixes the order of the blocks and the separators between
  // them as well.
  EXPECT_EQ(menu(target::Parameter{"bloom"}),
            (std::vector<std::string>{"pin Unpin Control", "restore Restore Look Value", "reset Reset to Neutral", "-",
                                      "add Add Modulator", "show/2 Show Modulator 3", "xremove/2 Remove Modulator 3",
                                      "show/5 Show Modulator 6", "xremove/5 Remove Modulator 6", "-",
                                      "learn Learn MIDI", "xunmap Remove MIDI Mapping  CC 74", "-",
                                      "copy Copy OSC Address  /orvelune/param/bloom"}));

  // The pin row is a toggle: same id, but its label follows the model and now offers to pin.
  run("pin", target::Parameter{"bloom"});
  EXPECT_EQ(menu(target::Parameter{"bloom"}).front(), "pin Pin Control");
  // Removes slot 5 alone; slot 2, aimed at the same destination, has to survive.
  run("remove/5", target::Parameter{"bloom"});
  EXPECT_EQ(model_host->model().modulators_for("bloom"), (std::vector<ov_model::ModulatorSlot>{2}));

  run("unmap", target::Parameter{"bloom"});
  EXPECT_TRUE(bindings().empty());
}

TEST_F(ControlMenuTest, FullSlotsDisableAddAndSayHowMany) {
  // Both the number of slots filled and the number expected in the header come from the schema, so
  // the test holds for whatever count it has. The add row stays in the list and is disabled rather
  // than dropped.
  const auto count = model_host->model().core->schema().modulator_count;
  for (ov_model::ModulatorSlot slot = 0; slot < count; ++slot) aim(slot, "bloom");
  const auto shown = menu(target::Parameter{"bloom"});
  EXPECT_NE(std::find(shown.begin(), shown.end(), "!add Add Modulator"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "# All " + std::to_string(count) + " This Look modulators are in use"),
            shown.end());
}

TEST_F(ControlMenuTest, OtherTargetsOfferOnlyMidiAndTheAddress) {
  // Without the services there is no learning and no mapping.
  EXPECT_EQ(menu(target::GlitchHold{}), (std::vector<std::string>{"copy Copy OSC Address  /orvelune/glitch"}));
  // A set of services with nothing in it has to give the same menu as before any were set.
  services_global().set({});
  EXPECT_EQ(menu(target::GlitchHold{}), (std::vector<std::string>{"copy Copy OSC Address  /orvelune/glitch"}));
  start_bridge();
  // The last target is a parameter with an unknown key. It still gets the learn and address rows,
  // but none for pinning, resetting or modulating.
  for (const binding::Target& t : {binding::Target(target::Macro{"warmth"}), binding::Target(target::Trigger{"degaussAt"}),
                                   binding::Target(target::Perform{"tap"}), binding::Target(target::Parameter{"noSuchKey"})})
    EXPECT_EQ(menu(t), (std::vector<std::string>{"learn Learn MIDI", "-", "copy Copy OSC Address  " + target_address(t)}));
  // A parameter that is no destination has no modulation block.
  const auto& keys = model_host->model().core->schema().modulation_destination_keys;
  for (const auto id : ov_schema::ParamId::all()) {
    // Looks for the first parameter that cannot be modulated; the break below stops after that
    // one.
    if (std::find(keys.begin(), keys.end(), id.key()) != keys.end()) continue;
    const auto shown = menu(target::Parameter{std::string(id.key())});
    // Two separators mean three blocks: parameter, MIDI and address. A modulation block would add
    // a third separator, as in the menu for bloom above.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "-"), 2) << id.key();
    break;
  }
}

TEST_F(ControlMenuTest, SlotNumbersAreReadStrictly) {
  aim(5, "bloom");
  aim(2, "bloom");
  // Each of these must leave both routes alone: a minus sign, a trailing letter, no digits, a sign
  // without digits, an unknown verb, and a number too large for a slot.
  for (const char* ignored : {"remove/-5", "remove/5x", "remove/", "remove/+", "drop/5", "remove/99999999999999999999"}) {
    run(ignored, target::Parameter{"bloom"});
    EXPECT_EQ(model_host->model().modulators_for("bloom").size(), 2u) << ignored;
  }
  // A leading plus and leading zeros are accepted, so "+05" reads as slot 5 and slot 2 is left.
  run("remove/+05", target::Parameter{"bloom"});
  EXPECT_EQ(model_host->model().modulators_for("bloom"), (std::vector<ov_model::ModulatorSlot>{2}));
  // Macros have no parameter actions.
  run("reset", target::Macro{"bloom"});
}

TEST_F(ControlMenuTest, CopyPutsExactlyTheAddressAndResetRestores) {
  run("copy", target::Perform{"pad12"});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "/orvelune/pad 12");

  const auto bloom = param("bloom");
  // Moves the live value away before the restore. The expected value is then read from the current
  // look's stored values, not written as a number here, so it follows the look.
  ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::EditParameter{0.9, bloom}); });
  run("restore", target::Parameter{"bloom"});
  const auto& m = model_host->model();
  EXPECT_EQ(m.value("bloom", false), m.looks[m.look_index].values[bloom.value()]);
}

TEST_F(ControlMenuTest, OneControlLearnEndsOnANewBindingOnly) {
  // A one-control learn is a learn mode that switches itself off. It remembers which control it
  // was started for, and this test walks through what may and may not end it.
  start_bridge();
  const binding::Target knob = target::Parameter{"bloom"};
  const binding::Target other = target::Parameter{"saturation"};

  // A different control mapped meanwhile keeps the learn waiting.
  learnable::learn_only(knob);
  EXPECT_TRUE(learning());
  EXPECT_EQ(learn_target(), knob);
  // Points the bridge at saturation while the pending learn is still for bloom. CC 20 then maps
  // saturation, and as that is not the awaited control, learn mode stays on.
  ov_ui::update([&] { controller->learn(other); });
  move_cc(20);
  EXPECT_TRUE(learning());
  EXPECT_TRUE(learnable::learn_pending());

  // Back to the awaited control: CC 74 gives bloom its binding, which ends the learn mode and the
  // pending state together.
  ov_ui::update([&] { controller->learn(knob); });
  move_cc(74);
  EXPECT_FALSE(learning());
  EXPECT_FALSE(learnable::learn_pending());
  ASSERT_EQ(bindings().size(), 2u);

  // Learning a mapped knob again waits for a new binding and replaces it.
  const auto old_id = bindings().back().id;
  learnable::learn_only(knob);
  learnable::learn_only(knob);  // still the learn target, not toggled off
  EXPECT_EQ(learn_target(), knob);
  move_cc(75);
  EXPECT_FALSE(learning());
  // Searched by target, since the replacement need not stand where the old binding stood in the
  // list.
  const auto* now = binding_of(controller->state().controller, knob);
  ASSERT_NE(now, nullptr);
  // Bindings are told apart by id: a new id shows that the old binding was replaced and not edited
  // in place.
  EXPECT_NE(now->id, old_id);

  // Learn mode switched off by hand ends a waiting learn and nothing else.
  learnable::learn_only(other);
  ov_ui::update([&] { controller->set_learning(false); });
  settle();
  EXPECT_FALSE(learnable::learn_pending());
  // Still two: saturation on CC 20 and bloom, whose CC 74 gave way to CC 75.
  EXPECT_EQ(bindings().size(), 2u);
}

}  // namespace
}  // namespace ov_views::shell::midi_ui::testing
