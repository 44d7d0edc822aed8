// The test host driving the effects linked into this test binary.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "orvelune/plugin/plugin_ui.h"
#include "support/effect.h"
#include "test_host.h"

extern "C" {
int OfxGetNumberOfPlugins(void);
OfxPlugin* OfxGetPlugin(int nth);
OfxStatus OfxSetHost(const OfxHost* host);
}

namespace orvelune::ofx::testing {

// A host with both effects loaded and described in the contexts they offer.
class LinkedHost : public Host {
 public:
  LinkedHost() {
    use(OfxGetNumberOfPlugins, OfxGetPlugin, OfxSetHost);
    for (int i = 0; i < effectCount(); ++i) {
      effect(i).load();
      effect(i).describe();
      for (const std::string& context : effect(i).descriptor().strings(kOfxImageEffectPropSupportedContexts)) {
        effect(i).describeInContext(context.c_str());
      }
    }
  }
  ~LinkedHost() {
    for (int i = 0; i < effectCount(); ++i) effect(i).unload();
  }

  Effect& full() { return effect(0); }
  Effect& tovi() { return effect(1); }
};

// The effect object behind an instance of the linked bundle.
template <class E>
E& effectOf(Instance& instance) {
  auto* effect = static_cast<ImageEffect*>(instance.data().getPointer(kOfxPropInstanceData));
  return dynamic_cast<E&>(*effect);
}

// One instance of effect `E` (number `effect` of the bundle) in the filter
// context, with a scripted interface for its dialogs while it lives.
template <class E, int effect>
class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = plugin::setPluginUi(&ui);
    description = host.effect(effect).contextDescriptor(kOfxImageEffectContextFilter);
    instance = std::make_unique<Instance>(host.effect(effect), *description, kOfxImageEffectContextFilter);
    ASSERT_EQ(instance->create(), kOfxStatOK);
  }
  void TearDown() override {
    if (instance) {
      EXPECT_EQ(instance->destroy(), kOfxStatOK);
    }
    plugin::setPluginUi(previous_);
  }

  E& effectObject() { return effectOf<E>(*instance); }
  ParamData& param(const std::string& name) { return *instance->data().param(name); }

  LinkedHost host;
  plugin::ScriptedUi ui;
  EffectData* description = nullptr;
  std::unique_ptr<Instance> instance;

 private:
  plugin::PluginUi* previous_ = nullptr;
};

}  // namespace orvelune::ofx::testing
