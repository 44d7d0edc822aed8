/*
 * Checks how KEY=VALUE pairs and preset names from the command line resolve against the real
 * native core. The parameters are chosen by their properties rather than by key, so the tests hold
 * when the core's list changes, as long as a fitting parameter exists. One core serves the whole
 * suite.
 */
#include "ov_app/assignments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ov_core/native_core.h"

namespace ov_app {
namespace {

using ov_host::core::ParamKind;

class AssignmentsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto created = ov_core::NativeCore::create();
    // A fatal assertion leaves this function, so a failed creation is not dereferenced and core
    // stays null, which the delete in teardown accepts.
    ASSERT_TRUE(created) << created.error().message;
    core = new ov_core::NativeCore(std::move(*created));
  }
  static void TearDownTestSuite() { delete core; }

  // The first parameter that `accept` takes.
  template <class F>
  static const ov_host::core::ParamDesc& first(F accept) {
    for (const auto id : ov_host::core::ParamId::all())
      if (accept(core->descriptor(id))) return core->descriptor(id);
    // Fails the test that asked, instead of letting it pass with nothing tested.
    throw std::logic_error("no such parameter");
  }

  static inline ov_core::NativeCore* core = nullptr;
};

TEST_F(AssignmentsTest, ResolvesWordsNumbersAndOptionTitles) {
  const auto& toggle = first([](const auto& d) { return d.kind == ParamKind::Toggle; });
  // Three options at least, because the title at index 2 is used below.
  const auto& choice = first([](const auto& d) { return d.kind == ParamKind::Choice && d.options.size() >= 3; });
  const auto& number = first([](const auto& d) { return d.kind == ParamKind::Number && d.maximum > d.minimum; });
  std::string third = choice.options[2];
  // The cast to unsigned char is required: toupper is undefined for negative values, which a plain
  // char can hold.
  for (char& c : third) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const double middle = (number.minimum + number.maximum) / 2;

  const auto resolved = resolve_assignments({{toggle.key, "On"},
                                             {toggle.key, "false"},
                                             {choice.key, third},
                                             {number.key, std::to_string(middle)}},
                                            *core);
  ASSERT_TRUE(resolved) << resolved.error();
  // A choice resolves to its minimum plus the option's index, here 2. The number is read back from
  // the same text, as to_string keeps six decimals: 0.1234567 would be passed as 0.123457. The
  // toggle set twice stays two entries in the order given.
  const std::vector<Assignment> want = {{toggle.id, 1},
                                        {toggle.id, 0},
                                        {choice.id, choice.minimum + 2},
                                        {number.id, std::stod(std::to_string(middle))}};
  EXPECT_EQ(*resolved, want);
}

TEST_F(AssignmentsTest, RefusesWithTheFirstProblem) {
  const auto& toggle = first([](const auto& d) { return d.kind == ParamKind::Toggle && d.maximum == 1; });
  // A minimum of 0 and a fractional maximum make the range text predictable, and put -1e3 below
  // it.
  const auto& number = first([](const auto& d) {
    return d.kind == ParamKind::Number && d.minimum == 0 && d.maximum > 0 && d.maximum != std::floor(d.maximum);
  });
  // A stream prints up to six significant digits without trailing zeros, so 2.5 reads "2.5", where
  // to_string would give "2.500000".
  std::ostringstream max;
  max << number.maximum;
  const std::pair<std::vector<std::pair<std::string, std::string>>, std::string> cases[] = {
      {{{"noSuchKey", "1"}}, "--set: unknown parameter \"noSuchKey\""},
      {{{toggle.key, "5"}}, "--set: " + toggle.key + "=5 is outside 0..1"},
      {{{number.key, "-1e3"}}, "--set: " + number.key + "=-1e3 is outside 0.." + max.str()},
      {{{toggle.key, "sideways"}}, "--set: cannot apply " + toggle.key + "=sideways"},
      {{{toggle.key, "inf"}}, "--set: cannot apply " + toggle.key + "=inf"},
      {{{toggle.key, "1"}, {"Enabled", "1"}}, "--set: unknown parameter \"Enabled\""},
  };
  // A number beyond the range and a value that cannot be applied get different messages: 5 is
  // outside 0..1, while inf is refused like a word. In the last case a good first pair does not
  // save the list.
  for (const auto& [assignments, error] : cases) {
    const auto resolved = resolve_assignments(assignments, *core);
    ASSERT_FALSE(resolved) << error;
    EXPECT_EQ(resolved.error(), error);
  }
}

TEST_F(AssignmentsTest, FindsPresetsByNameOrAliasIgnoringCase) {
  const auto with_alias = std::find_if(core->presets().begin(), core->presets().end(),
                                       [](const auto& p) { return !p.aliases.empty(); });
  ASSERT_NE(with_alias, core->presets().end());
  EXPECT_TRUE(check_preset("living room tv", *core));
  EXPECT_EQ(find_preset("LIVING ROOM TV", *core)->name, "Living Room TV");
  // Comparing addresses shows that the alias leads to the core's own entry, not to a copy.
  EXPECT_EQ(find_preset(with_alias->aliases.front(), *core), &*with_alias);
  const auto unknown = check_preset("No \"Such\" Look", *core);
  ASSERT_FALSE(unknown);
  // Quotes inside the name come out escaped with a backslash.
  EXPECT_EQ(unknown.error(), "--preset: unknown built-in look \"No \\\"Such\\\" Look\"");
}

}  // namespace
}  // namespace ov_app
