// One effect of the bundle: what it tells the host when loaded, described
// and asked for an instance. The bundle's entry points dispatch the host's
// actions to the factories of effectFactories().
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>

#include "effect.h"
#include "refusals.h"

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

  // What the host refused this effect; each refusal is logged once.
  Refusals& refusals() { return refusals_; }
  // The parameters the host left out when it last described the effect in
  // `context`.
  std::set<std::string, std::less<>> absentParams(Context context) const;
  void setAbsentParams(Context context, std::set<std::string, std::less<>> names);

 private:
  std::string identifier_;
  unsigned major_;
  unsigned minor_;
  Refusals refusals_;
  mutable std::mutex absentLock_;
  std::map<Context, std::set<std::string, std::less<>>> absent_;
};

// The bundle's effects, in the order the host lists them; made on the first
// call, once for the life of the process.
std::span<EffectFactory* const> effectFactories();

// The factory whose action runs on this thread; none outside an action.
EffectFactory* actingFactory();

// Answers one action of the host for `factory`.
OfxStatus dispatch(EffectFactory& factory, const char* action, const void* handle, OfxPropertySetHandle inArgs,
                   OfxPropertySetHandle outArgs);

}  // namespace orvelune::ofx
