// A small OpenFX host for tests: property sets, effect descriptors and
// instances with clips and parameters (keyframes included), edit blocks,
// messages and a time line. It drives a bundle's effects through the same
// entry points a real host calls, whether the bundle was opened with dlopen
// or linked into the test.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "orvelune/ofx/api.h"

namespace orvelune::ofx::testing {

class Host;
using Value = std::variant<int, double, std::string, void*>;

class Properties {
 public:
  virtual ~Properties() = default;
  std::map<std::string, std::vector<Value>> values;

  bool has(const std::string& name) const { return values.count(name) != 0; }
  int getInt(const std::string& name, int index = 0) const;
  double getDouble(const std::string& name, int index = 0) const;
  std::string getString(const std::string& name, int index = 0) const;
  void* getPointer(const std::string& name, int index = 0) const;
  std::vector<std::string> strings(const std::string& name) const;
  void set(const std::string& name, Value value, int index = 0);
  OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
};

// A picture in memory as a host hands it to an effect: rows bottom-up from
// `data`, `rowBytes` apart (negative rows put row 0 at the highest address).
class TestImage : public Properties {
 public:
  // `depth` is kOfxBitDepthFloat, Short or Byte; `components` RGBA or Alpha.
  TestImage(int width, int height, const char* depth = kOfxBitDepthFloat,
            const char* components = kOfxImageComponentRGBA, int padding = 0, bool negativeRows = false,
            int originX = 0, int originY = 0);
  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }
  // Channel c of pixel (x, y), y counted from the bottom, as a float 0 … 1
  // (8- and 16-bit values scaled).
  float at(int x, int y, int c) const;
  void put(int x, int y, int c, float value);
  unsigned char* row(int y) const;

 private:
  int width_, height_, channels_, bytesPerChannel_;
  std::int64_t rowBytes_;
  std::vector<unsigned char> storage_;
  unsigned char* origin_ = nullptr;
};

struct Keyframes {
  std::map<double, Value> keys;
};

class Instance;

struct ParamData : Properties {
  std::string type;
  std::string name;
  Value value;
  Keyframes animation;
  Instance* owner = nullptr;  // none while described
};

struct ClipData : Properties {
  std::string name;
  // The picture at a time; none when the test gives none.
  std::function<std::shared_ptr<TestImage>(double)> images;
};

struct EffectData : Properties {
  std::vector<std::unique_ptr<ParamData>> params;
  std::vector<std::unique_ptr<ClipData>> clips;
  ParamData* param(const std::string& name) const;
  ClipData* clip(const std::string& name) const;
  OfxImageEffectHandle effectHandle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
};

struct Message {
  std::string type;
  std::string id;
  std::string text;
};

// One effect of the bundle.
class Effect {
 public:
  Effect(Host& host, OfxPlugin* plugin) : host_(host), plugin_(plugin) {}
  OfxPlugin* plugin() const { return plugin_; }
  Host& host() { return host_; }
  OfxStatus call(const char* action, const void* handle, Properties* in = nullptr, Properties* out = nullptr);

  OfxStatus load();
  OfxStatus unload();
  // Describes the effect, then the effect in `context`.
  OfxStatus describe();
  EffectData& descriptor() { return *descriptor_; }
  OfxStatus describeInContext(const char* context);
  EffectData* contextDescriptor(const std::string& context);

 private:
  Host& host_;
  OfxPlugin* plugin_;
  std::unique_ptr<EffectData> descriptor_;
  std::map<std::string, std::unique_ptr<EffectData>> contexts_;
};

class Instance {
 public:
  Instance(Effect& effect, const EffectData& description, const std::string& context);
  ~Instance();
  OfxStatus create();
  OfxStatus destroy();
  EffectData& data() { return data_; }
  Effect& effect() { return effect_; }

  // Parameter values as the user or the time line sets them; each one sends
  // the instance-changed action with its reason.
  OfxStatus userSet(const std::string& name, Value value, double time = 0.0);
  OfxStatus userPress(const std::string& name, double time = 0.0);
  OfxStatus timeChanged(const std::string& name, double time);
  OfxStatus clipChanged(const std::string& name, double time = 0.0);
  OfxStatus beginEdit();
  OfxStatus endEdit();
  // Sends the changes the effect made to its own parameters back to it.
  OfxStatus deliverPluginEdits();

  struct RenderSettings {
    double time = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    bool sequential = false, interactive = false, draft = false;
    std::optional<bool> metalEnabled;
    void* metalQueue = nullptr;
  };
  OfxStatus render(const RenderSettings& settings, TestImage& output);
  // Identity: the clip and time the host should show instead, or none.
  std::optional<std::pair<std::string, double>> isIdentity(double time, OfxStatus* status = nullptr);
  std::map<std::string, std::pair<double, double>> framesNeeded(double time, OfxStatus* status = nullptr);
  bool frameVarying();

  // Records a change the effect made to one of its own parameters.
  void notePluginEdit(const std::string& name);

  void connect(const std::string& clip, std::function<std::shared_ptr<TestImage>(double)> images,
               double frameRate = 24.0, double pixelAspect = 1.0);

 private:
  friend class Host;
  OfxStatus changed(const char* type, const std::string& name, const char* reason, double time);

  Effect& effect_;
  EffectData data_;
  std::vector<std::string> pluginEdits_;
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  OfxHost* ofxHost() { return &host_; }
  // Opens the entry points of a bundle file, or takes those of a bundle
  // linked into the test.
  bool open(const std::string& path, std::string& error);
  void use(OfxGetNumberOfPluginsFunction count, OfxGetPluginFunction get, OfxSetHostFunction setHost);
  // Unloads every effect and closes the bundle file.
  void close();
  int effectCount() const { return count_ ? count_() : 0; }
  Effect& effect(int n);

  double time = 0.0;                      // where the time line stands
  bool autoKey = true;                    // plug-in sets on keyed parameters add keys
  std::set<std::string> unknownProperties;  // sets of these fail as unknown
  std::vector<std::string> editBlocks;    // "begin <name>" and "end"
  std::vector<Message> messages;
  std::vector<std::string> pluginSets;    // names of parameters the effect set
  int imagesOut = 0;                      // fetched and not yet released
  int propertyWrites = 0;                 // property sets made by the effect

 private:
  friend class Effect;
  friend class Instance;
  OfxHost host_{};
  Properties hostProperties_;
  void* library_ = nullptr;
  OfxGetNumberOfPluginsFunction count_ = nullptr;
  OfxGetPluginFunction get_ = nullptr;
  OfxSetHostFunction setHost_ = nullptr;
  std::vector<std::unique_ptr<Effect>> effects_;
};

// The host the suites of the calling thread answer for.
Host& currentHost();

}  // namespace orvelune::ofx::testing
