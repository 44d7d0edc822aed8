/*
 * Renders one tile on the GPU and writes it back into the host's surface. renderDestinationImage
 * checks the input and turns the state and the tiles into a TileRender; renderTile uploads the
 * surfaces as textures, lets the engine draw, waits for the GPU and copies the result out. Engines
 * and command queues are kept per GPU in one shared registry, so later tiles reuse them. The
 * textures belong to objects local to a render and must outlive the GPU's work, which is why the
 * wait comes before any return that follows the commit.
 */
#include "tile_render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>

#include "orvelune/engine/engine.h"
#include "orvelune/fxplug/plugin.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/log.h"

namespace orvelune::fxplug {

namespace {

// The finder used when none is given. It answers identifier 0 with the system's default device and
// any other with null, which get() reports in its own words; the status is therefore dropped.
std::shared_ptr<gpu::Device> findDevice(std::uint64_t registryId) {
  if (registryId != 0) return nullptr;
  Status ignored;
  return gpu::Device::createSystemDefault(ignored);
}

std::unique_ptr<gpu::Engine> createEngine(const std::shared_ptr<gpu::Device>& device, Status& status) {
  return gpu::Engine::create(device, status);
}

// "image …; destination …; source …", said of every failed tile.
std::string describe(const ImageTile& destination, const std::vector<ImageTile>& sources, std::size_t earlier) {
  // The caller has to make sure that there is a source and that both surfaces exist, since they
  // are dereferenced without a test.
  const PixelBounds& image = destination.imagePixelBounds;
  const PixelBounds& tile = destination.tilePixelBounds;
  const Surface& out = *destination.ioSurface;
  const ImageTile& first = sources.front();
  const Surface& in = *first.ioSurface;
  const PixelBounds& bounds = first.imagePixelBounds;
  char text[1024];
  std::snprintf(text, sizeof text,
                "image %d,%d-%d,%d tile %d,%d-%d,%d origin %lu; destination %zux%zu '%s'; source %zux%zu '%s' "
                "bounds %d,%d-%d,%d; %zu earlier; color space %s",
                image.left, image.bottom, image.right, image.top, tile.left, tile.bottom, tile.right, tile.top,
                static_cast<unsigned long>(destination.imageOrigin), static_cast<std::size_t>(out.width),
                static_cast<std::size_t>(out.height), fourCharacters(out.pixelFormat).c_str(),
                static_cast<std::size_t>(in.width), static_cast<std::size_t>(in.height),
                fourCharacters(in.pixelFormat).c_str(), bounds.left, bounds.bottom, bounds.right, bounds.top, earlier,
                first.colorSpace ? first.colorSpace->c_str() : "none");
  return text;
}

// Bounds of zero width or height count as empty, and so do inverted ones.
bool emptyBounds(const PixelBounds& b) { return b.left >= b.right || b.bottom >= b.top; }

gpu::GpuImage textureImage(gpu::TextureHandle texture, bool bottomUp) {
  gpu::GpuImage image;
  image.handle = texture;
  image.rowZeroIsBottom = bottomUp;
  return image;
}

}  // namespace

// An empty function stands for the default, so a caller can replace the finder, the creator, both
// or neither.
DeviceEngines::DeviceEngines(Finder finder, Creator creator)
    : finder_(finder ? std::move(finder) : Finder(findDevice)),
      creator_(creator ? std::move(creator) : Creator(createEngine)) {}
DeviceEngines::~DeviceEngines() = default;

// Returns the engine and queue for a GPU, making them on first request. The registry keeps
// ownership, and as every entry is a separate allocation, adding another GPU doesn't move it.
// Failures aren't stored, so the next tile tries again.
DeviceEngines::Entry* DeviceEngines::get(std::uint64_t registryId, Status& status) {
  // Held while an engine is made: two tiles on one GPU never make two.
  std::lock_guard guard(lock_);
  if (const auto found = entries_.find(registryId); found != entries_.end()) {
    status = Status::success();
    return found->second.get();
  }
  const std::shared_ptr<gpu::Device> device = finder_(registryId);
  if (!device) {
    status = Status::failure("The GPU Final Cut rendered on isn't available.");
    return nullptr;
  }
  status = Status::success();
  std::unique_ptr<gpu::Engine> engine = creator_(device, status);
  if (!engine) {
    // A creator may return null without setting a failure; this makes sure that the caller, which
    // returns the status as its result, doesn't report success.
    if (!status.failed) status = Status::failure("no engine could be made");
    return nullptr;
  }
  auto entry = std::make_unique<Entry>();
  entry->queue = device->newCommandQueue("Orvelune Final Cut tiles");
  entry->engine = std::move(engine);
  // Entered in the map only when complete, so a later lookup can't find an entry without an
  // engine.
  return (entries_[registryId] = std::move(entry)).get();
}

DeviceEngines& deviceEngines() {
  static DeviceEngines registry;
  return registry;
}

// Takes over the texture, which the destructor releases, but only refers to the device and the
// surface. Both must outlive this object.
SurfaceTexture::SurfaceTexture(gpu::Device& device, gpu::TextureHandle texture, Surface& surface)
    : device_(device), texture_(texture), surface_(surface) {}

SurfaceTexture::~SurfaceTexture() { device_.release(texture_); }

// Copies the texture back into the surface's memory. Call it after the GPU has finished, or it
// reads a picture that isn't drawn yet.
void SurfaceTexture::store() { device_.getBytes(texture_, surface_.data, surface_.bytesPerRow); }

// Packs the transfer curve into the low byte and the primaries into the high byte, both found by
// searching the color space name. A name with "Linear" and "2020" gives 1 | 3 << 8, or 769. No
// name gives 0, and a part that isn't recognized stays 0.
ColorEncoding encodingOf(const std::optional<std::string>& colorSpace) {
  if (!colorSpace) return 0;
  const auto has = [&](const char* part) { return colorSpace->find(part) != std::string::npos; };
  // The order of the tests decides: a name holding both "Linear" and "SRGB" is linear, though its
  // primaries still come from "SRGB".
  const std::uint16_t transfer = has("Linear")                 ? 1
                                 : has("SRGB") || has("sRGB")  ? 2
                                 : has("709")                  ? 3
                                                               : 0;
  const std::uint16_t primaries = has("2020") || has("2100")                ? 3
                                  : has("P3")                               ? 2
                                  : has("709") || has("SRGB") || has("sRGB") ? 1
                                                                             : 0;
  return static_cast<ColorEncoding>(transfer | (primaries << 8));
}

float pixelAspectOf(const ImageTile& destination) {
  if (!destination.pixelTransform) return 1.0f;
  const double m00 = (*destination.pixelTransform)[0][0];
  const double m11 = (*destination.pixelTransform)[1][1];
  // Only the ratio of the two scales counts, so a uniform scale cancels out: 0.5 and 0.5 give 1.
  // The absolute value removes the sign of a flipped axis, and a zero scale falls back to square
  // pixels.
  return m00 != 0.0 && m11 != 0.0 ? static_cast<float>(std::abs(m11 / m00)) : 1.0f;
}

gpu::PixelFormat textureFormatOf(std::uint32_t surfaceFormat) {
  switch (surfaceFormat) {
    case fourCharacterCode("BGRA"): return gpu::PixelFormat::BGRA8Unorm;
    case fourCharacterCode("RGhA"): return gpu::PixelFormat::RGBA16Float;
    case fourCharacterCode("RGfA"): return gpu::PixelFormat::RGBA32Float;
    default: return gpu::PixelFormat::Invalid;
  }
}

// Makes a texture with the surface's current content. Null covers a missing surface, an unknown
// format, a bad size and a failed allocation or upload alike; renderTile reports them all through
// formatError.
std::unique_ptr<SurfaceTexture> textureOf(gpu::Device& device, Surface* surface, gpu::TextureUsage usage) {
  if (!surface || !surface->data) return nullptr;
  const gpu::PixelFormat format = textureFormatOf(surface->pixelFormat);
  // A row must hold at least its pixels: 1920 pixels of 8 bytes need 15360 bytes. The product is
  // taken in 64 bits so that a huge width can't wrap and pass.
  if (format == gpu::PixelFormat::Invalid || surface->width == 0 || surface->height == 0 ||
      surface->bytesPerRow < std::uint64_t{surface->width} * gpu::bytesPerPixel(format)) {
    return nullptr;
  }
  const gpu::TextureHandle texture =
      device.newTexture({format, surface->width, surface->height, usage, gpu::StorageMode::Private, "surface"});
  if (!texture) return nullptr;
  // Wrapped before the upload, so that a failed upload releases the texture on return.
  auto made = std::make_unique<SurfaceTexture>(device, texture, *surface);
  if (device.replaceRegion(texture, surface->data, surface->bytesPerRow).failed) return nullptr;
  return made;
}

std::string fourCharacters(std::uint32_t code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

std::string formatError(const Surface* a, const Surface* b) {
  return "Final Cut sent a picture format Orvelune can't read (source '" + fourCharacters(a ? a->pixelFormat : 0) +
         "', destination '" + fourCharacters(b ? b->pixelFormat : 0) + "').";
}

// Works through the steps in a fixed order: upload, draw, clear, copy, wait, store. The
// destination surface is written only by the last step, so a failure before it leaves the host's
// pixels as they were.
Status renderTile(TileRender& r) {
  Status status;
  DeviceEngines::Entry* entry = deviceEngines().get(r.deviceRegistryID, status);
  if (!entry) return status;
  gpu::Engine& engine = *entry->engine;
  gpu::Device& device = *engine.device();

  const auto src = textureOf(device, r.source, gpu::kTextureUsageShaderRead);
  const auto dst = textureOf(
      device, r.destination,
      gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite | gpu::kTextureUsageRenderTarget);
  if (!src || !dst) return Status::failure(formatError(r.source, r.destination));

  // The part of the tile that lies inside the image.
  const std::int64_t W = r.destination->width, H = r.destination->height;
  // Cuts the tile to the image. A tile 256 wide at x = -16 in an image 1920 wide keeps columns 0
  // to 240. The sums are 64-bit, so an edge far out can't overflow.
  const std::int64_t x0 = std::max<std::int64_t>(r.tileX, 0), y0 = std::max<std::int64_t>(r.tileY, 0);
  const std::int64_t x1 = std::min<std::int64_t>(r.tileX + W, r.imageWidth);
  const std::int64_t y1 = std::min<std::int64_t>(r.tileY + H, r.imageHeight);
  const bool empty = x1 <= x0 || y1 <= y0;
  const bool inside = r.tileX >= 0 && r.tileY >= 0 && r.tileX + W <= r.imageWidth && r.tileY + H <= r.imageHeight;

  gpu::TextureHandle target = dst->texture();
  gpu::TextureHandle working;
  // A tile that sticks out over the image is drawn into a texture of just the overlapping part and
  // copied into place afterwards. A tile fully inside is drawn straight into the destination
  // texture, and an empty one isn't drawn at all.
  if (!empty && !inside) {
    working = device.newTexture({device.textureInfo(dst->texture())->format, static_cast<std::uint32_t>(x1 - x0),
                                 static_cast<std::uint32_t>(y1 - y0),
                                 gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite,
                                 gpu::StorageMode::Private, "tile"});
    if (!working) return Status::failure("The GPU couldn't allocate a working texture.");
    target = working;
  }
  // Released once the GPU is done with it.
  struct Release {
    gpu::Device& device;
    gpu::TextureHandle texture;
    ~Release() {
      // The handle is null when the tile needed no working texture.
      if (texture) device.release(texture);
    }
  } releaseWorking{device, working};

  gpu::CommandBuffer commandBuffer = entry->queue->commandBuffer();
  // Keeps the history textures alive until the function returns, after the GPU has finished; the
  // request holds just their handles.
  std::vector<std::unique_ptr<SurfaceTexture>> history;
  if (!empty) {
    gpu::RenderRequest request;
    request.source = textureImage(src->texture(), r.bottomUp);
    request.destination = textureImage(target, r.bottomUp);
    for (Surface* surface : r.earlier) {
      auto texture = textureOf(device, surface, gpu::kTextureUsageShaderRead);
      if (!texture) return Status::failure(formatError(surface, r.destination));
      request.history.push_back(textureImage(texture->texture(), r.bottomUp));
      history.push_back(std::move(texture));
    }
    request.look = r.look;
    request.sourceEncoding = r.encoding;
    request.frameIndex = r.clock.frame;
    request.frameRate = r.clock.rate;
    request.pixelAspect = r.pixelAspect;
    const auto info = device.textureInfo(target);
    // The viewport tells the engine where a partial target lies in the image, and it is left out
    // when the target is the whole image. For the right half of a 1920 by 1080 image it is {1920,
    // 1080, 960, 0}.
    if (!(r.tileX <= 0 && r.tileY <= 0 && info->width == r.imageWidth && info->height == r.imageHeight)) {
      request.viewport = {r.imageWidth, r.imageHeight, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0)};
      request.hasViewport = true;
    }
    if (Status encoded = engine.encode(commandBuffer, request); encoded.failed) return encoded;
  }
  // Makes everything outside the image transparent black. It has to come before the copy below,
  // which it would otherwise erase; for an empty tile it is the whole result.
  if (!inside) {
    commandBuffer.renderCommandEncoder({dst->texture(), gpu::LoadAction::Clear, {0, 0, 0, 0}}).endEncoding();
  }
  if (!empty && !inside) {
    gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
    // The offset puts the drawn part back where it belongs in the tile: with the tile at x = -16,
    // it starts at column 16.
    blit.copyTexture(working, {0, 0}, {static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)},
                     dst->texture(), {static_cast<std::uint32_t>(x0 - r.tileX), static_cast<std::uint32_t>(y0 - r.tileY)});
    blit.endEncoding();
  }
  commandBuffer.commit();
  // The surface is read by the CPU right after, and the textures are released on return, so the
  // function can't go on until the GPU is done.
  commandBuffer.waitUntilCompleted();
  if (commandBuffer.status() != gpu::CommandBufferStatus::Completed) {
    return Status::failure("The GPU couldn't finish rendering the frame.");
  }
  dst->store();
  return Status::success();
}

bool OrveluneToviPlugIn::renderDestinationImage(ImageTile& destination, const std::vector<ImageTile>& sources,
                                                std::span<const std::uint8_t> state, HostTime, FxError* error) {
  PluginState s;
  const bool stateRead = readState(state, &s);
  // Nothing below tests these again: describe() dereferences both surfaces and the first source.
  if (!stateRead || sources.empty() || !sources.front().ioSurface || !destination.ioSurface) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Final Cut sent ORVELUNE TOVI an incomplete frame (state %lu bytes, %lu sources, source surface %d, "
                  "destination surface %d).",
                  static_cast<unsigned long>(state.size()), static_cast<unsigned long>(sources.size()),
                  !sources.empty() && sources.front().ioSurface ? 1 : 0, destination.ioSurface ? 1 : 0);
    const FxError made = failure(text);
    if (error) *error = made;
    return false;
  }

  TileRender r;
  r.source = sources.front().ioSurface;
  r.destination = destination.ioSurface;
  for (std::size_t i = 1; i < sources.size(); ++i) {
    const ImageTile& past = sources[i];
    // Stops at the first unusable frame instead of skipping it. Skipping would move later frames
    // up a place, and the engine would take them for more recent ones.
    if (!past.ioSurface || past.requestError || emptyBounds(past.imagePixelBounds)) break;
    r.earlier.push_back(past.ioSurface);
  }
  const PixelBounds& image = destination.imagePixelBounds;
  const PixelBounds& tile = destination.tilePixelBounds;
  r.bottomUp = destination.imageOrigin == 0;
  r.tileX = tile.left - image.left;
  // Measures from the edge where row zero lies. In an image from 0 to 1080, a tile from 540 to
  // 1080 starts at row 540 with a bottom origin and at row 0 with a top origin.
  r.tileY = destination.imageOrigin == 0 ? tile.bottom - image.bottom : image.top - tile.top;
  // Inverted bounds become 0 here; as an unsigned number, a negative width would turn into a huge
  // one.
  r.imageWidth = static_cast<std::uint32_t>(std::max(0, image.right - image.left));
  r.imageHeight = static_cast<std::uint32_t>(std::max(0, image.top - image.bottom));
  r.deviceRegistryID = destination.deviceRegistryID;
  r.look = s.look;
  r.clock = {s.frameIndex, s.frameRate};
  r.encoding = encodingOf(sources.front().colorSpace);
  r.pixelAspect = pixelAspectOf(destination);

  const std::string description = describe(destination, sources, r.earlier.size());
  static std::atomic<bool> described{false};
  // The exchange lets a single caller through even when several tiles arrive at once, so the log
  // gets this line once per process.
  if (!described.exchange(true)) {
    log::write(log::Level::Default, "fxplug", "ORVELUNE TOVI first frame: %s", description.c_str());
  }
  const Status status = renderTile(r);
  if (status.failed) {
    const FxError made = failure(status.message + " (" + description + ")");
    if (error) *error = made;
    return false;
  }
  return true;
}

}  // namespace orvelune::fxplug
