// Reading the engine's sound documents: the audio state, the devices, number
// lists and the audio notification; and when two song states are the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ov_host/media_documents.h"

namespace ov_host::media {
namespace {

// A complete, valid state on which the cases below each make a small edit, so a refusal can be
// traced to that edit. It leaves out "detected_tempo" and carries a "hits" key, which the state
// reader skips and the event reader needs.
constexpr std::string_view kState =
    R"({"source":"File","device_uid":null,"media_generation":3,"clock_seconds":3,"hit_generation":7,)"
    R"("hits_gated":false,"movie_ready":true,"movie_analyzing":false,)"
    R"("song":{"path":"\/music\/a.wav","ready":true,"duration":30.5,"time":1.25,"playing":true,)"
    R"("placement":{"start":4,"end":12,"offset":-2,"in_render":true}},)"
    R"("levels":[0,0,0,0,0],"analysis":[0.5,0.25,120,0.75,1],)"
    R"("raw_slots":[0,0.5,0,0,0,0,0,0],"slots":[],"hits":[]})";

// Replaces only the first match. If the pattern is no longer in the document, the expectation
// reports it, and the replace at npos then throws std::out_of_range, so a case cannot pass on an
// unedited document.
std::string with(std::string_view document, const std::string& from, const std::string& to) {
  std::string text(document);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(AudioDocuments, ReadsTheAudioState) {
  const auto state = read_audio_state(kState);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state->source, AudioSource::File);
  // The document has a null device and no tempo key at all; both must read as an empty optional.
  EXPECT_FALSE(state->device_uid);
  EXPECT_FALSE(state->detected_tempo);
  EXPECT_EQ(state->clock_seconds, 3.0);
  // The document writes the path with "\/", the JSON escape for a plain slash, so this also checks
  // unescaping.
  EXPECT_EQ(state->song.path, std::filesystem::path("/music/a.wav"));
  EXPECT_EQ(state->song.placement, (SongPlacement{4, 12, -2, true}));
  EXPECT_EQ(state->levels, (std::array<double, 5>{0, 0, 0, 0, 0}));
  EXPECT_EQ(state->analysis[2], 120);
  EXPECT_EQ(state->raw_slots.size(), 8u);
  EXPECT_TRUE(state->slots.empty());
}

TEST(AudioDocuments, AcceptsTheOtherFormsOfItsValues) {
  // The checks after the loop pick cases 1 and 3 by index, so new cases belong at the end.
  const struct {
    std::string text;
    const char* what;
  } cases[] = {
      {with(kState, "\"hits_gated\":false,", ""), "hits_gated left out"},
      {with(kState, "\"source\":\"File\"", "\"source\":{\"Movie\":null}"), "a source as a map"},
      {with(kState, "\"device_uid\":null,", ""), "device left out"},
      {with(kState, "\"raw_slots\"", "\"detected_tempo\":{\"bpm\":120,\"beat\":3.008,\"confidence\":1},\"raw_slots\""),
       "a tempo"},
      {with(kState, "\"path\":\"\\/music\\/a.wav\"", "\"path\":null"), "no song"},
      {with(kState, "{\"start\":4,\"end\":12,\"offset\":-2,\"in_render\":true}", "[4,12,-2,true]"),
       "a placement as an array"},
  };
  for (const auto& c : cases) {
    const auto state = read_audio_state(c.text);
    // The error is asked for only when the read failed, because a successful result has none to
    // give.
    EXPECT_TRUE(state.ok()) << c.what << ": " << (state.ok() ? "" : state.error());
  }
  // Being accepted is not enough for these two: the map form must yield the same source as the
  // plain string would, and the tempo must arrive with its three numbers.
  EXPECT_EQ(read_audio_state(cases[1].text)->source, AudioSource::Movie);
  EXPECT_EQ(read_audio_state(cases[3].text)->detected_tempo, (DetectedTempo{120, 3.008, 1}));
}

TEST(AudioDocuments, RefusesWhatTheStateMayNotHold) {
  // Leaving out "hits_gated" is accepted above, but an explicit null is not. Names are
  // case-sensitive, so "movie" is unknown, and an array of fixed size must have exactly that many
  // elements.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {with(kState, "\"hits_gated\":false", "\"hits_gated\":null"), "invalid type: null, expected a boolean"},
      {with(kState, "\"source\":\"File\"", "\"source\":\"movie\""),
       "unknown variant `movie`, expected one of `Movie`, `File`, `Input`, `Off`"},
      {with(kState, "\"source\":\"File\"", "\"source\":3"), "invalid type: number, expected variant identifier"},
      {with(kState, "\"source\":\"File\"", "\"source\":{\"Movie\":null,\"File\":null}"),
       "invalid value: map, expected map with a single key"},
      {with(kState, "\"levels\":[0,0,0,0,0]", "\"levels\":[0,0,0,0]"),
       "invalid length 4, expected an array of length 5"},
      {with(kState, "\"media_generation\":3", "\"media_generation\":-1"),
       "invalid value: integer `-1`, expected u64"},
      {with(kState, "\"media_generation\":3", "\"media_generation\":1.5"),
       "invalid type: floating point `1.5`, expected u64"},
      {with(with(kState, "\"song\":", "\"x\":"), "\"slots\":[],", ""), "missing field `song`"},
      {with(kState, "\"slots\":[]", "\"slots\":[],\"slots\":[]"), "duplicate field `slots`"},
  };
  for (const auto& c : cases) {
    const auto state = read_audio_state(c.text);
    ASSERT_FALSE(state.ok()) << c.message;
    // Only the start is compared, so the text that follows the message, such as a position, is not
    // fixed by this test.
    EXPECT_EQ(state.error().substr(0, c.message.size()), c.message) << state.error();
  }
}

TEST(AudioDocuments, TheNotificationCarriesHitsBesideTheState) {
  // State and hits share one flat object: the event reader takes "hits" for itself and reads the
  // rest as the state.
  const auto event = read_audio_event(with(kState, "\"hits\":[]", "\"hits\":[1.5,2]"));
  ASSERT_TRUE(event.ok()) << event.error();
  EXPECT_EQ(event->hits, (std::vector<double>{1.5, 2}));
  // The state is read here from the unedited document with no hits, so equality also shows that
  // hits do not leak into the state.
  EXPECT_EQ(event->state, *read_audio_state(kState));

  // Some wordings differ from those of the state reader: a numeric source is "expected string or
  // map" here but "expected variant identifier" there. Each reader's text is checked on its own.
  const struct {
    std::string text;
    std::string message;
  } refused[] = {
      {with(kState, ",\"hits\":[]", ""), "missing field `hits`"},
      {with(kState, "\"hits\":[]", "\"hits\":[],\"hits\":[]"), "duplicate field `hits`"},
      {"[1]", "invalid type: sequence, expected struct NativeAudioEvent"},
      {with(kState, "\"source\":\"File\"", "\"source\":3"), "invalid type: number, expected string or map"},
      {with(kState, "\"source\":\"File\"", "\"source\":{}"), "invalid value: map, expected map with a single key"},
      {with(kState, "\"song\":", "\"x\":"), "missing field `song`"},
  };
  for (const auto& c : refused) {
    const auto read = read_audio_event(c.text);
    ASSERT_FALSE(read.ok()) << c.message;
    EXPECT_EQ(read.error().substr(0, c.message.size()), c.message) << read.error();
  }
}

TEST(AudioDocuments, NumberListsAndDevices) {
  // Whitespace around the document is allowed, a line break included.
  EXPECT_TRUE(read_numbers(" [] \n")->empty());
  EXPECT_EQ(*read_numbers("[0.5,1]"), (std::vector<double>{0.5, 1}));
  const auto trailing = read_numbers("[0.5] x");
  ASSERT_FALSE(trailing.ok());
  // Columns count from 1: "[0.5]" fills 1 to 5, the space is 6 and the stray "x" is 7.
  EXPECT_EQ(trailing.error(), "trailing characters at line 1 column 7");

  const auto devices = read_audio_devices(R"([{"name":"Built-in","uid":"alsa_input.pci"}])");
  ASSERT_TRUE(devices.ok()) << devices.error();
  EXPECT_EQ(*devices, (std::vector<AudioDevice>{{"Built-in", "alsa_input.pci"}}));
  // A device without its "uid" is refused, not given an empty one.
  EXPECT_FALSE(read_audio_devices(R"([{"name":"Built-in"}])").ok());
}

TEST(SongState, EqualityComparesPathsByComponentsAndNumbersAsNumbers) {
  SongState a;
  a.path = "/music//a.wav";
  SongState b = a;
  // The doubled slash in one path and the trailing slash in the other vanish when split into
  // components, so both give "/", "music", "a.wav".
  b.path = "/music/a.wav/";
  EXPECT_EQ(a, b);
  b.path = "/music/b.wav";
  EXPECT_NE(a, b);
  b.path.reset();
  EXPECT_NE(a, b);

  b = a;
  // Negative zero equals zero as a number though its bits differ, so a bytewise comparison would
  // fail here.
  b.time = -0.0;
  EXPECT_EQ(a, b);
  // NaN equals nothing, itself included, so a state with a NaN time differs even from itself. Code
  // that looks for changes by comparing states sees one each time.
  a.time = std::nan("");
  b.time = a.time;
  EXPECT_NE(a, b);
  EXPECT_NE(a, a);
}

}  // namespace
}  // namespace ov_host::media
