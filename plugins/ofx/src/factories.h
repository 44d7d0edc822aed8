// The bundle's two effects: the full effect, which shows every look
// parameter, and the compact Tovi effect with the Halden controls. Each keeps
// its own engines.
#pragma once

#include "engine_cache.h"
#include "support/factory.h"

namespace orvelune::ofx {

class OrveluneFactory : public EffectFactory {
 public:
  OrveluneFactory();
  void load() override;
  void unload() override;
  void describe(EffectDescriptor& effect) override;
  void describeInContext(EffectDescriptor& effect, Context context) override;
  std::unique_ptr<ImageEffect> createInstance(OfxImageEffectHandle handle, Context context) override;
  EngineCache& engineCache() { return engineCache_; }

 private:
  EngineCache engineCache_;
};

class HaldenFactory : public EffectFactory {
 public:
  HaldenFactory();
  void load() override;
  void unload() override;
  void describe(EffectDescriptor& effect) override;
  void describeInContext(EffectDescriptor& effect, Context context) override;
  std::unique_ptr<ImageEffect> createInstance(OfxImageEffectHandle handle, Context context) override;
  EngineCache& engineCache() { return engineCache_; }

 private:
  EngineCache engineCache_;
};

OrveluneFactory& orveluneFactory();
HaldenFactory& haldenFactory();

}  // namespace orvelune::ofx
