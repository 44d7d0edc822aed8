// The host over the engine linked into the program, on the software GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ov_host_native/native_host.h"

namespace ov_host_native {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;

TEST(NativeHostWithTheEngine, ReachesTheEngineThroughEveryPreviewOperation) {
  // The engine's pipeline cache goes where the other host tests keep theirs.
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const std::string cache = std::string(root != nullptr && *root != '\0' ? root : "/tmp") + "/host-cache";
  ASSERT_EQ(setenv("XDG_CACHE_HOME", cache.c_str(), 1), 0);

  auto created = NativeHost::create(false);
  ASSERT_TRUE(created) << created.error().message;
  NativeHost& host = **created;

  const auto zoomed = host.set_zoom(2, 0.25, 0.5);
  ASSERT_TRUE(zoomed) << zoomed.error().message;
  EXPECT_EQ(zoomed->zoom, 2);
  EXPECT_EQ(zoomed->center_x, 0.25);
  EXPECT_EQ(host.zoom_state().value(), *zoomed);
  const auto refused = host.set_zoom(2, std::nan(""), 0.5);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HostErrorKind::InvalidArgument);
  EXPECT_FALSE(refused.error().message.empty());

  ov_host::Values values{};
  EXPECT_TRUE(host.set_compare_parameter_values(nullptr));
  values[3] = std::nan("");
  EXPECT_EQ(host.set_parameter_values(values).error().kind, HostErrorKind::InvalidArgument);
  EXPECT_EQ(host.set_wipe_position(2).error().kind, HostErrorKind::InvalidArgument);
  EXPECT_TRUE(host.set_wipe_position(-1));
  EXPECT_TRUE(host.clock_seconds());

  EXPECT_EQ(host.set_preview_size(64, 48).error(),
            (HostError{HostErrorKind::Unsupported, "QA test hooks are not available in this build"}));
  EXPECT_EQ(host.stats_json().error(),
            (HostError{HostErrorKind::Internal, "QA test hooks are not available in this build"}));
  EXPECT_TRUE(host.detach());
  EXPECT_EQ(host.move_to_window(ov_host::ToolkitSurface{}).error(),
            (HostError{HostErrorKind::NotFound, "the host is not attached"}));
}

}  // namespace
}  // namespace ov_host_native
