/*
 * Wraps an effect handle's property set and parameter set for the description phase and for live
 * instances, and makes the suite calls that need the handle itself. A new instance works out its
 * context first and then takes over the absent parameters that the acting factory recorded for it.
 */
#include "effect.h"

#include "factory.h"
#include "host.h"

namespace orvelune::ofx {

const char* contextName(Context context) {
  return context == Context::General ? kOfxImageEffectContextGeneral : kOfxImageEffectContextFilter;
}

namespace {

PropertySet effectProperties(OfxImageEffectHandle handle) {
  OfxPropertySetHandle props = nullptr;
  check(suites().effect->getPropertySet(handle, &props));
  return PropertySet(props);
}

ParamSet effectParams(OfxImageEffectHandle handle) {
  OfxParamSetHandle params = nullptr;
  check(suites().effect->getParamSet(handle, &params));
  return ParamSet(params);
}

}  // namespace

EffectDescriptor::EffectDescriptor(OfxImageEffectHandle handle)
    : handle_(handle), props_(effectProperties(handle)), params_(effectParams(handle)) {}

ClipDefinition EffectDescriptor::defineClip(std::string_view name) {
  // The suite wants a null-terminated string, which a string_view does not promise.
  const std::string text(name);
  OfxPropertySetHandle props = nullptr;
  check(suites().effect->clipDefine(handle_, text.c_str(), &props));
  return ClipDefinition(PropertySet(props));
}

ImageEffect::ImageEffect(OfxImageEffectHandle handle)
    : handle_(handle), props_(effectProperties(handle)), params_(effectParams(handle)) {
  // Any other context, or none, leaves the member at Filter. This has to come before the next
  // line, which looks up the absent names by context.
  if (props_.findString(kOfxImageEffectPropContext) == kOfxImageEffectContextGeneral) context_ = Context::General;
  // Outside a dispatched action there is no acting factory, and the parameter set is then told of
  // no absent names.
  if (const EffectFactory* factory = actingFactory()) params_.setAbsent(factory->absentParams(context_));
}

ImageEffect::~ImageEffect() = default;

std::unique_ptr<Clip> ImageEffect::fetchClip(std::string_view name) const {
  const std::string text(name);
  OfxImageClipHandle clip = nullptr;
  OfxPropertySetHandle props = nullptr;
  check(suites().effect->clipGetHandle(handle_, text.c_str(), &clip, &props));
  return std::make_unique<Clip>(text, clip, PropertySet(props));
}

void ImageEffect::sendMessage(const char* type, std::string_view id, std::string_view text) {
  // Without a message suite the text is silently dropped.
  if (!suites().message) return;
  const std::string identifier(id), message(text);
  // The text goes in as an argument and not as the format, so a percent sign in it is shown as
  // written.
  suites().message->message(handle_, type, identifier.c_str(), "%s", message.c_str());
}

void ImageEffect::setSequentialRender(int value) { props_.trySetInt(kOfxImageEffectInstancePropSequentialRender, value); }

double ImageEffect::timelineTime() const {
  double time = 0.0;
  // A host whose call fails gets the same 0 as one without the suite.
  if (suites().timeline && suites().timeline->getTime(handle_, &time) == kOfxStatOK) return time;
  return 0.0;
}

}  // namespace orvelune::ofx
