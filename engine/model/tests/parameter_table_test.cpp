/*
 * Pins the parameter table, whose row positions double as parameter ids, and the lookups built on
 * it. The first test walks all rows for rules that each must keep; the others check key lookup,
 * choice lists, the layout of the modulator rows and the trigger times. Adding, removing or moving
 * a parameter means updating the counts and ids here together.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "orvelune/parameters.h"

namespace orvelune {
namespace {

TEST(ParameterTable, RowsAndKinds) {
  const auto rows = parameterDescriptors();
  // The sum of the four kinds counted below: 53 + 528 + 124 + 4.
  ASSERT_EQ(rows.size(), 709u);
  std::map<ParamType, int> kinds;
  std::set<std::string_view> keys;
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    const ParamDescriptor& row = rows[i];
    SCOPED_TRACE(std::string(row.key));
    // An id is used as an index into the table, so a row out of place would describe another
    // parameter.
    EXPECT_EQ(index(row.id), i);
    EXPECT_TRUE(keys.insert(row.key).second);
    EXPECT_LE(row.key.size(), 28u);
    EXPECT_LE(row.label.size(), 19u);
    EXPECT_FALSE(row.label.empty());
    EXPECT_FALSE(row.hint.empty());
    EXPECT_LE(row.minimum, row.defaultValue);
    EXPECT_LE(row.defaultValue, row.maximum);
    if (row.type == ParamType::Choice) {
      const auto options = choiceOptions(row.id);
      // A choice is stored as its option index, so the maximum is the last index. The size is
      // converted before subtracting, so an empty list gives -1 instead of wrapping to a huge
      // number.
      EXPECT_EQ(row.maximum, static_cast<double>(options.size()) - 1);
      for (std::string_view option : options) EXPECT_FALSE(option.empty());
    }
    ++kinds[row.type];
  }
  EXPECT_EQ(kinds[ParamType::Toggle], 53);
  EXPECT_EQ(kinds[ParamType::Number], 528);
  EXPECT_EQ(kinds[ParamType::Choice], 124);
  EXPECT_EQ(kinds[ParamType::TriggerTime], 4);
  EXPECT_EQ(rows.front().key, "enabled");
  EXPECT_EQ(rows.front().type, ParamType::Toggle);
  EXPECT_EQ(rows.front().defaultValue, 1.0);
  EXPECT_EQ(rows.back().key, "bandPosition");
}

TEST(ParameterTable, FindParamIsExact) {
  EXPECT_EQ(findParam("lookAmount"), ParamId::lookAmount);
  EXPECT_EQ(index(*findParam("lookAmount")), 2u);
  // Wrong case, a trailing space and a shortened key must all miss: nothing is trimmed, folded or
  // matched by prefix.
  for (std::string_view missing : {"LookAmount", "schema", "", "lookAmount ", "lookAmoun"}) {
    EXPECT_FALSE(findParam(missing).has_value()) << missing;
  }
}

TEST(ParameterTable, ChoiceOptions) {
  EXPECT_EQ(choiceOptions(ParamId::colorStandard), (std::vector<std::string_view>{"NTSC", "PAL"}));
  const auto cameras = choiceOptions(ParamId::footageCamera);
  ASSERT_EQ(cameras.size(), 11u);
  EXPECT_EQ(cameras.front(), "Original");
  // A parameter that is not a choice gives an empty list.
  EXPECT_TRUE(choiceOptions(ParamId::intensity).empty());
  EXPECT_EQ(choiceOptions(ParamId::phosphors).size(), 8u);
  EXPECT_EQ(choiceOptions(ParamId::keyMode).size(), 9u);
}

TEST(ParameterTable, ModulatorRowsFollowTheirStrides) {
  // The rows lie in blocks, each with its own stride per modulator. Seven modulators on from
  // `mod1Target` is 244 + 7 * 6 = 286. The thirteen settings from AudioMode to Phase end at 404 +
  // 8 * 13 - 1 = 507, and Enabled takes one row per modulator, 570 to 577.
  struct Case {
    std::string_view key;
    std::uint32_t id;
  } cases[] = {
      {"mod1Target", 244}, {"mod8Target", 286}, {"mod8Gate", 323},
      {"mod1AudioMode", 404}, {"mod8Phase", 507}, {"mod1Enabled", 570}, {"mod8Enabled", 577},
  };
  for (const Case& c : cases) {
    auto id = findParam(c.key);
    ASSERT_TRUE(id.has_value()) << c.key;
    EXPECT_EQ(index(*id), c.id) << c.key;
  }
  EXPECT_EQ(descriptor(ParamId::mod3Rate).label, "M3 Hz");
  EXPECT_EQ(descriptor(ParamId::mod1Division).defaultValue, 3.0);
  EXPECT_EQ(descriptor(ParamId::mod5Depth).hint.find("modulator 5") != std::string_view::npos, true);
  int modulationRows = 0;
  for (const ParamDescriptor& row : parameterDescriptors()) modulationRows += row.group == "Modulation";
  // 8 modulators with 24 settings each.
  EXPECT_EQ(modulationRows, 192);
}

TEST(ParameterTable, TargetOptionsNameEveryDestination) {
  for (ParamId target : {ParamId::mod1Target, ParamId::mod8Target}) {
    const auto options = choiceOptions(target);
    // Same length and order as the destination list with its "off" entry, so an option's index is
    // the destination number. Checking the first and last modulator shows that they share the
    // options.
    ASSERT_EQ(options.size(), 529u);
    EXPECT_EQ(options[0], "Off");
    EXPECT_EQ(options[1], "Bent: Drive");
    EXPECT_EQ(options[66], "Feedback: Off X");
    EXPECT_EQ(options[122], "Orvelune: Persist");
    EXPECT_EQ(options[447], "Feedback: Flow");
    EXPECT_EQ(options[528], "Camera: Band Position");
  }
}

TEST(ParameterTable, TriggerTimes) {
  struct Case {
    ParamId id;
    // The upper limit differs for one of the four, so it is given per row. The lower limit and the
    // default are -1 for all.
    double maximum;
  } cases[] = {{ParamId::syncKickAt, 1e6}, {ParamId::powerOffAt, 1e6},
               {ParamId::degaussAt, 1e6}, {ParamId::feedbackResetAt, 36000}};
  for (const Case& c : cases) {
    const ParamDescriptor& row = descriptor(c.id);
    EXPECT_EQ(row.type, ParamType::TriggerTime) << row.key;
    EXPECT_EQ(row.minimum, -1.0);
    EXPECT_EQ(row.defaultValue, -1.0);
    EXPECT_EQ(row.maximum, c.maximum);
  }
}

}  // namespace
}  // namespace orvelune
