// The outputs across the interface: the configuration record's checks, what
// each kind does, and the three documents; the screens under a real X server.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "host.h"
#include "host_fixture.h"
#include "json_document.h"
#include "media_facade.h"
#include "media_outputs.h"
#include "orvelune/camera_install/system_camera_backend.h"
#include "xvfb.h"

namespace orvelune::capi::testing {
namespace {

// The camera process is built beside the test programs when the build has it.
bool cameraInThisBuild() {
  // Looks for the helper program on disk, so the answer depends on what was built. Two tests below
  // choose their expectations by it.
  return camera_install::findHelper(camera_install::helperCandidates()).has_value();
}

// Fills a valid record that tests then spoil one field at a time. The texts are borrowed, not
// copied, so their storage must outlive the record; string literals do.
ov_output_config config(std::uint32_t kind, bool enabled, std::string_view screen = {}, std::uint32_t fit = 0,
                        std::string_view name = {}) {
  ov_output_config c{};
  c.size = sizeof(ov_output_config);
  c.kind = kind;
  c.enabled = enabled ? 1 : 0;
  // An empty text becomes a null pointer with length 0, the form for "not given".
  c.screen_id = screen.empty() ? nullptr : screen.data();
  c.screen_id_length = screen.size();
  c.fit = fit;
  c.name = name.empty() ? nullptr : name.data();
  c.name_length = name.size();
  return c;
}

// The largest accepted value is 4294967295, which is 2^32 - 1; one more is refused rather than
// wrapped. Whitespace around the digits is ignored, but not between them, and signs, hexadecimal
// prefixes and blank texts give no identifier.
TEST(DisplayIdentifiers, AreUnsignedDecimalTextOf32Bits) {
  const struct {
    std::string_view text;
    std::optional<std::uint32_t> id;
  } cases[] = {
      {"0", 0u},           {"4294967295", 4294967295u}, {" 42 ", 42u}, {"\t7\n", 7u},
      {"4294967296", {}},  {"12a", {}},                 {"0x10", {}},  {"-1", {}},
      {"abc", {}},         {"  ", {}},                  {"1 2", {}},   {"99999999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDisplayID(c.text), c.id) << c.text;
}

TEST(ScreensDocument, TurnsXFramesIntoPointsFromThePrimaryScreensLowerLeft) {
  // A 1920 × 1080 primary at the origin and a smaller screen to its right,
  // its top 100 pixels lower, at twice the pixels per point.
  const std::vector<live::OVLScreenInfo> screens = {
      {71, "DP-1", 1920, 100, 1280, 720, 2, false},
      {70, "HDMI-1", 0, 0, 1920, 1080, 1, true},
  };
  // DP-1 is 1280 × 720 pixels at scale 2, so 640 × 360 points, and its x is 1920 / 2 = 960. Its
  // bottom edge lies at 100 + 720 = 820 pixels from the top, 260 above the primary's bottom at
  // 1080, and 260 / 2 gives y = 130. The primary is listed second on purpose of the check: it is
  // found by its flag, and the input order is kept.
  const nlohmann::json expected = nlohmann::json::parse(R"([
    {"id": "71", "name": "DP-1", "is_main": false, "x": 960, "y": 130, "width": 640, "height": 360, "scale": 2},
    {"id": "70", "name": "HDMI-1", "is_main": true, "x": 0, "y": 0, "width": 1920, "height": 1080, "scale": 1}
  ])");
  EXPECT_EQ(screensDocument(screens), expected);
  // No screens give an empty array, not null.
  EXPECT_EQ(screensDocument({}), nlohmann::json::array());
}

class OutputsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // test would go on with an unfinished host.
    if (HasFatalFailure()) return;
    ASSERT_EQ(ov_media_create(host, &media), OV_STATUS_OK) << lastError();
    // Counts how often a notification builds the output document, then returns the real one. No
    // test here subscribes, so the count does not depend on a receiver. Reading through state()
    // takes another way and leaves the count alone.
    media->state->documents.output = [this](MediaState& state) {
      ++outputNotes;
      return outputStateDocument(*state.renderer.lock());
    };
  }
  void TearDown() override {
    ov_media_destroy(media);
    HostTest::TearDown();
  }
  ov_status configure(const ov_output_config& c) { return ov_media_configure_output(media, &c); }
  nlohmann::json state() { return document(ov_media_output_state_json(media)); }

  ov_media* media = nullptr;
  int outputNotes = 0;
};

TEST_F(OutputsTest, AFreshHostHasEveryOutputOffWithNoScreenAndNoProblem) {
  // Screen "0" stands for no chosen screen; the identifiers are texts, not numbers.
  const nlohmann::json expected = nlohmann::json::parse(R"({
    "frame_share": {"enabled": false, "has_clients": false},
    "display": {"enabled": false, "screen_id": "0", "active_screen_id": "0", "fit": "Fit"},
    "ndi": {"enabled": false, "name": "Orvelune", "connections": 0, "on_program": false, "problem": null},
    "camera": {"enabled": false, "fit": "Fit", "device_found": false, "connected": false},
    "height": 1080,
    "background_rendering": false
  })");
  EXPECT_EQ(state(), expected);
}

TEST_F(OutputsTest, RefusedConfigurationsChangeNothingAndSendNothing) {
  ov_output_config small = config(OV_OUTPUT_FRAME_SHARE, true);
  // The record's announced size must fit the interface, so one claiming 48 bytes is refused before
  // its settings count.
  small.size = 48;
  // The explicit length keeps the NUL inside the text; converting the bare literal would stop at
  // "a".
  ov_output_config nulText = config(OV_OUTPUT_NDI, false, {}, 0, std::string_view("a\0b", 3));
  ov_output_config nullText = config(OV_OUTPUT_NDI, false);
  // A length without a pointer is refused as bad text instead of being read.
  nullText.name_length = 3;
  ov_output_config enabledTwo = config(OV_OUTPUT_FRAME_SHARE, true);
  // The switch is an integer in the record, and only 0 and 1 are valid.
  enabledTwo.enabled = 2;
  // Each record has one thing wrong, with the exact status and message it must give. Kind 4 and
  // fit 3 are out of range, while fit 2 is accepted in the next test. The byte 0xFF never occurs
  // in UTF-8.
  const struct {
    ov_output_config record;
    ov_status status;
    std::string message;
  } cases[] = {
      {small, OV_STATUS_INVALID_ARGUMENT, "invalid output configuration"},
      {config(4, true), OV_STATUS_INVALID_ARGUMENT, "invalid output configuration"},
      {config(OV_OUTPUT_DISPLAY, true, {}, 3), OV_STATUS_INVALID_ARGUMENT, "invalid output configuration"},
      {enabledTwo, OV_STATUS_INVALID_ARGUMENT, "invalid output configuration"},
      {nulText, OV_STATUS_INVALID_ARGUMENT, "invalid output text"},
      {nullText, OV_STATUS_INVALID_ARGUMENT, "invalid output text"},
      {config(OV_OUTPUT_NDI, false, {}, 0, "\xff"), OV_STATUS_INVALID_ARGUMENT, "invalid output text"},
      // The screen is checked for every kind, though only the display uses it.
      {config(OV_OUTPUT_FRAME_SHARE, true, "abc"), OV_STATUS_INVALID_ARGUMENT,
       "screen ID must be an opaque decimal display ID"},
      {config(OV_OUTPUT_DISPLAY, true, "4294967296"), OV_STATUS_INVALID_ARGUMENT,
       "screen ID must be an opaque decimal display ID"},
      // The network-video runtime is not installed for the tests.
      {config(OV_OUTPUT_NDI, true, {}, 0, "Stage"), OV_STATUS_NOT_FOUND, "NDI Runtime not installed"},
      {config(OV_OUTPUT_VIRTUAL_CAMERA, true), OV_STATUS_UNSUPPORTED, "virtual camera extension is not in this build"},
  };
  const nlohmann::json before = state();
  for (const auto& c : cases) {
    // With the helper built, enabling the camera would not be refused with this message, so the
    // case is left out.
    if (c.record.kind == OV_OUTPUT_VIRTUAL_CAMERA && cameraInThisBuild()) continue;
    EXPECT_EQ(configure(c.record), c.status) << c.message;
    EXPECT_EQ(lastError(), c.message);
  }
  EXPECT_EQ(ov_media_configure_output(media, nullptr), OV_STATUS_INVALID_ARGUMENT);
  // Comparing the whole state shows that nothing was stored halfway: the name "Stage" from the
  // refused network-video record, for instance, did not stay.
  EXPECT_EQ(state(), before);
  EXPECT_EQ(outputNotes, 0);
}

TEST_F(OutputsTest, EachKindTakesItsOwnSettingsAndSendsTheState) {
  // Switching network video off needs no runtime and keeps the name.
  EXPECT_EQ(configure(config(OV_OUTPUT_NDI, false, " 42 ", 2, "Stage left")), OV_STATUS_OK) << lastError();
  EXPECT_EQ(state()["ndi"]["name"], "Stage left");
  EXPECT_EQ(configure(config(OV_OUTPUT_VIRTUAL_CAMERA, false, {}, 2)), OV_STATUS_OK) << lastError();
  EXPECT_EQ(configure(config(OV_OUTPUT_FRAME_SHARE, true)), OV_STATUS_OK) << lastError();
  EXPECT_EQ(ov_media_set_output_height(media, 720), OV_STATUS_OK);
  EXPECT_EQ(ov_media_set_background_rendering(media, true), OV_STATUS_OK);
  EXPECT_EQ(ov_media_identify_display(media), OV_STATUS_OK);
  const nlohmann::json after = state();
  EXPECT_EQ(after["frame_share"]["enabled"], true);
  EXPECT_EQ(after["display"]["screen_id"], "0");  // only the display takes the screen
  EXPECT_EQ(after["camera"]["enabled"], false);
  EXPECT_EQ(after["height"], 720);
  EXPECT_EQ(after["background_rendering"], true);
  // Six calls have succeeded by now, but only three documents were built, matching the three
  // configure calls above.
  EXPECT_EQ(outputNotes, 3);
  // Switched off again so that frame sharing does not stay on into the teardown; the count has
  // been checked already.
  EXPECT_EQ(configure(config(OV_OUTPUT_FRAME_SHARE, false)), OV_STATUS_OK);
}

TEST_F(OutputsTest, CapabilitiesAreAlwaysTheFourKindsInOrder) {
  const nlohmann::json capabilities = document(ov_media_output_capabilities_json(media));
  // Fatal on a mismatch, because the loop below indexes four entries.
  ASSERT_EQ(capabilities.size(), 4u);
  const char* kinds[] = {"FrameShare", "Ndi", "VirtualCamera", "Display"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(capabilities[i]["kind"], kinds[i]);
  EXPECT_EQ(capabilities[0]["available"], true);
  EXPECT_EQ(capabilities[1]["available"], false);
  // A kind that cannot be used is still listed, marked unavailable, so the positions stay the same
  // in every build.
  EXPECT_EQ(capabilities[2]["available"], cameraInThisBuild());
  EXPECT_EQ(capabilities[3]["available"], true);
}

TEST_F(OutputsTest, ADeadFacadeAnswersNothing) {
  ov_host_destroy(host);
  host = nullptr;
  // Calls that return a text have no status, so null data marks the failure and the last error
  // tells the reason.
  EXPECT_EQ(ov_media_output_state_json(media).data, nullptr);
  EXPECT_EQ(lastError(), "media or its host is no longer alive");
  EXPECT_EQ(ov_media_screens_json(media).data, nullptr);
  EXPECT_EQ(ov_media_output_capabilities_json(media).data, nullptr);
  // The record itself is valid, so the refusal can only come from the dead facade.
  const ov_output_config c = config(OV_OUTPUT_FRAME_SHARE, true);
  EXPECT_EQ(ov_media_configure_output(media, &c), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_media_set_output_height(media, 1), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "media or its host is no longer alive");
}

TEST(ComputerName, IsTheHostName) {
  ov_string name = ov_media_computer_name();
  ASSERT_NE(name.data, nullptr);
  char expected[256] = {};
  // One byte less than the buffer, which starts zeroed: gethostname need not terminate a name it
  // cuts short, and the last zero does it instead. An empty result selects the fallback name.
  gethostname(expected, sizeof expected - 1);
  EXPECT_EQ(std::string(name.data, name.length), expected[0] != '\0' ? std::string(expected) : "This Computer");
  ov_string_free(name);
}

// Skipped without Xvfb. The xrandr command is installed with it by
// scripts/deps, so its absence fails instead of skipping unseen.
TEST_F(OutputsTest, TheScreensAreTheXServersAsXrandrTellsThem) {
  std::string why;
  // Kept in a local variable for the whole test, since the server has to be there for both xrandr
  // and the facade's own query.
  auto session = live::test::XSession::start(&why);
  if (!session) GTEST_SKIP() << "no X server: " << why;
  // Error output is dropped, so a missing command shows up as an empty query and fails at the
  // regex check.
  const std::string command = "DISPLAY=" + session->display() + " xrandr --query 2>/dev/null";
  // The deleter closes the pipe with pclose on every way out; when popen fails the pointer is null
  // and the deleter is not run.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string query;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) query += buffer;
  // "screen connected primary 1920x1080+0+0 …"
  std::smatch m;
  // Groups 3 to 6 are width, height, x and y; "primary" is optional. The matches point into query,
  // so it must not change while m is in use.
  const std::regex connected(R"((\S+) connected (primary )?(\d+)x(\d+)\+(\d+)\+(\d+))");
  ASSERT_TRUE(std::regex_search(query, m, connected))
      << "xrandr (x11-xserver-utils) gave nothing to compare with: \"" << query << "\"";

  const nlohmann::json screens = document(ov_media_screens_json(media));
  ASSERT_EQ(screens.size(), 1u);
  const nlohmann::json& screen = screens[0];
  EXPECT_TRUE(std::regex_match(screen["id"].get<std::string>(), std::regex(R"(\d+)")));
  // Pixels can be compared with points directly because the scale is 1, as checked below.
  EXPECT_EQ(screen["width"], std::stod(m[3]));
  EXPECT_EQ(screen["height"], std::stod(m[4]));
  EXPECT_EQ(screen["x"], std::stod(m[5]));
  EXPECT_EQ(screen["y"], 0.0);  // the only screen is its own lower-left origin
  EXPECT_EQ(screen["scale"], 1.0);
  // Only the type is checked, since the server need not have marked its screen as primary.
  EXPECT_EQ(screen["is_main"].is_boolean(), true);
}

}  // namespace
}  // namespace orvelune::capi::testing
