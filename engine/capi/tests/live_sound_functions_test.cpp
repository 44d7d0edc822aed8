// The live and sound functions of the media facade: their argument checks,
// the live state and audio state documents, and the analysis settings.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "camera_access.h"
#include "host.h"
#include "host_fixture.h"
#include "media_facade.h"

namespace orvelune::capi::testing {
namespace {

using Json = nlohmann::json;

// The document of a string record, released; none for a failed record.
std::optional<Json> document(ov_string text) {
  // A null pointer marks a failed call, and an optional keeps that apart from a document that is
  // itself JSON null.
  if (text.data == nullptr) return std::nullopt;
  Json parsed = Json::parse(std::string(text.data, text.length));
  ov_string_free(text);
  return parsed;
}

// The static function matches the C callback type and finds its object through ctx. Only the kind
// is kept, since the record is not needed after the call.
struct Counter {
  std::vector<std::uint32_t> kinds;
  static void deliver(void* ctx, const ov_media_notification* n) {
    static_cast<Counter*>(ctx)->kinds.push_back(n->kind);
  }
  std::size_t count(std::uint32_t kind) const { return std::count(kinds.begin(), kinds.end(), kind); }
};

class LiveSoundFunctions : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The facade is built on the host, so it is created after the host and destroyed before it in
    // TearDown.
    ASSERT_EQ(ov_media_create(host, &media), OV_STATUS_OK) << lastError();
  }
  void TearDown() override {
    // A test may already have destroyed the facade and set the pointer to null, so this call has
    // to accept null.
    ov_media_destroy(media);
    HostTest::TearDown();
  }
  // Builds settings that pass every check, so that a test can spoil one field at a time. The
  // record points into the caller's vector, which must outlive its use, and the baseline stays 0.
  ov_audio_analysis_config config(const std::vector<double>& values) const {
    ov_audio_analysis_config c{};
    c.size = sizeof(ov_audio_analysis_config);
    c.sensitivity = 0.5;
    c.minimum_gap = 0.2;
    c.values = values.data();
    c.value_count = values.size();
    return c;
  }
  // Dereferences without checking, so it is only for calls that are expected to succeed.
  Json audioState() { return *document(ov_media_audio_state_json(media)); }

  ov_media* media = nullptr;
};

TEST_F(LiveSoundFunctions, LiveArgumentsAreChecked) {
  // A valid kind with nothing to list gives an empty array, while an unknown kind gives no
  // document at all. Callers can tell the two apart.
  EXPECT_EQ(*document(ov_media_live_sources_json(media, 1)), Json::array());
  EXPECT_FALSE(document(ov_media_live_sources_json(media, 4)));
  EXPECT_EQ(lastError(), "invalid live source kind");

  // The valid slots are 0 and 1, so 2 is refused. "display:0" has nine characters, so a length of
  // 10 includes a zero byte, which an ID may not hold. The last row is well formed but not among
  // the known sources, and so gets a different status.
  const struct {
    std::uint32_t slot, kind;
    std::string id;
    ov_status status;
    const char* message;
  } starts[] = {
      {2, 2, "window:Editor:notes", OV_STATUS_INVALID_ARGUMENT, "invalid live source"},
      {0, 4, "display:0", OV_STATUS_INVALID_ARGUMENT, "invalid live source"},
      {0, 1, "", OV_STATUS_INVALID_ARGUMENT, "invalid live source"},
      {0, 1, std::string("display:0\0", 10), OV_STATUS_INVALID_ARGUMENT, "invalid live source"},
      {0, 2, "window:Editor:old", OV_STATUS_NOT_FOUND, "live source ID not found; refresh discovery"},
  };
  for (const auto& s : starts) {
    // Pointer and length are passed separately, so the embedded zero byte reaches the check
    // instead of ending the text.
    EXPECT_EQ(ov_media_start_live(media, s.slot, s.kind, s.id.data(), s.id.size()), s.status) << s.id;
    EXPECT_EQ(lastError(), s.message) << s.id;
  }
  // A null pointer is refused when it comes with a length.
  EXPECT_EQ(ov_media_start_live(media, 0, 1, nullptr, 3), OV_STATUS_INVALID_ARGUMENT);

  EXPECT_EQ(ov_media_stop_live(media, 2), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid source slot");
  // Stopping a slot where nothing runs succeeds, so callers need not ask first.
  EXPECT_EQ(ov_media_stop_live(media, 0), OV_STATUS_OK);
}

TEST_F(LiveSoundFunctions, TheLiveStateHasItsSixteenKeys) {
  // Written straight into the state, as if a capture had ended, so no device is needed.
  media->state->endedMessages[0] = "The camera was disconnected.";
  // Two different values, so swapped arguments or keys would show below.
  ASSERT_EQ(ov_media_set_live_orientation(media, true, false), OV_STATUS_OK);
  const Json live = *document(ov_media_live_state_json(media));
  // The size together with the key loop pins the exact set: a missing key fails the loop, and an
  // extra one fails here.
  EXPECT_EQ(live.size(), 16u);
  for (const char* key : {"live", "window_stalled", "has_source_b", "source_a", "source_b", "width", "height",
                          "is_hdr", "latency_ms", "latency_peak_ms", "arrival_ms", "latency_samples", "flip", "mirror",
                          "ended", "source_b_ended"}) {
    EXPECT_TRUE(live.contains(key)) << key;
  }
  EXPECT_EQ(live["live"], false);
  EXPECT_TRUE(live["source_a"].is_null());
  EXPECT_EQ(live["flip"], true);
  EXPECT_EQ(live["mirror"], false);
  EXPECT_EQ(live["latency_samples"], 0);
  // Stopping leaves the reason the source ended.
  EXPECT_EQ(ov_media_stop_live(media, 0), OV_STATUS_OK);
  EXPECT_EQ((*document(ov_media_live_state_json(media)))["ended"], "The camera was disconnected.");

  ov_media_destroy(media);
  media = nullptr;
  // The handle is null here, and the call must answer with a failed record and a message instead
  // of reading through it.
  EXPECT_FALSE(document(ov_media_live_state_json(media)));
  EXPECT_EQ(lastError(), "media or its host is no longer alive");
}

TEST_F(LiveSoundFunctions, AFreshFacadeHasNoReadingsAndNoSong) {
  const Json audio = audioState();
  EXPECT_EQ(audio.size(), 15u);
  EXPECT_EQ(audio["raw_slots"], Json::array());
  EXPECT_EQ(audio["slots"], Json::array());
  EXPECT_EQ(audio["hits"], Json::array());
  EXPECT_TRUE(audio["device_uid"].is_null());
  // The JSON library compares numbers by value across integer and floating types, so these zeros
  // also match 0.0.
  EXPECT_EQ(audio["levels"], Json({0, 0, 0, 0, 0}));
  EXPECT_EQ(audio["analysis"], Json({0, 0, 0, 0, 0}));
  EXPECT_TRUE(audio["detected_tempo"].is_null());
  EXPECT_TRUE(audio["song"]["path"].is_null());
  EXPECT_EQ(audio["song"]["ready"], false);
  EXPECT_EQ(audio["song"]["placement"].size(), 4u);
  EXPECT_EQ(*document(ov_media_audio_waveform_json(media, true)), Json::array());
  EXPECT_EQ(*document(ov_media_file_hits_json(media, 0.5, 0.2)), Json::array());
  // NaN is refused as a setting, which keeps it apart from the empty list a facade without a song
  // gives for good settings.
  EXPECT_FALSE(document(ov_media_file_hits_json(media, NAN, 0.2)));
  EXPECT_EQ(lastError(), "invalid hit settings");
}

TEST_F(LiveSoundFunctions, AnalysisSettingsAreCheckedAndKeptWhole) {
  std::vector<double> values(ov_param_count(), 0.0);
  ov_audio_analysis_config c = config(values);

  // One value short of the full set is refused; the count has to match exactly.
  c.value_count = ov_param_count() - 1;
  EXPECT_EQ(ov_media_configure_audio_analysis(media, &c), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid audio analysis config");
  c.value_count = ov_param_count();
  // The smallest negative double there is, so the limit on the gap lies at zero with no tolerance.
  // Negative zero compares equal to zero and is accepted further down.
  c.minimum_gap = -std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(ov_media_configure_audio_analysis(media, &c), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_media_configure_audio_analysis(media, nullptr), OV_STATUS_INVALID_ARGUMENT);

  values[3] = NAN;
  // Rebuilding the record restores the count and the gap spoiled above, so only the NaN can cause
  // the refusal.
  c = config(values);
  EXPECT_EQ(ov_media_configure_audio_analysis(media, &c), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "nonfinite parameter");
  // None of the refused calls may leave part of its settings behind: the slots are as empty as in
  // a fresh facade.
  EXPECT_EQ(audioState()["slots"], Json::array());

  values[3] = 0;
  c = config(values);
  c.minimum_gap = -0.0;
  ASSERT_EQ(ov_media_configure_audio_analysis(media, &c), OV_STATUS_OK) << lastError();
  const Json audio = audioState();
  EXPECT_EQ(audio["raw_slots"].size(), 8u);
  EXPECT_EQ(audio["slots"].size(), 8u);

  // The same settings without a baseline leave hit detection running.
  auto& renderer = *host->renderer;
  // The generation shows whether hit detection was restarted: equal means it kept running, greater
  // means it began anew. Only the last call below, with a baseline, may raise it.
  const std::uint64_t generation = renderer.performHitGeneration();
  ASSERT_EQ(ov_media_configure_audio_analysis(media, &c), OV_STATUS_OK);
  EXPECT_EQ(renderer.performHitGeneration(), generation);
  c.baseline = 1;
  ASSERT_EQ(ov_media_configure_audio_analysis(media, &c), OV_STATUS_OK);
  EXPECT_GT(renderer.performHitGeneration(), generation);
}

TEST_F(LiveSoundFunctions, ChoosingAnInputDevice) {
  Counter counter;
  ov_media_subscription* subscription = nullptr;
  ASSERT_EQ(ov_media_subscribe(media, &Counter::deliver, &counter, &subscription), OV_STATUS_OK);
  // With the timer stopped, the notifications counted below come from the calls made here.
  media->state->stopTimer();

  // The fourth character is a zero byte, so the length passed is 4 and the UID is refused although
  // it starts with plain text.
  const std::string trailing("mic\0", 4);
  EXPECT_EQ(ov_media_set_audio_device(media, trailing.data(), trailing.size()), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid device UID");
  EXPECT_EQ(ov_media_set_audio_device(media, nullptr, 2), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_media_set_audio_device(media, "no-such-device", 14), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(lastError(), "audio device UID not found");
  // Neither the malformed UIDs nor the unknown one may announce a change.
  EXPECT_EQ(counter.count(OV_MEDIA_NOTIFICATION_AUDIO), 0u);

  // Set directly so that there is a choice to clear; the name need not belong to a real device.
  media->state->audioDeviceUID = "mic";
  // Null with length 0 is the way to choose no device, unlike null with length 2 above, which is
  // an error.
  EXPECT_EQ(ov_media_set_audio_device(media, nullptr, 0), OV_STATUS_OK);
  EXPECT_TRUE(audioState()["device_uid"].is_null());
  EXPECT_EQ(counter.count(OV_MEDIA_NOTIFICATION_AUDIO), 1u);
  EXPECT_EQ(ov_media_cancel(subscription), OV_STATUS_OK);
}

TEST_F(LiveSoundFunctions, MidiClockValues) {
  // A tempo of 0 is fine while the clock is stopped but not while it runs. A negative tempo is
  // refused even when stopped, and so is an infinite tempo or a beat that is not a number.
  const struct {
    double bpm, beat;
    bool running;
    ov_status status;
  } cases[] = {
      {0, 0, false, OV_STATUS_OK},
      {120, 4, true, OV_STATUS_OK},
      {0, 0, true, OV_STATUS_INVALID_ARGUMENT},
      {-1, 0, false, OV_STATUS_INVALID_ARGUMENT},
      {INFINITY, 0, true, OV_STATUS_INVALID_ARGUMENT},
      {120, NAN, true, OV_STATUS_INVALID_ARGUMENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ov_media_set_midi_clock(media, c.bpm, c.beat, c.running), c.status) << c.bpm << " " << c.running;
    if (c.status != OV_STATUS_OK) {
      EXPECT_EQ(lastError(), "invalid MIDI clock");
    }
  }
  // Both calls succeed with no song loaded and no history gathered.
  EXPECT_EQ(ov_media_restart_song(media), OV_STATUS_OK);
  EXPECT_EQ(ov_media_clear_audition_history(media), OV_STATUS_OK);
}

// One camera, whose question is answered when the test says.
class AskingCamera final : public CameraAccess {
 public:
  std::vector<live::OVLLiveSourceInfo> cameras() override {
    return {live::OVLLiveSourceInfo(live::kLiveSourceCamera, "cam", "Camera", "")};
  }
  CameraAuthorization authorization() override { return answer; }
  // The reply is stored rather than called, so the test decides whether the answer comes before or
  // after a stop.
  void request(std::function<void(bool)> reply) override { pending = std::move(reply); }
  CameraAuthorization answer = CameraAuthorization::NotDetermined;
  std::function<void(bool)> pending;
};

TEST_F(LiveSoundFunctions, ACameraAnswerComesTooLateAfterAStop) {
  // The camera provider is shared beyond this test, so the original is kept here and put back at
  // the end.
  const auto system = cameraAccess();
  const auto camera = std::make_shared<AskingCamera>();
  cameraAccess() = camera;
  // The start succeeds while the permission question is still open; the outcome arrives later
  // through the live state.
  ASSERT_EQ(ov_media_start_live(media, 0, 0, "cam", 3), OV_STATUS_OK) << lastError();
  ASSERT_TRUE(camera->pending);
  EXPECT_EQ(ov_media_stop_live(media, 0), OV_STATUS_OK);
  // Permission is granted after the slot was stopped. The late yes must not start the camera, and
  // a stop by the caller leaves no reason for the end.
  camera->pending(true);
  pump();
  Json live = *document(ov_media_live_state_json(media));
  EXPECT_EQ(live["live"], false);
  EXPECT_TRUE(live["ended"].is_null());

  // Answered while still asked: a refusal is told through the slot.
  camera->pending = nullptr;
  ASSERT_EQ(ov_media_start_live(media, 1, 0, "cam", 3), OV_STATUS_OK);
  ASSERT_TRUE(camera->pending);
  camera->pending(false);
  pump();
  live = *document(ov_media_live_state_json(media));
  // Slot 1 is source B, so the refusal appears under that source's key and not under "ended".
  EXPECT_EQ(live["source_b_ended"], "Camera access was denied.");
  EXPECT_EQ(live["has_source_b"], false);

  camera->answer = CameraAuthorization::Denied;
  // A refusal known beforehand fails the call itself, whereas an open question lets the call
  // succeed first.
  EXPECT_EQ(ov_media_start_live(media, 0, 0, "cam", 3), OV_STATUS_UNAVAILABLE);
  EXPECT_NE(lastError().find("allowed to use the camera"), std::string::npos);
  cameraAccess() = system;
}

}  // namespace
}  // namespace orvelune::capi::testing
