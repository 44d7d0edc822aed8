// The host over the engine linked into the program, on the software GPU: the
// preview, Source B, the song and the media facade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ov_host_native/native_host.h"

namespace ov_host_native {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;

// The engine's pipeline cache goes where the other host tests keep theirs.
void use_test_pipeline_cache() {
  // An unset or empty variable falls back to /tmp. The setting holds for the whole process, so it
  // has to be made before a host is created. A failed ASSERT here leaves only this helper, and the
  // calling test goes on.
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const std::string cache = std::string(root != nullptr && *root != '\0' ? root : "/tmp") + "/host-cache";
  ASSERT_EQ(setenv("XDG_CACHE_HOME", cache.c_str(), 1), 0);
}

TEST(NativeHostWithTheEngine, ReachesTheEngineThroughEveryPreviewOperation) {
  use_test_pipeline_cache();
  auto created = NativeHost::create(false);
  ASSERT_TRUE(created) << created.error().message;
  NativeHost& host = **created;

  const auto zoomed = host.set_zoom(2, 0.25, 0.5);
  ASSERT_TRUE(zoomed) << zoomed.error().message;
  EXPECT_EQ(zoomed->zoom, 2);
  EXPECT_EQ(zoomed->center_x, 0.25);
  // Read again, the state must equal what the setter returned, so the setter's answer is the state
  // in force.
  EXPECT_EQ(host.zoom_state().value(), *zoomed);
  // A NaN centre is refused with a message from the engine; the test asks only that there is one,
  // not for its wording.
  const auto refused = host.set_zoom(2, std::nan(""), 0.5);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HostErrorKind::InvalidArgument);
  EXPECT_FALSE(refused.error().message.empty());

  ov_host::Values values{};
  EXPECT_TRUE(host.set_compare_parameter_values(nullptr));
  // One NaN among zeros is enough to refuse the whole bank.
  values[3] = std::nan("");
  EXPECT_EQ(host.set_parameter_values(values).error().kind, HostErrorKind::InvalidArgument);
  // The position 2 is out of range, while -1 on the next line is accepted although it is negative.
  EXPECT_EQ(host.set_wipe_position(2).error().kind, HostErrorKind::InvalidArgument);
  EXPECT_TRUE(host.set_wipe_position(-1));
  EXPECT_TRUE(host.clock_seconds());
  const auto kernels = host.kernel_builds();
  ASSERT_TRUE(kernels);
  // Kernels still building are counted among those made, so the first number can't exceed the
  // second.
  EXPECT_LE(kernels->building, kernels->made);

  // The same refusal arrives as two kinds: this call returns a status, which maps to Unsupported,
  // while `stats_json` below returns a text, whose failure is Internal.
  EXPECT_EQ(host.set_preview_size(64, 48).error(),
            (HostError{HostErrorKind::Unsupported, "QA test hooks are not available in this build"}));
  EXPECT_EQ(host.stats_json().error(),
            (HostError{HostErrorKind::Internal, "QA test hooks are not available in this build"}));
  // Detaching succeeds with nothing attached, but moving needs an attachment and reports NotFound.
  EXPECT_TRUE(host.detach());
  EXPECT_EQ(host.move_to_window(ov_host::ToolkitSurface{}).error(),
            (HostError{HostErrorKind::NotFound, "the host is not attached"}));
}

TEST(NativeHostWithTheEngine, ReadsTheFacadesDocumentsAndPassesTheSongsChecks) {
  use_test_pipeline_cache();

  auto created = NativeHost::create(false);
  ASSERT_TRUE(created) << created.error().message;
  NativeHost& host = **created;

  const auto capabilities = host.output_capabilities();
  ASSERT_TRUE(capabilities) << capabilities.error().message;
  // The size is asserted first because the next line indexes the last of the four entries.
  ASSERT_EQ(capabilities->size(), 4u);
  EXPECT_EQ((*capabilities)[3].kind, ov_host::OutputKind::Display);

  const auto outputs = host.output_state();
  ASSERT_TRUE(outputs) << outputs.error().message;
  EXPECT_EQ(outputs->ndi.name, "Orvelune");
  EXPECT_EQ(outputs->display.screen_id, "0");
  EXPECT_FALSE(outputs->frame_share.has_clients);

  const auto recording = host.recording_state();
  ASSERT_TRUE(recording) << recording.error().message;
  // With no recording made, the document must parse to the same value as a default-constructed
  // state.
  EXPECT_EQ(*recording, ov_host::RecordingState{});
  EXPECT_EQ(host.stop_recording().error(), (HostError{HostErrorKind::NotFound, "no recording is active"}));
  const auto name = host.recording_filename();
  ASSERT_TRUE(name) << name.error().message;
  // `rfind` with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the name open.
  EXPECT_EQ(name->rfind("Orvelune ", 0), 0u);
  EXPECT_TRUE(host.computer_name());

  const auto sound = host.audio_state();
  ASSERT_TRUE(sound) << sound.error().message;
  EXPECT_FALSE(sound->song.path);
  EXPECT_TRUE(host.live_state());
  EXPECT_TRUE(host.state());

  // The file source can't be chosen before a file is loaded, and this host has none.
  EXPECT_EQ(host.set_audio_source(ov_host::AudioSource::File).error(),
            (HostError{HostErrorKind::Unavailable, "Load an audio file first."}));
  // A start of -0.1 is refused, yet an offset of -2 in the next call is valid: only the start must
  // not be negative here.
  EXPECT_EQ(host.set_song_placement({-0.1, 2, 0, true}).error(),
            (HostError{HostErrorKind::InvalidArgument, "invalid song placement"}));
  EXPECT_TRUE(host.set_song_placement({0, 2, -2, true}));
  EXPECT_EQ(host.seek_audio_file(-0.001).error(), (HostError{HostErrorKind::InvalidArgument, "invalid song time"}));
  // Negative zero compares equal to zero, so it passes the check that stops -0.001.
  EXPECT_TRUE(host.seek_audio_file(-0.0));
  EXPECT_TRUE(host.clear_source_b());
  // An empty path is an argument error and not a missing file.
  EXPECT_EQ(host.load_source_b("").error(),
            (HostError{HostErrorKind::InvalidArgument, "path must be nonempty UTF-8 without NUL"}));
  EXPECT_TRUE(host.set_output_height(720));
}

}  // namespace
}  // namespace ov_host_native
