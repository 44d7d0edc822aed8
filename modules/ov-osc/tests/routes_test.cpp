/*
 * Passes OSC messages through routed() and compares the texts of the resulting intents, in order.
 * Fixed addresses stand in one table, while the macro, look and session look tests take keys,
 * names and identifiers from the model and build their expectations from them. The last two tests
 * need no model: they check the command text for a saved look and the number parser.
 */
#include <cmath>
#include <limits>

#include "model_support.h"
#include "ov_model/model/model.h"
#include "ov_osc/saved_look_control.h"

namespace ov_osc::testing {
namespace {

using Strings = std::vector<std::string>;
// Not the same as an empty list: /orvelune/record expects {} while the picture is not live, and an
// unknown address expects this one entry.
const Strings kNone{"none"};

struct RouteCase {
  std::string address;
  std::vector<Argument> arguments;
  Strings intents;
};

class OscRoutes : public OscModelTest {
 protected:
  void check(const std::vector<RouteCase>& cases) {
    for (const RouteCase& c : cases) {
      // The failure text shows the variant index of each argument, which tells apart rows that
      // share an address but differ in argument type.
      std::string arguments;
      for (const Argument& a : c.arguments) arguments += " #" + std::to_string(a.index());
      EXPECT_EQ(routed({c.address, c.arguments}), c.intents) << c.address << arguments;
    }
  }
};

// Arguments act in two ways. For a value, such as param or bpm, a missing argument yields nothing.
// For a press, such as trigger, undo or look/next, a missing argument, true, 1 or even the text
// "go" counts, and 0 does not. The glitch is a held state, so 0 switches it off instead of being
// ignored. clock/beat differs from the other values: without an argument it gives "osc beat none".
TEST_F(OscRoutes, FixedAddresses) {
  // Both are refused rather than clamped, unlike 7, which becomes 1 for intensity.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Some rows pin rounding and scaling. signalSource turns 2.5 into choice 3 and -0.5 into 0, and
  // footagePixelate is on from 0.5. A normalised 0.5 for lookAmount gives 0.75 although a written
  // 7 is still in range, so that scale is not linear from zero. For signalSource a text may name
  // the choice or spell its number, yet launch takes a name: the number 2 does nothing there.
  check({
      // The root is optional; root and word ignore case, keys do not.
      {"/orvelune/param/intensity", {0.5f}, {"param intensity 0.5 osc"}},
      {"/param/intensity", {0.5f}, {"param intensity 0.5 osc"}},
      {"/ORVELUNE/PARAM/intensity", {0.5f}, {"param intensity 0.5 osc"}},
      {"/orvelune/param/Intensity", {0.5f}, kNone},
      {"//orvelune//norm///intensity", {0.25}, {"param intensity 0.25 osc"}},
      // Values: numbers, booleans and texts that spell a finite number.
      {"/orvelune/param/intensity", {std::string("0.75")}, {"param intensity 0.75 osc"}},
      {"/orvelune/param/intensity", {std::string("+2.5e-1")}, {"param intensity 0.25 osc"}},
      {"/orvelune/param/intensity", {std::string("abc")}, kNone},
      {"/orvelune/param/intensity", {std::string("nan")}, kNone},
      {"/orvelune/param/intensity", {nan}, kNone},
      {"/orvelune/param/intensity", {inf}, kNone},
      {"/orvelune/param/intensity", {}, kNone},
      {"/orvelune/param/intensity", {Nil{}}, kNone},
      {"/orvelune/param/intensity", {std::int64_t{0}}, {"param intensity 0 osc"}},
      {"/orvelune/param/intensity", {true}, {"param intensity 1 osc"}},
      {"/orvelune/param/intensity", {7.0f}, {"param intensity 1 osc"}},
      // Toggles, choices and normalised values.
      {"/orvelune/param/footagePixelate", {0.49f}, {"param footagePixelate 0 osc"}},
      {"/orvelune/param/footagePixelate", {0.5f}, {"param footagePixelate 1 osc"}},
      {"/orvelune/param/signalSource", {2.5f}, {"param signalSource 3 osc"}},
      {"/orvelune/param/signalSource", {-0.5f}, {"param signalSource 0 osc"}},
      {"/orvelune/param/signalSource", {std::string("crossHATCH")}, {"param signalSource 2 osc"}},
      {"/orvelune/param/signalSource", {std::string("3")}, {"param signalSource 3 osc"}},
      {"/orvelune/norm/intensity", {1.5f}, {"param intensity 1 osc"}},
      {"/orvelune/norm/intensity", {-1.0f}, {"param intensity 0 osc"}},
      {"/orvelune/norm/lookAmount", {0.5f}, {"param lookAmount 0.75 osc"}},
      // Trigger times fire on a press.
      {"/orvelune/param/degaussAt", {1}, {"fire degaussAt"}},
      {"/orvelune/param/degaussAt", {0}, kNone},
      {"/orvelune/trigger/degauss", {}, {"fire degaussAt"}},
      {"/orvelune/trigger/SyncKick", {true}, {"fire syncKickAt"}},
      {"/orvelune/trigger/poweroff", {0}, kNone},
      {"/orvelune/trigger/powerOffAt", {1}, {"fire powerOffAt"}},
      {"/orvelune/trigger/intensity", {1}, kNone},
      {"/orvelune/amount", {7}, {"param lookAmount 7 osc"}},
      // Looks, undo, the glitch hold.
      {"/orvelune/look/next", {0}, kNone},
      {"/orvelune/look/next", {1}, {"step look 1"}},
      {"/orvelune/look/next", {true}, {"step look 1"}},
      {"/orvelune/look/next", {}, {"step look 1"}},
      {"/orvelune/look/NEXT", {std::string("go")}, {"step look 1"}},
      {"/orvelune/look/prev", {}, {"step look -1"}},
      {"/orvelune/look/previous", {1.0}, {"step look -1"}},
      {"/orvelune/look", {0.4f}, kNone},
      {"/orvelune/look", {std::string("No Such Look")}, kNone},
      {"/orvelune/undo", {1}, {"undo"}},
      {"/orvelune/undo", {0}, kNone},
      {"/orvelune/redo", {}, {"redo"}},
      {"/orvelune/glitch", {1}, {"glitch on"}},
      {"/orvelune/glitch", {0}, {"glitch off"}},
      // Outputs and recording; the picture comes from a file here.
      {"/orvelune/output/display", {1}, {"output 3 on"}},
      {"/orvelune/output/display", {0}, {"output 3 off"}},
      {"/orvelune/output/Syphon", {}, {"output 0 on"}},
      {"/orvelune/output/ndi", {1}, {"output 1 on"}},
      {"/orvelune/output/camera", {1}, {"output 2 on"}},
      {"/orvelune/output/screen", {1}, kNone},
      {"/orvelune/record", {1}, {}},
      // Launch settings and the clock.
      {"/orvelune/launch", {std::string("2 Bars")}, {"launch 3"}},
      {"/orvelune/launch", {std::string("two bars")}, kNone},
      {"/orvelune/launch", {std::string("NOW")}, {"launch 0"}},
      {"/orvelune/launch", {2}, kNone},
      {"/orvelune/transition", {std::string("Sync Kick")}, {"transition 2"}},
      {"/orvelune/clock/bpm", {128.0f}, {"osc tempo 128"}},
      {"/orvelune/clock/bpm", {}, kNone},
      {"/orvelune/clock/tap", {}, {"tap"}},
      {"/orvelune/clock/tap", {0}, kNone},
      {"/orvelune/clock/beat", {3}, {"osc beat 3"}},
      {"/orvelune/clock/beat", {}, {"osc beat none"}},
      {"/orvelune/clock/source", {std::string("MIDI")}, {"clock source 2"}},
      {"/orvelune/clock/source", {std::string("tape")}, kNone},
      {"/orvelune/clock/restart", {1}, {"restart bar"}},
      {"/orvelune/clock/restart", {0}, kNone},
      // Performance settings and actions.
      {"/orvelune/perform/gap", {0.2}, {"hit gap 0.2"}},
      {"/orvelune/perform/glide", {2}, {"glide 2"}},
      {"/orvelune/perform/sensitivity", {1.5f}, {"sensitivity 1.5"}},
      {"/orvelune/perform/hold", {1}, {"action hold"}},
      {"/orvelune/perform/hold", {0}, kNone},
      {"/orvelune/perform/Resume", {}, {"action resume"}},
      {"/orvelune/perform/recordMoves", {}, {"action recordMoves"}},
      {"/orvelune/perform/return", {}, {"play set"}},
      {"/orvelune/perform/driver", {std::string("Beats")}, {"driver 2"}},
      {"/orvelune/perform/program", {std::string("Arrange")}, {"play set"}},
      {"/orvelune/perform/program", {std::string("timeline")}, {"play set"}},
      {"/orvelune/perform/program", {std::string("live")}, {"live program"}},
      {"/orvelune/perform/program", {std::string("other")}, kNone},
      {"/orvelune/pad/next", {}, {"action next"}},
      {"/orvelune/pad/prev", {1}, {"action previous"}},
      {"/orvelune/pad/next", {0}, kNone},
      // Nothing else means anything.
      {"/orvelune", {1}, kNone},
      {"/", {}, kNone},
      {"/orvelune/unknown", {1}, kNone},
      {"/orvelune/perform/other", {1}, kNone},
  });
}

TEST_F(OscRoutes, RecordingNeedsALivePicture) {
  // Without this flag the same message yields an empty list, so it must be set before the check.
  model->sources.live.live = true;
  check({{"/orvelune/record", {1}, {"recording on"}}, {"/orvelune/record", {0}, {"recording off"}}});
}

// The intent carries the macro's position in the schema, not its key, and the value is not
// clamped: -3 stays -3.
TEST_F(OscRoutes, MacrosByKeyIgnoringCase) {
  std::vector<std::string> keys;
  for (const auto& macro : model->core->schema().shape_macros()) keys.push_back(macro.key);
  ASSERT_GE(keys.size(), 2u);
  std::string shouted = keys[1];
  // toupper is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  check({
      {"/orvelune/macro/" + keys[0], {0.5f}, {"macro 0 0.5 osc"}},
      {"/orvelune/macro/" + shouted, {-3.0f}, {"macro 1 -3 osc"}},
      {"/orvelune/macro/" + keys[0], {}, kNone},
      {"/orvelune/macro/noSuchMacro", {1}, kNone},
  });
}

// Different routes to one value must agree on its key: /amount and /norm/lookAmount both give
// param/lookAmount. A macro is keyed by its position, so the way its name was spelled in the
// address drops out.
TEST_F(OscRoutes, OnlyMessagesThatSetOneValueHaveAValueKey) {
  // The second macro, because the table expects macro/1; the schema must hold at least two.
  std::string shouted = std::next(model->core->schema().shape_macros().begin())->key;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::optional<std::string> none;
  const struct {
    std::string address;
    std::optional<std::string> key;
  } cases[] = {
      // Written and normalised values of one parameter share a key.
      {"/orvelune/param/intensity", "param/intensity"},
      {"/norm/intensity", "param/intensity"},
      {"/orvelune/amount", "param/lookAmount"},
      {"/orvelune/norm/lookAmount", "param/lookAmount"},
      {"/orvelune/macro/" + shouted, "macro/1"},
      // A trigger time fires: every press counts.
      {"/orvelune/param/degaussAt", none},
      {"/orvelune/param/noSuchKey", none},
      {"/orvelune/macro/noSuchMacro", none},
      {"/orvelune/look/next", none},
      {"/orvelune/clock/tap", none},
      {"/orvelune", none},
  };
  // The same 0.5 goes with each address, so a difference in the key comes from the address alone.
  for (const auto& c : cases) EXPECT_EQ(routes::value_key({c.address, {0.5f}}, *model), c.key) << c.address;
}

// Positions count from 1 and a fraction is rounded: 1.5 becomes 2 and picks looks[1], 1 picks
// looks[0], and one past the count picks nothing. The name comes from the argument, so extra
// address parts such as any/thing do not matter.
TEST_F(OscRoutes, LooksByPositionOrName) {
  const auto& looks = model->looks;
  ASSERT_GE(looks.size(), 3u);
  std::string other_case = looks[2].name;
  for (char& c : other_case) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  check({
      {"/orvelune/look", {1.5f}, {"look " + looks[1].name}},
      {"/orvelune/look", {1}, {"look " + looks[0].name}},
      {"/orvelune/look", {static_cast<std::int32_t>(looks.size()) + 1}, kNone},
      {"/orvelune/look/any/thing", {other_case}, {"look " + looks[2].name}},
  });
}

// The kind of reference decides how a miss shows. A number is a position and is ignored when out
// of range, but the text "2" is a name and gives a status message when no look has it. An
// identifier may be the argument or the last address part, in upper or lower case. In the address,
// a well-formed one that matches no look gives a status, while text that is no identifier is
// ignored. The /pad/now forms fire; the bare and cue forms launch with timing 255.
TEST_F(OscRoutes, SessionLooksByIdentifierNameOrPosition) {
  const Id intro = pad("Intro");
  pad("Verse");
  pad("Chorus");
  // Differs from the look before it in case alone, so the text Chorus fits both and is refused,
  // although one of them matches exactly.
  pad("chorus");
  const std::string lower = saved_look_control::identifier(intro);
  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string unknown = saved_look_control::identifier(Id::fresh());
  check({
      {"/orvelune/pad", {2}, {"launch pad Verse timing 255"}},
      {"/orvelune/pad", {std::string("2")}, {"status No session look named 2"}},
      {"/orvelune/pad", {0.4f}, kNone},
      {"/orvelune/pad", {9}, kNone},
      {"/orvelune/pad", {}, kNone},
      {"/orvelune/pad/now", {std::string("intro")}, {"fire pad Intro"}},
      {"/orvelune/pad", {std::string("Chorus")},
       {"status Several session looks named Chorus \u00b7 rename one or use its stable look identifier"}},
      {"/orvelune/pad", {upper}, {"launch pad Intro timing 255"}},
      {"/orvelune/pad/cue/" + upper, {}, {"launch pad Intro timing 255"}},
      {"/orvelune/pad/cue/" + lower, {1}, {"launch pad Intro timing 255"}},
      {"/orvelune/pad/cue/" + lower, {0}, kNone},
      {"/orvelune/pad/now/" + lower, {1}, {"fire pad Intro"}},
      {"/orvelune/pad/cue/" + unknown, {}, {"status Saved look " + unknown + " is unavailable in this session"}},
      {"/orvelune/pad/cue/not-an-identifier", {}, kNone},
      {"/orvelune/pad/later", {}, kNone},
  });
}

// The text holds an address and the argument 1 that the session look routes above take as a press;
// true selects now and false selects cue.
TEST(SavedLookControl, CommandTextNamesTheLookInLowerCase) {
  const auto id = *Id::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(saved_look_control::command(id, false), "/orvelune/pad/cue/0f8fad5b-d9cb-469f-a165-70867728950e 1");
  EXPECT_EQ(saved_look_control::command(id, true), "/orvelune/pad/now/0f8fad5b-d9cb-469f-a165-70867728950e 1");
}

// The whole text must be the number: a leading space, a hex prefix or a second sign gives none,
// and so does 1e999, which overflows a double. Digits on one side of the point are enough, but a
// lone point or an exponent without digits is not.
TEST(DecimalNumber, OnlyWhatSpellsAFiniteNumber) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"1", 1},     {"-0.5", -0.5}, {"+3", 3},        {".5", 0.5},         {"5.", 5},
               {"1e3", 1000}, {"2E-2", 0.02}, {"", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt},
               {" 1", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt},
               {"--1", std::nullopt}};
  // An exact comparison: 2E-2 has to give the same double as the literal 0.02, not one near it.
  for (const auto& c : cases) EXPECT_EQ(routes::decimal_number(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace ov_osc::testing
