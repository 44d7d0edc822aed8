#include "factories.h"

#include <array>

#include "halden_effect.h"
#include "halden_page.h"
#include "orvelune/log.h"
#include "orvelune_effect.h"
#include "parameter_page.h"
#include "toolkit_ui.h"

namespace orvelune::ofx {

namespace {

constexpr unsigned kMajor = 0;
constexpr unsigned kMinor = 102;

// The label is what the host lists the effect by; the short and long forms
// are extras a host may not keep.
void labels(PropertySet& props, std::string_view label) {
  props.setString(kOfxPropLabel, label);
  props.trySetString(kOfxPropShortLabel, label);
  props.trySetString(kOfxPropLongLabel, label);
}

// What both effects declare besides their labels, description and contexts.
// Only the pixel depths are essential; a host that does not know one of the
// others describes the effect without it.
void describeCapabilities(PropertySet& props) {
  props.trySetString(kOfxImageEffectPluginPropGrouping, "Quillfen");
  // Float pictures render in place; 8- and 16-bit ones through a float copy.
  props.setStrings(kOfxImageEffectPropSupportedPixelDepths, {kOfxBitDepthFloat, kOfxBitDepthShort, kOfxBitDepthByte});
  props.trySetInt(kOfxImageEffectPluginPropSingleInstance, 0);
  props.trySetInt(kOfxImageEffectPluginPropHostFrameThreading, 0);
  props.trySetInt(kOfxImageEffectPropSupportsMultiResolution, 0);
  props.trySetInt(kOfxImageEffectPropSupportsTiles, 0);
  props.trySetInt(kOfxImageEffectPropTemporalClipAccess, 1);
  props.trySetInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, 0);
  props.trySetInt(kOfxImageEffectPropSupportsMultipleClipPARs, 0);
  props.trySetString(kOfxImageEffectPluginRenderThreadSafety, kOfxImageEffectRenderInstanceSafe);
  props.trySetInt(kOfxImageEffectInstancePropSequentialRender, 2);
  // The engine runs on its own Vulkan device from host memory: no GPU
  // route of the host's is taken.
  props.trySetString(kOfxImageEffectPropMetalRenderSupported, "false");
  props.trySetString(kOfxImageEffectPropOpenCLRenderSupported, "false");
  props.trySetString(kOfxImageEffectPropNoSpatialAwareness, "false");
}

void defineSource(EffectDescriptor& effect) {
  effect.defineClip("Source").components(kOfxImageComponentRGBA).temporalAccess(true).tiles(false).mask(false);
}

void defineOutput(EffectDescriptor& effect) {
  effect.defineClip("Output").components(kOfxImageComponentRGBA).tiles(false);
}

}  // namespace

void RenderingFactory::load() {
  log::write(log::Level::Info, "ofx", "plugin loaded (%s)", identifier().c_str());
  installToolkitUi();
}

void RenderingFactory::unload() { engineCache_.clear(); }

OrveluneFactory::OrveluneFactory() : RenderingFactory("studio.quillfen.orvelune.crt", kMajor, kMinor) {}

void OrveluneFactory::describe(EffectDescriptor& effect) {
  PropertySet& props = effect.properties();
  labels(props, "ORVELUNE");
  props.trySetString(kOfxPropPluginDescription,
                     "Physically based CRT emulation: tape, analog signal, bent processor, sync, beam, mask, glass.");
  props.setStrings(kOfxImageEffectPropSupportedContexts, {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral});
  describeCapabilities(props);
}

void OrveluneFactory::describeInContext(EffectDescriptor& effect, Context context) {
  defineSource(effect);
  if (context == Context::General) {
    effect.defineClip("Fill").components(kOfxImageComponentRGBA).tiles(false).optional(true).mask(false);
    effect.defineClip("Focus Mask")
        .labels("Focus Mask")
        .components(kOfxImageComponentAlpha)
        .tiles(false)
        .optional(true)
        .mask(true);
  }
  defineOutput(effect);
  describeParameters(effect);
}

std::unique_ptr<ImageEffect> OrveluneFactory::createInstance(OfxImageEffectHandle handle, Context) {
  return std::make_unique<OrveluneEffect>(handle, engineCache());
}

HaldenFactory::HaldenFactory() : RenderingFactory("studio.quillfen.orvelune.halden", kMajor, kMinor) {}

void HaldenFactory::describe(EffectDescriptor& effect) {
  PropertySet& props = effect.properties();
  labels(props, "ORVELUNE TOVI");
  props.trySetString(kOfxPropPluginDescription,
                     "CRT, tape and glitch looks in a few controls: pick a look, try its variations, turn its knobs "
                     "and bend a circuit.");
  props.setStrings(kOfxImageEffectPropSupportedContexts, {kOfxImageEffectContextFilter});
  describeCapabilities(props);
}

void HaldenFactory::describeInContext(EffectDescriptor& effect, Context) {
  defineSource(effect);
  defineOutput(effect);
  describeHaldenParameters(effect);
}

std::unique_ptr<ImageEffect> HaldenFactory::createInstance(OfxImageEffectHandle handle, Context) {
  return std::make_unique<HaldenEffect>(handle, engineCache());
}

OrveluneFactory& orveluneFactory() {
  static OrveluneFactory factory;
  return factory;
}

HaldenFactory& haldenFactory() {
  static HaldenFactory factory;
  return factory;
}

std::span<EffectFactory* const> effectFactories() {
  // The full effect first, so that hosts list it first.
  static const std::array<EffectFactory*, 2> factories = [] {
    EffectFactory* full = &orveluneFactory();
    EffectFactory* tovi = &haldenFactory();
    return std::array<EffectFactory*, 2>{full, tovi};
  }();
  return factories;
}

}  // namespace orvelune::ofx
