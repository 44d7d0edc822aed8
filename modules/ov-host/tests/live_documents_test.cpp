// Reading the engine's live documents: sources, the live state and the
// screen sources notification.
#include <gtest/gtest.h>

#include <string>

#include "ov_host/media_documents.h"

namespace ov_host::media {
namespace {

// A complete, valid live state kept on a single line, which the position check below relies on.
// Width is written as an integer and height as 480.0, since both forms must read as the same kind
// of number.
constexpr std::string_view kState =
    R"({"live":true,"window_stalled":false,"has_source_b":false,)"
    R"("source_a":{"kind":"Window","id":"window:xterm:shell","name":"shell","detail":"xterm"},)"
    R"("source_b":null,"width":640,"height":480.0,"is_hdr":false,"latency_ms":30,)"
    R"("latency_peak_ms":50.5,"arrival_ms":4,"latency_samples":5,"flip":true,"mirror":false,)"
    R"("ended":null,"source_b_ended":"Camera access was denied."})";

// Edits the first match only. A pattern that is not found is reported and then makes replace
// throw, which ends the test.
std::string with(std::string_view document, const std::string& from, const std::string& to) {
  std::string text(document);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(LiveDocuments, ReadsTheLiveState) {
  const auto state = read_live_state(kState);
  ASSERT_TRUE(state.ok()) << state.error();
  const LiveSource window{LiveKind::Window, "window:xterm:shell", "shell", "xterm"};
  EXPECT_EQ(state->source_a, window);
  EXPECT_FALSE(state->source_b);
  // An explicit null reads as an empty optional, while the neighbouring "source_b_ended" carries
  // text.
  EXPECT_FALSE(state->ended);
  EXPECT_EQ(state->source_b_ended, "Camera access was denied.");
  EXPECT_EQ(state->width, 640);
  EXPECT_EQ(state->height, 480);
  EXPECT_EQ(state->latency_samples, 5u);
  EXPECT_TRUE(state->live);
  EXPECT_TRUE(state->flip);
}

TEST(LiveDocuments, RefusesWhatTheStateMayNotHold) {
  // A count such as "latency_samples" takes neither a negative nor a fractional number, unlike the
  // sizes. A boolean is not read from 0, and a required key may be neither missing nor repeated.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {with(kState, "\"latency_samples\":5", "\"latency_samples\":-1"), "invalid value: integer `-1`, expected u64"},
      {with(kState, "\"latency_samples\":5", "\"latency_samples\":1.5"),
       "invalid type: floating point `1.5`, expected u64"},
      {with(kState, "\"kind\":\"Window\"", "\"kind\":\"Syphon\""),
       "unknown variant `Syphon`, expected one of `Camera`, `Display`, `Window`, `FrameShare`"},
      {with(kState, "\"flip\":true,", ""), "missing field `flip`"},
      {with(kState, "\"live\":true,", "\"live\":true,\"live\":false,"), "duplicate field `live`"},
      {with(kState, "\"is_hdr\":false", "\"is_hdr\":0"), "invalid type: number, expected a boolean"},
      {std::string(kState) + "x", "trailing characters"},
  };
  for (const auto& c : cases) {
    const auto state = read_live_state(c.text);
    ASSERT_FALSE(state.ok()) << c.message;
    EXPECT_EQ(state.error().substr(0, c.message.size()), c.message);
    // Every error must also give its position. The line is always 1 because the document has no
    // line breaks; the column varies with the edit and is left open.
    EXPECT_NE(state.error().find(" at line 1 column "), std::string::npos) << state.error();
  }
}

TEST(LiveDocuments, OptionalKeysMayBeLeftOutAndUnknownOnesAreSkipped) {
  // Swaps an optional key for an unknown one with a nested value, so the reader has to skip the
  // whole object and not just one token.
  std::string text = with(kState, "\"source_b\":null,", "\"extra\":{\"nested\":[1,2]},");
  // Works on the already edited text. The pattern takes the leading comma along, so what remains
  // is still valid JSON.
  text = with(text, ",\"ended\":null", "");
  const auto state = read_live_state(text);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_FALSE(state->source_b);
  EXPECT_FALSE(state->ended);

  // A source read on its own follows the same rule: the extra "more" key is ignored, and an empty
  // detail is accepted.
  const auto source = read_live_source(R"({"kind":"Camera","id":"usb","name":"Cam","detail":"","more":1})");
  ASSERT_TRUE(source.ok()) << source.error();
  EXPECT_EQ(source->kind, LiveKind::Camera);
}

TEST(LiveDocuments, SourcesAndScreens) {
  const auto empty = read_live_sources("[]");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  // The second source is an array, whose elements are taken by position as kind, id, name and
  // detail. The texts hold characters outside ASCII, which must come through unchanged.
  const auto listed = read_live_sources(
      R"([{"kind":"Display","id":"display:1","name":"screen","detail":"1920 × 1080"},)"
      R"(["FrameShare","app — out","out","app"]])");
  ASSERT_TRUE(listed.ok()) << listed.error();
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[1], (LiveSource{LiveKind::FrameShare, "app — out", "out", "app"}));

  const auto screens = read_screen_sources(R"({"sources":[]})");
  ASSERT_TRUE(screens.ok()) << screens.error();
  // A missing "error" means there was none, but "sources" is required even when there is nothing
  // else to report.
  EXPECT_FALSE(screens->error);
  const auto failed = read_screen_sources(R"({"sources":[],"error":"no X display"})");
  ASSERT_TRUE(failed.ok());
  EXPECT_EQ(failed->error, "no X display");
  const auto missing = read_screen_sources(R"({"error":null})");
  ASSERT_FALSE(missing.ok());
  // The expected text is 23 characters long; what follows it is the position.
  EXPECT_EQ(missing.error().substr(0, 23), "missing field `sources`");
}

}  // namespace
}  // namespace ov_host::media
