// The core service over the real engine and over a fake one whose answers
// disagree with the application's tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "fake_engine.h"
#include "ov_core/native_core.h"

namespace ov_core {
namespace {

using ov_host::core::MacroAmounts;
using ov_host::core::ParamId;
using ov_host::core::ParamKind;
using ov_host::core::Values;
using test_support::FakeEngine;
using test_support::UseFake;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Created on first use and then shared, so tests must only read from it. Tests that change an
// answer create their own core over a FakeEngine.
const NativeCore& real_core() {
  static const NativeCore core = [] {
    auto created = NativeCore::create();
    if (!created) ADD_FAILURE() << created.error().message;
    return std::move(created).value();
  }();
  return core;
}

// Creates a core over `engine` and returns the refusal's message, or "created" when there was
// none. The fake is installed before the call, and the release count is checked on both outcomes,
// so a refusal halfway through start-up must still give back every document.
std::string create_error(FakeEngine& engine) {
  const UseFake use(engine);
  const auto created = NativeCore::create(engine.api());
  EXPECT_EQ(engine.outstanding, 0) << "a document was not released";
  return created ? std::string("created") : created.error().message;
}

TEST(NativeCore, ReadsTheRealEngine) {
  const NativeCore& core = real_core();
  for (const ParamId id : ParamId::all()) {
    const auto& desc = core.descriptor(id);
    ASSERT_EQ(desc.id, id);
    ASSERT_EQ(desc.key, id.key());
  }
  const auto& camera = core.descriptor(ParamId::footageCamera);
  EXPECT_EQ(camera.kind, ParamKind::Choice);
  EXPECT_EQ(camera.options.size(), 11u);
  EXPECT_EQ(camera.options.front(), "Original");
  EXPECT_EQ(core.descriptor(ParamId::exposure).kind, ParamKind::Number);
  EXPECT_EQ(core.descriptor(ParamId::exposure).maximum, 2);

  // These counts pin the linked engine's data: adding a preset, macro or modulation destination
  // there means changing them here.
  EXPECT_EQ(core.presets().size(), 123u);
  EXPECT_EQ(core.schema().macros.size(), 29u);
  EXPECT_EQ(core.schema().modulator_count, 8u);
  EXPECT_EQ(core.schema().modulation_destination_keys.size(), 529u);
}

TEST(NativeCore, LookOperationsOnTheRealEngine) {
  const NativeCore& core = real_core();
  const Values values = core.presets()[1].values;

  // The round trip must give back equal doubles, so the text has to carry each value at full
  // precision.
  const auto json = core.look_json(values);
  ASSERT_TRUE(json) << json.error().message;
  const auto back = core.look_values(*json);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, values);

  // Equal arguments must give equal looks; a hidden random source would break this.
  const auto surprise = core.surprise(11);
  ASSERT_TRUE(surprise);
  EXPECT_EQ(*surprise, *core.surprise(11));
  const auto mutated = core.mutate(values, 4, 0.5);
  ASSERT_TRUE(mutated);
  EXPECT_NE(*mutated, values);

  MacroAmounts amounts{};
  amounts[ov_schema::MacroId::age.index()] = 0.8;
  Values out{};
  core.apply_macros_into(amounts, values, out);
  EXPECT_NE(out, values);
  // Base and output may be the same array. The result must match the one written to a separate
  // array, so no base value may be overwritten while it is still needed.
  Values in_place = values;
  core.apply_macros_into(amounts, in_place, in_place);
  EXPECT_EQ(in_place, out);

  const MacroAmounts home = core.halden_home(values);
  // Written as comparisons that must hold, so a NaN fails as well.
  for (const double h : home) EXPECT_TRUE(h >= 0.05 && h <= 0.9) << h;
}

TEST(NativeCore, EngineRefusalsFallBackOrReportTheEngineMessage) {
  const NativeCore& core = real_core();
  Values bad = core.presets()[0].values;
  // One NaN among the values is enough for the engine to refuse the whole set, which drives every
  // fallback below.
  bad[100] = kNaN;

  // The -3 fill shows whether the output was written at all. After a refusal it must hold the base
  // unchanged, and the bytes are compared because NaN is not equal to itself.
  Values out;
  out.fill(-3);
  core.apply_macros_into(MacroAmounts{0.5}, bad, out);
  EXPECT_EQ(std::memcmp(out.data(), bad.data(), sizeof out), 0);

  // Starting from 1 proves that a refusal clears the flags rather than leaving them: no parameter
  // is then reported as inactive.
  ov_host::core::InactiveFlags flags;
  flags.fill(1);
  core.inactive_flags(bad, nullptr, flags);
  for (const auto flag : flags) ASSERT_EQ(flag, 0);

  MacroAmounts expected_home;
  expected_home.fill(0.5);
  EXPECT_EQ(core.halden_home(bad), expected_home);

  // Calls that return a result pass on the engine's own message instead of falling back, and
  // to_string adds nothing to it.
  const auto json = core.look_json(bad);
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error().message, "values has a non-finite value");
  EXPECT_EQ(json.error().to_string(), json.error().message);

  const auto values = core.look_values("this is not json");
  ASSERT_FALSE(values);
  EXPECT_EQ(values.error().message, "invalid parameter JSON at offset 0: expected '{'");

  const auto mutated = core.mutate(bad, 1, 0.5);
  ASSERT_FALSE(mutated);
  EXPECT_EQ(mutated.error().message, "base has a non-finite value");
  // The base is good here, so it is the NaN amount that is refused.
  EXPECT_FALSE(core.mutate(core.presets()[0].values, 1, kNaN));
}

TEST(NativeCore, StartUpMismatches) {
  // Returns an edit that touches only descriptor `target`. It captures by value because it
  // outlives this call inside the FakeEngine.
  const auto key_at = [](std::uint64_t target, const char* key, std::uint32_t id) {
    return [=](std::uint64_t index, ov_param_desc& desc) {
      if (index != target) return;
      desc.key = key;
      desc.id = id;
    };
  };
  static const char* const kNullOption[] = {"Original", nullptr};
  // Cases with two faults fix the order of the checks, since only the first is reported: version 2
  // with 710 parameters gives the version message. In the descriptor messages the first number is
  // the index asked for and "at index" is the id the engine answered, so asking for 3 and getting
  // id 4 reads "descriptor 3 is exposure at index 4".
  const struct {
    const char* name;
    std::function<void(FakeEngine&)> setup;
    std::string message;
  } cases[] = {
      {"version before count", [](FakeEngine& e) { e.version = 2; e.count = 710; },
       "native C ABI version 2, bindings expect 1"},
      {"count", [](FakeEngine& e) { e.count = 710; }, "native schema has 710 parameters, ov_schema has 709"},
      {"another key", [&](FakeEngine& e) { e.edit_descriptor = key_at(3, "blackLevel", 3); },
       "native descriptor 3 is blackLevel at index 3, ov_schema says exposure"},
      {"another identifier", [&](FakeEngine& e) { e.edit_descriptor = key_at(3, "exposure", 4); },
       "native descriptor 3 is exposure at index 4, ov_schema says exposure"},
      {"NULL option before a bad type",
       [](FakeEngine& e) {
         // The NULL option is reported rather than type 4, so options are read before the type is
         // judged.
         e.edit_descriptor = [](std::uint64_t index, ov_param_desc& desc) {
           if (index != 6) return;
           desc.options = kNullOption;
           desc.option_count = 2;
           desc.type = 4;
         };
       },
       "native descriptor has a NULL string"},
      {"options missing",
       [](FakeEngine& e) {
         e.edit_descriptor = [](std::uint64_t index, ov_param_desc& desc) {
           if (index == 6) desc.options = nullptr;
         };
       },
       "native descriptor has a NULL string"},
      {"bad type before labels",
       [](FakeEngine& e) {
         // Here the type wins over the NULL hint, so labels are read after the type.
         e.edit_descriptor = [](std::uint64_t index, ov_param_desc& desc) {
           if (index != 9) return;
           desc.type = 4;
           desc.hint = nullptr;
         };
       },
       "unknown native parameter type 4"},
      {"label not UTF-8",
       [](FakeEngine& e) {
         // The byte 0xff never occurs in UTF-8.
         e.edit_descriptor = [](std::uint64_t index, ov_param_desc& desc) {
           if (index == 12) desc.group = "Foot\xff";
         };
       },
       "native descriptor string is not UTF-8"},
      {"NULL hint", [](FakeEngine& e) {
         // An index near the end of the 709 shows that the checks do not stop at the first
         // descriptors.
         e.edit_descriptor = [](std::uint64_t index, ov_param_desc& desc) {
           if (index == 700) desc.activation_hint = nullptr;
         };
       },
       "native descriptor has a NULL string"},
      {"descriptor refused", [](FakeEngine& e) { e.fail_descriptor = "descriptor output is NULL"; },
       "descriptor output is NULL"},
      {"presets refused", [](FakeEngine& e) { e.fail_presets = "out of memory"; }, "out of memory"},
      {"schema refused", [](FakeEngine& e) { e.fail_schema = "unknown exception"; }, "unknown exception"},
      {"schema unreadable", [](FakeEngine& e) { e.schema = "{"; },
       "native schema metadata: EOF while parsing an object at line 1 column 2"},
      {"preset short", [](FakeEngine& e) { e.presets = R"([{"name":"A","category":"","summary":"",
          "values":[1],"family":"","variant":"","uses":[],"character":[],"emulationOrder":0,
          "featured":0,"aliases":[]}])"; },
       "preset A does not have 709 values"},
  };
  // Each case gets a fresh engine, so no edit carries over to the next.
  for (const auto& c : cases) {
    FakeEngine engine;
    c.setup(engine);
    EXPECT_EQ(create_error(engine), c.message) << c.name;
  }
}

TEST(NativeCore, DescriptorsAreCheckedOneByOne) {
  FakeEngine engine;
  const UseFake use(engine);
  // A single descriptor can be read without creating a core or reading the other documents.
  const auto desc = descriptor(ParamId::bandPosition, engine.api());
  ASSERT_TRUE(desc) << desc.error().message;
  EXPECT_EQ(desc->key, "bandPosition");
  EXPECT_EQ(desc->id, ParamId::bandPosition);
  EXPECT_EQ(desc->clone().key, desc->key);
}

TEST(NativeCore, LookTextThatIsNotUtf8IsRefusedAndReleased) {
  FakeEngine engine;
  const UseFake use(engine);
  auto created = NativeCore::create(engine.api());
  ASSERT_TRUE(created) << created.error().message;
  // Set only after create succeeded, so just the look call meets the bad text. 0xc3 opens a
  // two-byte sequence that `}` cannot complete.
  engine.look_json = "{\"schema\":1,\xc3}";
  const auto json = created->look_json(created->presets()[0].values);
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error().message, "native look JSON is not UTF-8");
  EXPECT_EQ(engine.outstanding, 0);
}

TEST(NativeCore, LastErrorIsReadWholeAndMadeValid) {
  FakeEngine engine;
  // The message is 304 bytes long with the bad byte near its end, so a reader that cut it short
  // would lose the tail. The bad byte comes back as U+FFFD, which is three bytes in UTF-8.
  engine.fail_presets = std::string(300, 'x') + "\xff" + "end";
  const UseFake use(engine);
  const auto read = presets(engine.api());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, std::string(300, 'x') + "\xEF\xBF\xBD" + "end");

  // The failure above belongs to this thread, and a new thread must not see it. Starting from
  // "unset" proves the call wrote the empty text.
  std::string fresh = "unset";
  std::thread([&] { fresh = last_error(); }).join();
  EXPECT_EQ(fresh, "");
}

// Valid multi-byte text passes unchanged. In the last case 0xc3 is followed by `(`, which is not a
// continuation byte.
TEST(NativeCore, StaticText) {
  EXPECT_EQ(*static_text("caf\xc3\xa9"), "caf\xc3\xa9");
  EXPECT_EQ(static_text(nullptr).error().message, "native descriptor has a NULL string");
  EXPECT_EQ(static_text("\xc3(").error().message, "native descriptor string is not UTF-8");
}

}  // namespace
}  // namespace ov_core
