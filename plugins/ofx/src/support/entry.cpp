// The bundle's exported entry points.
#include <array>

#include "factory.h"
#include "host.h"

namespace orvelune::ofx {
namespace {

constexpr int kMaxEffects = 2;

// The host calls an entry point without saying which effect it means, so the index is baked in as
// N: each instantiation is a separate function address that picks its own factory.
template <int N>
OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                    OfxPropertySetHandle outArgs) {
  const auto factories = effectFactories();
  if (N >= static_cast<int>(factories.size())) return kOfxStatErrBadIndex;
  return dispatch(*factories[N], action, handle, inArgs, outArgs);
}

void setHostOfPlugin(OfxHost* host) { setHost(host); }

OfxPlugin* plugin(int n) {
  // Filled once, on the first call, so the pointers handed to the host stay valid. The identifier
  // pointers refer to strings inside the factories, which live as long as the process.
  static std::array<OfxPlugin, kMaxEffects> plugins = [] {
    std::array<OfxPlugin, kMaxEffects> table{};
    OfxPluginEntryPoint* entries[kMaxEffects] = {&mainEntry<0>, &mainEntry<1>};
    const auto factories = effectFactories();
    for (std::size_t i = 0; i < factories.size() && i < table.size(); ++i) {
      table[i] = {kOfxImageEffectPluginApi,
                  kOfxImageEffectPluginApiVersion,
                  factories[i]->identifier().c_str(),
                  factories[i]->majorVersion(),
                  factories[i]->minorVersion(),
                  &setHostOfPlugin,
                  entries[i]};
    }
    return table;
  }();
  // Slots beyond the real effects stay zeroed and are not given out: with one factory, count is 1,
  // so n = 0 gives the first entry and n = 1 gives null.
  const int count = static_cast<int>(std::min<std::size_t>(effectFactories().size(), plugins.size()));
  return n >= 0 && n < count ? &plugins[static_cast<std::size_t>(n)] : nullptr;
}

}  // namespace
}  // namespace orvelune::ofx

extern "C" {

__attribute__((visibility("default"))) int OfxGetNumberOfPlugins(void) {
  // The 2 equals kMaxEffects; it, the entries array and this limit have to change together.
  return static_cast<int>(std::min<std::size_t>(orvelune::ofx::effectFactories().size(), 2));
}

__attribute__((visibility("default"))) OfxPlugin* OfxGetPlugin(int nth) { return orvelune::ofx::plugin(nth); }

__attribute__((visibility("default"))) OfxStatus OfxSetHost(const OfxHost* host) {
  orvelune::ofx::setHost(host);
  return kOfxStatOK;
}

}
