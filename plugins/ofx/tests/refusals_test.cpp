// Hosts that refuse what the API leaves optional: the effects are still
// described, without what was refused; an instance takes only parameters
// that were defined and works without the rest; the log names each refusal
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "linked_host.h"
#include "minimal_host.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/halden.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/testing/log_capture.h"
#include "rendering_effect.h"
#include "support/refusals.h"

namespace orvelune::ofx {
namespace {

using testing::LinkedHost;

TEST(OfxRefusals, LongListsAreSplitIntoLinesThatTheLogKeepsWhole) {
  struct Case {
    std::vector<std::string> names;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, 20, {}},
      {{"A", "B"}, 20, {"x: A, B"}},
      {{"Alpha", "Beta", "Gamma"}, 14, {"x: Alpha, Beta", "x: Gamma"}},
      // A name longer than a line still gets a line of its own.
      {{"Longer than the width", "B"}, 8, {"x: Longer than the width", "x: B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(refusalLines("x: ", c.names, c.width), c.lines);
}

// A property refused by the host: describing fails only for what the API
// makes mandatory.
TEST(OfxRefusals, OnlyMandatoryPropertiesFailTheDescription) {
  struct Case {
    const char* property;
    OfxStatus describe;
    OfxStatus inContext;
  } cases[] = {
      {kOfxImageEffectPropTemporalClipAccess, kOfxStatOK, kOfxStatOK},
      {kOfxImageEffectPluginRenderThreadSafety, kOfxStatOK, kOfxStatOK},
      {kOfxPropLongLabel, kOfxStatOK, kOfxStatOK},
      {kOfxParamPropStringMode, kOfxStatOK, kOfxStatOK},
      {kOfxParamPropParent, kOfxStatOK, kOfxStatOK},
      {kOfxParamPropPageChild, kOfxStatOK, kOfxStatOK},
      {kOfxImageClipPropOptional, kOfxStatOK, kOfxStatOK},
      {kOfxImageEffectPropSupportedPixelDepths, kOfxStatErrUnknown, kOfxStatOK},
      {kOfxImageEffectPropSupportedComponents, kOfxStatOK, kOfxStatErrUnknown},
      {kOfxParamPropChoiceOption, kOfxStatOK, kOfxStatErrUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    LinkedHost host;
    host.unknownProperties.insert(c.property);
    for (int i = 0; i < host.effectCount(); ++i) {
      EXPECT_EQ(host.effect(i).describe(), c.describe);
      EXPECT_EQ(host.effect(i).describeInContext(kOfxImageEffectContextFilter), c.inContext);
    }
  }
}

std::set<std::string> paramNames(const testing::EffectData& effect) {
  std::set<std::string> names;
  for (const auto& p : effect.params) names.insert(p->name);
  return names;
}

std::set<std::string> paramNames(const minimal::Effect& effect) {
  std::set<std::string> names;
  for (const auto& p : effect.params) names.insert(p->name);
  return names;
}

// The linked effects in the minimal host lacking `types`, loaded and
// described in every context.
class MinimalLinkedHost : public minimal::Host {
 public:
  explicit MinimalLinkedHost(std::set<std::string> types = {}) : minimal::Host(std::move(types)) {
    use(OfxGetNumberOfPlugins, OfxGetPlugin, OfxSetHost);
    for (int i = 0; i < pluginCount(); ++i) {
      EXPECT_EQ(plugin(i).load(), kOfxStatOK);
      EXPECT_EQ(plugin(i).describe(), kOfxStatOK);
      for (const std::string& context : plugin(i).descriptor().properties.strings(kOfxImageEffectPropSupportedContexts)) {
        EXPECT_EQ(plugin(i).describeInContext(context), kOfxStatOK);
      }
    }
  }
  ~MinimalLinkedHost() {
    for (int i = 0; i < pluginCount(); ++i) plugin(i).unload();
  }
};

RenderingEffect& effectOf(minimal::Instance& instance) {
  auto* effect = static_cast<ImageEffect*>(std::get<void*>(instance.effect().properties.values.at(kOfxPropInstanceData)[0]));
  return dynamic_cast<RenderingEffect&>(*effect);
}

// The names the log gave as refused by the host for the effect `id`, in
// the order it gave them.
std::vector<std::string> refusedNames(orvelune::testing::LogCapture& log, const std::string& id) {
  std::vector<std::string> named;
  const std::string prefix = "2 ofx: host refused for " + id + ": ";
  for (const std::string& line : log.lines()) {
    if (!line.starts_with(prefix)) continue;
    for (std::size_t at = prefix.size(); at < line.size();) {
      const std::size_t end = std::min(line.find(", ", at), line.size());
      named.push_back(line.substr(at, end - at));
      at = end + 2;
    }
  }
  return named;
}

TEST(OfxRefusals, RefusedPropertiesLeaveEveryParameterDefinedAndArePutOnce) {
  std::map<std::string, std::set<std::string>> full;
  {
    LinkedHost host;
    for (int i = 0; i < 2; ++i) {
      full[host.effect(i).plugin()->pluginIdentifier] =
          paramNames(*host.effect(i).contextDescriptor(kOfxImageEffectContextFilter));
    }
  }
  orvelune::testing::LogCapture log;
  MinimalLinkedHost host;
  for (int i = 0; i < 2; ++i) {
    const std::string id = host.plugin(i).identifier();
    SCOPED_TRACE(id);
    std::set<std::string> expected = full[id];
    expected.erase("Controls");  // this host has no pages
    EXPECT_EQ(paramNames(*host.plugin(i).contextDescriptor(kOfxImageEffectContextFilter)), expected);

    // Each refusal once, however many parameters met it, and nothing new
    // when the host asks again.
    const std::vector<std::string> named = refusedNames(log, id);
    std::vector<std::string> sorted = named;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (const char* name : {kOfxImageEffectPropTemporalClipAccess, kOfxParamPropHint, kOfxParamPropSecret,
                             kOfxParamTypePage, kOfxImageClipPropIsMask}) {
      EXPECT_EQ(std::count(named.begin(), named.end(), name), 1) << name;
    }
    const std::size_t lines = log.lines().size();
    EXPECT_EQ(host.plugin(i).describe(), kOfxStatOK);
    EXPECT_EQ(host.plugin(i).describeInContext(kOfxImageEffectContextFilter), kOfxStatOK);
    EXPECT_EQ(log.lines().size(), lines);
  }
}

TEST(OfxRefusals, WithoutStringParametersTheToviEffectKeepsAPickedLookByItsPlace) {
  MinimalLinkedHost host({kOfxParamTypeString});
  minimal::Plugin& tovi = host.plugin(1);
  const minimal::Effect& description = *tovi.contextDescriptor(kOfxImageEffectContextFilter);
  EXPECT_EQ(description.param("haldenLookName"), nullptr);
  ASSERT_NE(description.param("haldenLook"), nullptr);

  minimal::Instance instance(tovi, description, kOfxImageEffectContextFilter);
  ASSERT_EQ(instance.create(), kOfxStatOK);
  const CRTParameters before = effectOf(instance).valuesAt(0.0);
  // The first built-in look of the menu that is not the one shown now.
  const std::vector<LookEntry>& menu = haldenLookMenu();
  const auto looks = haldenLooks();
  const int current = std::get<int>(instance.effect().param("haldenLook")->value);
  int pick = -1, place = -1;
  for (std::size_t k = 0; k < menu.size() && pick < 0; ++k) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
      if (!menu[k].user && looks[i].name == menu[k].name && static_cast<int>(i) != current) {
        pick = static_cast<int>(k);
        place = static_cast<int>(i);
        break;
      }
    }
  }
  ASSERT_GE(pick, 0);
  ASSERT_EQ(instance.userSet("haldenLookMenu", pick), kOfxStatOK);
  EXPECT_EQ(std::get<int>(instance.effect().param("haldenLook")->value), place);
  EXPECT_EQ(std::get<int>(instance.effect().param("haldenLookMenu")->value), pick);
  const CRTParameters after = effectOf(instance).valuesAt(0.0);
  EXPECT_TRUE(std::any_of(parameterDescriptors().begin(), parameterDescriptors().end(),
                          [&](const ParamDescriptor& d) { return getValue(before, d.id) != getValue(after, d.id); }));
  EXPECT_EQ(instance.destroy(), kOfxStatOK);
}

TEST(OfxRefusals, WithoutStringParametersTheFullEffectStillAppliesLooks) {
  MinimalLinkedHost host({kOfxParamTypeString});
  minimal::Plugin& full = host.plugin(0);
  for (const std::string context : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}) {
    SCOPED_TRACE(context);
    minimal::Instance instance(full, *full.contextDescriptor(context), context);
    ASSERT_EQ(instance.create(), kOfxStatOK);
    const int k = indexOf(lookMenu(), "Clean Slate");
    ASSERT_GE(k, 0);
    ASSERT_EQ(instance.userSet("orvelunePreset", k), kOfxStatOK);
    const CRTParameters applied = effectOf(instance).valuesAt(0.0);
    const CRTParameters& wanted = lookMenu()[static_cast<std::size_t>(k)].parameters;
    for (const ParamDescriptor& d : parameterDescriptors()) {
      EXPECT_NEAR(getValue(applied, d.id), getValue(wanted, d.id), 1e-4) << d.key;
    }
    // The audio file and the look's name have no place to go: the buttons
    // that would set them do nothing.
    for (const char* button : {"orveluneChooseAudio", "orveluneClearAudio", "orveluneSaveLook"}) {
      EXPECT_EQ(instance.userSet(button, 0), kOfxStatOK) << button;
    }
    EXPECT_EQ(instance.destroy(), kOfxStatOK);
  }
}

// A parameter this host lacks, or whose value it will not give, reads as the
// page starts it (a Tovi knob: where the look puts it); one the host forgot
// since it described the effect is not asked for again. Either way the
// instance renders the look it starts with.
TEST(OfxRefusals, AnInstanceWorksWithTheParametersItHas) {
  const auto startingLook = [](minimal::Host& host, int effect, const std::vector<std::string>& forgotten) {
    minimal::Plugin& plugin = host.plugin(effect);
    minimal::Instance instance(plugin, *plugin.contextDescriptor(kOfxImageEffectContextFilter),
                               kOfxImageEffectContextFilter);
    for (const std::string& name : forgotten) {
      std::erase_if(instance.effect().params, [&](const auto& p) { return p->name == name; });
    }
    const OfxStatus created = instance.create();
    EXPECT_EQ(created, kOfxStatOK) << plugin.identifier();
    if (created != kOfxStatOK) return CRTParameters{};
    const CRTParameters look = effectOf(instance).valuesAt(0.0);
    EXPECT_EQ(instance.destroy(), kOfxStatOK);
    return look;
  };
  std::vector<CRTParameters> expected;
  {
    MinimalLinkedHost host;
    for (int i = 0; i < host.pluginCount(); ++i) expected.push_back(startingLook(host, i, {}));
  }

  struct Case {
    const char* name;
    std::set<std::string> types;
    std::vector<std::string> forgotten;
    minimal::ValueRefusals values = {};
  } cases[] = {
      {"no doubles", {kOfxParamTypeDouble}, {}},
      {"no choices or toggles", {kOfxParamTypeChoice, kOfxParamTypeBoolean}, {}},
      {"described in another process",
       {},
       {"orvelunePreset", "scanlines", "haldenLookMenu", "haldenAmount", "haldenKnobs"}},
      {"only doubles and toggles read out", {}, {}, minimal::doublesAndBooleansOnly()},
      {"no value read out",
       {},
       {},
       {{kOfxParamTypeInteger, kOfxParamTypeDouble, kOfxParamTypeBoolean, kOfxParamTypeChoice, kOfxParamTypeString},
        true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MinimalLinkedHost host(c.types);
    host.refuseValues(c.values);
    for (int i = 0; i < host.pluginCount(); ++i) {
      SCOPED_TRACE(host.plugin(i).identifier());
      const CRTParameters look = startingLook(host, i, c.forgotten);
      for (const ParamDescriptor& d : parameterDescriptors()) {
        const double want = getValue(expected[static_cast<std::size_t>(i)], d.id);
        EXPECT_NEAR(getValue(look, d.id), want, 1e-3 * std::max(1.0, std::fabs(want))) << d.key;
      }
      // Only what the host forgot was asked for, and never what it lacks.
      for (const std::string& name : host.unknownParams) {
        EXPECT_NE(std::find(c.forgotten.begin(), c.forgotten.end(), name), c.forgotten.end()) << name;
      }
    }
  }
}

// A host that will not take a value: the user's edits still succeed, and
// the log says once what it refused, however many writes met the refusal and
// however many instances made them.
TEST(OfxRefusals, RefusedWritesAreSaidOnce) {
  const std::map<std::string, std::vector<std::string>> edits = {
      {"studio.quillfen.orvelune.crt", {"orvelunePreset", "orveluneNextLook", "orveluneCleanSlate", "maskType"}},
      {"studio.quillfen.orvelune.halden",
       {"haldenLookMenu", "haldenResetKnobs", "haldenCustomScreen", "haldenMaskType", "haldenAmount"}},
  };
  orvelune::testing::LogCapture log;
  MinimalLinkedHost host;
  host.refuseValues(minimal::doublesAndBooleansOnly());
  for (int i = 0; i < host.pluginCount(); ++i) {
    minimal::Plugin& plugin = host.plugin(i);
    const std::string id = plugin.identifier();
    SCOPED_TRACE(id);
    std::vector<std::string> first;
    for (int round = 0; round < 2; ++round) {
      minimal::Instance instance(plugin, *plugin.contextDescriptor(kOfxImageEffectContextFilter),
                                 kOfxImageEffectContextFilter);
      ASSERT_EQ(instance.create(), kOfxStatOK);
      ASSERT_EQ(plugin.call(kOfxActionBeginInstanceEdit, instance.effect().handle()), kOfxStatOK);
      for (const std::string& name : edits.at(id)) {
        const minimal::Param* param = instance.effect().param(name);
        ASSERT_NE(param, nullptr) << name;
        // A toggle turned on, anything else given the value it holds.
        const minimal::Value value = name.starts_with("haldenCustom") ? minimal::Value(1) : param->value;
        EXPECT_EQ(instance.userSet(name, value), kOfxStatOK) << name;
      }
      EXPECT_EQ(instance.destroy(), kOfxStatOK);
      if (round == 0) first = refusedNames(log, id);
    }
    const std::vector<std::string> named = refusedNames(log, id);
    EXPECT_EQ(named, first) << "the second instance's refusals were said again";
    EXPECT_EQ(std::count(named.begin(), named.end(), "paramSetValue"), 1);
  }
}

}  // namespace
}  // namespace orvelune::ofx
