/*
 * Implements a sparse OpenFX host: four suites at version 1, one constant value per parameter, and
 * property sets that take plug-in writes only to names listed as writable. The plug-in gets an
 * OfxHost whose fetchSuite leads to the suite functions; these cast its handles back to the host's
 * own objects and record what they refuse on the current host. Host::use wraps the accepted
 * plug-ins, Plugin::describe must run before describeInContext, and an Instance copies a context's
 * description before its create action. Rendering then asks for clip preferences, frames needed
 * and identity before the render itself. The suites find their host through one process-wide
 * pointer, which the latest Host constructed sets.
 */
#include "minimal_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace orvelune::ofx::minimal {

namespace {

// Suite functions receive no host argument, so they reach it through this pointer. It is a plain
// global, shared by all threads.
Host* gHost = nullptr;

// Handles are object addresses in disguise. Each cast here must name the very type whose address
// was handed out, since nothing checks it at run time.
PropertySet* props(OfxPropertySetHandle handle) { return reinterpret_cast<PropertySet*>(handle); }
Effect* effectOf(OfxImageEffectHandle handle) { return reinterpret_cast<Effect*>(handle); }
// An effect and its parameter set share one address: getParamSet hands out the effect handle
// recast, so this leads back to the same Effect.
Effect* effectOf(OfxParamSetHandle handle) { return reinterpret_cast<Effect*>(handle); }
Param* paramOf(OfxParamHandle handle) { return reinterpret_cast<Param*>(handle); }
Clip* clipOf(OfxImageClipHandle handle) { return reinterpret_cast<Clip*>(handle); }

// The parameter types every host of the API defines.
const std::set<std::string>& coreTypes() {
  // A type outside this list, an RGBA colour for instance, is refused by definesType whatever the
  // Host was constructed with.
  static const std::set<std::string> types = {kOfxParamTypeInteger, kOfxParamTypeDouble,  kOfxParamTypeBoolean,
                                              kOfxParamTypeChoice,  kOfxParamTypeString,  kOfxParamTypeGroup,
                                              kOfxParamTypePushButton};
  return types;
}

// These three types keep their value as an int, a choice as the index of its option, so one branch
// serves them wherever values are passed as variadic arguments.
bool isIntType(const std::string& type) {
  return type == kOfxParamTypeInteger || type == kOfxParamTypeBoolean || type == kOfxParamTypeChoice;
}

// --- properties ---------------------------------------------------------------

template <class T>
OfxStatus setOne(OfxPropertySetHandle handle, const char* name, int index, T value) {
  if (!handle || !name || index < 0) return kOfxStatErrBadHandle;
  PropertySet& set = *props(handle);
  // Only writes by the plug-in pass this check; the host's own code calls put directly. A refused
  // name is noted so a test can look it up, and the stored values stay as they were.
  if (!set.writable(name)) {
    currentHost().refused.insert(name);
    return kOfxStatErrUnknown;
  }
  set.put(name, Value(std::move(value)), index);
  return kOfxStatOK;
}

// Sets `status` ahead of each test, so whichever return is taken already carries its reason: null
// argument, unknown name, or index out of range. The pointer returned aims into the property's
// list and lasts only until that list grows or the set is destroyed.
const Value* find(OfxPropertySetHandle handle, const char* name, int index, OfxStatus& status) {
  status = kOfxStatErrBadHandle;
  if (!handle || !name) return nullptr;
  const auto& values = props(handle)->values;
  const auto it = values.find(name);
  status = kOfxStatErrUnknown;
  if (it == values.end()) return nullptr;
  status = kOfxStatErrBadIndex;
  if (index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
  status = kOfxStatOK;
  return &it->second[static_cast<std::size_t>(index)];
}

// Reads a value only as the type it was stored in, except that an int may be read as a double: a
// stored 1 reads as 1.0, while a stored 24.0 asked for as an int gives kOfxStatErrValue. On
// failure `*out` is left untouched.
template <class T>
OfxStatus getOne(OfxPropertySetHandle handle, const char* name, int index, T* out) {
  if (!out) return kOfxStatErrBadHandle;
  OfxStatus status;
  const Value* v = find(handle, name, index, status);
  if (!v) return status;
  if constexpr (std::is_same_v<T, double>) {
    if (const int* i = std::get_if<int>(v)) {
      *out = *i;
      return kOfxStatOK;
    }
  }
  const T* typed = std::get_if<T>(v);
  if (!typed) return kOfxStatErrValue;
  *out = *typed;
  return kOfxStatOK;
}

OfxStatus propSetPointer(OfxPropertySetHandle h, const char* p, int i, void* v) { return setOne(h, p, i, v); }
// The text is copied, so the caller's buffer may go afterwards. Null becomes an empty string
// because std::string must not be built from a null pointer.
OfxStatus propSetString(OfxPropertySetHandle h, const char* p, int i, const char* v) {
  return setOne(h, p, i, std::string(v ? v : ""));
}
OfxStatus propSetDouble(OfxPropertySetHandle h, const char* p, int i, double v) { return setOne(h, p, i, v); }
OfxStatus propSetInt(OfxPropertySetHandle h, const char* p, int i, int v) { return setOne(h, p, i, v); }

// Stops at the first failure and returns its status, so elements before it have already been read
// or written. With n = 0 it answers OK without looking at the handle or the name.
template <class F>
OfxStatus each(int n, F f) {
  for (int i = 0; i < n; ++i) {
    if (const OfxStatus s = f(i); s != kOfxStatOK) return s;
  }
  return kOfxStatOK;
}

OfxStatus propSetPointerN(OfxPropertySetHandle h, const char* p, int n, void* const* v) {
  return each(n, [&](int i) { return propSetPointer(h, p, i, v[i]); });
}
OfxStatus propSetStringN(OfxPropertySetHandle h, const char* p, int n, const char* const* v) {
  return each(n, [&](int i) { return propSetString(h, p, i, v[i]); });
}
OfxStatus propSetDoubleN(OfxPropertySetHandle h, const char* p, int n, const double* v) {
  return each(n, [&](int i) { return propSetDouble(h, p, i, v[i]); });
}
OfxStatus propSetIntN(OfxPropertySetHandle h, const char* p, int n, const int* v) {
  return each(n, [&](int i) { return propSetInt(h, p, i, v[i]); });
}

OfxStatus propGetPointer(OfxPropertySetHandle h, const char* p, int i, void** v) { return getOne(h, p, i, v); }
// Cannot go through getOne, since the value is stored as std::string but handed out as char*. The
// pointer belongs to the property set and holds until the property is written again or the set is
// destroyed; callers that need the text longer must copy it.
OfxStatus propGetString(OfxPropertySetHandle h, const char* p, int i, char** v) {
  if (!v) return kOfxStatErrBadHandle;
  OfxStatus status;
  const Value* value = find(h, p, i, status);
  if (!value) return status;
  const auto* text = std::get_if<std::string>(value);
  if (!text) return kOfxStatErrValue;
  *v = const_cast<char*>(text->c_str());
  return kOfxStatOK;
}
OfxStatus propGetDouble(OfxPropertySetHandle h, const char* p, int i, double* v) { return getOne(h, p, i, v); }
OfxStatus propGetInt(OfxPropertySetHandle h, const char* p, int i, int* v) { return getOne(h, p, i, v); }
OfxStatus propGetPointerN(OfxPropertySetHandle h, const char* p, int n, void** v) {
  return each(n, [&](int i) { return propGetPointer(h, p, i, &v[i]); });
}
OfxStatus propGetStringN(OfxPropertySetHandle h, const char* p, int n, char** v) {
  return each(n, [&](int i) { return propGetString(h, p, i, &v[i]); });
}
OfxStatus propGetDoubleN(OfxPropertySetHandle h, const char* p, int n, double* v) {
  return each(n, [&](int i) { return propGetDouble(h, p, i, &v[i]); });
}
OfxStatus propGetIntN(OfxPropertySetHandle h, const char* p, int n, int* v) {
  return each(n, [&](int i) { return propGetInt(h, p, i, &v[i]); });
}
OfxStatus propReset(OfxPropertySetHandle h, const char* p) {
  if (!h || !p) return kOfxStatErrBadHandle;
  return props(h)->has(p) ? kOfxStatOK : kOfxStatErrUnknown;
}
// The dimension is the highest index ever put plus one, because put grows the list to fit. A
// property that was never put is unknown rather than of dimension 0.
OfxStatus propGetDimension(OfxPropertySetHandle h, const char* p, int* count) {
  if (!h || !p || !count) return kOfxStatErrBadHandle;
  const auto it = props(h)->values.find(p);
  if (it == props(h)->values.end()) return kOfxStatErrUnknown;
  *count = static_cast<int>(it->second.size());
  return kOfxStatOK;
}

// The suite tables are filled by position, so their order must follow the struct declarations. Two
// entries of the same signature that changed places would still compile and answer each other's
// calls.
const OfxPropertySuiteV1 kPropertySuite = {
    propSetPointer,  propSetString,  propSetDouble,  propSetInt,     propSetPointerN, propSetStringN,
    propSetDoubleN,  propSetIntN,    propGetPointer, propGetString,  propGetDouble,   propGetInt,
    propGetPointerN, propGetStringN, propGetDoubleN, propGetIntN,    propReset,       propGetDimension,
};

// --- image effects --------------------------------------------------------------

OfxStatus getPropertySet(OfxImageEffectHandle effect, OfxPropertySetHandle* out) {
  if (!effect || !out) return kOfxStatErrBadHandle;
  *out = effectOf(effect)->properties.handle();
  return kOfxStatOK;
}

OfxStatus getParamSet(OfxImageEffectHandle effect, OfxParamSetHandle* out) {
  if (!effect || !out) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxParamSetHandle>(effect);
  return kOfxStatOK;
}

OfxStatus clipDefine(OfxImageEffectHandle effect, const char* name, OfxPropertySetHandle* out) {
  if (!effect || !name || !out) return kOfxStatErrBadHandle;
  Effect& e = *effectOf(effect);
  // Names are unique within an effect; a second definition fails and leaves the first as it is.
  if (e.clip(name)) return kOfxStatErrExists;
  auto clip = std::make_unique<Clip>();
  clip->name = name;
  // Type and name are not on this writable list, so the effect can read them but not change them.
  // The list has to be in place before the puts, as the assignment replaces the whole set.
  clip->properties = PropertySet(clipDescriptorWritable());
  clip->properties.put(kOfxPropType, std::string(kOfxTypeClip));
  clip->properties.put(kOfxPropName, std::string(name));
  *out = clip->properties.handle();
  // Moving the unique_ptr leaves the Clip at its address, so the property handle already given out
  // stays valid, also when the vector later grows.
  e.clips.push_back(std::move(clip));
  return kOfxStatOK;
}

OfxStatus clipGetHandle(OfxImageEffectHandle effect, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* out) {
  if (!effect || !name || !clip) return kOfxStatErrBadHandle;
  Clip* c = effectOf(effect)->clip(name);
  if (!c) return kOfxStatErrUnknown;
  *clip = reinterpret_cast<OfxImageClipHandle>(c);
  // The property set is optional here, while the clip handle itself is required.
  if (out) *out = c->properties.handle();
  return kOfxStatOK;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle clip, OfxPropertySetHandle* out) {
  if (!clip || !out) return kOfxStatErrBadHandle;
  *out = clipOf(clip)->properties.handle();
  return kOfxStatOK;
}

// Keeps a fetched image alive between clipGetImage and clipReleaseImage, when the effect holds
// nothing but a raw handle. Without it, a picture made on demand by the clip's function would die
// as clipGetImage returns.
std::map<OfxPropertySetHandle, std::shared_ptr<Image>>& fetched() {
  static std::map<OfxPropertySetHandle, std::shared_ptr<Image>> images;
  return images;
}

OfxStatus clipGetImage(OfxImageClipHandle clip, OfxTime time, const OfxRectD*, OfxPropertySetHandle* out) {
  if (!clip || !out) return kOfxStatErrBadHandle;
  Clip& c = *clipOf(clip);
  // The requested region is ignored and the whole picture handed out. A clip without a source and
  // a source with nothing at this time both end in kOfxStatFailed, with no image counted.
  std::shared_ptr<Image> image = c.images ? c.images(time) : nullptr;
  if (!image) return kOfxStatFailed;
  *out = image->properties.handle();
  fetched()[*out] = std::move(image);
  ++currentHost().imagesOut;
  return kOfxStatOK;
}

OfxStatus clipReleaseImage(OfxPropertySetHandle image) {
  // A handle that is not in the map, such as one already released, erases nothing and is answered
  // as bad before the count is touched.
  if (!fetched().erase(image)) return kOfxStatErrBadHandle;
  --currentHost().imagesOut;
  return kOfxStatOK;
}

OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle clip, OfxTime time, OfxRectD* bounds) {
  if (!clip || !bounds) return kOfxStatErrBadHandle;
  Clip& c = *clipOf(clip);
  // The extent is taken from the picture itself, so the clip's function runs here too. A 64 by 48
  // picture gives {0, 0, 64, 48}; no picture gives an empty rectangle, still with status OK.
  std::shared_ptr<Image> image = c.images ? c.images(time) : nullptr;
  *bounds = {0.0, 0.0, image ? double(image->width()) : 0.0, image ? double(image->height()) : 0.0};
  return kOfxStatOK;
}

// Zero tells the effect to go on, so a render is never interrupted by this host.
int abortEffect(OfxImageEffectHandle) { return 0; }

// The block behind an image memory handle. Its bytes start at zero because the vector
// value-initialises them.
struct Memory {
  std::vector<unsigned char> bytes;
};

OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t size, OfxImageMemoryHandle* memory) {
  if (!memory) return kOfxStatErrBadHandle;
  *memory = reinterpret_cast<OfxImageMemoryHandle>(new Memory{std::vector<unsigned char>(size)});
  return kOfxStatOK;
}
// Deleting null does nothing, so a null handle is answered with OK here, unlike in lock and
// unlock.
OfxStatus imageMemoryFree(OfxImageMemoryHandle memory) {
  delete reinterpret_cast<Memory*>(memory);
  return kOfxStatOK;
}
// There is no lock count and the block never moves: every lock of a handle gives the same address,
// which lasts until the memory is freed.
OfxStatus imageMemoryLock(OfxImageMemoryHandle memory, void** data) {
  if (!memory || !data) return kOfxStatErrBadHandle;
  *data = reinterpret_cast<Memory*>(memory)->bytes.data();
  return kOfxStatOK;
}
OfxStatus imageMemoryUnlock(OfxImageMemoryHandle memory) { return memory ? kOfxStatOK : kOfxStatErrBadHandle; }

const OfxImageEffectSuiteV1 kEffectSuite = {
    getPropertySet, getParamSet,      clipDefine,       clipGetHandle,   clipGetPropertySet,
    clipGetImage,   clipReleaseImage, clipGetRegionOfDefinition, abortEffect, imageMemoryAlloc,
    imageMemoryFree, imageMemoryLock, imageMemoryUnlock,
};

// --- parameters -------------------------------------------------------------------

Value initialValue(const std::string& type) {
  // The kind chosen here must match what writeOut later takes out with std::get, which throws on a
  // mismatch. Groups and push buttons get an empty string that writeOut never hands out.
  if (type == kOfxParamTypeDouble) return 0.0;
  if (isIntType(type)) return 0;
  return std::string();
}

OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* out) {
  if (!set || !type || !name) return kOfxStatErrBadHandle;
  // Checked before anything is created, so a refused type leaves no parameter behind. A later
  // paramGetHandle for its name then fails and is noted in unknownParams.
  if (!currentHost().definesType(type)) {
    currentHost().refused.insert(type);
    return kOfxStatErrUnsupported;
  }
  Effect& e = *effectOf(set);
  if (e.param(name)) return kOfxStatErrExists;
  auto p = std::make_unique<Param>();
  p->type = type;
  p->name = name;
  // As with clips, type and name lie outside the writable list; the effect may set only the
  // default and the choice options.
  p->properties = PropertySet(paramDescriptorWritable());
  p->properties.put(kOfxPropType, std::string(kOfxTypeParameter));
  p->properties.put(kOfxPropName, std::string(name));
  p->value = initialValue(type);
  if (out) *out = p->properties.handle();
  e.params.push_back(std::move(p));
  return kOfxStatOK;
}

OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param, OfxPropertySetHandle* out) {
  if (!set || !name || !param) return kOfxStatErrBadHandle;
  Param* p = effectOf(set)->param(name);
  if (!p) {
    // Kept as a list, so a name asked for twice appears twice, in the order of the calls.
    currentHost().unknownParams.push_back(name);
    return kOfxStatErrUnknown;
  }
  *param = reinterpret_cast<OfxParamHandle>(p);
  if (out) *out = p->properties.handle();
  return kOfxStatOK;
}

// The parameter set has no properties of its own; this gives the same set as getPropertySet does
// for the effect.
OfxStatus paramSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* out) {
  if (!set || !out) return kOfxStatErrBadHandle;
  *out = effectOf(set)->properties.handle();
  return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* out) {
  if (!param || !out) return kOfxStatErrBadHandle;
  *out = paramOf(param)->properties.handle();
  return kOfxStatOK;
}

// The parameter's type alone decides which pointer is taken from the arguments: double*, int* or
// char**. The caller must have passed exactly that, as variadic arguments carry no type. A string
// is handed out as a pointer into the parameter's value and holds until that value is next set.
OfxStatus writeOut(Param& p, va_list args) {
  if (p.type == kOfxParamTypeDouble) {
    *va_arg(args, double*) = std::get<double>(p.value);
  } else if (isIntType(p.type)) {
    *va_arg(args, int*) = std::get<int>(p.value);
  } else if (p.type == kOfxParamTypeString) {
    *va_arg(args, char**) = const_cast<char*>(std::get<std::string>(p.value).c_str());
  } else {
    return kOfxStatErrBadHandle;  // groups and buttons hold no value
  }
  return kOfxStatOK;
}

// The counterpart of writeOut, taking values instead of pointers. A float argument arrives
// promoted to double, so asking for double covers both. Text is copied, with null stored as an
// empty string.
OfxStatus readIn(Param& p, va_list args) {
  if (p.type == kOfxParamTypeDouble) {
    p.value = va_arg(args, double);
  } else if (isIntType(p.type)) {
    p.value = va_arg(args, int);
  } else if (p.type == kOfxParamTypeString) {
    const char* text = va_arg(args, const char*);
    p.value = std::string(text ? text : "");
  } else {
    return kOfxStatErrBadHandle;
  }
  return kOfxStatOK;
}

// Whether the host refuses to get (or set) `p`'s value, noted when it does.
bool refuses(const Param& p, bool set) {
  Host& host = currentHost();
  const ValueRefusals& refusals = host.valueRefusals();
  // Gets are refused by parameter type, sets by one switch for all types. Under
  // doublesAndBooleansOnly, reading a double passes, reading an integer is noted as "get " plus
  // its type, and setting either is noted as "set " plus its type.
  if (!(set ? refusals.sets : refusals.gets.count(p.type) != 0)) return false;
  host.refusedValues.insert((set ? "set " : "get ") + p.type);
  return true;
}

OfxStatus paramGetValue(OfxParamHandle param, ...) {
  if (!param) return kOfxStatErrBadHandle;
  // Decided before the arguments are touched, so on refusal the caller's variable keeps its old
  // content.
  if (refuses(*paramOf(param), false)) return kOfxStatErrMissingHostFeature;
  va_list args;
  va_start(args, param);
  const OfxStatus status = writeOut(*paramOf(param), args);
  va_end(args);
  return status;
}

// No animation: a parameter has its one value at every time.
OfxStatus paramGetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
  if (!param) return kOfxStatErrBadHandle;
  if (refuses(*paramOf(param), false)) return kOfxStatErrMissingHostFeature;
  va_list args;
  va_start(args, time);
  const OfxStatus status = writeOut(*paramOf(param), args);
  va_end(args);
  return status;
}

OfxStatus paramGetDerivative(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus paramGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return kOfxStatErrUnsupported; }

OfxStatus paramSetValue(OfxParamHandle param, ...) {
  if (!param) return kOfxStatErrBadHandle;
  if (refuses(*paramOf(param), true)) return kOfxStatErrMissingHostFeature;
  va_list args;
  va_start(args, param);
  const OfxStatus status = readIn(*paramOf(param), args);
  va_end(args);
  return status;
}

// The time is dropped and the single value replaced: a value set at time 5 is also what a read at
// time 0 returns, and no key comes into being.
OfxStatus paramSetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
  if (!param) return kOfxStatErrBadHandle;
  if (refuses(*paramOf(param), true)) return kOfxStatErrMissingHostFeature;
  va_list args;
  va_start(args, time);
  const OfxStatus status = readIn(*paramOf(param), args);
  va_end(args);
  return status;
}

// The count of zero agrees with the key functions below: no index is valid, a search for a key
// fails, and there is none to delete.
OfxStatus paramGetNumKeys(OfxParamHandle param, unsigned int* count) {
  if (!param || !count) return kOfxStatErrBadHandle;
  *count = 0;
  return kOfxStatOK;
}
OfxStatus paramGetKeyTime(OfxParamHandle, unsigned int, OfxTime*) { return kOfxStatErrBadIndex; }
OfxStatus paramGetKeyIndex(OfxParamHandle, OfxTime, int, int*) { return kOfxStatFailed; }
OfxStatus paramDeleteKey(OfxParamHandle, OfxTime) { return kOfxStatErrBadIndex; }
OfxStatus paramDeleteAllKeys(OfxParamHandle param) { return param ? kOfxStatOK : kOfxStatErrBadHandle; }
OfxStatus paramCopy(OfxParamHandle to, OfxParamHandle from, OfxTime, const OfxRangeD*) {
  // The types must be equal because the value is copied with its stored kind; an int landing in a
  // double parameter would make the next read throw. The offset and range have no bearing on a
  // value without keys.
  if (!to || !from || paramOf(to)->type != paramOf(from)->type) return kOfxStatErrBadHandle;
  paramOf(to)->value = paramOf(from)->value;
  return kOfxStatOK;
}
OfxStatus paramEditBegin(OfxParamSetHandle set, const char*) { return set ? kOfxStatOK : kOfxStatErrBadHandle; }
OfxStatus paramEditEnd(OfxParamSetHandle set) { return set ? kOfxStatOK : kOfxStatErrBadHandle; }

const OfxParameterSuiteV1 kParameterSuite = {
    paramDefine,        paramGetHandle,  paramSetGetPropertySet, paramGetPropertySet, paramGetValue,
    paramGetValueAtTime, paramGetDerivative, paramGetIntegral,   paramSetValue,       paramSetValueAtTime,
    paramGetNumKeys,    paramGetKeyTime, paramGetKeyIndex,       paramDeleteKey,      paramDeleteAllKeys,
    paramCopy,          paramEditBegin,  paramEditEnd,
};

// --- messages ---------------------------------------------------------------------

OfxStatus message(void*, const char* type, const char*, const char* format, ...) {
  // Text beyond 4095 characters is cut, as vsnprintf keeps one place for the terminating zero.
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  // Stored as type and text in one string, so an error reading "bad 3" ends in ": bad 3" after its
  // type. The message id is dropped.
  currentHost().messages.push_back(std::string(type ? type : "") + ": " + text);
  return kOfxStatOK;
}

const OfxMessageSuiteV1 kMessageSuite = {message};

const void* fetchSuite(OfxPropertySetHandle, const char* name, int version) {
  const std::string suite(name ? name : "");
  // Comes before the names, so version 2 of a suite known here is null as well and the plug-in has
  // to treat that suite as absent. The pointers returned otherwise are to constant tables that
  // outlive any Host.
  if (version != 1) return nullptr;
  if (suite == kOfxPropertySuite) return &kPropertySuite;
  if (suite == kOfxImageEffectSuite) return &kEffectSuite;
  if (suite == kOfxParameterSuite) return &kParameterSuite;
  if (suite == kOfxMessageSuite) return &kMessageSuite;
  return nullptr;  // no time line, no optional suite
}

// A context's description or an instance made from `from`.
void copyEffect(const Effect& from, Effect& to, bool instance) {
  // Overwrites properties that `to` already has under the same name. The callers therefore put
  // their own values, such as the context, after this copy.
  for (const auto& [name, values] : from.properties.values) to.properties.values[name] = values;
  for (const auto& p : from.params) {
    auto copy = std::make_unique<Param>();
    copy->type = p->type;
    copy->name = p->name;
    // A context description may still be refined by the effect, but an instance's parameters get
    // an empty writable list, so writes to their properties are refused. The copied values go in
    // below without passing that check.
    copy->properties = PropertySet(instance ? std::set<std::string>() : paramDescriptorWritable());
    copy->properties.values = p->properties.values;
    // The starting value is the first element of the default, or the type's initial value where no
    // default was set.
    copy->value = p->properties.has(kOfxParamPropDefault) && !p->properties.values.at(kOfxParamPropDefault).empty()
                      ? p->properties.values.at(kOfxParamPropDefault)[0]
                      : initialValue(p->type);
    // An effect may have set a double's default through the int function. A default of int 2
    // becomes 2.0 here, since writeOut takes doubles out strictly as double.
    if (copy->type == kOfxParamTypeDouble) {
      if (const int* i = std::get_if<int>(&copy->value)) copy->value = double(*i);
    }
    to.params.push_back(std::move(copy));
  }
  for (const auto& c : from.clips) {
    auto copy = std::make_unique<Clip>();
    copy->name = c->name;
    copy->properties = PropertySet(instance ? std::set<std::string>() : clipDescriptorWritable());
    copy->properties.values = c->properties.values;
    // An instance's clip starts unconnected with a neutral frame rate and pixel aspect, so an
    // effect can read these properties before a test calls connect.
    if (instance) {
      copy->properties.put(kOfxImageClipPropConnected, 0);
      copy->properties.put(kOfxImageEffectPropFrameRate, 24.0);
      copy->properties.put(kOfxImagePropPixelAspectRatio, 1.0);
    }
    to.clips.push_back(std::move(copy));
  }
}

}  // namespace

// The first member lists the types whose values cannot be read, the second refuses all sets.
// Doubles and booleans therefore stay readable, but not even they can be set.
ValueRefusals doublesAndBooleansOnly() {
  return {{kOfxParamTypeInteger, kOfxParamTypeChoice, kOfxParamTypeString}, true};
}

// Whatever else an effect sets on its descriptor is refused and shows up in the host's `refused`
// set. The same list applies to the plain descriptor and to those of the contexts.
std::set<std::string> effectDescriptorWritable() {
  return {kOfxPropLabel, kOfxImageEffectPropSupportedContexts, kOfxImageEffectPropSupportedPixelDepths};
}
std::set<std::string> clipDescriptorWritable() { return {kOfxImageEffectPropSupportedComponents}; }
// Anything else on a parameter, its label included, is answered as unknown.
std::set<std::string> paramDescriptorWritable() { return {kOfxParamPropDefault, kOfxParamPropChoiceOption}; }

// --- property sets and images -------------------------------------------------------

bool PropertySet::writable(const std::string& name) const { return writable_.count(name) != 0; }

void PropertySet::put(const std::string& name, Value value, int index) {
  // Makes no writable check, as the host itself writes through here. The index must not be
  // negative, since it would turn into a huge size. Putting index 2 into an empty list makes it
  // three long, with default values at 0 and 1.
  auto& list = values[name];
  if (list.size() <= static_cast<std::size_t>(index)) list.resize(static_cast<std::size_t>(index) + 1);
  list[static_cast<std::size_t>(index)] = std::move(value);
}

// The getters for tests throw on a missing name, a missing index or a value of another kind, where
// the suite functions would answer with a status.
int PropertySet::getInt(const std::string& name, int index) const {
  return std::get<int>(values.at(name).at(static_cast<std::size_t>(index)));
}
double PropertySet::getDouble(const std::string& name, int index) const {
  const Value& v = values.at(name).at(static_cast<std::size_t>(index));
  // Accepts a stored int, as the suite's own double getter does.
  if (const int* i = std::get_if<int>(&v)) return *i;
  return std::get<double>(v);
}
std::string PropertySet::getString(const std::string& name, int index) const {
  return std::get<std::string>(values.at(name).at(static_cast<std::size_t>(index)));
}
std::vector<std::string> PropertySet::strings(const std::string& name) const {
  std::vector<std::string> list;
  // A property that is absent gives an empty list instead of throwing; an element that is not a
  // string still throws.
  if (const auto it = values.find(name); it != values.end()) {
    for (const Value& v : it->second) list.push_back(std::get<std::string>(v));
  }
  return list;
}

Image::Image(int width, int height, const std::string& depth)
    : width_(width), height_(height), isFloat_(depth == kOfxBitDepthFloat) {
  // Four channels per pixel, each of four bytes in float and one byte otherwise, without padding:
  // a width of 10 gives 160 or 40 bytes.
  const int rowBytes = width * 4 * (isFloat_ ? 4 : 1);
  pixels_.assign(static_cast<std::size_t>(rowBytes) * height, 0);
  properties.put(kOfxPropType, std::string(kOfxTypeImage));
  // The effect works directly on this memory, so the buffer must have its final size before its
  // address is published and must not be resized afterwards.
  properties.put(kOfxImagePropData, static_cast<void*>(pixels_.data()));
  // The bounds are x1, y1, x2, y2 with the upper ends exclusive, so the last two equal width and
  // height.
  properties.put(kOfxImagePropBounds, 0, 0);
  properties.put(kOfxImagePropBounds, 0, 1);
  properties.put(kOfxImagePropBounds, width, 2);
  properties.put(kOfxImagePropBounds, height, 3);
  properties.put(kOfxImagePropRowBytes, rowBytes);
  properties.put(kOfxImageEffectPropPixelDepth, depth);
  properties.put(kOfxImageEffectPropComponents, std::string(kOfxImageComponentRGBA));
  properties.put(kOfxImagePropPixelAspectRatio, 1.0);
}

float Image::at(int x, int y, int c) const {
  // Counts channels, not bytes: with width 10, channel 1 of pixel (3, 2) is (2 * 10 + 3) * 4 + 1 =
  // 93, which for float starts at byte 372. Coordinates are not checked against the size.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4 + c;
  if (!isFloat_) return pixels_[i] / 255.0f;
  float v;
  // Copied byte by byte because the storage is an array of unsigned char; reading it through a
  // float pointer would break the aliasing rules.
  std::memcpy(&v, &pixels_[i * 4], 4);
  return v;
}

void Image::put(int x, int y, int c, float value) {
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4 + c;
  if (!isFloat_) {
    // Clamped before the conversion, as a value above 1 would otherwise wrap around in the byte.
    // 0.5 becomes 127.5, is rounded to 128 and reads back as about 0.502. Float images keep values
    // outside 0 to 1 as they are.
    pixels_[i] = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    return;
  }
  std::memcpy(&pixels_[i * 4], &value, 4);
}

// --- effects ----------------------------------------------------------------------------

Param* Effect::param(const std::string& name) const {
  // The result stays valid while the effect keeps the parameter, because the vector holds pointers
  // and its growth moves no Param.
  for (const auto& p : params) {
    if (p->name == name) return p.get();
  }
  return nullptr;
}

Clip* Effect::clip(const std::string& name) const {
  for (const auto& c : clips) {
    if (c->name == name) return c.get();
  }
  return nullptr;
}

OfxStatus Plugin::call(const char* action, const void* handle, PropertySet* in, PropertySet* out) {
  // An absent set is passed on as a null handle, for actions that take or return no arguments.
  return plugin_->mainEntry(action, handle, in ? in->handle() : nullptr, out ? out->handle() : nullptr);
}

OfxStatus Plugin::describe() {
  descriptor_ = std::make_unique<Effect>(effectDescriptorWritable());
  descriptor_->properties.put(kOfxPropType, std::string(kOfxTypeImageEffect));
  // Context descriptions start as copies of the descriptor, so those made from the previous one
  // are dropped with it. Pointers from contextDescriptor dangle after this.
  contexts_.clear();
  return call(kOfxActionDescribe, descriptor_->handle());
}

OfxStatus Plugin::describeInContext(const std::string& context) {
  auto data = std::make_unique<Effect>(effectDescriptorWritable());
  // The context begins with what the effect declared in describe, which must have run already as
  // the descriptor is dereferenced here.
  copyEffect(*descriptor_, *data, false);
  data->properties.put(kOfxImageEffectPropContext, context);
  PropertySet in;
  in.put(kOfxImageEffectPropContext, context);
  const OfxStatus status = call(kOfxImageEffectActionDescribeInContext, data->handle(), &in);
  // Stored whatever the status, so a test can inspect a description that failed. An earlier one of
  // the same context is destroyed.
  contexts_[context] = std::move(data);
  return status;
}

Effect* Plugin::contextDescriptor(const std::string& context) {
  // Null means that describeInContext has not run for this context since the last describe.
  const auto it = contexts_.find(context);
  return it == contexts_.end() ? nullptr : it->second.get();
}

// --- instances ----------------------------------------------------------------------------

Instance::Instance(Plugin& plugin, const Effect& description, const std::string& context)
    : plugin_(plugin), effect_({kOfxPropInstanceData}) {
  // The instance works on its own copy, so changes to it leave the description alone. Of the
  // effect's own properties the plug-in may write only its instance data.
  copyEffect(description, effect_, true);
  effect_.properties.put(kOfxImageEffectPropContext, context);
  // Present from the start, so reading it before the plug-in stores anything gives null instead of
  // an unknown property.
  effect_.properties.put(kOfxPropInstanceData, static_cast<void*>(nullptr));
  effect_.properties.put(kOfxPropIsInteractive, 0);
}

// The constructor only prepares data; this is where the plug-in first hears of the instance.
OfxStatus Instance::create() { return plugin_.call(kOfxActionCreateInstance, effect_.handle()); }

OfxStatus Instance::destroy() { return plugin_.call(kOfxActionDestroyInstance, effect_.handle()); }

void Instance::connect(const std::string& clip, std::function<std::shared_ptr<Image>(double)> images) {
  Clip* c = effect_.clip(clip);
  if (!c) throw std::runtime_error("no clip " + clip);
  c->images = std::move(images);
  // Tests the clip's copy, since the argument has been moved from. Connecting an empty function
  // thus disconnects the clip.
  c->properties.put(kOfxImageClipPropConnected, c->images ? 1 : 0);
}

OfxStatus Instance::userSet(const std::string& name, Value value, double time) {
  Param* p = effect_.param(name);
  if (!p) return kOfxStatErrUnknown;
  // Stored before the actions are sent, so the effect already reads the new value while handling
  // the change. The kind must fit the parameter's type, as an int given to a double parameter
  // would make that read throw.
  p->value = std::move(value);
  PropertySet in;
  in.put(kOfxPropType, std::string(kOfxTypeParameter));
  in.put(kOfxPropName, name);
  in.put(kOfxPropChangeReason, std::string(kOfxChangeUserEdited));
  in.put(kOfxPropTime, time);
  in.put(kOfxImageEffectPropRenderScale, 1.0, 0);
  in.put(kOfxImageEffectPropRenderScale, 1.0, 1);
  // The change is bracketed by begin and end, but only the status of the change itself is
  // returned.
  plugin_.call(kOfxActionBeginInstanceChanged, effect_.handle());
  const OfxStatus status = plugin_.call(kOfxActionInstanceChanged, effect_.handle(), &in);
  plugin_.call(kOfxActionEndInstanceChanged, effect_.handle());
  return status;
}

OfxStatus Instance::render(double time, Image& output) {
  // A default reply means the effect leaves the matter to the host, so it counts as success like
  // OK; other statuses end the render early.
  const auto answered = [](OfxStatus s) { return s == kOfxStatOK || s == kOfxStatReplyDefault; };
  PropertySet preferences({kOfxImageEffectFrameVarying});
  if (const OfxStatus s = plugin_.call(kOfxImageEffectActionGetClipPreferences, effect_.handle(), nullptr, &preferences);
      !answered(s)) {
    return s;
  }

  PropertySet at;
  at.put(kOfxPropTime, time);
  at.put(kOfxImageEffectPropRenderScale, 1.0, 0);
  at.put(kOfxImageEffectPropRenderScale, 1.0, 1);
  // The render window is the whole output picture, copied edge by edge from its bounds.
  for (int i = 0; i < 4; ++i) at.put(kOfxImageEffectPropRenderWindow, output.properties.getInt(kOfxImagePropBounds, i), i);

  // Frames needed are returned in one property per clip, named by the prefix and the clip's name.
  // The writable list therefore has to be built from the clips this effect defined.
  std::set<std::string> ranges;
  for (const auto& clip : effect_.clips) ranges.insert(kOfxImageClipPropFrameRangePrefix + clip->name);
  PropertySet frames(ranges);
  if (const OfxStatus s = plugin_.call(kOfxImageEffectActionGetFramesNeeded, effect_.handle(), &at, &frames);
      !answered(s)) {
    return s;
  }
  PropertySet identity({kOfxPropName, kOfxPropTime});
  const OfxStatus same = plugin_.call(kOfxImageEffectActionIsIdentity, effect_.handle(), &at, &identity);
  // OK here means the effect is an identity, unlike for the actions above. The caller then gets
  // kOfxStatReplyYes and an output that was never written; a default reply goes on to render.
  if (!answered(same)) return same;
  if (same == kOfxStatOK) return kOfxStatReplyYes;  // the host would show the source itself

  Clip* out = effect_.clip("Output");
  Image* target = &output;
  // The caller owns the output, so the shared pointer gets a deleter that does nothing; otherwise
  // releasing the image would delete it. The effect must have defined a clip named "Output".
  out->images = [target](double) { return std::shared_ptr<Image>(target, [](Image*) {}); };
  PropertySet sequence;
  // A sequence of a single frame: first and last are both `time`.
  sequence.put(kOfxImageEffectPropFrameRange, time, 0);
  sequence.put(kOfxImageEffectPropFrameRange, time, 1);
  sequence.put(kOfxImageEffectPropFrameStep, 1.0);
  sequence.put(kOfxPropIsInteractive, 0);
  sequence.put(kOfxImageEffectPropRenderScale, 1.0, 0);
  sequence.put(kOfxImageEffectPropRenderScale, 1.0, 1);
  plugin_.call(kOfxImageEffectActionBeginSequenceRender, effect_.handle(), &sequence);
  PropertySet in = at;
  in.put(kOfxImageEffectPropFieldToRender, std::string(kOfxImageFieldNone));
  in.put(kOfxImageEffectPropSequentialRenderStatus, 1);
  in.put(kOfxImageEffectPropInteractiveRenderStatus, 0);
  in.put(kOfxImageEffectPropRenderQualityDraft, 0);
  const OfxStatus status = plugin_.call(kOfxImageEffectActionRender, effect_.handle(), &in);
  // Sent even when the render failed, so the effect can let go of what it set up at the beginning.
  // The render's status is the one returned.
  plugin_.call(kOfxImageEffectActionEndSequenceRender, effect_.handle(), &sequence);
  // The function holds a bare pointer to the caller's picture, which may be gone once this call
  // returns.
  out->images = nullptr;
  return status;
}

// --- the host ---------------------------------------------------------------------------------

Host::Host(std::set<std::string> refusedTypes) : refusedTypes_(std::move(refusedTypes)) {
  // From here on the suites answer for this host, even if another one is still alive.
  gHost = this;
  hostProperties_.put(kOfxPropType, std::string(kOfxTypeImageEffectHost));
  hostProperties_.put(kOfxPropName, std::string("studio.quillfen.orvelune.minimalhost"));
  hostProperties_.put(kOfxPropLabel, std::string("Minimal Host"));
  // The struct given to plug-ins points into this object, so the Host has to outlive every use
  // they make of it.
  host_.host = hostProperties_.handle();
  host_.fetchSuite = fetchSuite;
}

Host::~Host() {
  close();
  // Cleared only if it still names this host, so destroying an older host leaves a newer one in
  // charge.
  if (gHost == this) gHost = nullptr;
}

bool Host::definesType(const std::string& type) const {
  // Refusals can only narrow the core types; they cannot add one.
  return coreTypes().count(type) != 0 && refusedTypes_.count(type) == 0;
}

bool Host::open(const std::string& path, std::string& error) {
  // RTLD_NOW resolves the symbols at once, so a missing one is reported here and not in the middle
  // of an action. RTLD_LOCAL keeps the bundle's symbols from serving libraries loaded later.
  library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    error = ::dlerror();
    return false;
  }
  auto count = reinterpret_cast<OfxGetNumberOfPluginsFunction>(::dlsym(library_, "OfxGetNumberOfPlugins"));
  auto get = reinterpret_cast<OfxGetPluginFunction>(::dlsym(library_, "OfxGetPlugin"));
  auto setHost = reinterpret_cast<OfxSetHostFunction>(::dlsym(library_, "OfxSetHost"));
  // OfxSetHost is not required, as use skips it when null. On this failure the library stays open
  // until close.
  if (!count || !get) {
    error = "the bundle lacks OfxGetNumberOfPlugins or OfxGetPlugin";
    return false;
  }
  use(count, get, setHost);
  return true;
}

void Host::use(OfxGetNumberOfPluginsFunction count, OfxGetPluginFunction get, OfxSetHostFunction setHost) {
  // Goes first because a bundle may decide which plug-ins it offers by the host it is given.
  if (setHost) setHost(&host_);
  plugins_.clear();
  for (int i = 0; i < count(); ++i) {
    OfxPlugin* plugin = get(i);
    // Only image effects of the API's first version are this host's.
    if (!plugin || std::strcmp(plugin->pluginApi, kOfxImageEffectPluginApi) != 0 || plugin->apiVersion != 1) continue;
    // Each plug-in needs the host before its main entry is called. As others are skipped above, a
    // position in `plugins_` can differ from the bundle's own number.
    plugin->setHost(&host_);
    plugins_.push_back(std::make_unique<Plugin>(plugin));
  }
}

void Host::close() {
  // The wrappers point to structs inside the library, so they go before it is unloaded. Resetting
  // the handle lets close run again, as the destructor does after an explicit call.
  plugins_.clear();
  if (library_) ::dlclose(library_);
  library_ = nullptr;
}

Host& currentHost() {
  // Reached when a suite function that needs the host is called before one exists or after it was
  // destroyed.
  if (!gHost) throw std::logic_error("no minimal host");
  return *gHost;
}

}  // namespace orvelune::ofx::minimal
