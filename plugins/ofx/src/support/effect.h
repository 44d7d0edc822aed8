// An effect as the host sees it: its description while it is being
// described, and the base of its instances with the actions they answer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clips.h"
#include "params.h"

namespace orvelune::ofx {

enum class Context { Filter, General };
const char* contextName(Context context);

// The effect while the host describes it.
class EffectDescriptor {
 public:
  explicit EffectDescriptor(OfxImageEffectHandle handle);
  PropertySet& properties() { return props_; }
  ParamSet& params() { return params_; }
  ClipDefinition defineClip(std::string_view name);

 private:
  OfxImageEffectHandle handle_;
  PropertySet props_;
  ParamSet params_;
};

struct RenderArguments {
  double time = 0.0;
  double renderScaleX = 1.0;
  double renderScaleY = 1.0;
  OfxRectI renderWindow{};
  bool sequential = false;
  bool interactive = false;
  bool draft = false;
  bool metalEnabled = false;
  void* metalCommandQueue = nullptr;
};

enum class ChangeReason { UserEdit, PluginEdit, Time };

struct ChangeArguments {
  ChangeReason reason = ChangeReason::UserEdit;
  double time = 0.0;
};

// The frames of each clip an effect needs for one output frame.
class FramesNeeded {
 public:
  void set(const std::string& clip, double first, double last) { ranges_[clip] = {first, last}; }
  const std::map<std::string, std::pair<double, double>>& ranges() const { return ranges_; }

 private:
  std::map<std::string, std::pair<double, double>> ranges_;
};

class ImageEffect {
 public:
  explicit ImageEffect(OfxImageEffectHandle handle);
  virtual ~ImageEffect();
  ImageEffect(const ImageEffect&) = delete;
  ImageEffect& operator=(const ImageEffect&) = delete;

  virtual void render(const RenderArguments&) {}
  // True with `clip` and `time` set: the host shows that clip's frame instead.
  virtual bool isIdentity(double, std::string&, double&) { return false; }
  virtual void getFramesNeeded(double, FramesNeeded&) {}
  // True: every output frame differs, even from a still source.
  virtual bool frameVarying() { return false; }
  virtual void beginEdit() {}
  virtual void endEdit() {}
  virtual void changedParam(const ChangeArguments&, const std::string&) {}
  virtual void changedClip(const ChangeArguments&, const std::string&) {}

  OfxImageEffectHandle handle() const { return handle_; }
  PropertySet& properties() { return props_; }
  ParamSet& params() { return params_; }
  Context context() const { return context_; }
  std::unique_ptr<Clip> fetchClip(std::string_view name) const;
  void beginEditBlock(std::string_view name) { params_.beginEditBlock(name); }
  void endEditBlock() { params_.endEditBlock(); }
  // `type` is kOfxMessageError or kOfxMessageMessage.
  void sendMessage(const char* type, std::string_view id, std::string_view text);
  // 1: frames strictly in order; 2: in order where the host can. Hosts that
  // do not know the property are left alone.
  void setSequentialRender(int value);
  // Where the host's time line stands; 0 without a time line.
  double timelineTime() const;

 private:
  OfxImageEffectHandle handle_;
  PropertySet props_;
  ParamSet params_;
  Context context_ = Context::Filter;
};

}  // namespace orvelune::ofx
