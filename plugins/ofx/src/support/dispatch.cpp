/*
 * Turns the host's raw actions into calls on the factory or on an ImageEffect, and turns
 * exceptions into status codes so that none crosses the C interface. dispatch marks the factory as
 * acting for the current thread, act picks the call by action name, and the helpers read the
 * property sets into plain structs. An instance lives as a pointer in the host's instance data
 * from its create action to its destroy action. The parameters found absent while a context is
 * described are kept in the factory, where later instances of that context look them up.
 */
#include <cstring>
#include <new>

#include "factory.h"
#include "host.h"
#include "orvelune/log.h"

namespace orvelune::ofx {

namespace {

// Kept per thread, so actions running at once on different host threads do not see each other's
// factory. Null while no action runs on the thread.
thread_local EffectFactory* gActingFactory = nullptr;

// Makes `factory` the acting one, and its refusals the record, while an
// action runs.
class ActionScope {
 public:
  // Remembering the previous factory lets actions nest: if a host call made during one action
  // starts another on the same thread, the end of the inner one restores the outer factory.
  explicit ActionScope(EffectFactory& factory) : previous_(gActingFactory), refusals_(factory.refusals()) {
    gActingFactory = &factory;
  }
  ~ActionScope() { gActingFactory = previous_; }
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

 private:
  EffectFactory* previous_;
  RefusalScope refusals_;
};

// One line for what the host refused that was not logged before.
void reportRefusals(EffectFactory& factory) {
  const std::vector<std::string> names = factory.refusals().takeNew();
  if (names.empty()) return;
  const std::string prefix = "host refused for " + factory.identifier() + ": ";
  for (const std::string& line : refusalLines(prefix, names)) {
    log::write(log::Level::Default, "ofx", "%s", line.c_str());
  }
}

ImageEffect* instanceOf(OfxImageEffectHandle handle) {
  OfxPropertySetHandle props = nullptr;
  check(suites().effect->getPropertySet(handle, &props));
  auto* effect = static_cast<ImageEffect*>(PropertySet(props).getPointer(kOfxPropInstanceData));
  // No pointer is stored before creation has finished or after destruction has begun, so such a
  // handle is answered with an error status.
  if (!effect) throw StatusError(kOfxStatErrBadHandle);
  return effect;
}

Context contextOf(PropertySet args) {
  // A missing context compares unequal and so counts as Filter.
  return args.findString(kOfxImageEffectPropContext) == kOfxImageEffectContextGeneral ? Context::General
                                                                                     : Context::Filter;
}

RenderArguments renderArguments(PropertySet in) {
  RenderArguments args;
  args.time = in.getDouble(kOfxPropTime);
  // A host that leaves out the scale is taken to render at full size.
  args.renderScaleX = in.findDouble(kOfxImageEffectPropRenderScale, 0).value_or(1.0);
  args.renderScaleY = in.findDouble(kOfxImageEffectPropRenderScale, 1).value_or(1.0);
  for (int i = 0; i < 4; ++i) {
    const int v = in.findInt(kOfxImageEffectPropRenderWindow, i).value_or(0);
    (&args.renderWindow.x1)[i] = v;
  }
  args.sequential = in.findInt(kOfxImageEffectPropSequentialRenderStatus).value_or(0) != 0;
  args.interactive = in.findInt(kOfxImageEffectPropInteractiveRenderStatus).value_or(0) != 0;
  args.draft = in.findInt(kOfxImageEffectPropRenderQualityDraft).value_or(0) != 0;
  args.metalEnabled = in.findInt(kOfxImageEffectPropMetalEnabled).value_or(0) != 0;
  args.metalCommandQueue = in.findPointer(kOfxImageEffectPropMetalCommandQueue).value_or(nullptr);
  return args;
}

ChangeArguments changeArguments(PropertySet in) {
  ChangeArguments args;
  // A missing reason counts as a user edit, and so does an unknown one in the choice below.
  const std::string reason = in.findString(kOfxPropChangeReason).value_or(kOfxChangeUserEdited);
  args.reason = reason == kOfxChangePluginEdited ? ChangeReason::PluginEdit
                : reason == kOfxChangeTime       ? ChangeReason::Time
                                                 : ChangeReason::UserEdit;
  args.time = in.findDouble(kOfxPropTime).value_or(0.0);
  return args;
}

OfxStatus act(EffectFactory& factory, std::string_view action, const void* handle, PropertySet in,
              PropertySet out) {
  auto* effectHandle = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
  if (action == kOfxActionLoad) {
    // An incomplete host is turned away before the factory loads anything.
    if (!hostIsComplete()) return kOfxStatErrMissingHostFeature;
    // Another load may meet another host: its refusals are told afresh.
    factory.refusals().clear();
    factory.load();
    return kOfxStatOK;
  }
  if (action == kOfxActionUnload) {
    factory.unload();
    return kOfxStatOK;
  }
  if (action == kOfxActionDescribe) {
    EffectDescriptor descriptor(effectHandle);
    factory.describe(descriptor);
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionDescribeInContext) {
    EffectDescriptor descriptor(effectHandle);
    const Context context = contextOf(in);
    factory.describeInContext(descriptor, context);
    // Has to follow describeInContext, which defines the parameters and so finds out which are
    // absent. The ImageEffect constructor reads the set back for its own context.
    factory.setAbsentParams(context, descriptor.params().absent());
    return kOfxStatOK;
  }
  if (action == kOfxActionCreateInstance) {
    OfxPropertySetHandle props = nullptr;
    check(suites().effect->getPropertySet(effectHandle, &props));
    PropertySet effectProps(props);
    std::unique_ptr<ImageEffect> effect =
        factory.createInstance(effectHandle, contextOf(effectProps));
    // The pointer is stored while the unique_ptr still owns the effect, so an exception here
    // destroys it. Only after that does release leave ownership with the instance data.
    effectProps.setPointer(kOfxPropInstanceData, effect.get());
    effect.release();
    return kOfxStatOK;
  }
  if (action == kOfxActionDestroyInstance) {
    // Takes ownership back from the instance data; the effect is destroyed on return.
    std::unique_ptr<ImageEffect> effect(instanceOf(effectHandle));
    // Cleared before the effect dies, so the host's handle does not keep a dangling pointer.
    effect->properties().setPointer(kOfxPropInstanceData, nullptr);
    return kOfxStatOK;
  }

  // The actions above work without an instance or manage its lifetime; everything from here on
  // needs a live one, and instanceOf throws if there is none.
  ImageEffect& effect = *instanceOf(effectHandle);
  if (action == kOfxImageEffectActionRender) {
    effect.render(renderArguments(in));
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionIsIdentity) {
    std::string clip;
    double time = 0.0;
    // The default reply tells the host to render the frame as usual.
    if (!effect.isIdentity(in.getDouble(kOfxPropTime), clip, time)) return kOfxStatReplyDefault;
    out.setString(kOfxPropName, clip);
    out.setDouble(kOfxPropTime, time);
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionGetFramesNeeded) {
    FramesNeeded frames;
    effect.getFramesNeeded(in.getDouble(kOfxPropTime), frames);
    for (const auto& [clip, range] : frames.ranges()) {
      // Each clip has its own property, the prefix followed by the clip's name, with the first
      // frame at index 0 and the last at index 1.
      const std::string name = kOfxImageClipPropFrameRangePrefix + clip;
      out.setDouble(name.c_str(), range.first, 0);
      out.setDouble(name.c_str(), range.second, 1);
    }
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionGetClipPreferences) {
    // If the host refuses the property, nothing was set, so the reply is the same as for an effect
    // that does not vary.
    if (!effect.frameVarying() || !out.trySetInt(kOfxImageEffectFrameVarying, 1)) return kOfxStatReplyDefault;
    return kOfxStatOK;
  }
  if (action == kOfxActionBeginInstanceEdit) {
    effect.beginEdit();
    return kOfxStatOK;
  }
  if (action == kOfxActionEndInstanceEdit) {
    effect.endEdit();
    return kOfxStatOK;
  }
  if (action == kOfxActionInstanceChanged) {
    const ChangeArguments args = changeArguments(in);
    const std::string type = in.getString(kOfxPropType);
    const std::string name = in.getString(kOfxPropName);
    // The name alone does not tell a parameter from a clip, so the type decides. Changes of other
    // types are accepted and ignored.
    if (type == kOfxTypeParameter) effect.changedParam(args, name);
    if (type == kOfxTypeClip) effect.changedClip(args, name);
    return kOfxStatOK;
  }
  return kOfxStatReplyDefault;
}

}  // namespace

EffectFactory* actingFactory() { return gActingFactory; }

std::set<std::string, std::less<>> EffectFactory::absentParams(Context context) const {
  // The set is returned as a copy made under the lock, so a caller can keep it while another
  // thread describes the context again. A context not yet described gives an empty set.
  std::lock_guard guard(absentLock_);
  const auto it = absent_.find(context);
  return it == absent_.end() ? std::set<std::string, std::less<>>() : it->second;
}

void EffectFactory::setAbsentParams(Context context, std::set<std::string, std::less<>> names) {
  std::lock_guard guard(absentLock_);
  absent_[context] = std::move(names);
}

OfxStatus dispatch(EffectFactory& factory, const char* action, const void* handle, OfxPropertySetHandle inArgs,
                   OfxPropertySetHandle outArgs) {
  if (!action) return kOfxStatErrBadHandle;
  // Declared before the report below, so it is destroyed after it: the refusals are logged while
  // this factory is still the acting one.
  ActionScope scope(factory);
  // After the action, whatever its end; a line that cannot be made is lost
  // rather than the host.
  struct Report {
    EffectFactory& factory;
    ~Report() {
      try {
        reportRefusals(factory);
      } catch (...) {
      }
    }
  } report{factory};
  try {
    return act(factory, action, handle, PropertySet(inArgs), PropertySet(outArgs));
  } catch (const StatusError& error) {
    // Nothing is logged here; a thrower with something to tell, such as fail, writes its line
    // first.
    return error.status();
  } catch (const std::bad_alloc&) {
    // Handled ahead of std::exception, its base class, which would otherwise catch it and report a
    // plain failure.
    return kOfxStatErrMemory;
  } catch (const std::exception& error) {
    log::write(log::Level::Error, "ofx", "%s: %s", action, error.what());
    return kOfxStatFailed;
  } catch (...) {
    return kOfxStatErrUnknown;
  }
}

}  // namespace orvelune::ofx
