// One effect of the bundle: what it tells the host when loaded, described
// and asked for an instance. The bundle's entry points dispatch the host's
// actions to the factories of effectFactories().
#pragma once

#include <memory>
#include <span>
#include <string>

#include "effect.h"

namespace orvelune::ofx {

class EffectFactory {
 public:
  EffectFactory(std::string identifier, unsigned major, unsigned minor)
      : identifier_(std::move(identifier)), major_(major), minor_(minor) {}
  virtual ~EffectFactory() = default;
  EffectFactory(const EffectFactory&) = delete;
  EffectFactory& operator=(const EffectFactory&) = delete;

  const std::string& identifier() const { return identifier_; }
  unsigned majorVersion() const { return major_; }
  unsigned minorVersion() const { return minor_; }

  virtual void load() {}
  virtual void unload() {}
  virtual void describe(EffectDescriptor& effect) = 0;
  virtual void describeInContext(EffectDescriptor& effect, Context context) = 0;
  virtual std::unique_ptr<ImageEffect> createInstance(OfxImageEffectHandle handle, Context context) = 0;

 private:
  std::string identifier_;
  unsigned major_;
  unsigned minor_;
};

// The bundle's effects, in the order the host lists them; made on the first
// call, once for the life of the process.
std::span<EffectFactory* const> effectFactories();

// Answers one action of the host for `factory`.
OfxStatus dispatch(EffectFactory& factory, const char* action, const void* handle, OfxPropertySetHandle inArgs,
                   OfxPropertySetHandle outArgs);

}  // namespace orvelune::ofx
