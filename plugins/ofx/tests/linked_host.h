// The test host driving the effects linked into this test binary.
#pragma once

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

}  // namespace orvelune::ofx::testing
