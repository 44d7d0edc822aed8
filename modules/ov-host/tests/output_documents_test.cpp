// Reading the engine's output, recording and camera-install
// documents into records.
#include <gtest/gtest.h>

#include <string>

#include "ov_host/output_documents.h"

namespace ov_host::media {
namespace {

// A valid state with a different mix of values in each output, so a field read from the wrong
// object shows up. The number 1080 occurs once, which lets the cases below replace it by its
// digits alone.
constexpr std::string_view kOutputState =
    R"({"frame_share":{"enabled":true,"has_clients":false},)"
    R"("display":{"enabled":false,"screen_id":"0","active_screen_id":"0","fit":"Fill"},)"
    R"("ndi":{"enabled":true,"name":"Stage","connections":2,"on_program":true,"problem":null},)"
    R"("camera":{"enabled":false,"fit":"Stretch","device_found":false,"connected":false},)"
    R"("height":1080,"background_rendering":true})";

// A valid recording state in which both optional texts are null and the path is present.
constexpr std::string_view kRecording =
    R"({"recording":true,"finishing":false,"seconds":1.5,"space_warning":null,"error":null,)"
    R"("path":"/videos/Orvelune 2026-12-14 120000.mov","dropped_frames":3})";

// Changes the first match and leaves later ones alone. When there is no match, the expectation
// names the pattern and replace throws, so an outdated edit cannot go unnoticed.
std::string with(std::string_view document, const std::string& from, const std::string& to) {
  std::string text(document);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(OutputDocuments, ReadTheOutputState) {
  const auto state = read_output_state(kOutputState);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_TRUE(state->frame_share.enabled);
  EXPECT_EQ(state->display.fit, OutputFit::Fill);
  EXPECT_EQ(state->display.screen_id, "0");
  EXPECT_EQ(state->ndi.name, "Stage");
  // Counts are unsigned integers, hence the suffix, which keeps the comparison from mixing signs.
  EXPECT_EQ(state->ndi.connections, 2u);
  EXPECT_FALSE(state->ndi.problem);
  EXPECT_EQ(state->camera.fit, OutputFit::Stretch);
  EXPECT_EQ(state->height, 1080u);
  EXPECT_TRUE(state->background_rendering);

  // Unknown keys are skipped; a missing problem is none.
  const auto lenient = read_output_state(with(with(kOutputState, R"(,"problem":null)", ""), R"("height")",
                                              R"("later":{"a":[1,2]},"height")"));
  ASSERT_TRUE(lenient.ok()) << lenient.error();
  // Compares the whole record, so skipping the unknown key must not disturb the "height" that
  // follows it.
  EXPECT_EQ(*lenient, *state);
}

TEST(OutputDocuments, RefuseWhatDoesNotMatchTheRecord) {
  // "height" must be a 32-bit unsigned integer: 1080.0 is refused for its form, -1 for its sign,
  // and 4294967296 because it is one more than the largest value. The repeated "enabled" sits
  // inside "frame_share"; the same key in other objects is no duplicate.
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {with(kOutputState, R"("height":1080,)", ""), "missing field `height`"},
      {with(kOutputState, "1080", "1080.0"), "u32"},
      {with(kOutputState, "1080", "4294967296"), "u32"},
      {with(kOutputState, "1080", "-1"), "u32"},
      {with(kOutputState, R"("Fill")", R"("fill")"), "unknown variant `fill`"},
      {with(kOutputState, R"("has_clients":false)", R"("has_clients":false,"enabled":true)"),
       "duplicate field `enabled`"},
      {std::string(kOutputState) + " {}", "trailing characters"},
  };
  for (const auto& c : cases) {
    const auto state = read_output_state(c.text);
    ASSERT_FALSE(state.ok()) << c.text;
    // Searched for anywhere in the message, since some of the faults are fragments such as "u32"
    // and not the start of the text.
    EXPECT_NE(state.error().find(c.fault), std::string::npos) << state.error();
    EXPECT_NE(state.error().find(" at line "), std::string::npos) << state.error();
  }
  // The reader's error stays whole, position included; the wrapper only puts its prefix in front
  // and sets the kind.
  EXPECT_EQ(invalid_media_snapshot("missing field `height` at line 1 column 9").message,
            "invalid native media snapshot: missing field `height` at line 1 column 9");
  EXPECT_EQ(invalid_media_snapshot("x").kind, HostErrorKind::Internal);
}

TEST(OutputDocuments, TheDefaultStateHasEveryOutputOff) {
  // What a caller holds before any document has been read. The name and the screen ids are not
  // empty even though every output is off.
  const OutputState state;
  EXPECT_EQ(state.ndi.name, "Orvelune");
  EXPECT_EQ(state.display.screen_id, "0");
  EXPECT_EQ(state.display.active_screen_id, "0");
  EXPECT_FALSE(state.ndi.problem);
  EXPECT_EQ(state.height, 0u);
}

TEST(OutputDocuments, ReadCapabilitiesInOrder) {
  // Three spellings of a record are mixed here: an object, an array taken by position, and a kind
  // written as a map with one null value. All give the same type, in the order of the document.
  const auto capabilities = read_output_capabilities(
      R"([{"kind":"FrameShare","available":true},{"kind":"Ndi","available":false},)"
      R"(["VirtualCamera",false],{"kind":{"Display":null},"available":true}])");
  ASSERT_TRUE(capabilities.ok()) << capabilities.error();
  const std::vector<OutputCapability> expected{{OutputKind::FrameShare, true},
                                               {OutputKind::Ndi, false},
                                               {OutputKind::VirtualCamera, false},
                                               {OutputKind::Display, true}};
  EXPECT_EQ(*capabilities, expected);
  // An empty list is a valid answer and not an error.
  const auto none = read_output_capabilities(" [] ");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none->empty());
}

TEST(OutputDocuments, ReadScreensWithIntegerCoordinatesAsNumbers) {
  // Coordinates may be integers, fractions or negative, as for a screen to the left of the main
  // one, and all become doubles. The unknown "more" is skipped.
  const auto screens = read_screens(
      R"([{"id":"70","name":"HDMI-1","is_main":true,"x":0,"y":0,"width":1920,"height":1080,"scale":1},)"
      R"({"id":"71","name":"DP-1","is_main":false,"x":-640.5,"y":130,"width":640,"height":360,"scale":2,"more":1}])");
  ASSERT_TRUE(screens.ok()) << screens.error();
  const std::vector<Screen> expected{{"70", "HDMI-1", true, 0.0, 0.0, 1920.0, 1080.0, 1.0},
                                     {"71", "DP-1", false, -640.5, 130.0, 640.0, 360.0, 2.0}};
  EXPECT_EQ(*screens, expected);

  // Refused in turn for an id that is a number instead of text, for a missing "scale", and for a
  // single object where a list is expected.
  const std::string refused[] = {
      R"([{"id":70,"name":"a","is_main":true,"x":0,"y":0,"width":1,"height":1,"scale":1}])",
      R"([{"id":"70","name":"a","is_main":true,"x":0,"y":0,"width":1,"height":1}])",
      R"({"id":"70","name":"a","is_main":true,"x":0,"y":0,"width":1,"height":1,"scale":1})",
  };
  for (const auto& text : refused) EXPECT_FALSE(read_screens(text).ok()) << text;
}

TEST(RecordingDocuments, OptionalTextsMayBeNullOrMissingButTheCountMayNot) {
  const auto full = read_recording_state(kRecording);
  ASSERT_TRUE(full.ok()) << full.error();
  // Compared as plain text, with the spaces in the file name kept.
  EXPECT_EQ(full->path, "/videos/Orvelune 2026-12-14 120000.mov");
  EXPECT_EQ(full->dropped_frames, 3u);
  EXPECT_EQ(full->seconds, 1.5);

  // Leaves out all three optional texts and writes "seconds" as an integer, which is accepted for
  // a fractional field.
  const auto sparse =
      read_recording_state(R"({"recording":false,"finishing":true,"seconds":0,"dropped_frames":0})");
  ASSERT_TRUE(sparse.ok()) << sparse.error();
  EXPECT_FALSE(sparse->space_warning);
  EXPECT_FALSE(sparse->error);
  EXPECT_FALSE(sparse->path);

  // The edit removes the comma before the key too, so the refusal comes from the missing count and
  // not from broken JSON.
  const auto missing = read_recording_state(with(kRecording, R"(,"dropped_frames":3)", ""));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("missing field `dropped_frames`"), std::string::npos) << missing.error();
}

TEST(CameraInstallDocuments, ReadEveryStateAndFailedOnlyWithItsText) {
  using Kind = CameraInstallState::Kind;
  // An empty optional marks a text that must be refused. States without text may be a plain string
  // or a map to null; "Failed" is valid only as a map to its text. Two keys, no key, a number or a
  // lower-case name match no state.
  const struct {
    std::string text;
    std::optional<CameraInstallState> state;
  } cases[] = {
      {R"("Installed")", CameraInstallState{Kind::Installed, ""}},
      {R"( "Unavailable" )", CameraInstallState{Kind::Unavailable, ""}},
      {R"({"NeedsApproval":null})", CameraInstallState{Kind::NeedsApproval, ""}},
      {R"({"Failed":"the unit failed"})", CameraInstallState{Kind::Failed, "the unit failed"}},
      {R"("Failed")", std::nullopt},
      {R"({"Installed":"text"})", std::nullopt},
      {R"({"Failed":"a","Installed":null})", std::nullopt},
      {R"("installed")", std::nullopt},
      {R"({})", std::nullopt},
      {R"(3)", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto state = read_camera_install_state(c.text);
    // Both outcomes run through the same loop, so a refused text that starts to be accepted fails
    // here as well.
    if (c.state) {
      ASSERT_TRUE(state.ok()) << c.text << ": " << state.error();
      // The text is part of the comparison, so a state other than Failed must come back with an
      // empty one.
      EXPECT_EQ(*state, *c.state) << c.text;
    } else {
      EXPECT_FALSE(state.ok()) << c.text;
    }
  }
  // Reported without the snapshot prefix.
  const auto failed = read_camera_install_state(R"("Failed")");
  ASSERT_FALSE(failed.ok());
  // The message is the reader's error word for word, unlike the snapshot errors above, which gain
  // a prefix.
  EXPECT_EQ(invalid_camera_install_state(failed.error()).message, failed.error());
  EXPECT_EQ(failed.error().find("invalid native media snapshot"), std::string::npos);
}

}  // namespace
}  // namespace ov_host::media
