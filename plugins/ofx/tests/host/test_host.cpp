/*
 * Plays the host side of OpenFX inside a test process: it hands a plugin the C suites it asks for
 * and drives it through its main entry point. Host loads or links the plugin and makes an Effect
 * for each one it offers; an Effect must be described before it is described in a context, and an
 * Instance works on its own copy of a description. The suite functions turn opaque handles back
 * into the Properties, ParamData, ClipData and EffectData objects behind them. What the plugin
 * does through them, such as parameter writes, undo blocks, messages and images held, is recorded
 * on the current Host for tests to check.
 */
#include "test_host.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace orvelune::ofx::testing {

namespace {

// The suite functions are plain C callbacks, and many get no handle that leads to a host, so they
// find it here. The latest Host constructed wins, which means one live Host at a time.
Host* gHost = nullptr;

// A handle is just the object's address under another type. Nothing checks it, so a handle must
// not be used after its object is gone.
Properties* props(OfxPropertySetHandle handle) { return reinterpret_cast<Properties*>(handle); }
ParamData* paramOf(OfxParamHandle handle) { return reinterpret_cast<ParamData*>(handle); }
EffectData* effectOf(OfxImageEffectHandle handle) { return reinterpret_cast<EffectData*>(handle); }
// A parameter set has no object of its own: getParamSet() hands out the effect's address, so the
// same cast brings the effect back.
EffectData* effectOf(OfxParamSetHandle handle) { return reinterpret_cast<EffectData*>(handle); }
ClipData* clipOf(OfxImageClipHandle handle) { return reinterpret_cast<ClipData*>(handle); }

// --- properties -----------------------------------------------------------

template <class T>
OfxStatus setOne(OfxPropertySetHandle handle, const char* name, int index, T value) {
  // A negative index is reported as a bad handle here, while getOne() reports it as a bad index.
  if (!handle || !name || index < 0) return kOfxStatErrBadHandle;
  // Tests list names here to act as a host that does not know a property. Such a write fails,
  // stores nothing and is not counted.
  if (currentHost().unknownProperties.count(name)) return kOfxStatErrUnknown;
  props(handle)->set(name, Value(std::move(value)), index);
  ++currentHost().propertyWrites;
  return kOfxStatOK;
}

// Reads one value without changing the set. The order of checks decides the status: a missing
// property is unknown, an index outside the list is a bad index, and a value of another type is a
// value error. The output is written only on success.
template <class T>
OfxStatus getOne(OfxPropertySetHandle handle, const char* name, int index, T* out) {
  if (!handle || !name || !out) return kOfxStatErrBadHandle;
  const auto& values = props(handle)->values;
  const auto it = values.find(name);
  if (it == values.end()) return kOfxStatErrUnknown;
  if (index < 0 || index >= static_cast<int>(it->second.size())) return kOfxStatErrBadIndex;
  const Value& v = it->second[static_cast<std::size_t>(index)];
  if constexpr (std::is_same_v<T, double>) {
    // An int widens when a double is asked for, so a property set as 1 reads as 1.0. The other way
    // round is refused, because it could lose the fraction.
    if (const int* i = std::get_if<int>(&v)) {
      *out = *i;
      return kOfxStatOK;
    }
  }
  const T* typed = std::get_if<T>(&v);
  if (!typed) return kOfxStatErrValue;
  *out = *typed;
  return kOfxStatOK;
}

OfxStatus propSetPointer(OfxPropertySetHandle h, const char* p, int i, void* v) { return setOne(h, p, i, v); }
// Text is copied into a std::string, so the plugin may free its own buffer after the call. A null
// pointer is stored as empty text.
OfxStatus propSetString(OfxPropertySetHandle h, const char* p, int i, const char* v) {
  return setOne(h, p, i, std::string(v ? v : ""));
}
OfxStatus propSetDouble(OfxPropertySetHandle h, const char* p, int i, double v) { return setOne(h, p, i, v); }
OfxStatus propSetInt(OfxPropertySetHandle h, const char* p, int i, int v) { return setOne(h, p, i, v); }
OfxStatus propSetPointerN(OfxPropertySetHandle h, const char* p, int n, void* const* v) {
  // Stops at the first failure and returns its status; values written before it stay. A count of
  // zero writes nothing and succeeds. The other array setters work the same way.
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propSetPointer(h, p, i, v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
OfxStatus propSetStringN(OfxPropertySetHandle h, const char* p, int n, const char* const* v) {
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propSetString(h, p, i, v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
OfxStatus propSetDoubleN(OfxPropertySetHandle h, const char* p, int n, const double* v) {
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propSetDouble(h, p, i, v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
OfxStatus propSetIntN(OfxPropertySetHandle h, const char* p, int n, const int* v) {
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propSetInt(h, p, i, v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
OfxStatus propGetPointer(OfxPropertySetHandle h, const char* p, int i, void** v) { return getOne(h, p, i, v); }
// Cannot go through getOne(), because the stored type is std::string and the caller wants a char
// pointer. The pointer leads into the stored text, so it holds until that property is set again or
// erased.
OfxStatus propGetString(OfxPropertySetHandle h, const char* p, int i, char** v) {
  if (!h || !p || !v) return kOfxStatErrBadHandle;
  const auto& values = props(h)->values;
  const auto it = values.find(p);
  if (it == values.end()) return kOfxStatErrUnknown;
  if (i < 0 || i >= static_cast<int>(it->second.size())) return kOfxStatErrBadIndex;
  auto* text = std::get_if<std::string>(&it->second[static_cast<std::size_t>(i)]);
  if (!text) return kOfxStatErrValue;
  *v = const_cast<char*>(text->c_str());
  return kOfxStatOK;
}
OfxStatus propGetDouble(OfxPropertySetHandle h, const char* p, int i, double* v) { return getOne(h, p, i, v); }
OfxStatus propGetInt(OfxPropertySetHandle h, const char* p, int i, int* v) { return getOne(h, p, i, v); }
OfxStatus propGetPointerN(OfxPropertySetHandle h, const char* p, int n, void** v) {
  // On failure the entries before the failing index are already filled in, so a caller should use
  // the array only when the status is OK. The other array getters do the same.
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propGetPointer(h, p, i, &v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
OfxStatus propGetStringN(OfxPropertySetHandle h, const char* p, int n, char** v) {
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propGetString(h, p, i, &v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
OfxStatus propGetDoubleN(OfxPropertySetHandle h, const char* p, int n, double* v) {
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propGetDouble(h, p, i, &v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
OfxStatus propGetIntN(OfxPropertySetHandle h, const char* p, int n, int* v) {
  for (int i = 0; i < n; ++i) {
    if (OfxStatus s = propGetInt(h, p, i, &v[i]); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}
// Resetting takes the property out altogether, so a later read says unknown. Resetting one that
// was never set also succeeds.
OfxStatus propReset(OfxPropertySetHandle h, const char* p) {
  if (!h || !p) return kOfxStatErrBadHandle;
  props(h)->values.erase(p);
  return kOfxStatOK;
}
OfxStatus propGetDimension(OfxPropertySetHandle h, const char* p, int* count) {
  if (!h || !p || !count) return kOfxStatErrBadHandle;
  const auto it = props(h)->values.find(p);
  if (it == props(h)->values.end()) return kOfxStatErrUnknown;
  *count = static_cast<int>(it->second.size());
  return kOfxStatOK;
}

// The entries are matched to the suite's fields by position, so they must keep the order of the
// OpenFX struct.
const OfxPropertySuiteV1 kPropertySuite = {
    propSetPointer, propSetString, propSetDouble, propSetInt, propSetPointerN, propSetStringN,
    propSetDoubleN, propSetIntN,   propGetPointer, propGetString, propGetDouble, propGetInt,
    propGetPointerN, propGetStringN, propGetDoubleN, propGetIntN, propReset, propGetDimension,
};

// --- image effects ----------------------------------------------------------

OfxStatus getPropertySet(OfxImageEffectHandle effect, OfxPropertySetHandle* out) {
  if (!effect || !out) return kOfxStatErrBadHandle;
  *out = effectOf(effect)->handle();
  return kOfxStatOK;
}

// The effect doubles as its own parameter set. effectOf() relies on this when the handle comes
// back.
OfxStatus getParamSet(OfxImageEffectHandle effect, OfxParamSetHandle* out) {
  if (!effect || !out) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxParamSetHandle>(effect);
  return kOfxStatOK;
}

OfxStatus clipDefine(OfxImageEffectHandle effect, const char* name, OfxPropertySetHandle* out) {
  if (!effect || !name || !out) return kOfxStatErrBadHandle;
  EffectData* e = effectOf(effect);
  // A second clip of the same name is refused and the first is left untouched, since clips are
  // looked up by name.
  if (e->clip(name)) return kOfxStatErrExists;
  auto clip = std::make_unique<ClipData>();
  clip->name = name;
  clip->set(kOfxPropName, std::string(name));
  *out = clip->handle();
  // The clip lives on the heap, so the handle just given out stays good when the vector grows and
  // moves its pointers.
  e->clips.push_back(std::move(clip));
  return kOfxStatOK;
}

OfxStatus clipGetHandle(OfxImageEffectHandle effect, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* out) {
  if (!effect || !name || !clip) return kOfxStatErrBadHandle;
  ClipData* c = effectOf(effect)->clip(name);
  if (!c) return kOfxStatErrUnknown;
  *clip = reinterpret_cast<OfxImageClipHandle>(c);
  // The property set is optional here, unlike the clip handle: a plugin may pass null if it wants
  // the clip alone.
  if (out) *out = c->handle();
  return kOfxStatOK;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle clip, OfxPropertySetHandle* out) {
  if (!clip || !out) return kOfxStatErrBadHandle;
  *out = clipOf(clip)->handle();
  return kOfxStatOK;
}

// Fetched images stay alive until released; the host counts them.
struct Fetched {
  // Shares ownership, so the pixels outlive the image source's own reference until the plugin
  // releases the handle.
  std::shared_ptr<TestImage> image;
};
// Keyed by the property handle, since that is all the plugin passes back on release. Built on
// first use and shared by any hosts made in the same process.
std::map<OfxPropertySetHandle, Fetched>& fetched() {
  static std::map<OfxPropertySetHandle, Fetched> images;
  return images;
}

// The requested region is ignored and the whole image is given. A clip with no source, or a source
// with nothing at this time, returns failed, which lets tests stand in for a missing frame.
OfxStatus clipGetImage(OfxImageClipHandle clip, OfxTime time, const OfxRectD*, OfxPropertySetHandle* out) {
  if (!clip || !out) return kOfxStatErrBadHandle;
  ClipData* c = clipOf(clip);
  std::shared_ptr<TestImage> image = c->images ? c->images(time) : nullptr;
  if (!image) return kOfxStatFailed;
  *out = image->handle();
  fetched()[*out].image = image;
  ++currentHost().imagesOut;
  return kOfxStatOK;
}

OfxStatus clipReleaseImage(OfxPropertySetHandle image) {
  // An unknown handle, such as one released already, is an error and leaves the count alone. When
  // fetches and releases pair up, imagesOut returns to where it began.
  if (!fetched().erase(image)) return kOfxStatErrBadHandle;
  --currentHost().imagesOut;
  return kOfxStatOK;
}

// The calls from here to the memory functions are stubs with fixed answers: no region of
// definition, no abort, and no host memory. A plugin under test has to get by without them.
OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle, OfxTime, OfxRectD*) { return kOfxStatErrMissingHostFeature; }
int abortEffect(OfxImageEffectHandle) { return 0; }
OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t, OfxImageMemoryHandle*) { return kOfxStatErrMemory; }
OfxStatus imageMemoryFree(OfxImageMemoryHandle) { return kOfxStatErrBadHandle; }
OfxStatus imageMemoryLock(OfxImageMemoryHandle, void**) { return kOfxStatErrBadHandle; }
OfxStatus imageMemoryUnlock(OfxImageMemoryHandle) { return kOfxStatErrBadHandle; }

// Matched by position. Freeing and unlocking memory have the same signature, so the compiler would
// not notice those two being swapped.
const OfxImageEffectSuiteV1 kEffectSuite = {
    getPropertySet,  getParamSet,     clipDefine,      clipGetHandle,   clipGetPropertySet,
    clipGetImage,    clipReleaseImage, clipGetRegionOfDefinition, abortEffect, imageMemoryAlloc,
    imageMemoryFree, imageMemoryLock, imageMemoryUnlock,
};

// --- parameters -------------------------------------------------------------

bool isIntType(const std::string& type) {
  // Booleans and choices share the int storage of integers; a choice holds the index of its
  // option.
  return type == kOfxParamTypeInteger || type == kOfxParamTypeBoolean || type == kOfxParamTypeChoice;
}

// Gives the static value when there are no keys, otherwise the curve's value. Before the first key
// and after the last the nearest key holds.
Value valueAt(const ParamData& p, double time) {
  const auto& keys = p.animation.keys;
  if (keys.empty()) return p.value;
  // This is the first key at or after the time, so a key exactly on the time is returned as it is,
  // and the interpolation below has a key on both sides.
  const auto after = keys.lower_bound(time);
  if (after == keys.begin()) return after->second;
  if (after == keys.end()) return std::prev(after)->second;
  if (after->first == time) return after->second;
  const auto before = std::prev(after);
  if (p.type == kOfxParamTypeDouble) {
    const double a = std::get<double>(before->second), b = std::get<double>(after->second);
    // The fraction of the way between the two keys. With keys 10 at time 0 and 20 at time 10, time
    // 2.5 gives 0.25 and so 12.5. The key times differ, so this never divides by zero.
    const double f = (time - before->first) / (after->first - before->first);
    return a + (b - a) * f;
  }
  return before->second;  // steps for everything else
}

// The type picks which pointer is taken from the variable arguments, and it must match what the
// plugin passed. Text comes from the parameter and not from v, because v is the caller's temporary
// and a pointer into it would dangle. Types with no value, such as groups and pages, return bad
// handle.
OfxStatus writeOut(const ParamData& p, const Value& v, va_list args) {
  if (p.type == kOfxParamTypeDouble) {
    *va_arg(args, double*) = std::get<double>(v);
  } else if (isIntType(p.type)) {
    *va_arg(args, int*) = std::get<int>(v);
  } else if (p.type == kOfxParamTypeString) {
    *va_arg(args, char**) = const_cast<char*>(std::get<std::string>(p.value).c_str());
  } else {
    return kOfxStatErrBadHandle;
  }
  return kOfxStatOK;
}

// Reads exactly one argument, with the type the parameter implies: a double, an int, or text for
// anything else. Text is copied, and null becomes empty.
Value readIn(const ParamData& p, va_list args) {
  if (p.type == kOfxParamTypeDouble) return va_arg(args, double);
  if (isIntType(p.type)) return va_arg(args, int);
  const char* text = va_arg(args, const char*);
  return std::string(text ? text : "");
}

// The value an instance starts with. A parameter described without a default starts at 0, or at
// empty text.
Value defaultOf(const ParamData& p) {
  if (p.type == kOfxParamTypeDouble) return p.has(kOfxParamPropDefault) ? p.getDouble(kOfxParamPropDefault) : 0.0;
  if (isIntType(p.type)) return p.has(kOfxParamPropDefault) ? p.getInt(kOfxParamPropDefault) : 0;
  return p.has(kOfxParamPropDefault) ? p.getString(kOfxParamPropDefault) : std::string();
}

OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* out) {
  if (!set || !type || !name) return kOfxStatErrBadHandle;
  EffectData* e = effectOf(set);
  // Names are the lookup key, so defining one twice fails and keeps the first definition.
  if (e->param(name)) return kOfxStatErrExists;
  auto p = std::make_unique<ParamData>();
  p->type = type;
  p->name = name;
  p->set(kOfxPropType, std::string(type));
  p->set(kOfxPropName, std::string(name));
  // Parameters start out enabled, so the property can be read even if the plugin never sets it.
  p->set(kOfxParamPropEnabled, 1);
  if (out) *out = p->handle();
  e->params.push_back(std::move(p));
  return kOfxStatOK;
}

OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param, OfxPropertySetHandle* out) {
  if (!set || !name || !param) return kOfxStatErrBadHandle;
  ParamData* p = effectOf(set)->param(name);
  if (!p) return kOfxStatErrUnknown;
  *param = reinterpret_cast<OfxParamHandle>(p);
  if (out) *out = p->handle();
  return kOfxStatOK;
}

// The set's properties are the effect's own, because both are the same object here.
OfxStatus paramSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* out) {
  if (!set || !out) return kOfxStatErrBadHandle;
  *out = effectOf(set)->handle();
  return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* out) {
  if (!param || !out) return kOfxStatErrBadHandle;
  *out = paramOf(param)->handle();
  return kOfxStatOK;
}

// Reads at the host's current time, so an animated parameter gives whatever its curve shows there.
// A test moves that time through the Host or gotoTime().
OfxStatus paramGetValue(OfxParamHandle param, ...) {
  if (!param) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, param);
  const ParamData& p = *paramOf(param);
  const OfxStatus status = writeOut(p, valueAt(p, currentHost().time), args);
  va_end(args);
  return status;
}

OfxStatus paramGetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
  if (!param) return kOfxStatErrBadHandle;
  va_list args;
  // The variable arguments begin after the last named parameter, which is the time here and the
  // handle in paramGetValue().
  va_start(args, time);
  const ParamData& p = *paramOf(param);
  const OfxStatus status = writeOut(p, valueAt(p, time), args);
  va_end(args);
  return status;
}

// Neither this nor the integral is offered; the output arguments are left untouched.
OfxStatus paramGetDerivative(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus paramGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return kOfxStatErrUnsupported; }

// Notes a write in two places: the host's list, which tests inspect, and the owning instance's
// queue, which deliverPluginEdits() later turns into change actions. Parameters of a description
// have no owner and reach just the list.
void notePluginEdit(ParamData& p) {
  currentHost().pluginSets.push_back(p.name);
  if (p.owner) p.owner->notePluginEdit(p.name);
}

OfxStatus paramSetValue(OfxParamHandle param, ...) {
  if (!param) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, param);
  ParamData& p = *paramOf(param);
  const Value v = readIn(p, args);
  va_end(args);
  // With auto-keying, a write to an animated parameter becomes a key at the current time. Without
  // it the static value changes, but reads still follow the curve, so the write does not show
  // while keys exist.
  if (!p.animation.keys.empty() && currentHost().autoKey) {
    p.animation.keys[currentHost().time] = v;
  } else {
    p.value = v;
  }
  notePluginEdit(p);
  return kOfxStatOK;
}

OfxStatus paramSetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
  if (!param) return kOfxStatErrBadHandle;
  va_list args;
  va_start(args, time);
  ParamData& p = *paramOf(param);
  // Adds a key even when there were none, which turns a static parameter into an animated one. A
  // key already at this time is replaced.
  p.animation.keys[time] = readIn(p, args);
  va_end(args);
  notePluginEdit(p);
  return kOfxStatOK;
}

OfxStatus paramGetNumKeys(OfxParamHandle param, unsigned int* count) {
  if (!param || !count) return kOfxStatErrBadHandle;
  *count = static_cast<unsigned>(paramOf(param)->animation.keys.size());
  return kOfxStatOK;
}

OfxStatus paramGetKeyTime(OfxParamHandle param, unsigned int nth, OfxTime* time) {
  if (!param || !time) return kOfxStatErrBadHandle;
  const auto& keys = paramOf(param)->animation.keys;
  // Keys are numbered in time order from 0, so the number must be below the key count.
  if (nth >= keys.size()) return kOfxStatErrBadIndex;
  *time = std::next(keys.begin(), nth)->first;
  return kOfxStatOK;
}

// Direction 0 wants a key exactly at the time, a negative one the nearest key before it, a
// positive one the nearest after. With keys at 0, 10 and 20 and time 10, the answers are index 1,
// 0 and 2.
OfxStatus paramGetKeyIndex(OfxParamHandle param, OfxTime time, int direction, int* index) {
  if (!param || !index) return kOfxStatErrBadHandle;
  const auto& keys = paramOf(param)->animation.keys;
  int i = 0, found = -1;
  for (const auto& entry : keys) {
    const double at = entry.first;
    if (direction == 0 && at == time) found = i;
    if (direction < 0 && at < time) found = i;
    // Keys come in rising time, so the first match is the nearest later one and must not be
    // overwritten. The search for an earlier key does overwrite, to end on the nearest.
    if (direction > 0 && at > time && found < 0) found = i;
    ++i;
  }
  if (found < 0) return kOfxStatFailed;
  *index = found;
  return kOfxStatOK;
}

OfxStatus paramDeleteKey(OfxParamHandle param, OfxTime time) {
  if (!param) return kOfxStatErrBadHandle;
  // The time must match a key exactly; with no key there, the index is reported as bad.
  return paramOf(param)->animation.keys.erase(time) ? kOfxStatOK : kOfxStatErrBadIndex;
}

OfxStatus paramDeleteAllKeys(OfxParamHandle param) {
  if (!param) return kOfxStatErrBadHandle;
  ParamData& p = *paramOf(param);
  // The static value becomes what the curve showed at the current time.
  if (!p.animation.keys.empty()) p.value = valueAt(p, currentHost().time);
  // Cleared only after the curve has been read, or the value on show would be lost and the
  // parameter would jump to its old static value.
  p.animation.keys.clear();
  notePluginEdit(p);
  return kOfxStatOK;
}

OfxStatus paramCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) { return kOfxStatErrUnsupported; }

// Blocks are logged as plain text, with the name after "begin", so tests can compare the whole
// sequence of undo steps as a list of strings.
OfxStatus paramEditBegin(OfxParamSetHandle, const char* name) {
  currentHost().editBlocks.push_back("begin " + std::string(name ? name : ""));
  return kOfxStatOK;
}

OfxStatus paramEditEnd(OfxParamSetHandle) {
  currentHost().editBlocks.push_back("end");
  return kOfxStatOK;
}

// Matched by position. The value getters and setters share signatures, so a swap of two of them
// would compile and then read where it should write.
const OfxParameterSuiteV1 kParameterSuite = {
    paramDefine,       paramGetHandle,   paramSetGetPropertySet, paramGetPropertySet, paramGetValue,
    paramGetValueAtTime, paramGetDerivative, paramGetIntegral,   paramSetValue,       paramSetValueAtTime,
    paramGetNumKeys,   paramGetKeyTime,  paramGetKeyIndex,       paramDeleteKey,      paramDeleteAllKeys,
    paramCopy,         paramEditBegin,   paramEditEnd,
};

// --- messages and the time line ---------------------------------------------

OfxStatus message(void*, const char* type, const char* id, const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  // The message is expanded at once, because the arguments are gone after the call. Text beyond
  // 4095 characters is cut off.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  currentHost().messages.push_back({type ? type : "", id ? id : "", text});
  return kOfxStatOK;
}

const OfxMessageSuiteV1 kMessageSuite = {message};

OfxStatus getTime(void*, double* time) {
  *time = currentHost().time;
  return kOfxStatOK;
}
// Moves the time that value reads and auto-keying use. It sends no change action; a test does that
// with timeChanged().
OfxStatus gotoTime(void*, double time) {
  currentHost().time = time;
  return kOfxStatOK;
}
// A fixed range of 0 to 1000, whatever the clips hold.
OfxStatus getTimeBounds(void*, double* first, double* last) {
  *first = 0.0;
  *last = 1000.0;
  return kOfxStatOK;
}

const OfxTimeLineSuiteV1 kTimeLineSuite = {getTime, gotoTime, getTimeBounds};

// The suite is chosen by name, and version 1 is the only one offered. Anything else gives null,
// which is how a plugin learns that a suite is absent.
const void* fetchSuite(OfxPropertySetHandle, const char* name, int version) {
  const std::string suite(name ? name : "");
  if (version != 1) return nullptr;
  if (suite == kOfxPropertySuite) return &kPropertySuite;
  if (suite == kOfxImageEffectSuite) return &kEffectSuite;
  if (suite == kOfxParameterSuite) return &kParameterSuite;
  if (suite == kOfxMessageSuite) return &kMessageSuite;
  if (suite == kOfxTimeLineSuite) return &kTimeLineSuite;
  return nullptr;
}

// An effect description copied for a context or an instance.
void copyDescription(const EffectData& from, EffectData& to, Instance* owner) {
  to.values = from.values;
  for (const auto& p : from.params) {
    auto copy = std::make_unique<ParamData>();
    copy->values = p->values;
    copy->type = p->type;
    copy->name = p->name;
    // Taken from the default and not from the source's current value, which is what makes a new
    // instance start at its defaults.
    copy->value = defaultOf(*p);
    copy->owner = owner;
    to.params.push_back(std::move(copy));
  }
  for (const auto& c : from.clips) {
    auto copy = std::make_unique<ClipData>();
    copy->values = c->values;
    copy->name = c->name;
    // Clips start unconnected until a test calls connect().
    copy->set(kOfxImageClipPropConnected, 0);
    to.clips.push_back(std::move(copy));
  }
}

}  // namespace

// --- properties -------------------------------------------------------------

int Properties::getInt(const std::string& name, int index) const {
  // The direct getters are for tests and throw where the suite would return a status: a missing
  // name or index throws out_of_range, and a wrong type throws bad_variant_access.
  return std::get<int>(values.at(name).at(static_cast<std::size_t>(index)));
}
double Properties::getDouble(const std::string& name, int index) const {
  const Value& v = values.at(name).at(static_cast<std::size_t>(index));
  // Widens ints just as the suite's double getter does, so a test and the plugin read the same
  // value.
  if (const int* i = std::get_if<int>(&v)) return *i;
  return std::get<double>(v);
}
std::string Properties::getString(const std::string& name, int index) const {
  return std::get<std::string>(values.at(name).at(static_cast<std::size_t>(index)));
}
void* Properties::getPointer(const std::string& name, int index) const {
  return std::get<void*>(values.at(name).at(static_cast<std::size_t>(index)));
}
// A property that was never set gives an empty list instead of throwing.
std::vector<std::string> Properties::strings(const std::string& name) const {
  std::vector<std::string> list;
  const auto it = values.find(name);
  if (it == values.end()) return list;
  for (const Value& v : it->second) list.push_back(std::get<std::string>(v));
  return list;
}
void Properties::set(const std::string& name, Value value, int index) {
  auto& list = values[name];
  // The list grows to fit the index, so values may be set in any order. Setting index 3 first
  // makes four entries, the first three being default values until they are set.
  if (list.size() <= static_cast<std::size_t>(index)) list.resize(static_cast<std::size_t>(index) + 1);
  list[static_cast<std::size_t>(index)] = std::move(value);
}

// --- images -----------------------------------------------------------------

TestImage::TestImage(int width, int height, const char* depth, const char* components, int padding,
                     bool negativeRows, int originX, int originY)
    : width_(width), height_(height) {
  const std::string d(depth);
  // Float takes 4 bytes, short 2, and any other depth is treated as single bytes.
  bytesPerChannel_ = d == kOfxBitDepthFloat ? 4 : d == kOfxBitDepthShort ? 2 : 1;
  // Alpha has one channel; any other component name is stored as four.
  channels_ = std::string(components) == kOfxImageComponentAlpha ? 1 : 4;
  // The distance between rows, padding included. A row 3 pixels wide with 4 channels of 2 bytes
  // and 8 bytes of padding takes 3 * 4 * 2 + 8 = 32 bytes.
  const std::int64_t packed = std::int64_t{width} * channels_ * bytesPerChannel_ + padding;
  storage_.assign(static_cast<std::size_t>(packed * std::max(height, 1)), 0);
  // With negative rows, row 0 sits last in memory and the row step is negative. For 4 rows of 32
  // bytes the origin is at byte 96, and row 3 lands on 96 - 3 * 32 = 0.
  origin_ = negativeRows ? storage_.data() + packed * (height - 1) : storage_.data();
  rowBytes_ = negativeRows ? -packed : packed;
  set(kOfxImagePropData, static_cast<void*>(origin_));
  set(kOfxImagePropBounds, originX, 0);
  set(kOfxImagePropBounds, originY, 1);
  set(kOfxImagePropBounds, originX + width, 2);
  set(kOfxImagePropBounds, originY + height, 3);
  set(kOfxImagePropRowBytes, static_cast<int>(rowBytes_));
  set(kOfxImageEffectPropPixelDepth, d);
  set(kOfxImageEffectPropComponents, std::string(components));
  set(kOfxImagePropPixelAspectRatio, 1.0);
}

// Row 0 is the one the data pointer names in either layout, because the sign of the step does the
// flipping.
unsigned char* TestImage::row(int y) const { return origin_ + rowBytes_ * y; }

// Returns integer channels scaled to 0 to 1 and floats as stored. The coordinates count from the
// corner of the storage, not from the image's bounds origin, and are not checked.
float TestImage::at(int x, int y, int c) const {
  const unsigned char* p = row(y) + (std::int64_t{x} * channels_ + c) * bytesPerChannel_;
  if (bytesPerChannel_ == 4) {
    float v;
    // Copied byte by byte because odd padding can leave a row unaligned for a float.
    std::memcpy(&v, p, 4);
    return v;
  }
  if (bytesPerChannel_ == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v / 65535.0f;
  }
  return *p / 255.0f;
}

// The reverse of at(). Floats are stored unclamped, so values above 1 survive. Integer depths are
// clamped and rounded: 0.5 in bytes is 127.5, stored as 128, and reads back as about 0.502.
void TestImage::put(int x, int y, int c, float value) {
  unsigned char* p = row(y) + (std::int64_t{x} * channels_ + c) * bytesPerChannel_;
  if (bytesPerChannel_ == 4) {
    std::memcpy(p, &value, 4);
  } else if (bytesPerChannel_ == 2) {
    const auto v = static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 65535.0f));
    std::memcpy(p, &v, 2);
  } else {
    *p = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  }
}

// --- effects ----------------------------------------------------------------

ParamData* EffectData::param(const std::string& name) const {
  for (const auto& p : params) {
    if (p->name == name) return p.get();
  }
  return nullptr;
}

ClipData* EffectData::clip(const std::string& name) const {
  for (const auto& c : clips) {
    if (c->name == name) return c.get();
  }
  return nullptr;
}

// Actions sent by effects and instances all pass through here. Leaving out the in or out arguments
// sends null handles.
OfxStatus Effect::call(const char* action, const void* handle, Properties* in, Properties* out) {
  return plugin_->mainEntry(action, handle, in ? in->handle() : nullptr, out ? out->handle() : nullptr);
}

OfxStatus Effect::load() { return call(kOfxActionLoad, nullptr); }

OfxStatus Effect::unload() { return call(kOfxActionUnload, nullptr); }

OfxStatus Effect::describe() {
  descriptor_ = std::make_unique<EffectData>();
  // Context descriptions are copies of the old descriptor, so they are dropped when it is
  // replaced.
  contexts_.clear();
  return call(kOfxActionDescribe, descriptor_->effectHandle());
}

OfxStatus Effect::describeInContext(const char* context) {
  auto data = std::make_unique<EffectData>();
  // Each context starts from the plain description, so what the plugin defines for one does not
  // show up in another. describe() must have run first, as its descriptor is read here.
  copyDescription(*descriptor_, *data, nullptr);
  data->set(kOfxImageEffectPropContext, std::string(context));
  Properties in;
  in.set(kOfxImageEffectPropContext, std::string(context));
  const OfxStatus status = call(kOfxImageEffectActionDescribeInContext, data->effectHandle(), &in);
  // Kept whatever the status, so a test can look at what was defined before a failure. Describing
  // the same context again replaces the earlier result.
  contexts_[context] = std::move(data);
  return status;
}

EffectData* Effect::contextDescriptor(const std::string& context) {
  const auto it = contexts_.find(context);
  return it == contexts_.end() ? nullptr : it->second.get();
}

// --- instances ----------------------------------------------------------------

Instance::Instance(Effect& effect, const EffectData& description, const std::string& context) : effect_(effect) {
  copyDescription(description, data_, this);
  data_.set(kOfxImageEffectPropContext, context);
  data_.set(kOfxPropInstanceData, static_cast<void*>(nullptr));
  data_.set(kOfxImageEffectInstancePropSequentialRender, 0);
}

// Sends nothing to the plugin, so a test must call destroy() itself to let the plugin free its
// instance data.
Instance::~Instance() = default;

OfxStatus Instance::create() { return effect_.call(kOfxActionCreateInstance, data_.effectHandle()); }

OfxStatus Instance::destroy() { return effect_.call(kOfxActionDestroyInstance, data_.effectHandle()); }

// Queued instead of sent at once, because the plugin may still be in the middle of the action that
// made the write.
void Instance::notePluginEdit(const std::string& name) { pluginEdits_.push_back(name); }

// Wraps the change in begin and end actions, as a host does. The status returned is that of the
// change itself; those of the begin and end are dropped.
OfxStatus Instance::changed(const char* type, const std::string& name, const char* reason, double time) {
  Properties in;
  in.set(kOfxPropType, std::string(type));
  in.set(kOfxPropName, name);
  in.set(kOfxPropChangeReason, std::string(reason));
  in.set(kOfxPropTime, time);
  in.set(kOfxImageEffectPropRenderScale, 1.0, 0);
  in.set(kOfxImageEffectPropRenderScale, 1.0, 1);
  effect_.call(kOfxActionBeginInstanceChanged, data_.effectHandle());
  const OfxStatus status = effect_.call(kOfxActionInstanceChanged, data_.effectHandle(), &in);
  effect_.call(kOfxActionEndInstanceChanged, data_.effectHandle());
  return status;
}

// Acts as a user edit: the new value is in place before the action is sent, since the plugin reads
// it from there. An animated parameter gets a key at the given time instead, leaving its static
// value alone.
OfxStatus Instance::userSet(const std::string& name, Value value, double time) {
  ParamData* p = data_.param(name);
  if (!p) return kOfxStatErrUnknown;
  if (p->animation.keys.empty()) {
    p->value = std::move(value);
  } else {
    p->animation.keys[time] = std::move(value);
  }
  return changed(kOfxTypeParameter, name, kOfxChangeUserEdited, time);
}

// A push button holds no value, so pressing it is just the change action.
OfxStatus Instance::userPress(const std::string& name, double time) {
  if (!data_.param(name)) return kOfxStatErrUnknown;
  return changed(kOfxTypeParameter, name, kOfxChangeUserEdited, time);
}

// Tells the plugin that a parameter looks different because the time moved. It writes no value and
// does not move the host's own time.
OfxStatus Instance::timeChanged(const std::string& name, double time) {
  return changed(kOfxTypeParameter, name, kOfxChangeTime, time);
}

OfxStatus Instance::clipChanged(const std::string& name, double time) {
  return changed(kOfxTypeClip, name, kOfxChangeUserEdited, time);
}

OfxStatus Instance::beginEdit() { return effect_.call(kOfxActionBeginInstanceEdit, data_.effectHandle()); }

OfxStatus Instance::endEdit() { return effect_.call(kOfxActionEndInstanceEdit, data_.effectHandle()); }

OfxStatus Instance::deliverPluginEdits() {
  std::vector<std::string> edits;
  // The queue is emptied before delivery, so writes the plugin makes in response wait for the next
  // call. Delivering them here could go on without end.
  edits.swap(pluginEdits_);
  for (const std::string& name : edits) {
    if (OfxStatus s = changed(kOfxTypeParameter, name, kOfxChangePluginEdited, effect_.host().time);
        s != kOfxStatOK) {
      // Stops at the first failure; the edits not yet delivered are dropped, as they have already
      // left the queue.
      return s;
    }
  }
  return kOfxStatOK;
}

OfxStatus Instance::render(const RenderSettings& settings, TestImage& output) {
  ClipData* out = data_.clip("Output");
  if (!out) return kOfxStatErrBadHandle;
  TestImage* target = &output;
  // The caller owns the output image, so the shared pointer gets a deleter that does nothing. The
  // same image is given at any time asked for.
  out->images = [target](double) { return std::shared_ptr<TestImage>(target, [](TestImage*) {}); };
  Properties in;
  in.set(kOfxPropTime, settings.time);
  in.set(kOfxImageEffectPropRenderScale, settings.scaleX, 0);
  in.set(kOfxImageEffectPropRenderScale, settings.scaleY, 1);
  // The render window is the full bounds of the output, in the order left, bottom, right, top.
  in.set(kOfxImageEffectPropRenderWindow, output.getInt(kOfxImagePropBounds, 0), 0);
  in.set(kOfxImageEffectPropRenderWindow, output.getInt(kOfxImagePropBounds, 1), 1);
  in.set(kOfxImageEffectPropRenderWindow, output.getInt(kOfxImagePropBounds, 2), 2);
  in.set(kOfxImageEffectPropRenderWindow, output.getInt(kOfxImagePropBounds, 3), 3);
  in.set(kOfxImageEffectPropSequentialRenderStatus, settings.sequential ? 1 : 0);
  in.set(kOfxImageEffectPropInteractiveRenderStatus, settings.interactive ? 1 : 0);
  in.set(kOfxImageEffectPropRenderQualityDraft, settings.draft ? 1 : 0);
  // Unset leaves both Metal properties out, as on a host that does not know them, which differs
  // from a host that says Metal is off.
  if (settings.metalEnabled) {
    in.set(kOfxImageEffectPropMetalEnabled, *settings.metalEnabled ? 1 : 0);
    in.set(kOfxImageEffectPropMetalCommandQueue, settings.metalQueue);
  }
  const OfxStatus status = effect_.call(kOfxImageEffectActionRender, data_.effectHandle(), &in);
  // The output may be gone after this call, so its pointer must not stay behind in the clip.
  out->images = nullptr;
  return status;
}

// Gives the clip name and time to pass through, or nothing if the plugin did not answer OK. The
// status tells a default reply from a failure. An OK answer must carry both properties, or the
// getters throw.
std::optional<std::pair<std::string, double>> Instance::isIdentity(double time, OfxStatus* status) {
  Properties in, out;
  in.set(kOfxPropTime, time);
  in.set(kOfxImageEffectPropRenderScale, 1.0, 0);
  in.set(kOfxImageEffectPropRenderScale, 1.0, 1);
  const OfxStatus s = effect_.call(kOfxImageEffectActionIsIdentity, data_.effectHandle(), &in, &out);
  if (status) *status = s;
  if (s != kOfxStatOK) return std::nullopt;
  return std::make_pair(out.getString(kOfxPropName), out.getDouble(kOfxPropTime));
}

std::map<std::string, std::pair<double, double>> Instance::framesNeeded(double time, OfxStatus* status) {
  Properties in, out;
  in.set(kOfxPropTime, time);
  const OfxStatus s = effect_.call(kOfxImageEffectActionGetFramesNeeded, data_.effectHandle(), &in, &out);
  if (status) *status = s;
  std::map<std::string, std::pair<double, double>> ranges;
  // The plugin names each range with this prefix followed by the clip's name, so cutting the
  // prefix off leaves the name to use as the map key.
  const std::string prefix = kOfxImageClipPropFrameRangePrefix;
  for (const auto& [name, values] : out.values) {
    // A range is a first and a last frame; entries with any other number of values are skipped.
    if (name.starts_with(prefix) && values.size() == 2) {
      ranges[name.substr(prefix.size())] = {out.getDouble(name, 0), out.getDouble(name, 1)};
    }
  }
  return ranges;
}

bool Instance::frameVarying() {
  Properties out;
  const OfxStatus s = effect_.call(kOfxImageEffectActionGetClipPreferences, data_.effectHandle(), nullptr, &out);
  // An answer that is not OK, or that leaves the property out, counts as not varying.
  return s == kOfxStatOK && out.has(kOfxImageEffectFrameVarying) && out.getInt(kOfxImageEffectFrameVarying) != 0;
}

// Gives a clip its source of images by time. An empty function disconnects it. The plugin is not
// told; clipChanged() does that.
void Instance::connect(const std::string& clip, std::function<std::shared_ptr<TestImage>(double)> images,
                       double frameRate, double pixelAspect) {
  ClipData* c = data_.clip(clip);
  if (!c) throw std::runtime_error("no clip " + clip);
  c->images = std::move(images);
  // Tests the clip's own function, because the argument has been moved from by now.
  c->set(kOfxImageClipPropConnected, c->images ? 1 : 0);
  c->set(kOfxImageEffectPropFrameRate, frameRate);
  c->set(kOfxImagePropPixelAspectRatio, pixelAspect);
}

// --- the host -------------------------------------------------------------------

Host::Host() {
  gHost = this;
  hostProperties_.set(kOfxPropName, std::string("studio.quillfen.orvelune.testhost"));
  host_.host = hostProperties_.handle();
  host_.fetchSuite = fetchSuite;
}

Host::~Host() {
  close();
  // A newer host may have taken over since, and its registration must stay. Closing comes first,
  // so the current host is still there while the library unloads.
  if (gHost == this) gHost = nullptr;
}

bool Host::open(const std::string& path, std::string& error) {
  // Symbols are resolved at once, so a bundle with missing ones fails here and not in mid-test.
  // Local scope keeps its symbols from mixing with those of other libraries.
  library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    error = ::dlerror();
    return false;
  }
  auto count = reinterpret_cast<OfxGetNumberOfPluginsFunction>(::dlsym(library_, "OfxGetNumberOfPlugins"));
  auto get = reinterpret_cast<OfxGetPluginFunction>(::dlsym(library_, "OfxGetPlugin"));
  auto setHost = reinterpret_cast<OfxSetHostFunction>(::dlsym(library_, "OfxSetHost"));
  // Both functions are needed to list the plugins, while OfxSetHost is optional and may be null in
  // use().
  if (!count || !get) {
    error = "the bundle lacks OfxGetNumberOfPlugins or OfxGetPlugin";
    return false;
  }
  use(count, get, setHost);
  return true;
}

// Takes the entry points as plain functions, so plugin code linked into the test can be run
// without opening a library.
void Host::use(OfxGetNumberOfPluginsFunction count, OfxGetPluginFunction get, OfxSetHostFunction setHost) {
  count_ = count;
  get_ = get;
  setHost_ = setHost;
  // Called before the plugins are counted, since a bundle may choose what to offer by the host it
  // meets.
  if (setHost_) setHost_(&host_);
  effects_.clear();
  for (int i = 0; i < count_(); ++i) {
    OfxPlugin* plugin = get_(i);
    // Each plugin is given the host before any action is sent, because it fetches its suites
    // through it.
    plugin->setHost(&host_);
    effects_.push_back(std::make_unique<Effect>(*this, plugin));
  }
}

// Plugins are numbered from 0 in the bundle's own order; a number outside the list throws.
Effect& Host::effect(int n) { return *effects_.at(static_cast<std::size_t>(n)); }

void Host::close() {
  // Effects go first, because they point at plugin structs that live in the library about to be
  // unloaded. Closing twice does no harm, as the library pointer is cleared below.
  effects_.clear();
  if (library_) ::dlclose(library_);
  library_ = nullptr;
  count_ = nullptr;
  get_ = nullptr;
}

// Throws when no host exists, so a suite call made too early or too late fails plainly instead of
// following a null pointer.
Host& currentHost() {
  if (!gHost) throw std::logic_error("no test host");
  return *gHost;
}

}  // namespace orvelune::ofx::testing
