// Clips of an effect instance and the images fetched from them.
#pragma once

#include <memory>
#include <cstdint>
#include <optional>
#include <string>

#include "properties.h"

namespace orvelune::ofx {

// A fetched image, released to the host with the object.
class Image {
 public:
  explicit Image(PropertySet props);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  PropertySet& properties() { return props_; }
  void* data() const { return data_; }
  OfxRectI bounds() const { return bounds_; }
  std::int64_t rowBytes() const { return rowBytes_; }
  const std::string& pixelDepth() const { return depth_; }
  const std::string& components() const { return components_; }
  int width() const { return bounds_.x2 - bounds_.x1; }
  int height() const { return bounds_.y2 - bounds_.y1; }

 private:
  PropertySet props_;
  void* data_ = nullptr;
  OfxRectI bounds_{};
  std::int64_t rowBytes_ = 0;
  std::string depth_;
  std::string components_;
};

class Clip {
 public:
  Clip(std::string name, OfxImageClipHandle handle, PropertySet props)
      : name_(std::move(name)), handle_(handle), props_(props) {}
  const std::string& name() const { return name_; }
  bool isConnected() const;
  double pixelAspectRatio() const;
  double frameRate() const;
  // Null when the host has no image at that time.
  std::unique_ptr<Image> fetchImage(double time) const;

 private:
  std::string name_;
  OfxImageClipHandle handle_;
  PropertySet props_;
};

// A clip being described: its components are essential, a host may refuse
// the rest.
class ClipDefinition {
 public:
  explicit ClipDefinition(PropertySet props) : props_(props) {}
  ClipDefinition& components(const char* components);
  ClipDefinition& labels(std::string_view label);
  ClipDefinition& temporalAccess(bool on);
  ClipDefinition& tiles(bool on);
  ClipDefinition& optional(bool on);
  ClipDefinition& mask(bool on);

 private:
  PropertySet props_;
};

}  // namespace orvelune::ofx
