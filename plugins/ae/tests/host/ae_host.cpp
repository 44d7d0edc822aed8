/*
 * Plays the host's side of an effect in tests: pictures live in World, while Host keeps the
 * parameters, handles and counters that the effect reads and changes. A test sets the Host's
 * fields and calls command() or a wrapper around it; command() enters EffectMain, which calls back
 * into the free functions here. Callbacks that receive a PF_ProgPtr turn it back into the Host,
 * and the others that need one use the single installed Host. A frame runs in order: pre-render
 * ties layer checkout ids to times, smart render fetches pixels by those ids, and then the plan is
 * deleted.
 */
#include "ae_host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"

namespace orvelune::ae::testing {

// A PF_Handle is the address of `data`, so *handle yields the block. A disposed record stays in
// the list with `live` false, which lets a second disposal be noticed and keeps its address from
// being given out again.
struct Host::HandleRecord {
  void* data = nullptr;  // first: a handle points here
  std::size_t size = 0;
  bool live = true;
};

namespace {

// Set by the constructor and cleared by the destructor; the suite functions that get no host
// argument find the Host through it.
Host* installed = nullptr;

std::uint32_t pixelBytes(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB32: return 4;
    case PF_PixelFormat_ARGB64: return 8;
    // The remaining formats are treated as four 32-bit floats a pixel, which put() and raw()
    // assume too.
    default: return 16;
  }
}

// Valid because the constructor stores the Host's own address in effect_ref.
Host& hostOf(PF_ProgPtr ref) { return *reinterpret_cast<Host*>(ref); }

// Suites.

PF_Handle newHandle(A_HandleSize size) {
  Host& host = Host::current();
  // The switch is tested here and not in Host::newHandle, so a test can still make its own handles
  // while the effect is refused.
  return host.failNewHandle ? nullptr : host.newHandle(size);
}
// Gives null for a handle that was disposed of or never made, so the effect sees a failed lock and
// not a stale pointer.
void* lockHandle(PF_Handle handle) {
  Host& host = Host::current();
  Host::HandleRecord* record = host.recordOf(handle);
  return host.failLock || !record ? nullptr : *handle;
}
// Blocks never move and locks are not counted, so there is nothing to undo.
void unlockHandle(PF_Handle) {}
void disposeHandle(PF_Handle handle) { Host::current().dispose(handle); }
A_HandleSize handleSize(PF_Handle handle) {
  Host::HandleRecord* record = Host::current().recordOf(handle);
  return record ? static_cast<A_HandleSize>(record->size) : 0;
}
PF_Err resizeHandle(A_HandleSize, PF_Handle*) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }

PF_Err updateParamUi(PF_ProgPtr ref, PF_ParamIndex index, const PF_ParamDef* def) {
  Host& host = hostOf(ref);
  ++host.uiUpdates;
  // Only the flags are taken over; other fields that the effect changed in `def` do not reach the
  // parameter.
  host.param(index).ui_flags = def->ui_flags;
  return PF_Err_NONE;
}
PF_Err keyframeCount(PF_ProgPtr ref, PF_ParamIndex index, PF_KeyIndex* count) {
  const auto& keys = hostOf(ref).keyframes;
  // A parameter that the test did not list has no keyframes.
  const auto found = keys.find(index);
  *count = found == keys.end() ? 0 : found->second;
  return PF_Err_NONE;
}

PF_Err pixelFormatOf(const PF_EffectWorld* world, PF_PixelFormat* format) {
  // The lookup goes by the address of the world's `def`, so a copy of the struct is refused even
  // when its fields are equal.
  const World* w = Host::current().worldOf(world);
  if (!w) return PF_Err_BAD_CALLBACK_PARAM;
  *format = w->format;
  return PF_Err_NONE;
}

PF_Err addPixelFormat(PF_ProgPtr ref, PF_PixelFormat format) {
  hostOf(ref).pixelFormats.push_back(format);
  return PF_Err_NONE;
}
PF_Err clearPixelFormats(PF_ProgPtr ref) {
  hostOf(ref).pixelFormats.clear();
  return PF_Err_NONE;
}

PF_Err deviceCount(PF_ProgPtr, A_u_long* count) {
  *count = 1;
  return PF_Err_NONE;
}
PF_Err deviceInfo(PF_ProgPtr ref, A_u_long index, PF_GPUDeviceInfo* info) {
  Host& host = hostOf(ref);
  if (index != 0) return PF_Err_BAD_CALLBACK_PARAM;
  info->device_framework = PF_GPU_Framework_METAL;
  info->compatibleB = 1;
  // Device and queue are the pointers the test put in the Host; they are null if it set none.
  info->devicePV = host.gpuDevice;
  info->command_queuePV = host.gpuQueue;
  return PF_Err_NONE;
}
PF_Err gpuWorldData(PF_ProgPtr ref, PF_EffectWorld* world, void** data) {
  Host& host = hostOf(ref);
  // A world without a buffer gives null data but no error. The pointer handed out is to the map's
  // own entry, which std::map keeps in place when later worlds are added.
  const auto found = host.gpuBuffers.find(world);
  *data = found == host.gpuBuffers.end() ? nullptr : &found->second;
  return PF_Err_NONE;
}

// The entries of these tables follow the field order of the suite structs. A null entry is a
// function this host does not provide, and the effect must not call it.
const PF_HandleSuite1 kHandleSuite = {newHandle, lockHandle, unlockHandle, disposeHandle, handleSize, resizeHandle};
const PF_ParamUtilsSuite3 kParamUtilsSuite = {updateParamUi, nullptr, nullptr, nullptr, nullptr,
                                              nullptr,       keyframeCount, nullptr, nullptr, nullptr};
const PF_WorldSuite2 kWorldSuite = {nullptr, nullptr, pixelFormatOf};
const PF_PixelFormatSuite1 kPixelFormatSuite = {addPixelFormat, clearPixelFormats, nullptr, nullptr,
                                                nullptr,        nullptr,           nullptr, nullptr};
const PF_GPUDeviceSuite1 kGpuDeviceSuite = {deviceCount, deviceInfo, nullptr, nullptr, nullptr,      nullptr,
                                            nullptr,     nullptr,    nullptr, nullptr, nullptr,      nullptr,
                                            gpuWorldData, nullptr,   nullptr};

struct SuiteEntry {
  const char* name;
  std::int32_t version;
  const void* suite;
};
const SuiteEntry kSuites[] = {
    {kPFHandleSuite, kPFHandleSuiteVersion, &kHandleSuite},
    {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion, &kParamUtilsSuite},
    {kPFWorldSuite, kPFWorldSuiteVersion, &kWorldSuite},
    {kPFPixelFormatSuite, kPFPixelFormatSuiteVersion, &kPixelFormatSuite},
    {kPFGPUDeviceSuite, kPFGPUDeviceSuiteVersion, &kGpuDeviceSuite},
};

// The counts are shared by successive Hosts and are not reset, so they have to return to zero
// after each command.
std::map<std::string, int>& acquired() {
  static std::map<std::string, int> counts;
  return counts;
}

SPErr acquireSuite(const char* name, std::int32_t version, const void** suite) {
  Host& host = Host::current();
  for (const SuiteEntry& entry : kSuites) {
    // Name and version must both match, and the suite must not be among those the test withholds.
    // On a refusal neither `suite` nor the count is touched, so no release is due.
    if (std::strcmp(entry.name, name) == 0 && entry.version == version && !host.missingSuites.count(name)) {
      *suite = entry.suite;
      ++acquired()[name];
      return PF_Err_NONE;
    }
  }
  return PF_Err_BAD_CALLBACK_PARAM;
}
SPErr releaseSuite(const char* name, std::int32_t) {
  --acquired()[name];
  return PF_Err_NONE;
}

// Interaction callbacks.

PF_Err checkoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long time, A_long, A_u_long, PF_ParamDef* param) {
  Host& host = hostOf(ref);
  // Recorded before the checks, so the list also holds checkouts that are refused.
  host.paramCheckouts.emplace_back(index, time);
  // The default of failCheckoutAt, -1, matches only an index that is refused anyway.
  if (index == host.failCheckoutAt || index < 0 || static_cast<std::size_t>(index) >= host.params.size()) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  *param = host.param(index);
  // Only the input layer depends on the time; other parameters come back with their present value.
  // Where there is no picture the layer is a zeroed struct with null data.
  if (index == 0) {
    World* world = host.layer ? host.layer(time) : nullptr;
    param->u.ld = world ? world->def : PF_LayerDef{};
  }
  return PF_Err_NONE;
}
PF_Err checkinParam(PF_ProgPtr ref, PF_ParamDef*) {
  // Only counted, not matched to a checkout; a test compares the count with paramCheckouts.
  ++hostOf(ref).paramCheckins;
  return PF_Err_NONE;
}
PF_Err addParam(PF_ProgPtr ref, PF_ParamIndex, PF_ParamDefPtr def) {
  Host& host = hostOf(ref);
  if (host.duringAddParam) host.duringAddParam();
  // The input layer already counts as one. With addParamErrorAt at 3, two parameters are added and
  // the third is refused; with the default 0 the condition is never met.
  if (host.addParamError != PF_Err_NONE && host.params.size() == host.addParamErrorAt) return host.addParamError;
  // The index argument is ignored: a parameter's index is its place in the order of adding.
  PF_ParamDef& added = host.params.emplace_back(*def);
  if (added.param_type == PF_Param_ARBITRARY_DATA && added.u.arb_d.dephault) {
    // The value gets a handle of its own with the default's bytes, so disposing of one leaves the
    // other live.
    added.u.arb_d.value = host.handleWith(host.bytes(added.u.arb_d.dephault));
  }
  return PF_Err_NONE;
}

// Smart Render callbacks.

PF_Err checkoutLayer(PF_ProgPtr ref, PF_ParamIndex, A_long id, const PF_RenderRequest* request, A_long time, A_long,
                     A_u_long, PF_CheckoutResult* result) {
  Host& host = hostOf(ref);
  host.layerCheckouts.push_back({id, time, request->rect});
  if (id == host.failLayerCheckoutId) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  // Smart render later asks for pixels by id alone, and this entry tells it the time. A refused
  // checkout leaves no entry, so its pixels are refused as well.
  host.checkoutTimes[id] = time;
  *result = {};
  if (World* world = host.layer ? host.layer(time) : nullptr) {
    // The picture's bounds, with right and bottom exclusive. For a picture at x 10 and 30 wide, a
    // request from 0 to 64 gives a result from 10 to 40. Without a picture both rects stay zero
    // and the call succeeds.
    result->max_result_rect = {world->def.origin_x, world->def.origin_y, world->def.origin_x + world->def.width,
                               world->def.origin_y + world->def.height};
    const PF_LRect& m = result->max_result_rect;
    result->result_rect = {std::max(request->rect.left, m.left), std::max(request->rect.top, m.top),
                           std::min(request->rect.right, m.right), std::min(request->rect.bottom, m.bottom)};
  }
  return PF_Err_NONE;
}
PF_Err guidMixIn(PF_ProgPtr ref, A_u_long size, const void* bytes) {
  Host& host = hostOf(ref);
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  // Each call replaces the bytes of the one before.
  host.guid.assign(b, b + size);
  return PF_Err_NONE;
}
PF_Err checkoutLayerPixels(PF_ProgPtr ref, A_long id, PF_EffectWorld** pixels) {
  Host& host = hostOf(ref);
  const auto time = host.checkoutTimes.find(id);
  if (time == host.checkoutTimes.end()) return PF_Err_BAD_CALLBACK_PARAM;
  World* world = host.layer ? host.layer(time->second) : nullptr;
  *pixels = world ? &world->def : nullptr;
  // Noted even when the picture is null, so the effect owes a check-in in that case too. An id
  // checked out twice is held twice.
  host.pixelsOut.insert(id);
  return PF_Err_NONE;
}
PF_Err checkinLayerPixels(PF_ProgPtr ref, A_long id) {
  Host& host = hostOf(ref);
  const auto found = host.pixelsOut.find(id);
  if (found == host.pixelsOut.end()) {
    ++host.strayCheckins;
  } else {
    // Erasing by iterator removes one entry; erasing by id would drop repeated checkouts together
    // and hide a missing check-in.
    host.pixelsOut.erase(found);
  }
  return PF_Err_NONE;
}
PF_Err checkoutOutput(PF_ProgPtr ref, PF_EffectWorld** output) {
  *output = hostOf(ref).currentOutput;
  return PF_Err_NONE;
}

}  // namespace

World::World(A_long width, A_long height, PF_PixelFormat f, A_long padding, bool negativeRows) : format(f) {
  const A_long row = width * static_cast<A_long>(pixelBytes(f)) + padding;
  // The fill byte makes untouched pixels and row padding recognisable after a render. A world of
  // no height still gets one row.
  storage_.assign(static_cast<std::size_t>(row) * static_cast<std::size_t>(std::max(height, 1)), 0xAB);
  def.width = width;
  def.height = height;
  def.rowbytes = negativeRows ? -row : row;
  // With negative rows the top row is stored last and `data` points at it. For three rows of 40
  // bytes, `data` is at offset 80 and row 2 at offset 0.
  def.data = negativeRows ? storage_.data() + static_cast<std::size_t>(row) * (height - 1) : storage_.data();
  def.extent_hint = {0, 0, width, height};
  def.pix_aspect_ratio = {1, 1};
}

// Coordinates are not checked. The row step is signed, so one formula serves both row directions;
// it needs host memory, which a GPU world's `def` does not have.
unsigned char* World::pixel(A_long x, A_long y) const {
  return static_cast<unsigned char*>(def.data) + static_cast<std::int64_t>(y) * def.rowbytes +
         static_cast<std::int64_t>(x) * pixelBytes(format);
}

namespace {

// Memory order of a channel (0 red … 3 alpha) in each layout.
int slotOf(PF_PixelFormat format, int channel) {
  // In BGRA red lies third in memory, so channel 0 maps to slot 2; in the ARGB layouts alpha comes
  // first and red maps to slot 1.
  if (format == PF_PixelFormat_BGRA128 || format == PF_PixelFormat_GPU_BGRA128) {
    constexpr int bgra[4] = {2, 1, 0, 3};
    return bgra[channel];
  }
  constexpr int argb[4] = {1, 2, 3, 0};
  return argb[channel];
}

}  // namespace

// The integer layouts clamp and round, so 0.5 becomes 128 in a byte; the float layouts keep values
// below 0 and above 1 as they are.
void World::put(A_long x, A_long y, int channel, float value) {
  unsigned char* p = pixel(x, y);
  const int slot = slotOf(format, channel);
  if (format == PF_PixelFormat_ARGB32) {
    p[slot] = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  } else if (format == PF_PixelFormat_ARGB64) {
    // Full scale of the host's 16-bit layout is 32768 and not 65535, so 1.0 is stored as 32768.
    const auto v = static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 32768.0f));
    // Copied bytewise, since padding may leave a row at an address not aligned for the type.
    std::memcpy(p + slot * 2, &v, 2);
  } else {
    std::memcpy(p + slot * 4, &value, 4);
  }
}

double World::raw(A_long x, A_long y, int channel) const {
  const unsigned char* p = pixel(x, y);
  const int slot = slotOf(format, channel);
  if (format == PF_PixelFormat_ARGB32) return p[slot];
  if (format == PF_PixelFormat_ARGB64) {
    std::uint16_t v;
    std::memcpy(&v, p + slot * 2, 2);
    return v;
  }
  float v;
  std::memcpy(&v, p + slot * 4, 4);
  return v;
}

// Undoes the scale of put() but not its rounding: 0.5 stored as a byte reads back as 128 / 255,
// about 0.502.
float World::at(A_long x, A_long y, int channel) const {
  const double v = raw(x, y, channel);
  if (format == PF_PixelFormat_ARGB32) return static_cast<float>(v / 255.0);
  if (format == PF_PixelFormat_ARGB64) return static_cast<float>(v / 32768.0);
  return static_cast<float>(v);
}

std::vector<float> madePixels(A_long width, A_long height, int frame) {
  std::vector<float> pixels(static_cast<std::size_t>(width * height) * 4);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      float* p = &pixels[static_cast<std::size_t>(y * width + x) * 4];
      p[0] = static_cast<float>(x) / width;
      p[1] = static_cast<float>(y) / height;
      // Squares of 8 pixels: (0, 0) gives 0.1, (8, 0) gives 0.9 and (8, 8) gives 0.1 again.
      p[2] = ((x / 8 + y / 8) % 2) ? 0.9f : 0.1f;
      p[3] = 1.0f;
      // Red moves by 0.05 a frame and wraps at 1: a ramp value of 0.9 in frame 3 becomes 1.05 and
      // then about 0.05.
      p[0] = std::fmod(p[0] + 0.05f * frame, 1.0f);
    }
  }
  return pixels;
}

// The vector must hold four floats for each pixel of the world; its size is not checked.
void fill(World& world, const std::vector<float>& pixels) {
  for (A_long y = 0; y < world.def.height; ++y) {
    for (A_long x = 0; x < world.def.width; ++x) {
      for (int c = 0; c < 4; ++c) world.put(x, y, c, pixels[static_cast<std::size_t>(y * world.def.width + x) * 4 + c]);
    }
  }
}

// The result is tightly packed, top row first, so worlds with different layouts, padding or row
// direction can be compared directly.
std::vector<float> pixelsOf(const World& world) {
  std::vector<float> pixels(static_cast<std::size_t>(world.def.width * world.def.height) * 4);
  for (A_long y = 0; y < world.def.height; ++y) {
    for (A_long x = 0; x < world.def.width; ++x) {
      for (int c = 0; c < 4; ++c) pixels[static_cast<std::size_t>(y * world.def.width + x) * 4 + c] = world.at(x, y, c);
    }
  }
  return pixels;
}

Host::Host() {
  if (installed) throw std::logic_error("one test host at a time");
  installed = this;
  broker_.AcquireSuite = acquireSuite;
  broker_.ReleaseSuite = releaseSuite;
  in.inter.checkout_param = checkoutParam;
  in.inter.checkin_param = checkinParam;
  in.inter.add_param = addParam;
  // The callbacks cast this back to the Host, which therefore must stay at its address; copying is
  // deleted in the class.
  in.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
  in.pica_basicP = &broker_;
  in.current_time = 0;
  in.time_step = 1;
  in.local_time_step = 1;
  in.time_scale = 24;
  in.downsample_x = in.downsample_y = in.pixel_aspect_ratio = {1, 1};
  in.appl_id = PF_FOUR_CHARS('F', 'X', 'T', 'C');
  params.emplace_back();  // the input layer
  params[0].param_type = PF_Param_LAYER;
}

Host::~Host() {
  // The device is still used here, so it must outlive the Host.
  if (gpuDevice) {
    for (gpu::BufferHandle buffer : ownedBuffers_) gpuDevice->release(buffer);
  }
  for (HandleRecord& record : handles_) {
    // Handles the effect never gave back are freed here; tests find such leaks with liveHandles()
    // beforehand.
    if (record.live) std::free(record.data);
  }
  installed = nullptr;
}

Host& Host::current() { return *installed; }

// The parameter list is built anew for each command, because parameters added during one command
// are not in its list. The pointers stay good while the deque grows at its end.
PF_Err Host::command(PF_Cmd cmd, void* extra, PF_LayerDef* output) {
  std::vector<PF_ParamDef*> list = paramList();
  const PF_Err err = EffectMain(cmd, &in, &out, list.data(), output, extra);
  for (const auto& [name, count] : acquired()) {
    // Checked whether or not the command succeeded, so an error path that keeps a suite is caught
    // too.
    if (count != 0) throw std::logic_error("suite left acquired: " + name);
  }
  return err;
}

PF_Err Host::setUp() {
  if (const PF_Err err = command(PF_Cmd_GLOBAL_SETUP); err != PF_Err_NONE) return err;
  return command(PF_Cmd_PARAMS_SETUP);
}

PF_Err Host::change(PF_ParamIndex index) {
  PF_UserChangedParamExtra extra{index};
  // Old flags are cleared first, so those set afterwards come from this change alone.
  for (PF_ParamDef& p : params) p.uu.change_flags = 0;
  if (const PF_Err err = command(PF_Cmd_USER_CHANGED_PARAM, &extra); err != PF_Err_NONE) return err;
  return command(PF_Cmd_UPDATE_PARAMS_UI);
}

std::vector<PF_ParamDef*> Host::paramList() {
  std::vector<PF_ParamDef*> list;
  for (PF_ParamDef& p : params) list.push_back(&p);
  return list;
}

// Compares addresses and never reads through the handle, so a null, foreign or disposed one simply
// finds nothing.
Host::HandleRecord* Host::recordOf(PF_Handle handle) const {
  for (const HandleRecord& record : handles_) {
    if (record.live && reinterpret_cast<PF_Handle>(const_cast<void**>(&record.data)) == handle) {
      return const_cast<HandleRecord*>(&record);
    }
  }
  return nullptr;
}

PF_Handle Host::newHandle(std::size_t size) {
  HandleRecord& record = handles_.emplace_back();
  // Zeroed, and at least one byte long, so that a handle of size 0 still has a block to point at;
  // its recorded size stays 0.
  record.data = std::calloc(std::max<std::size_t>(size, 1), 1);
  record.size = size;
  return &record.data;
}

void Host::dispose(PF_Handle handle) {
  HandleRecord* record = recordOf(handle);
  // A null, unknown or repeated disposal is counted and frees nothing.
  if (!record) {
    ++strayDisposals;
    return;
  }
  std::free(record->data);
  record->data = nullptr;
  record->live = false;
}

PF_Handle Host::handleWith(std::string_view bytes) {
  PF_Handle handle = newHandle(bytes.size());
  // An empty view may have a null pointer, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
  return handle;
}

std::string Host::bytes(PF_Handle handle) const {
  const HandleRecord* record = recordOf(handle);
  // A dead handle and a live one of size 0 both give an empty string.
  return record ? std::string(static_cast<const char*>(record->data), record->size) : std::string();
}

std::size_t Host::liveHandles() const {
  return static_cast<std::size_t>(std::count_if(handles_.begin(), handles_.end(), [](const HandleRecord& r) { return r.live; }));
}

std::string Host::text(PF_ParamIndex index) {
  const std::string stored = bytes(param(index).u.arb_d.value);
  // The tag alone gives an empty text, while bytes without the tag give the marker, so a test can
  // tell the two apart.
  return stored.size() >= 4 && stored.starts_with("OVL1") ? stored.substr(4) : "<no text>";
}

World& Host::world(A_long width, A_long height, PF_PixelFormat format, A_long padding, bool negativeRows) {
  // The deque keeps earlier worlds in place, which matters because worldOf() and gpuBuffers
  // identify a world by the address of its `def`.
  return worlds_.emplace_back(width, height, format, padding, negativeRows);
}

World* Host::worldOf(const PF_LayerDef* def) const {
  for (const World& w : worlds_) {
    if (&w.def == def) return const_cast<World*>(&w);
  }
  return nullptr;
}

World& Host::gpuWorld(A_long width, A_long height) {
  World& w = world(width, height, PF_PixelFormat_GPU_BGRA128);
  const gpu::BufferHandle buffer = gpuDevice->newBuffer(static_cast<std::uint64_t>(w.def.rowbytes) * height);
  ownedBuffers_.push_back(buffer);
  gpuBuffers[&w.def] = buffer;
  // No host pointer remains, so the effect can reach the pixels only through the GPU device suite.
  w.def.data = nullptr;
  return w;
}

std::vector<float> Host::gpuPixels(const World& w) {
  // Submitted work must have finished before the buffer is read.
  gpuQueue->waitUntilIdle();
  const auto* bgra = static_cast<const float*>(gpuDevice->contents(gpuBuffers.at(&w.def)));
  std::vector<float> rgba(static_cast<std::size_t>(w.def.width * w.def.height) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = bgra[i + 2];
    rgba[i + 1] = bgra[i + 1];
    rgba[i + 2] = bgra[i];
    rgba[i + 3] = bgra[i + 3];
  }
  return rgba;
}

// Swaps red and blue on the way in, as gpuPixels() does on the way out. It does not wait for the
// queue, so no submitted work may still use the buffer, and `rgba` must not hold more pixels than
// the world.
void Host::putGpuPixels(World& w, const std::vector<float>& rgba) {
  auto* bgra = static_cast<float*>(gpuDevice->contents(gpuBuffers.at(&w.def)));
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    bgra[i] = rgba[i + 2];
    bgra[i + 1] = rgba[i + 1];
    bgra[i + 2] = rgba[i];
    bgra[i + 3] = rgba[i + 3];
  }
}

Host::Frame Host::preRender(const PF_LRect& rect, PF_GPU_Framework framework, A_short flags) {
  Frame frame;
  PF_PreRenderInput input{};
  input.output_request.rect = rect;
  input.what_gpu = framework;
  frame.output.flags = flags;
  PF_PreRenderCallbacks callbacks{checkoutLayer, guidMixIn};
  PF_PreRenderExtra pre{&input, &frame.output, &callbacks};
  // Both are cleared so that ids and times from an earlier frame cannot answer for this one.
  layerCheckouts.clear();
  checkoutTimes.clear();
  frame.preRender = command(PF_Cmd_SMART_PRE_RENDER, &pre);
  return frame;
}

void Host::release(Frame& frame) {
  if (frame.output.delete_pre_render_data_func) frame.output.delete_pre_render_data_func(frame.output.pre_render_data);
  // Clearing both fields makes a second release harmless.
  frame.output.pre_render_data = nullptr;
  frame.output.delete_pre_render_data_func = nullptr;
}

Host::Frame Host::renderFrame(World& output, bool gpu) {
  const PF_LRect rect{output.def.origin_x, output.def.origin_y, output.def.origin_x + output.def.width,
                      output.def.origin_y + output.def.height};
  Frame frame = preRender(rect, gpu ? PF_GPU_Framework_METAL : PF_GPU_Framework_NONE);
  // The render status keeps its default of no error here, so a caller has to look at the
  // pre-render status as well.
  if (frame.preRender != PF_Err_NONE) return frame;
  PF_SmartRenderInput input{};
  input.output_request.rect = rect;
  // The effect gets back the plan it made in pre-render; the host only carries the pointer.
  input.pre_render_data = frame.output.pre_render_data;
  input.what_gpu = gpu ? PF_GPU_Framework_METAL : PF_GPU_Framework_NONE;
  PF_SmartRenderCallbacks callbacks{checkoutLayerPixels, checkinLayerPixels, checkoutOutput};
  PF_SmartRenderExtra render{&input, &callbacks};
  currentOutput = &output.def;
  frame.render = command(gpu ? PF_Cmd_SMART_RENDER_GPU : PF_Cmd_SMART_RENDER, &render);
  currentOutput = nullptr;
  // The plan is deleted even when the render failed, and before the check below can throw.
  release(frame);
  if (!pixelsOut.empty()) throw std::logic_error("layer pixels left checked out");
  return frame;
}

}  // namespace orvelune::ae::testing
