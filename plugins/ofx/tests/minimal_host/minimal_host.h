// A minimal OpenFX 1.4 host for tests: it takes from an effect only what the
// API makes mandatory. Its property sets answer kOfxStatErrUnknown to any
// other property an effect writes, its parameter suite defines only the core
// parameter types, and it has no time line. Parameters hold one value each,
// with no keyframes; the suite can be made to refuse values as well. It
// drives a bundle's effects through their entry points as any host does,
// whether the bundle was opened with dlopen or linked in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "orvelune/ofx/api.h"

namespace orvelune::ofx::minimal {

using Value = std::variant<int, double, std::string, void*>;

class PropertySet {
 public:
  // `writable`: the names an effect may set; the host itself sets anything.
  explicit PropertySet(std::set<std::string> writable = {}) : writable_(std::move(writable)) {}
  OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
  bool writable(const std::string& name) const;
  void put(const std::string& name, Value value, int index = 0);
  bool has(const std::string& name) const { return values.count(name) != 0; }
  int getInt(const std::string& name, int index = 0) const;
  double getDouble(const std::string& name, int index = 0) const;
  std::string getString(const std::string& name, int index = 0) const;
  std::vector<std::string> strings(const std::string& name) const;

  std::map<std::string, std::vector<Value>> values;

 private:
  std::set<std::string> writable_;
};

// Pixels in memory, rows bottom-up from the data pointer.
class Image {
 public:
  // `depth`: kOfxBitDepthFloat or kOfxBitDepthByte; four channels.
  Image(int width, int height, const std::string& depth);
  PropertySet properties;
  int width() const { return width_; }
  int height() const { return height_; }
  // Channel c of pixel (x, y), 0 … 1.
  float at(int x, int y, int c) const;
  void put(int x, int y, int c, float value);

 private:
  int width_, height_;
  bool isFloat_;
  std::vector<unsigned char> pixels_;
};

struct Param {
  std::string type;
  std::string name;
  PropertySet properties;
  Value value;
};

struct Clip {
  std::string name;
  PropertySet properties;
  std::function<std::shared_ptr<Image>(double)> images;  // none: not connected
};

// An effect's description or instance: its properties, parameters and clips.
struct Effect {
  explicit Effect(std::set<std::string> writable) : properties(std::move(writable)) {}
  PropertySet properties;
  std::vector<std::unique_ptr<Param>> params;
  std::vector<std::unique_ptr<Clip>> clips;
  Param* param(const std::string& name) const;
  Clip* clip(const std::string& name) const;
  OfxImageEffectHandle handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
};

// One plug-in of the bundle with its descriptions.
class Plugin {
 public:
  explicit Plugin(OfxPlugin* plugin) : plugin_(plugin) {}
  const char* identifier() const { return plugin_->pluginIdentifier; }
  OfxStatus call(const char* action, const void* handle, PropertySet* in = nullptr, PropertySet* out = nullptr);
  OfxStatus load() { return call(kOfxActionLoad, nullptr); }
  OfxStatus unload() { return call(kOfxActionUnload, nullptr); }
  OfxStatus describe();
  OfxStatus describeInContext(const std::string& context);
  Effect& descriptor() { return *descriptor_; }
  Effect* contextDescriptor(const std::string& context);

 private:
  OfxPlugin* plugin_;
  std::unique_ptr<Effect> descriptor_;
  std::map<std::string, std::unique_ptr<Effect>> contexts_;
};

// An instance made from a context's description.
class Instance {
 public:
  Instance(Plugin& plugin, const Effect& description, const std::string& context);
  OfxStatus create();
  OfxStatus destroy();
  Effect& effect() { return effect_; }
  // Gives the clip a picture for every time, at 24 frames a second.
  void connect(const std::string& clip, std::function<std::shared_ptr<Image>(double)> images);
  // A user's edit of a parameter, sent with the instance-changed action.
  OfxStatus userSet(const std::string& name, Value value, double time = 0.0);
  // Clip preferences, then identity and frames needed, then the render of
  // `output` at `time`.
  OfxStatus render(double time, Image& output);

 private:
  Plugin& plugin_;
  Effect effect_;
};

// The values the parameter suite will not give or take, answered with
// kOfxStatErrMissingHostFeature: the value of a parameter whose type is in
// `gets`, at any time, and with `sets` every value set.
struct ValueRefusals {
  std::set<std::string> gets;
  bool sets = false;
};

// A host that answers its doubles and Booleans with the values it holds,
// which no effect can change, and refuses every other value.
ValueRefusals doublesAndBooleansOnly();

class Host {
 public:
  // `refusedTypes`: core parameter types this host lacks as well.
  explicit Host(std::set<std::string> refusedTypes = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool open(const std::string& path, std::string& error);
  void use(OfxGetNumberOfPluginsFunction count, OfxGetPluginFunction get, OfxSetHostFunction setHost);
  int pluginCount() const { return static_cast<int>(plugins_.size()); }
  Plugin& plugin(int n) { return *plugins_.at(static_cast<std::size_t>(n)); }
  void close();

  OfxHost* ofxHost() { return &host_; }
  bool definesType(const std::string& type) const;
  void lack(std::set<std::string> types) { refusedTypes_ = std::move(types); }
  void refuseValues(ValueRefusals refusals) { valueRefusals_ = std::move(refusals); }
  const ValueRefusals& valueRefusals() const { return valueRefusals_; }

  std::set<std::string> refused;  // properties and types an effect was refused
  std::vector<std::string> messages;
  int imagesOut = 0;  // fetched and not yet released
  std::vector<std::string> unknownParams;  // asked for by name and never defined
  std::set<std::string> refusedValues;     // "get " or "set " and the parameter's type

 private:
  OfxHost host_{};
  PropertySet hostProperties_;
  std::set<std::string> refusedTypes_;
  ValueRefusals valueRefusals_;
  void* library_ = nullptr;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// The host the suites answer for.
Host& currentHost();

// The names of the description of an effect for each kind of property set.
std::set<std::string> effectDescriptorWritable();
std::set<std::string> clipDescriptorWritable();
std::set<std::string> paramDescriptorWritable();

}  // namespace orvelune::ofx::minimal
