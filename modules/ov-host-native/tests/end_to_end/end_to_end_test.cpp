// A movie through the host's interface alone, as the application drives it:
// load, play, a thumbnail, an export, and the teardown. Needs the ffmpeg and
// ffprobe commands (it skips without them) and runs on the software GPU.
// Built with AddressSanitizer over the host's own sources, so the teardown is
// also checked for leaks.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "orvelune/exec/queue.h"
#include "ov_core/native_core.h"
#include "ov_host_native/native_host.h"

namespace ov_host_native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ov_host::HostEvent;
using ov_host::MediaEvent;
using ov_host::MediaEventKind;

bool command_found(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), int(chunk.size()), pipe) != nullptr) text += chunk.data();
    ::pclose(pipe);
  }
  return text;
}

// The application's event loop: the engine's main-thread work, run here.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 120s) {
  auto queue = std::dynamic_pointer_cast<orvelune::exec::PumpedMainQueue>(orvelune::exec::mainQueue());
  return queue->pumpUntil(done, timeout);
}

// A toolkit of one window holding a view and the preview's sibling above
// it; the preview counts the pictures it is given.
struct View {
  View* parent = nullptr;
  int presents = 0;
};

const ov_view_ops& toolkit() {
  static const ov_view_ops ops{
      sizeof(ov_view_ops),
      0,
      [](void* view) -> void* { return static_cast<View*>(view)->parent; },
      [](void*) -> std::uint32_t { return OV_WINDOW_PRESENT | OV_WINDOW_VISIBLE; },
      [](void*, void*, ov_rect rect) { return rect; },
      [](void*) -> void* { return new View; },
      [](void*, void*, void*) {},
      [](void*) {},
      [](void*, ov_rect, double) {},
      [](void*, std::uint8_t) {},
      [](void*, double, double, double) {},
      [](void* preview, const ov_preview_picture*) { ++static_cast<View*>(preview)->presents; },
      [](void*, ov_window_changed_fn, void*) {},
      [](void* preview) { delete static_cast<View*>(preview); },
  };
  return ops;
}

// The same look at every moment of the export.
struct FixedLook : ov_host::ExportEvaluate {
  explicit FixedLook(const ov_host::Values& look) : look(look) {}
  bool evaluate(double, std::span<double, ov_schema::kParamCount> values) override {
    std::copy(look.begin(), look.end(), values.begin());
    return true;
  }
  ov_host::Values look;
};

// The software GPU driver keeps a few allocations until the process ends,
// reachable only from its own globals: unloaded at the end, they would read
// as leaks of ours.
void keep_gpu_driver_loaded() {
  for (const char* driver : {"libvulkan_lvp.so", "libLLVM-15.so.1"}) (void)::dlopen(driver, RTLD_LAZY | RTLD_NODELETE);
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_gpu_driver_loaded();
    if (!command_found("ffmpeg") || !command_found("ffprobe")) GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const fs::path base = root != nullptr && *root != '\0' ? fs::path(root) : fs::temp_directory_path();
    // The engine's pipeline cache is shared with the other host tests.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", (base / "host-cache").c_str(), 1), 0);
    folder = base / ("end-to-end-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    movie = folder / "clip.mp4";
    const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=10:d=0.5 -pix_fmt yuv420p '" +
                             movie.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
  fs::path movie;
};

TEST_F(EndToEnd, LoadsPlaysTakesAThumbnailExportsAndGoes) {
  const auto presets = ov_core::presets();
  ASSERT_TRUE(presets) << presets.error().message;
  ASSERT_FALSE(presets->empty());
  const ov_host::Values look = presets->front().values;

  auto [sender, events] = ov_host::unbounded_channel<HostEvent>();
  std::vector<HostEvent> heard;
  const auto media_events = [&] {
    for (HostEvent& event : events.drain()) heard.push_back(std::move(event));
    std::vector<MediaEvent> media;
    for (const HostEvent& event : heard) {
      if (const auto* m = std::get_if<MediaEvent>(&event)) media.push_back(*m);
    }
    return media;
  };
  const auto heard_kind = [&](MediaEventKind kind) {
    const auto media = media_events();
    return std::any_of(media.begin(), media.end(), [&](const MediaEvent& e) { return e.kind == kind; });
  };

  // Outlives the host, which answers a request it abandons.
  std::optional<ov_host::HostResult<ov_host::RenderedImages>> thumbnails;
  auto created = NativeHost::create(false);
  ASSERT_TRUE(created) << created.error().message;
  std::unique_ptr<NativeHost> host = std::move(created).value();

  View window_view;
  View sibling{&window_view};
  ASSERT_TRUE(host->attach(ov_host::ToolkitSurface{&toolkit(), &window_view, &sibling}));
  ASSERT_TRUE(host->set_preview_frame(0, 0, 64, 48, 1));
  ASSERT_TRUE(host->set_parameter_values(look));
  ASSERT_TRUE(host->set_program_parameter_values(look));
  ASSERT_TRUE(host->set_event_sender(sender));

  const auto loaded = host->load_media(movie);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->kind, ov_host::MediaKind::Movie);
  ASSERT_TRUE(pump_until([&] { return heard_kind(MediaEventKind::Ready); }));
  const ov_host::MediaInfo shown = media_events().back().info;
  EXPECT_EQ(shown.width, 64u);
  EXPECT_EQ(shown.height, 48u);
  EXPECT_NEAR(shown.duration, 0.5, 1e-6);

  ASSERT_TRUE(host->play());
  ASSERT_TRUE(pump_until([&] { return heard_kind(MediaEventKind::Ended); }));
  pump_until([] { return false; }, 300ms);

  // Loaded before the first picture; then playing, ticking, the end, paused.
  std::vector<MediaEventKind> order;
  for (const MediaEvent& event : media_events()) {
    if (event.kind == MediaEventKind::Tick) continue;
    if (order.empty() || order.back() != event.kind) order.push_back(event.kind);
  }
  EXPECT_EQ(order, (std::vector<MediaEventKind>{MediaEventKind::Loaded, MediaEventKind::Ready,
                                                MediaEventKind::RateChanged, MediaEventKind::Ended,
                                                MediaEventKind::RateChanged}));
  for (const MediaEvent& event : media_events()) EXPECT_EQ(event.info.generation, loaded->generation);
  const auto media = media_events();
  const auto ended = std::find_if(media.begin(), media.end(), [](const MediaEvent& e) {
    return e.kind == MediaEventKind::Ended;
  });
  EXPECT_NEAR(ended->time, 0.5, 0.11);
  // A busy machine may time no frame of the half-second clip before it ends.
  EXPECT_TRUE(pump_until([&] {
    media_events();
    return std::any_of(heard.begin(), heard.end(), [](const HostEvent& e) {
      return std::holds_alternative<ov_host::event::FrameTimed>(e);
    });
  }, 30s));

  const ov_host::Values looks[] = {look};
  ASSERT_TRUE(host->render_current_frame(looks, 32, 24, [&](auto result) { thumbnails = std::move(result); }));
  ASSERT_TRUE(pump_until([&] { return thumbnails.has_value(); }, 300s));
  ASSERT_TRUE(*thumbnails) << (*thumbnails).error().message;
  ASSERT_EQ((*thumbnails)->size(), 1u);
  const auto& png = (*thumbnails)->front();
  ASSERT_TRUE(png);
  ASSERT_GT(png->size(), 8u);
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");

  auto [export_sender, export_events] = ov_host::unbounded_channel<ov_host::ExportEvent>();
  ov_host::ExportRequest request;
  request.destination = folder / "export.mp4";
  request.protected_inputs = {movie};
  request.codec = ov_host::ExportCodec::H264;
  auto session = host->prepare_export(std::nullopt, request, std::make_shared<FixedLook>(look), export_sender);
  ASSERT_TRUE(session) << session.error().message;
  ASSERT_TRUE((*session)->start());
  std::optional<ov_host::export_event::Finished> finished;
  ASSERT_TRUE(pump_until([&] {
    for (auto& event : export_events.drain()) {
      if (auto* f = std::get_if<ov_host::export_event::Finished>(&event)) finished = *f;
    }
    return finished.has_value();
  }, 300s));
  EXPECT_FALSE(finished->error) << finished->error->message;
  session->reset();

  const std::string probed = output_of("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=codec_name,width,height:format=duration -of default=nw=1 '" +
                                       request.destination.string() + "'");
  EXPECT_NE(probed.find("codec_name=h264"), std::string::npos) << probed;
  EXPECT_NE(probed.find("width=64"), std::string::npos) << probed;
  const std::size_t at = probed.find("duration=");
  ASSERT_NE(at, std::string::npos) << probed;
  EXPECT_NEAR(std::stod(probed.substr(at + 9)), 0.5, 0.11) << probed;

  ASSERT_TRUE(host->set_event_sender(std::nullopt));
  host.reset();
  // Whatever the engine still had queued runs and reaches nobody.
  pump_until([] { return false; }, 200ms);
}

}  // namespace
}  // namespace ov_host_native
