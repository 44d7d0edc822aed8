// Value arrays to look text and back, macros, macro home amounts, random and
// mutated looks across the interface.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "orvelune/halden_home.h"
#include "orvelune/look_json.h"
#include "orvelune/macros.h"
#include "orvelune/ov_capi.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/surprise.h"

namespace orvelune {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Asks for the length first, then fills a buffer one character longer and trims it to the length
// returned, so the terminator is not part of the compared text.
std::string lastErrorText() {
  std::string text(ov_last_error(nullptr, 0) + 1, '\0');
  text.resize(ov_last_error(text.data(), text.size()));
  return text;
}

std::vector<double> defaults() { return OVLValuesFromParameters(CRTParameters{}); }

std::vector<double> presetValues(std::string_view name) {
  return OVLValuesFromParameters(parametersFor(name));
}

// Copies by length before freeing. A failed record gives an empty string and is freed as well, so
// callers need no separate path for it.
std::string takeText(ov_string text) {
  std::string copy = text.data != nullptr ? std::string(text.data, text.length) : std::string();
  ov_string_free(text);
  return copy;
}

TEST(LookValues, JsonRoundTripGivesTheClampedValues) {
  // A generated look has values away from the defaults, so a field lost on the way through the
  // text is more likely to show.
  std::vector<double> values = OVLValuesFromParameters(surpriseLook(7));
  values[index(ParamId::exposure)] = 5;                 // above the range
  values[index(ParamId::footageCamera)] = 2.4;          // a choice rounds
  values[index(ParamId::enabled)] = 0.25;               // a toggle switches at 0.5
  const std::string json = takeText(ov_look_json_from_values(values.data(), values.size()));
  ASSERT_FALSE(json.empty()) << lastErrorText();
  // The interface must give the same text as the library's own writer, character for character.
  EXPECT_EQ(json, toJson(OVLParametersFromValues(values)));

  std::vector<double> back(OV_PARAM_COUNT, -1);
  ASSERT_EQ(ov_look_values_from_json(json.data(), json.size(), back.data(), back.size()), OV_STATUS_OK);
  // The values come back as the parameters hold them, not as they were passed in: 5 becomes 2, 2.4
  // becomes 2 and 0.25 becomes 0.
  EXPECT_EQ(back, OVLValuesFromParameters(OVLParametersFromValues(values)));
  EXPECT_EQ(back[index(ParamId::exposure)], 2);
  EXPECT_EQ(back[index(ParamId::footageCamera)], 2);
  EXPECT_EQ(back[index(ParamId::enabled)], 0);
}

TEST(LookValues, SchemaOnlyTextGivesTheDefaults) {
  const std::string json = R"({"schema":1})";
  // The filler -1 shows whether fields absent from the text are written with their defaults or
  // just skipped.
  std::vector<double> out(OV_PARAM_COUNT, -1);
  ASSERT_EQ(ov_look_values_from_json(json.data(), json.size(), out.data(), out.size()), OV_STATUS_OK);
  EXPECT_EQ(out, defaults());
}

TEST(LookValues, LookJsonRefusals) {
  std::vector<double> values = defaults();
  EXPECT_EQ(ov_look_json_from_values(nullptr, OV_PARAM_COUNT).data, nullptr);
  EXPECT_EQ(lastErrorText(), "values is NULL");
  EXPECT_EQ(ov_look_json_from_values(values.data(), 708).data, nullptr);
  EXPECT_EQ(lastErrorText(), "values count 708 is not the parameter count 709");
  values[100] = kNaN;
  const ov_string failed = ov_look_json_from_values(values.data(), values.size());
  // Even a failed record states its own size; only the null data pointer and the length of 0 mark
  // the failure.
  EXPECT_EQ(failed.size, 24u);
  EXPECT_EQ(failed.data, nullptr);
  EXPECT_EQ(failed.length, 0u);
  EXPECT_EQ(lastErrorText(), "values has a non-finite value");
}

TEST(LookValues, ReadingRefusalsLeaveTheOutputAlone) {
  // The JSON and the values share one block so that overlaps can be made.
  std::vector<double> block(OV_PARAM_COUNT + 8, -1);
  // Eight doubles lie in front of the output, so a text can begin before it and still stay inside
  // the block.
  double* out = block.data() + 8;
  const char* insideOut = reinterpret_cast<const char*>(out) + 16;
  const char* beforeOut = reinterpret_cast<const char*>(block.data());
  const std::string good = R"({"schema":1})";
  // Null text is an error only when it has a length; with length 0 it counts as empty and fails in
  // the parser. In "{} x" the space at offset 2 is skipped, so the message names offset 3. The
  // text that starts in front is 8 * 8 + 1 = 65 bytes long, so just its last byte falls in the
  // output.
  const struct {
    const char* name;
    const char* text;
    std::uint64_t length;
    double* out;
    std::uint64_t count;
    std::string message;
  } cases[] = {
      {"NULL text with a length", nullptr, 3, out, OV_PARAM_COUNT, "look JSON is NULL"},
      {"NULL output", good.data(), good.size(), nullptr, OV_PARAM_COUNT, "values output is NULL"},
      {"short output", good.data(), good.size(), out, 708, "values count is not the parameter count"},
      {"text inside the output", insideOut, 4, out, OV_PARAM_COUNT, "values output overlaps the JSON"},
      {"text reaching into the output", beforeOut, 8 * sizeof(double) + 1, out, OV_PARAM_COUNT,
       "values output overlaps the JSON"},
      {"not an object", "[1]", 3, out, OV_PARAM_COUNT, "invalid parameter JSON at offset 0: expected '{'"},
      {"trailing text", "{} x", 4, out, OV_PARAM_COUNT, "invalid parameter JSON at offset 3: trailing characters"},
      {"empty text", nullptr, 0, out, OV_PARAM_COUNT, "invalid parameter JSON at offset 0: expected '{'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ov_look_values_from_json(c.text, c.length, c.out, c.count), OV_STATUS_INVALID_ARGUMENT)
        << c.name;
    EXPECT_EQ(lastErrorText(), c.message) << c.name;
  }
  // One check after all cases is enough, since a value written by any of them would still be
  // there. It starts at 8, where the output begins.
  for (std::size_t i = 8; i < block.size(); ++i) ASSERT_EQ(block[i], -1) << "value " << i - 8 << " written";
}

TEST(Macros, AppliedInPlaceOrIntoAnotherArray) {
  // Amounts are placed by macro index, and those left at 0 take no part.
  std::vector<double> amounts(OV_MACRO_COUNT, 0.0);
  amounts[static_cast<std::size_t>(Macro::age)] = 0.7;
  amounts[static_cast<std::size_t>(Macro::glitch)] = -0.4;
  const std::vector<double> base = presetValues("Living Room TV");

  std::vector<double> out(OV_PARAM_COUNT);
  ASSERT_EQ(ov_apply_macros_into(amounts.data(), amounts.size(), base.data(), base.size(), out.data()),
            OV_STATUS_OK)
      << lastErrorText();
  MacroAmounts expected{};
  // The interface takes doubles but the macros work on floats, so the expected amounts are written
  // as floats to get exactly equal results.
  expected[static_cast<std::size_t>(Macro::age)] = 0.7f;
  expected[static_cast<std::size_t>(Macro::glitch)] = -0.4f;
  EXPECT_EQ(out, OVLValuesFromParameters(applyMacros(OVLParametersFromValues(base), expected)));
  // Makes sure the macros changed something; otherwise the comparison in place would hold even if
  // nothing were applied.
  EXPECT_NE(out, base);

  // Output and base may be the same array. The result must match the separate one, so no value may
  // be read after it has been changed.
  std::vector<double> inPlace = base;
  ASSERT_EQ(ov_apply_macros_into(amounts.data(), amounts.size(), inPlace.data(), inPlace.size(),
                                 inPlace.data()),
            OV_STATUS_OK);
  EXPECT_EQ(inPlace, out);
}

TEST(Macros, AmountsAreNarrowedAndClamped) {
  const std::vector<double> base = presetValues("Living Room TV");
  // Applies the tape macro alone to the same base each time, so two results differ only if their
  // amounts do.
  const auto applyOne = [&](double amount) {
    std::vector<double> amounts(OV_MACRO_COUNT, 0.0);
    amounts[static_cast<std::size_t>(Macro::tape)] = amount;
    std::vector<double> out(OV_PARAM_COUNT);
    EXPECT_EQ(ov_apply_macros_into(amounts.data(), amounts.size(), base.data(), base.size(), out.data()),
              OV_STATUS_OK);
    return out;
  };
  // Finite amounts are held to the range from -1 to 1.
  EXPECT_EQ(applyOne(5), applyOne(1));
  EXPECT_EQ(applyOne(-7), applyOne(-1));
  EXPECT_EQ(applyOne(kNaN), applyOne(0));
  // Infinity counts as no amount at all instead of being clamped to 1. The same goes for 1e300,
  // because the check for finite numbers has to follow the narrowing to float.
  EXPECT_EQ(applyOne(std::numeric_limits<double>::infinity()), applyOne(0));
  EXPECT_EQ(applyOne(1e300), applyOne(0));  // rounds to an infinite float
  // Shows that the amount matters here, without which the equalities above would mean nothing.
  EXPECT_NE(applyOne(1), applyOne(0));
}

TEST(Macros, Refusals) {
  // [spare values | amounts | base | spare value]: every overlap stays inside.
  std::vector<double> block(OV_PARAM_COUNT * 2 + OV_MACRO_COUNT + 1, 0.0);
  // The 709 spare values in front give a separate output for the rows that fail for another
  // reason, and room for an output that ends inside the amounts.
  double* separate = block.data();
  double* amounts = separate + OV_PARAM_COUNT;
  double* base = amounts + OV_MACRO_COUNT;
  // Kept outside the block, because a NaN never equals itself and would spoil the comparison after
  // each case.
  std::vector<double> nanBase(OV_PARAM_COUNT, 0.0);
  nanBase[5] = kNaN;
  // Two rows overlap by design. An output at base + 1 covers all but the first base value and ends
  // on the spare one. An output at amounts + 1 - 709 ends just after the first amount, so it
  // shares a single value.
  const struct {
    const char* name;
    const double* amounts;
    std::uint64_t amountCount;
    const double* base;
    double* out;
    std::string message;
  } cases[] = {
      {"no amounts", nullptr, 29, base, separate, "macro amounts are NULL"},
      {"28 amounts", amounts, 28, base, separate, "macro amount count is not the macro count"},
      {"non-finite base", amounts, 29, nanBase.data(), separate, "base values has a non-finite value"},
      {"no output", amounts, 29, base, nullptr, "macro output is NULL"},
      {"output one value into the base", amounts, 29, base, base + 1, "macro output overlaps an input"},
      {"output over the first amount", amounts, 29, base, amounts + 1 - OV_PARAM_COUNT,
       "macro output overlaps an input"},
  };
  for (const auto& c : cases) {
    const std::vector<double> before = block;
    EXPECT_EQ(ov_apply_macros_into(c.amounts, c.amountCount, c.base, OV_PARAM_COUNT, c.out),
              OV_STATUS_INVALID_ARGUMENT)
        << c.name;
    EXPECT_EQ(lastErrorText(), c.message) << c.name;
    // A refused call may not have written a part of its result, and this also covers the inputs it
    // was given.
    EXPECT_EQ(block, before) << c.name;
  }
}

TEST(HaldenHome, OneAmountPerMacroIndex) {
  const std::vector<double> values = presetValues("Living Room TV");
  std::vector<double> out(OV_MACRO_COUNT, -1);
  ASSERT_EQ(ov_halden_home_into(values.data(), values.size(), out.data(), out.size()), OV_STATUS_OK);
  const CRTParameters look = OVLParametersFromValues(values);
  for (std::size_t i = 0; i < OV_MACRO_COUNT; ++i) {
    // The position in the output is the macro's index, and the float result is widened without
    // rounding, so exact equality is right.
    EXPECT_EQ(out[i], static_cast<double>(haldenHome(look, static_cast<Macro>(i)))) << i;
  }

  std::vector<double> nan = values;
  nan[0] = kNaN;
  EXPECT_EQ(ov_halden_home_into(nan.data(), nan.size(), out.data(), out.size()), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "look values has a non-finite value");
  // The count is correct here, so only the missing output can be the reason.
  EXPECT_EQ(ov_halden_home_into(values.data(), values.size(), nullptr, 29), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "Halden home output is NULL");
  EXPECT_EQ(ov_halden_home_into(values.data(), values.size(), out.data(), 28), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "Halden home count is not the macro count");
}

TEST(RandomLooks, SurpriseRepeatsForASeed) {
  // The first two use the same seed and must agree; the third uses the next seed and must differ,
  // so the seed really is used.
  std::vector<double> a(OV_PARAM_COUNT), b(OV_PARAM_COUNT), c(OV_PARAM_COUNT);
  ASSERT_EQ(ov_surprise_values(42, a.data(), a.size()), OV_STATUS_OK);
  ASSERT_EQ(ov_surprise_values(42, b.data(), b.size()), OV_STATUS_OK);
  ASSERT_EQ(ov_surprise_values(43, c.data(), c.size()), OV_STATUS_OK);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a, OVLValuesFromParameters(surpriseLook(42)));

  // A count one short and a missing output share one message.
  EXPECT_EQ(ov_surprise_values(42, a.data(), 708), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "invalid surprise output");
  EXPECT_EQ(ov_surprise_values(42, nullptr, OV_PARAM_COUNT), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "invalid surprise output");
}

TEST(RandomLooks, MutateInPlaceOrIntoAnotherArray) {
  const std::vector<double> base = presetValues("Living Room TV");
  std::vector<double> out(OV_PARAM_COUNT);
  ASSERT_EQ(ov_mutate_values(base.data(), base.size(), 9, out.data(), 0.6), OV_STATUS_OK);
  // The amount is narrowed to float before use, hence 0.6f; seed and base are the same as in the
  // call.
  EXPECT_EQ(out, OVLValuesFromParameters(mutateLook(OVLParametersFromValues(base), 9, 0.6f)));
  std::vector<double> inPlace = base;
  // Full overlap is allowed, and the seed must give the same look whether or not the input is
  // overwritten.
  ASSERT_EQ(ov_mutate_values(inPlace.data(), inPlace.size(), 9, inPlace.data(), 0.6), OV_STATUS_OK);
  EXPECT_EQ(inPlace, out);
}

TEST(RandomLooks, MutateRefusals) {
  // Room for two full arrays, so a base can start at either half and an output that overlaps it
  // stays inside.
  std::vector<double> block(OV_PARAM_COUNT * 2 + 1, 0.0);
  double* base = block.data();
  std::vector<double> nanBase(OV_PARAM_COUNT, 0.0);
  // The last index again, so the check has to cover the whole base.
  nanBase[708] = kNaN;
  std::vector<double> separate(OV_PARAM_COUNT);
  // An output equal to the base is fine, but a shifted one is not. With the base at 709, an output
  // from 1 to 709 shares only the base's first value and is still refused. Infinite amounts are
  // refused here, whereas the macros treat them as 0.
  const struct {
    const char* name;
    const double* base;
    double* out;
    double amount;
    std::string message;
  } cases[] = {
      {"non-finite base", nanBase.data(), separate.data(), 0.5, "base has a non-finite value"},
      {"no output", base, nullptr, 0.5, "invalid mutation output or amount"},
      {"NaN amount", base, separate.data(), kNaN, "invalid mutation output or amount"},
      {"infinite amount", base, separate.data(), -std::numeric_limits<double>::infinity(),
       "invalid mutation output or amount"},
      {"output one element on", base, base + 1, 0.5, "mutation output partially overlaps input"},
      {"output ending in the base", base + OV_PARAM_COUNT, base + 1, 0.5,
       "mutation output partially overlaps input"},
  };
  for (const auto& c : cases) {
    const std::vector<double> before = block;
    EXPECT_EQ(ov_mutate_values(c.base, OV_PARAM_COUNT, 3, c.out, c.amount), OV_STATUS_INVALID_ARGUMENT)
        << c.name;
    EXPECT_EQ(lastErrorText(), c.message) << c.name;
    // The output in the overlap rows lies in this block, so any value written before the refusal
    // would show up.
    EXPECT_EQ(block, before) << c.name;
  }
}

}  // namespace
}  // namespace orvelune
