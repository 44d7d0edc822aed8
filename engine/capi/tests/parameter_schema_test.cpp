// The bridge between value arrays and look records, and the schema facade of
// the native host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvelune/activation.h"
#include "orvelune/look_json.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/surprise.h"

namespace orvelune {
namespace {

// Holds the schema facade against the look model beneath it. Expected values are often computed
// with the model's own functions, while fixed counts and keys catch a change that would move both
// sides alike. A look travels as an array of doubles indexed by ParamId, and
// OVLValuesFromParameters and OVLParametersFromValues convert between that array and
// CRTParameters. The tests share no state and can run in any order.
TEST(ParameterSchema, ValuesToLookUseTheFirst709AndClamp) {
  EXPECT_TRUE(OVLParametersFromValues({}) == CRTParameters{});

  std::vector<double> values = OVLValuesFromParameters(CRTParameters{});
  values[index(ParamId::exposure)] = 1.25;
  // Adds 800 - 709 = 91 entries of 1e9 behind the table. If one were read as a parameter, the
  // comparison with the expected look would fail.
  values.resize(800, 1e9);  // ignored
  CRTParameters expected;
  expected.exposure = 1.25f;
  EXPECT_TRUE(OVLParametersFromValues(values) == expected);

  // 40 lies above the range of exposure, so the conversion must return the maximum from the
  // descriptor.
  values[index(ParamId::exposure)] = 40;
  EXPECT_EQ(OVLParametersFromValues(values).exposure, descriptor(ParamId::exposure).maximum);

  // A short list sets only what it holds.
  const std::vector<double> three{0, 0.5, 0.25};
  const CRTParameters partial = OVLParametersFromValues(three);
  EXPECT_FALSE(partial.enabled);
  EXPECT_EQ(partial.intensity, 0.5f);
  EXPECT_EQ(partial.lookAmount, 0.25f);
  EXPECT_EQ(partial.exposure, CRTParameters{}.exposure);
}

TEST(ParameterSchema, ListsAreBuiltOnceFromTheTables) {
  const auto descriptors = OVLParameterSchema::descriptors();
  ASSERT_EQ(descriptors.size(), 709u);
  // Equal addresses from two calls mean that the second returned the stored list and did not build
  // a new one.
  EXPECT_EQ(descriptors.data(), OVLParameterSchema::descriptors().data());
  EXPECT_EQ(descriptors[6].key, "footageCamera");
  // Row 6 is a choice with its options listed; row 3 is not one, and its list must be empty.
  EXPECT_EQ(descriptors[6].type, 2);
  EXPECT_EQ(descriptors[6].options.size(), 11u);
  EXPECT_TRUE(descriptors[3].options.empty());
  EXPECT_EQ(descriptors[708].index, 708);

  const auto presets = OVLParameterSchema::presets();
  ASSERT_EQ(presets.size(), 123u);
  EXPECT_EQ(presets[1].values, OVLValuesFromParameters(parametersFor(displayPresets()[1])));
  for (const OVLPreset& preset : presets) {
    for (const auto* list : {&preset.uses, &preset.character, &preset.aliases}) {
      // A preset may lack tags altogether, but an empty text must not stand in for one.
      for (const std::string& tag : *list) EXPECT_FALSE(tag.empty()) << preset.name;
    }
  }

  EXPECT_EQ(OVLParameterSchema::modulatorCount(), 8u);
  const auto keys = OVLParameterSchema::modulationDestinationKeys();
  ASSERT_EQ(keys.size(), 529u);
  // Entry 0 is an empty key and the named destinations begin at 1, so the count of 529 includes
  // the empty one.
  EXPECT_EQ(keys[0], "");
  EXPECT_FALSE(keys[1].empty());
}

TEST(ParameterSchema, MacrosOmitApplicationOnlyRows) {
  std::vector<std::string> expected;
  // Collected in table order, so the comparison checks the order of the macros as well as the
  // choice of rows.
  for (const MacroDescriptor& row : macroDescriptors()) {
    if (row.applicationOnly == 0) expected.emplace_back(row.key);
  }
  std::vector<std::string> keys;
  for (const OVLMacroDescriptor& macro : OVLParameterSchema::macros()) keys.push_back(macro.key);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(keys, (std::vector<std::string>{"age", "quality", "glitch", "color", "glow", "curve",
                                            "scanlines", "loop", "bend", "footage", "tape"}));
}

TEST(ParameterSchema, InactiveIndicesOfTheDefaultLook) {
  std::vector<std::uint32_t> expected;
  for (const ParamDescriptor& row : parameterDescriptors()) {
    if (!isParameterActive(row.id, CRTParameters{})) expected.push_back(index(row.id));
  }
  const std::vector<double> values = OVLValuesFromParameters(CRTParameters{});
  EXPECT_EQ(OVLParameterSchema::inactiveIndices(values), expected);
  // Were nothing inactive in the default look, the comparison above would match two empty lists
  // and prove nothing.
  EXPECT_FALSE(expected.empty());
}

TEST(ParameterSchema, MacroAmountsBeyondTheTableAreIgnored) {
  const std::vector<double> values = OVLValuesFromParameters(parametersFor("Living Room TV"));
  const auto withAmounts = [&](std::vector<double> amounts) {
    return OVLParameterSchema::applyMacros(amounts, values);
  };
  std::vector<double> thirty(30, 0.0);
  // Entry 2 makes a macro act in both lists. Entry 29 is present in the longer list alone, and
  // equal results show that it has no effect.
  thirty[2] = 0.5;
  thirty[29] = 1.0;
  std::vector<double> twentyNine(thirty.begin(), thirty.end() - 1);
  EXPECT_EQ(withAmounts(thirty), withAmounts(twentyNine));

  // The amounts not set here are zero, so a list of three must act like a full one padded with
  // zeros.
  MacroAmounts three{};
  three[0] = 0.3f;
  three[1] = -0.2f;
  three[2] = 0.9f;
  EXPECT_EQ(withAmounts({0.3, -0.2, 0.9}),
            OVLValuesFromParameters(applyMacros(OVLParametersFromValues(values), three)));
}

TEST(ParameterSchema, LookJsonErrorsCarryTheDomain) {
  Error error;
  EXPECT_FALSE(OVLParameterSchema::valuesFromJson("not json", &error));
  CRTParameters scratch;
  // The text must be the one the model's own parser gives; the facade adds the domain and the
  // code.
  EXPECT_EQ(error.message, fromJson("not json", scratch).message);
  EXPECT_EQ(error.domain, ORVELUNE_BUNDLE_ID);
  EXPECT_EQ(error.code, 1);
  // The error output may be left out. "[]" is valid JSON but not an object, and is refused as
  // well.
  EXPECT_FALSE(OVLParameterSchema::valuesFromJson("[]"));

  // Keys left out of the document keep their default values, so only exposure differs.
  const auto partial = OVLParameterSchema::valuesFromJson(R"({"schema":1,"exposure":1.5})");
  ASSERT_TRUE(partial);
  std::vector<double> expected = OVLValuesFromParameters(CRTParameters{});
  expected[index(ParamId::exposure)] = 1.5;
  EXPECT_EQ(*partial, expected);
  EXPECT_EQ(OVLParameterSchema::jsonFromValues(expected), toJson(OVLParametersFromValues(expected)));
}

TEST(ParameterSchema, RandomLooksRepeat) {
  EXPECT_EQ(OVLParameterSchema::surpriseValues(5), OVLParameterSchema::surpriseValues(5));
  const std::vector<double> base = OVLValuesFromParameters(parametersFor("Living Room TV"));
  // Mutating an array must equal converting it to a look, mutating that with the same arguments
  // and converting it back.
  EXPECT_EQ(OVLParameterSchema::mutateValues(base, 3, 0.5f),
            OVLValuesFromParameters(mutateLook(OVLParametersFromValues(base), 3, 0.5f)));
}

}  // namespace
}  // namespace orvelune
