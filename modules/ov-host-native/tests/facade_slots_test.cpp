// Source B, the song, the media facade and the camera installer over a
// recording engine: what each operation passes, how documents become
// records, and how refusals become errors.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "host_on_recording_engine.h"

namespace ov_host_native::testing {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;

// The error of an operation's result, none on success.
template <class T>
std::optional<HostError> failure(const HostResult<T>& result) {
  // The value is thrown away, so results of different types can be compared as one optional error.
  if (result) return std::nullopt;
  return result.error();
}

using FacadeSlotsTest = HostOnRecordingEngine;

TEST_F(FacadeSlotsTest, AudioSourcesAreNumberedTheEnginesWay) {
  // The numbers are doubles only because the recording engine keeps numeric arguments in one
  // vector of doubles.
  const std::pair<ov_host::AudioSource, double> cases[] = {
      {ov_host::AudioSource::Off, 0},
      {ov_host::AudioSource::Movie, 1},
      {ov_host::AudioSource::Input, 2},
      {ov_host::AudioSource::File, 3},
  };
  for (const auto& [source, number] : cases) {
    ASSERT_TRUE(host->set_audio_source(source));
    // Comparing with a one-element vector also shows that the record holds the latest call alone
    // and doesn't grow from case to case.
    EXPECT_EQ(engine.numbers, std::vector<double>{number});
  }
}

TEST_F(FacadeSlotsTest, ArgumentsReachTheEngineAsTheyWereGiven) {
  ASSERT_TRUE(host->set_song_placement({1.5, 9, -2, true}));
  // The flag is recorded as 1 behind the three times. The negative offset must arrive unchanged,
  // neither clamped nor made positive.
  EXPECT_EQ(engine.numbers, (std::vector<double>{1.5, 9, -2, 1}));
  ASSERT_TRUE(host->set_midi_clock(true, 128, 3.5));
  // The recorded order isn't the argument order: the flag was passed first but stands last.
  EXPECT_EQ(engine.numbers, (std::vector<double>{128, 3.5, 1}));
  // The space in the name must pass through unescaped, since the engine gets plain text and a
  // length.
  ASSERT_TRUE(host->load_source_b("/clips/b roll.mov"));
  EXPECT_EQ(engine.text, "/clips/b roll.mov");

  // No device is an empty text, not a null pointer with a length.
  ASSERT_TRUE(host->set_audio_device(std::nullopt));
  EXPECT_NE(engine.text_data, nullptr);
  EXPECT_EQ(engine.numbers, std::vector<double>{0});
  ASSERT_TRUE(host->set_audio_device("alsa_input.usb"));
  EXPECT_EQ(engine.text, "alsa_input.usb");

  // Two sources that differ in name only start the same input.
  ASSERT_TRUE(host->start_live(1, {ov_host::LiveKind::Window, "window:42", "Editor", "xterm"}));
  // The pair copies the numbers and the text, so the next call can't overwrite what it is compared
  // with.
  const auto first = std::make_pair(engine.numbers, engine.text);
  ASSERT_TRUE(host->start_live(1, {ov_host::LiveKind::Window, "window:42", "Other", ""}));
  EXPECT_EQ(std::make_pair(engine.numbers, engine.text), first);
  EXPECT_EQ(engine.numbers, (std::vector<double>{1, 2}));

  ASSERT_TRUE(host->install());
  // Both installer operations record a single number, and that number alone tells them apart: 0
  // for install, 1 for remove.
  EXPECT_EQ(engine.numbers, std::vector<double>{0});
  ASSERT_TRUE(host->remove());
  EXPECT_EQ(engine.numbers, std::vector<double>{1});
}

TEST_F(FacadeSlotsTest, RecordsAreFilledFieldByField) {
  ov_host::Values values{};
  // Index 708 is the last of the 709 values, so the array is in use up to its end.
  values[708] = 0.25;
  ASSERT_TRUE(host->configure_audio_analysis(1.5, 0.3, true, false, values));
  // The record states its own size in bytes, so a field added or resized on one side shows up
  // here.
  EXPECT_EQ(engine.analysis.size, 48u);
  EXPECT_EQ(engine.analysis.sensitivity, 1.5);
  EXPECT_EQ(engine.analysis.minimum_gap, 0.3);
  EXPECT_EQ(engine.analysis.baseline, 1);
  EXPECT_EQ(engine.analysis.fast_refresh, 0);
  // Comparing addresses shows that the caller's array is handed over in place, without a copy. It
  // has to stay alive for the whole call.
  EXPECT_EQ(engine.analysis.values, values.data());
  EXPECT_EQ(engine.analysis.value_count, 709u);

  ov_host::OutputConfig config;
  config.kind = ov_host::OutputKind::Display;
  config.fit = ov_host::OutputFit::Stretch;
  config.enabled = true;
  config.screen_id = "70";
  config.ndi_name = "Stage";
  ASSERT_TRUE(host->configure_output(config));
  // As with the analysis record, the fixed size catches a change of layout that the field checks
  // below could miss.
  EXPECT_EQ(engine.output.size, 56u);
  EXPECT_EQ(engine.output.kind, OV_OUTPUT_DISPLAY);
  EXPECT_EQ(engine.output.fit, OV_OUTPUT_STRETCH);
  EXPECT_EQ(engine.output.enabled, 1);
  EXPECT_EQ(engine.output_screen, "70");
  EXPECT_EQ(engine.output_name, "Stage");
}

// The kind depends on the status and the text on the engine's last message. Keeping one message
// for the whole table shows that neither affects the other.
TEST_F(FacadeSlotsTest, StatusesBecomeErrorKindsWithTheEnginesMessage) {
  // The last row uses a number outside the listed statuses: 42 must fall back to Internal.
  const std::pair<ov_status, HostErrorKind> cases[] = {
      {OV_STATUS_INVALID_ARGUMENT, HostErrorKind::InvalidArgument},
      {OV_STATUS_NOT_FOUND, HostErrorKind::NotFound},
      {OV_STATUS_UNAVAILABLE, HostErrorKind::Unavailable},
      {OV_STATUS_NATIVE_FAILURE, HostErrorKind::NativeFailure},
      {OV_STATUS_UNSUPPORTED, HostErrorKind::Unsupported},
      {OV_STATUS_BUSY, HostErrorKind::Busy},
      {OV_STATUS_CANCELLED, HostErrorKind::Cancelled},
      {OV_STATUS_INTERNAL, HostErrorKind::Internal},
      {ov_status(42), HostErrorKind::Internal},
  };
  engine.message = "media or its host is no longer alive";
  for (const auto& [status, kind] : cases) {
    // Two unrelated operations run through the same table, so a translation done differently in
    // one of them would be noticed.
    engine.statuses["start_recording"] = status;
    engine.statuses["load_audio_file"] = status;
    const HostError expected{kind, engine.message};
    EXPECT_EQ(failure(host->start_recording("/videos/take.mov")), expected) << status;
    EXPECT_EQ(failure(host->load_audio_file("/music/song.wav")), expected) << status;
  }
}

// Each reading operation is run three times: with a good document, with a malformed one, and with
// a status that yields no document.
TEST_F(FacadeSlotsTest, DocumentsAreReadIntoRecordsOrRefusedAsSnapshots) {
  struct Case {
    // The name is the key for both the prepared document and the status, so it must match the
    // engine function the operation calls.
    const char* call;
    std::string good;
    std::string malformed;
    std::function<std::optional<HostError>(NativeHost&)> operation;
  };
  // Adjacent literals join into one text without line breaks. The null fields are part of the good
  // document, so absent sources and endings must be accepted.
  const std::string live_state =
      R"({"live":false,"window_stalled":false,"has_source_b":false,"source_a":null,"source_b":null,)"
      R"("width":0,"height":0,"is_hdr":false,"latency_ms":0,"latency_peak_ms":0,"arrival_ms":0,)"
      R"("latency_samples":0,"flip":false,"mirror":false,"ended":null,"source_b_ended":null})";
  const std::string output_state =
      R"({"frame_share":{"enabled":false,"has_clients":true},)"
      R"("display":{"enabled":false,"screen_id":"0","active_screen_id":"0","fit":"Fit"},)"
      R"("ndi":{"enabled":false,"name":"Orvelune","connections":0,"on_program":false,"problem":null},)"
      R"("camera":{"enabled":false,"fit":"Fit","device_found":false,"connected":false},)"
      R"("height":1080,"background_rendering":false})";
  // The malformed texts fail in different ways: a missing field, a cut-off array, an object where
  // an array is due, a kind in the wrong case, trailing text, and 1 in place of true. The good
  // recording document has no path, so that field is optional, while dropped_frames is required.
  const Case cases[] = {
      {"audio_devices_json", R"([{"name":"Mic","uid":"m"}])", R"([{"name":"Mic"}])",
       [](NativeHost& h) { return failure(h.audio_devices()); }},
      {"audio_waveform_json", "[0,0.5,1]", "[0,", [](NativeHost& h) { return failure(h.audio_waveform(true)); }},
      {"file_hits_json", "[]", R"({"hits":[]})", [](NativeHost& h) { return failure(h.perform_file_hits(1, 0.1)); }},
      {"live_sources_json", R"([{"kind":"Camera","id":"v4l2:0","name":"Cam","detail":""}])",
       R"([{"kind":"camera","id":"v4l2:0","name":"Cam","detail":""}])",
       [](NativeHost& h) { return failure(h.live_sources(ov_host::LiveKind::Camera)); }},
      {"live_state_json", live_state, live_state + "x", [](NativeHost& h) { return failure(h.live_state()); }},
      {"output_capabilities_json", R"([{"kind":"Ndi","available":false}])", R"([{"kind":"Ndi"}])",
       [](NativeHost& h) { return failure(h.output_capabilities()); }},
      {"screens_json",
       R"([{"id":"70","name":"screen","is_main":true,"x":0,"y":0,"width":1920,"height":1080,"scale":1}])",
       R"([{"id":"70","name":"screen","is_main":1,"x":0,"y":0,"width":1920,"height":1080,"scale":1}])",
       [](NativeHost& h) { return failure(h.screens()); }},
      {"output_state_json", output_state, R"({"frame_share":{"enabled":false,"has_clients":true}})",
       [](NativeHost& h) { return failure(h.output_state()); }},
      {"recording_state_json", R"({"recording":false,"finishing":false,"seconds":0,"dropped_frames":0})",
       R"({"recording":false,"finishing":false,"seconds":0})",
       [](NativeHost& h) { return failure(h.recording_state()); }},
  };
  for (const Case& c : cases) {
    engine.statuses.erase(c.call);
    engine.documents[c.call] = c.good;
    // Taken before the operation and raised by one at each check, so both a leaked text and one
    // freed twice would fail.
    std::size_t freed = engine.count("string_free");
    EXPECT_EQ(c.operation(*host), std::nullopt) << c.call;
    EXPECT_EQ(engine.count("string_free"), ++freed) << c.call;

    engine.documents[c.call] = c.malformed;
    const auto refused = c.operation(*host);
    ASSERT_TRUE(refused) << c.call;
    EXPECT_EQ(refused->kind, HostErrorKind::Internal) << c.call;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(refused->message.rfind("invalid native media snapshot: ", 0), 0u) << refused->message;
    EXPECT_NE(refused->message.find(" at line "), std::string::npos) << refused->message;
    // The text must be released on the refusal path as well, not only after a successful read.
    EXPECT_EQ(engine.count("string_free"), ++freed) << c.call;

    // No text at all: the interface's own message, whatever the status.
    engine.statuses[c.call] = OV_STATUS_INVALID_ARGUMENT;
    // The same status gives InvalidArgument for an operation like start_recording; for a document
    // that never came, the kind is Internal.
    engine.message = "media or its host is no longer alive";
    EXPECT_EQ(c.operation(*host), (HostError{HostErrorKind::Internal, "media or its host is no longer alive"}))
        << c.call;
  }
}

TEST_F(FacadeSlotsTest, DecodedRecordsCarryTheDocumentsValues) {
  // The values differ from field to field where they can, and the negative y would expose an
  // unsigned or swapped coordinate.
  engine.documents["screens_json"] =
      R"([{"id":"70","name":"HDMI-1","is_main":true,"x":0,"y":-1080,"width":1920,"height":1080,"scale":2}])";
  EXPECT_EQ(host->screens().value(),
            (std::vector<ov_host::Screen>{{"70", "HDMI-1", true, 0, -1080, 1920, 1080, 2}}));
  // The records must keep the order of the document, and each its own flag.
  engine.documents["output_capabilities_json"] =
      R"([{"kind":"FrameShare","available":true},{"kind":"Display","available":false}])";
  EXPECT_EQ(host->output_capabilities().value(),
            (std::vector<ov_host::OutputCapability>{{ov_host::OutputKind::FrameShare, true},
                                                     {ov_host::OutputKind::Display, false}}));
  // Here the optional path is present, so its value must reach the record.
  engine.documents["recording_state_json"] =
      R"({"recording":true,"finishing":false,"seconds":2.5,"path":"/v/a.mov","dropped_frames":1})";
  const auto recording = host->recording_state().value();
  EXPECT_TRUE(recording.recording);
  EXPECT_EQ(recording.path, "/v/a.mov");
  EXPECT_EQ(recording.dropped_frames, 1u);
}

TEST_F(FacadeSlotsTest, TheCameraInstallStateIsRefusedWithoutTheSnapshotPrefix) {
  using Kind = ov_host::CameraInstallState::Kind;
  // A state without details is a bare string, while a failure is an object whose one key holds the
  // reason. The first form leaves the text empty.
  engine.documents["camera_install_state_json"] = R"("Installed")";
  EXPECT_EQ(host->state().value(), (ov_host::CameraInstallState{Kind::Installed, ""}));
  engine.documents["camera_install_state_json"] = R"({"Failed":"the unit failed"})";
  EXPECT_EQ(host->state().value(), (ov_host::CameraInstallState{Kind::Failed, "the unit failed"}));

  // Failed without its reason is not a valid state, so the bare string must be refused, not read
  // as a failure with empty text.
  engine.documents["camera_install_state_json"] = R"("Failed")";
  const auto refused = host->state();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HostErrorKind::Internal);
  // The message still gives the position of the fault but lacks the prefix that the media
  // snapshots carry.
  EXPECT_EQ(refused.error().message.find("invalid native media snapshot"), std::string::npos);
  EXPECT_NE(refused.error().message.find(" at line "), std::string::npos);
}

TEST_F(FacadeSlotsTest, ComputerTextsMustBeUtf8) {
  engine.documents["computer_name"] = "studio-7";
  EXPECT_EQ(host->computer_name().value(), "studio-7");
  engine.documents["recording_filename"] = "Orvelune 2026-12-14 120000.mov";
  EXPECT_EQ(host->recording_filename().value(), "Orvelune 2026-12-14 120000.mov");

  // The byte c3 opens a two-byte sequence, but the bracket after it can't continue one. With a at
  // index 0 and b at 1, the fault lies at index 2.
  engine.documents["computer_name"] = "ab\xc3(";
  EXPECT_EQ(host->computer_name().error(),
            (HostError{HostErrorKind::Internal, "invalid utf-8 sequence from index 2"}));
  // Two readable texts and the refused one make three, so the invalid text was released too.
  EXPECT_EQ(engine.count("string_free"), 3u);

  // With a failing status the engine's own message is reported, and the document prepared above
  // plays no part.
  engine.statuses["recording_filename"] = OV_STATUS_INTERNAL;
  engine.message = "out of memory";
  EXPECT_EQ(host->recording_filename().error(), (HostError{HostErrorKind::Internal, "out of memory"}));
}

}  // namespace
}  // namespace ov_host_native::testing
