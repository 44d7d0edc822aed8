/*
 * Reads the properties of a host image once into an Image, which gives the image back to the host
 * when destroyed, and answers clip queries with fallbacks where the host is silent. The
 * ClipDefinition setters each return the definition, so a description can be written as one chain.
 */
#include "clips.h"

#include "host.h"

namespace orvelune::ofx {

Image::Image(PropertySet props) : props_(props) {
  data_ = props_.getPointer(kOfxImagePropData);
  bounds_ = {props_.getInt(kOfxImagePropBounds, 0), props_.getInt(kOfxImagePropBounds, 1),
             props_.getInt(kOfxImagePropBounds, 2), props_.getInt(kOfxImagePropBounds, 3)};
  rowBytes_ = props_.getInt(kOfxImagePropRowBytes);
  depth_ = props_.getString(kOfxImageEffectPropPixelDepth);
  components_ = props_.getString(kOfxImageEffectPropComponents);
}

Image::~Image() {
  if (suites().effect) suites().effect->clipReleaseImage(props_.handle());
}

bool Clip::isConnected() const { return props_.findInt(kOfxImageClipPropConnected).value_or(0) != 0; }

double Clip::pixelAspectRatio() const { return props_.findDouble(kOfxImagePropPixelAspectRatio).value_or(1.0); }

// 0 stands for an unknown rate; RenderingEffect::sourceRate replaces it with its own default.
double Clip::frameRate() const { return props_.findDouble(kOfxImageEffectPropFrameRate).value_or(0.0); }

std::unique_ptr<Image> Clip::fetchImage(double time) const {
  OfxPropertySetHandle image = nullptr;
  // The three tests run in this order, so the suite is known to exist before the call and the
  // handle is looked at only after it succeeded.
  if (!suites().effect || suites().effect->clipGetImage(handle_, time, nullptr, &image) != kOfxStatOK || !image) {
    return nullptr;
  }
  try {
    return std::make_unique<Image>(PropertySet(image));
  } catch (...) {
    // When the Image constructor throws, its destructor does not run, so the host's image has to
    // be released here. Once construction succeeds, ~Image does it, and exactly one of the two
    // happens.
    suites().effect->clipReleaseImage(image);
    throw;
  }
}

ClipDefinition& ClipDefinition::components(const char* components) {
  props_.setString(kOfxImageEffectPropSupportedComponents, components);
  return *this;
}

ClipDefinition& ClipDefinition::labels(std::string_view label) {
  props_.trySetString(kOfxPropLabel, label);
  props_.trySetString(kOfxPropShortLabel, label);
  props_.trySetString(kOfxPropLongLabel, label);
  return *this;
}

ClipDefinition& ClipDefinition::temporalAccess(bool on) {
  props_.trySetInt(kOfxImageEffectPropTemporalClipAccess, on);
  return *this;
}

ClipDefinition& ClipDefinition::tiles(bool on) {
  props_.trySetInt(kOfxImageEffectPropSupportsTiles, on);
  return *this;
}

ClipDefinition& ClipDefinition::optional(bool on) {
  props_.trySetInt(kOfxImageClipPropOptional, on);
  return *this;
}

ClipDefinition& ClipDefinition::mask(bool on) {
  props_.trySetInt(kOfxImageClipPropIsMask, on);
  return *this;
}

}  // namespace orvelune::ofx
