// The built bundle in a host that takes only what the API makes mandatory:
// both effects are described in every context they declare, make an
// instance, take a user's edits, render a few frames of a made picture at
// 8-bit and float and are destroyed, also when the host lacks core parameter
// types as well or refuses most parameter values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "minimal_host.h"

namespace orvelune::ofx {
namespace {

using minimal::Host;
using minimal::Image;
using minimal::Instance;

constexpr int kWidth = 48, kHeight = 32;

// Ramps and a checkerboard that move with the time, so that each frame
// differs from the last.
std::shared_ptr<Image> madePicture(const std::string& depth, double time) {
  auto image = std::make_shared<Image>(kWidth, kHeight, depth);
  const int shift = static_cast<int>(time) * 3;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      image->put(x, y, 0, static_cast<float>((x + shift) % kWidth) / kWidth);
      image->put(x, y, 1, static_cast<float>(y) / kHeight);
      image->put(x, y, 2, (((x + shift) / 6 + y / 6) % 2) ? 0.85f : 0.15f);
      image->put(x, y, 3, 1.0f);
    }
  }
  return image;
}

float brightest(const Image& image) {
  float most = 0.0f;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      for (int c = 0; c < 3; ++c) most = std::max(most, image.at(x, y, c));
    }
  }
  return most;
}

float largestDifference(const Image& a, const Image& b) {
  float largest = 0.0f;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(a.at(x, y, c) - b.at(x, y, c)));
    }
  }
  return largest;
}

struct Lacking {
  const char* name;
  std::set<std::string> types;  // core types the host lacks besides the optional ones
  minimal::ValueRefusals values = {};
};

// A user's edit of each kind of parameter the effect has, and of a button:
// name and value, or none for the value the host holds already.
using Edit = std::pair<const char*, std::optional<minimal::Value>>;
const std::map<std::string, std::vector<Edit>> kEdits = {
    {"studio.quillfen.orvelune.crt",
     {{"orvelunePreset", std::nullopt},
      {"orveluneNextLook", 0},
      {"exposure", 0.25},
      {"maskType", 1},
      {"damperWires", 1}}},
    {"studio.quillfen.orvelune.halden",
     {{"haldenLookMenu", std::nullopt},
      {"haldenVariation", 2},
      {"haldenAmount", 0.9},
      {"haldenCustomFilming", 1},
      {"haldenResetKnobs", 0}}},
};

// The user opens the effect's controls and makes each edit.
void edit(minimal::Plugin& plugin, Instance& instance) {
  ASSERT_EQ(plugin.call(kOfxActionBeginInstanceEdit, instance.effect().handle()), kOfxStatOK);
  for (const auto& [name, value] : kEdits.at(plugin.identifier())) {
    const minimal::Param* param = instance.effect().param(name);
    // A button or group left out by a host that lacks them.
    if (!param) continue;
    EXPECT_EQ(instance.userSet(name, value.value_or(param->value)), kOfxStatOK) << name;
  }
  ASSERT_EQ(plugin.call(kOfxActionEndInstanceEdit, instance.effect().handle()), kOfxStatOK);
}

// One host for every case, with the bundle loaded once: each case describes
// the effects again in a host that lacks other types.
class MinimalHost : public ::testing::TestWithParam<Lacking> {
 protected:
  static void SetUpTestSuite() {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    ::setenv("XDG_CACHE_HOME", (std::filesystem::path(root && *root ? root : "/tmp") / "ofx-cache").c_str(), 1);
    host = new Host;
    std::string error;
    ASSERT_TRUE(host->open(ORVELUNE_OFX_BUNDLE, error)) << error;
    ASSERT_EQ(host->pluginCount(), 2);
    for (int n = 0; n < host->pluginCount(); ++n) ASSERT_EQ(host->plugin(n).load(), kOfxStatOK);
  }
  static void TearDownTestSuite() {
    for (int n = 0; n < host->pluginCount(); ++n) EXPECT_EQ(host->plugin(n).unload(), kOfxStatOK);
    EXPECT_EQ(host->imagesOut, 0);
    delete host;
    host = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(host && host->pluginCount() == 2);
    host->lack(GetParam().types);
    host->refuseValues(GetParam().values);
    host->refused.clear();
    host->unknownParams.clear();
    host->refusedValues.clear();
  }

  static Host* host;
};

Host* MinimalHost::host = nullptr;

TEST_P(MinimalHost, BothEffectsDescribeInstanceAndRender) {
  EXPECT_STREQ(host->plugin(0).identifier(), "studio.quillfen.orvelune.crt");
  EXPECT_STREQ(host->plugin(1).identifier(), "studio.quillfen.orvelune.halden");
  for (int n = 0; n < host->pluginCount(); ++n) {
    minimal::Plugin& plugin = host->plugin(n);
    SCOPED_TRACE(plugin.identifier());
    ASSERT_EQ(plugin.describe(), kOfxStatOK);
    const std::vector<std::string> contexts = plugin.descriptor().properties.strings(kOfxImageEffectPropSupportedContexts);
    ASSERT_FALSE(contexts.empty());
    for (const std::string& context : contexts) {
      SCOPED_TRACE(context);
      ASSERT_EQ(plugin.describeInContext(context), kOfxStatOK);
      Instance instance(plugin, *plugin.contextDescriptor(context), context);
      ASSERT_EQ(instance.create(), kOfxStatOK);
      edit(plugin, instance);
      for (const char* depth : {kOfxBitDepthByte, kOfxBitDepthFloat}) {
        instance.connect("Source", [depth](double time) { return madePicture(depth, time); });
        for (double time : {0.0, 1.0, 2.0}) {
          SCOPED_TRACE(std::string(depth) + " at " + std::to_string(time));
          Image output(kWidth, kHeight, depth);
          ASSERT_EQ(instance.render(time, output), kOfxStatOK);
          EXPECT_GT(brightest(output), 0.05f);
          EXPECT_GT(largestDifference(output, *madePicture(depth, time)), 0.02f);
        }
      }
      EXPECT_EQ(instance.destroy(), kOfxStatOK);
    }
  }
  EXPECT_EQ(host->imagesOut, 0);
  EXPECT_EQ(host->unknownParams, std::vector<std::string>{});
  // The host did refuse: what the effects got through was the mandatory set.
  EXPECT_EQ(host->refused.count(kOfxImageEffectPropTemporalClipAccess), 1u);
  EXPECT_EQ(host->refused.count(kOfxParamTypePage), 1u);
  for (const std::string& type : GetParam().types) EXPECT_EQ(host->refused.count(type), 1u) << type;
  // And the effects did ask for the values it refuses.
  for (const std::string& type : GetParam().values.gets) {
    EXPECT_EQ(host->refusedValues.count("get " + type), 1u) << type;
  }
  if (GetParam().values.sets) {
    EXPECT_EQ(host->refusedValues.count("set " + std::string(kOfxParamTypeDouble)), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, MinimalHost,
                         ::testing::Values(Lacking{"OnlyTheMandatory", {}},
                                           Lacking{"NoStrings", {kOfxParamTypeString}},
                                           Lacking{"NoButtonsOrGroups", {kOfxParamTypePushButton, kOfxParamTypeGroup}},
                                           Lacking{"RefusingValues", {}, minimal::doublesAndBooleansOnly()}),
                         [](const ::testing::TestParamInfo<Lacking>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelune::ofx
