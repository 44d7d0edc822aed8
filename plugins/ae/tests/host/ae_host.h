// A host that drives OrveluneHalden through its entry points as After
// Effects (or Premiere) would: a suite broker with the handle, param utils,
// world, pixel format and GPU device suites, the parameter list the effect
// adds, parameter checkouts at a time, and Smart Render's pre-render and
// render callbacks over pictures in host memory or on the GPU. Switches make
// the host refuse suites, handles or checkouts.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/ae/sdk.h"
#include "orvelune/gpu/handles.h"

namespace orvelune::gpu {
class CommandQueue;
class Device;
}  // namespace orvelune::gpu

namespace orvelune::ae::testing {

// A picture in a host layout; `def` is what the effect sees.
class World {
 public:
  World(A_long width, A_long height, PF_PixelFormat format, A_long padding = 0, bool negativeRows = false);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Channels 0 … 3 are red, green, blue, alpha, whatever the layout.
  void put(A_long x, A_long y, int channel, float value);
  float at(A_long x, A_long y, int channel) const;
  // The raw value of a channel: a byte, a 16-bit word or a float.
  double raw(A_long x, A_long y, int channel) const;

  PF_LayerDef def{};
  PF_PixelFormat format;

 private:
  unsigned char* pixel(A_long x, A_long y) const;
  std::vector<unsigned char> storage_;
};

// Ramps and a checkerboard, shaded by `frame` so that frames differ; four
// floats a pixel, rows from the top.
std::vector<float> madePixels(A_long width, A_long height, int frame);
void fill(World& world, const std::vector<float>& pixels);
std::vector<float> pixelsOf(const World& world);

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  PF_Err command(PF_Cmd cmd, void* extra = nullptr, PF_LayerDef* output = nullptr);
  // Global setup, then params setup.
  PF_Err setUp();
  // The user's change of parameter `index`, then the interface update that
  // follows it.
  PF_Err change(PF_ParamIndex index);
  PF_ParamDef& param(PF_ParamIndex index) { return params.at(static_cast<std::size_t>(index)); }
  std::vector<PF_ParamDef*> paramList();

  // Text of a hidden text parameter's handle.
  std::string text(PF_ParamIndex index);
  PF_Handle handleWith(std::string_view bytes);
  std::string bytes(PF_Handle handle) const;
  std::size_t liveHandles() const;

  // A world the host owns until it goes.
  World& world(A_long width, A_long height, PF_PixelFormat format, A_long padding = 0, bool negativeRows = false);
  // A GPU world: a BGRA float buffer on the device.
  World& gpuWorld(A_long width, A_long height);
  std::vector<float> gpuPixels(const World& world);
  void putGpuPixels(World& world, const std::vector<float>& rgba);

  struct Frame {
    PF_Err preRender = PF_Err_NONE;
    PF_Err render = PF_Err_NONE;
    PF_PreRenderOutput output{};
  };
  // The pre-render of the current time for `rect`; the plan stays with the
  // frame until release().
  Frame preRender(const PF_LRect& rect, PF_GPU_Framework framework = PF_GPU_Framework_NONE, A_short flags = 0);
  void release(Frame& frame);
  // Pre-render and smart render of the current time into `output`, as the
  // host does for one frame; the plan is deleted afterwards.
  Frame renderFrame(World& output, bool gpu = false);

  PF_InData in{};
  PF_OutData out{};
  std::deque<PF_ParamDef> params;  // 0: the input layer

  // The input layer at a host time; null: no picture then.
  std::function<World*(A_long time)> layer;
  // Layer checkouts of the last pre-render, and the pixels not checked in.
  struct LayerCheckout {
    A_long id;
    A_long time;
    PF_LRect rect;
  };
  std::vector<LayerCheckout> layerCheckouts;
  std::map<A_long, A_long> checkoutTimes;
  std::multiset<A_long> pixelsOut;
  int strayCheckins = 0;   // check-ins of pixels never checked out
  int strayDisposals = 0;  // disposals of handles that were not live
  std::vector<std::uint8_t> guid;
  std::vector<std::pair<PF_ParamIndex, A_long>> paramCheckouts;  // index, time
  int paramCheckins = 0;
  int uiUpdates = 0;
  std::vector<PF_PixelFormat> pixelFormats;  // what Premiere was told

  // Switches.
  std::set<std::string> missingSuites;
  std::map<PF_ParamIndex, PF_KeyIndex> keyframes;
  bool failNewHandle = false;
  bool failLock = false;
  PF_ParamIndex failCheckoutAt = -1;
  A_long failLayerCheckoutId = -1;
  PF_Err addParamError = PF_Err_NONE;
  std::size_t addParamErrorAt = 0;  // parameter count at which add_param fails
  std::function<void()> duringAddParam;

  // The GPU the host renders on.
  gpu::Device* gpuDevice = nullptr;
  gpu::CommandQueue* gpuQueue = nullptr;
  std::map<const PF_LayerDef*, gpu::BufferHandle> gpuBuffers;

  // Hooks the C callbacks use.
  struct HandleRecord;
  static Host& current();
  HandleRecord* recordOf(PF_Handle handle) const;
  PF_Handle newHandle(std::size_t size);
  void dispose(PF_Handle handle);
  World* worldOf(const PF_LayerDef* def) const;
  PF_LayerDef* currentOutput = nullptr;

 private:
  std::deque<HandleRecord> handles_;
  std::deque<World> worlds_;
  std::vector<gpu::BufferHandle> ownedBuffers_;
  SPBasicSuite broker_{};
};

}  // namespace orvelune::ae::testing
