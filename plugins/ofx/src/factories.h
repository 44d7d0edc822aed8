// The bundle's two effects: the full effect, which shows every look
// parameter, and the compact Tovi effect with the Halden controls. Each keeps
// its own engines.
#pragma once

#include "engine_cache.h"
#include "support/factory.h"

namespace orvelune::ofx {

// What both effects do alike when loaded and unloaded.
class RenderingFactory : public EffectFactory {
 public:
  using EffectFactory::EffectFactory;
  void load() override;
  // Every engine and remembered failure goes; the next render starts afresh.
  void unload() override;
  EngineCache& engineCache() { return engineCache_; }

 private:
  EngineCache engineCache_;
};

class OrveluneFactory : public RenderingFactory {
 public:
  OrveluneFactory();
  void describe(EffectDescriptor& effect) override;
  void describeInContext(EffectDescriptor& effect, Context context) override;
  std::unique_ptr<ImageEffect> createInstance(OfxImageEffectHandle handle, Context context) override;
};

class HaldenFactory : public RenderingFactory {
 public:
  HaldenFactory();
  void describe(EffectDescriptor& effect) override;
  void describeInContext(EffectDescriptor& effect, Context context) override;
  std::unique_ptr<ImageEffect> createInstance(OfxImageEffectHandle handle, Context context) override;
};

OrveluneFactory& orveluneFactory();
HaldenFactory& haldenFactory();

}  // namespace orvelune::ofx
