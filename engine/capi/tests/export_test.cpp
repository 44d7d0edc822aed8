// Export sessions across the interface: the checks of the records, the
// controls, the evaluator's release, the events, and movies of every codec
// as ffprobe sees them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "host_fixture.h"
#include "media_files.h"
#include "orvelune/media/png_data.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/presets.h"

namespace orvelune::capi::testing {
namespace {

using namespace std::chrono_literals;
using media::test::run;
using media::test::sharedFile;

// NaN compares false with both bounds, so a range check made of two comparisons would let it
// through; it gets a case of its own below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Borrows the bytes of s: the record is valid only while s lives and is unchanged, so a temporary
// string must not be passed where the record outlives the statement.
ov_string text(const std::string& s) { return ov_string{sizeof(ov_string), 0, s.data(), s.size()}; }

// An owned copy of one event. Message and picture bytes are copied during the callback, so tests
// can read them long after it without relying on the event's pointers.
struct Event {
  std::uint32_t kind;
  ov_status status;
  ov_export_state state;
  double time;
  std::string message;
  std::vector<std::uint8_t> picture;
  bool hasPicture;
};

// ctx is the fixture's events vector. Nothing here locks it, so events must arrive on the thread
// that reads the vector; the tests receive them by pumping the main queue. A null message or
// picture has to come with length 0, because the lengths are used as given.
void recordEvent(void* ctx, const ov_export_event* e) {
  EXPECT_EQ(e->size, sizeof(ov_export_event));
  EXPECT_EQ(e->state.size, sizeof(ov_export_state));
  static_cast<std::vector<Event>*>(ctx)->push_back(
      {e->kind, e->status, e->state, e->time, std::string(e->message ? e->message : "", e->message_length),
       std::vector<std::uint8_t>(e->picture, e->picture + e->picture_length), e->picture != nullptr});
}

// An evaluator that counts its calls and releases; the look it gives is the
// neutral one.
struct Evaluator {
  std::atomic<int> calls{0};
  // Starts true and can only be cleared, by a call on the thread that constructed the Evaluator.
  // It stays true if no call was made, so it means something only together with calls.
  std::atomic<bool> offMain{true};
  std::atomic<double> lastTime{-1};
  // A plain int, unlike the counters above, so the release callback must run on the thread that
  // reads it.
  int releases = 0;
  // Notifications come once writing has run 0.1 s: a pace keeps a short
  // export on a fast machine from finishing before any is due.
  std::chrono::milliseconds pace{0};
  std::vector<double> look = OVLValuesFromParameters(parametersFor("Clean Slate"));
  std::thread::id main = std::this_thread::get_id();

  // The record carries this as its context, so the Evaluator must neither move nor die before the
  // session that took the record has released it.
  ov_export_evaluator record() {
    return ov_export_evaluator{
        sizeof(ov_export_evaluator), 0,
        [](void* ctx, double* values, uint64_t count, double seconds) {
          auto& e = *static_cast<Evaluator*>(ctx);
          ++e.calls;
          if (std::this_thread::get_id() == e.main) e.offMain = false;
          e.lastTime = seconds;
          std::this_thread::sleep_for(e.pace);
          std::copy(e.look.begin(), e.look.end(), values);
          return count == OV_PARAM_COUNT;
        },
        this, [](void* ctx) { ++static_cast<Evaluator*>(ctx)->releases; }};
  }
};

// Gives each test a short clip, neutral values, a folder named after the test and a list that
// collects the export's events. The usual path is config, created, ov_export_start and finished,
// then a look at events, with ov_export_destroy at the end.
class ExportSessionTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = media::test::freshFolder(std::string("capi-export-") + info->name());
    destination = (folder / "out.mov").string();
  }

  // A zeroed record with the fields a plain export needs. It points into the destination member,
  // so a test changes destination first and calls this afterwards.
  ov_export_config config() {
    ov_export_config c{};
    c.size = sizeof(ov_export_config);
    c.destination = text(destination);
    c.codec = OV_EXPORT_PRORES_422_HQ;
    return c;
  }
  ov_status create(const ov_export_config& c, const ov_export_evaluator* evaluator, ov_export** out) {
    return ov_export_create_for_source(host, clip.c_str(), clip.size(), values.data(), values.size(), &c, evaluator,
                                       recordEvent, &events, out);
  }
  // EXPECT is used because ASSERT needs a function returning void. The session stays null if
  // creation does not set it.
  ov_export* created(const ov_export_config& c, const ov_export_evaluator* evaluator = nullptr) {
    ov_export* session = nullptr;
    EXPECT_EQ(create(c, evaluator, &session), OV_STATUS_OK) << lastError();
    return session;
  }
  // Pumps the main queue until the newest event is FINISHED, or gives up after 180 s. Only the
  // last entry is looked at, so FINISHED must come last, and a test that exports twice has to
  // clear events, or the earlier ending would satisfy the second wait at once.
  bool finished() {
    return mainQueue().pumpUntil(
        [&] { return !events.empty() && events.back().kind == OV_EXPORT_EVENT_FINISHED; }, 180s);
  }
  int count(std::uint32_t kind) const {
    return int(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
  }

  // 10 frames a second for 0.3 s make three frames, at 0, 0.1 and 0.2 s; the codec test relies on
  // these numbers.
  const std::string clip =
      sharedFile("export-clip.mp4", "-f lavfi -i testsrc2=s=64x48:r=10:d=0.3 -pix_fmt yuv420p").string();
  const std::vector<double> values = OVLValuesFromParameters(parametersFor("Clean Slate"));
  std::filesystem::path folder;
  std::string destination;
  std::vector<Event> events;
};

// Each case starts from valid records and spoils one thing, then checks the status, the message
// and that no session came out. Later parts cover null arguments, accepted limits and a host with
// no movie.
TEST_F(ExportSessionTest, RecordsAreCheckedBeforeAnythingIsMade) {
  Evaluator evaluator;
  const std::string empty;
  // The length is given because construction from the literal alone would stop at the NUL and keep
  // just the first letter.
  const std::string withNul("a\0b", 3);
  const ov_string goodInput = text(clip);
  const ov_string shortInput{23, 0, clip.data(), clip.size()};
  const ov_string emptyInput = text(empty);
  const char* const invalid = "invalid export configuration";
  const char* const treatments = "export loop treatments must be finite seconds in 0...2";
  struct Case {
    const char* name;
    std::function<void(ov_export_config&, ov_export_evaluator&, std::vector<double>&)> change;
    const char* message;
  } cases[] = {
      {"a short record", [](auto& c, auto&, auto&) { c.size = 79; }, invalid},
      {"a short destination", [](auto& c, auto&, auto&) { c.destination.size = 23; }, invalid},
      {"codec 4", [](auto& c, auto&, auto&) { c.codec = 4; }, invalid},
      {"protected inputs missing", [](auto& c, auto&, auto&) { c.protected_input_count = 1; }, invalid},
      {"warm-up just above 2", [](auto& c, auto&, auto&) { c.feedback_warmup_seconds = 2.0000001; }, treatments},
      {"warm-up below 0", [](auto& c, auto&, auto&) { c.feedback_warmup_seconds = -0.0001; }, treatments},
      {"warm-up NaN", [](auto& c, auto&, auto&) { c.feedback_warmup_seconds = kNaN; }, treatments},
      {"loop blend infinite",
       [](auto& c, auto&, auto&) { c.loop_blend_seconds = std::numeric_limits<double>::infinity(); }, treatments},
      {"a short evaluator", [](auto&, auto& e, auto&) { e.size = 31; }, "invalid export evaluator"},
      {"a cleared evaluator with a context",
       [](auto&, auto& e, auto&) {
         // The context stays set, and that alone gets the record refused: with the context null as
         // well, it is accepted further down.
         e.fn = nullptr;
         e.release = nullptr;
       },
       "invalid export evaluator"},
      {"an empty destination", [&](auto& c, auto&, auto&) { c.destination = text(empty); },
       "invalid export destination"},
      {"a destination with NUL", [&](auto& c, auto&, auto&) { c.destination = text(withNul); },
       "invalid export destination"},
      {"708 values", [](auto&, auto&, auto& v) { v.pop_back(); }, "invalid export source or values"},
      {"an infinite value", [](auto&, auto&, auto& v) { v[3] = -std::numeric_limits<double>::infinity(); },
       "nonfinite export value"},
      {"a short protected input",
       [&](auto& c, auto&, auto&) {
         c.protected_inputs = &shortInput;
         c.protected_input_count = 1;
       },
       "invalid protected input size"},
      {"an empty protected input",
       [&](auto& c, auto&, auto&) {
         // Static, because the record keeps a pointer to the array after this lambda returns. The
         // good input comes first, so the refusal shows that the check goes on to the second.
         static ov_string inputs[2];
         inputs[0] = goodInput;
         inputs[1] = emptyInput;
         c.protected_inputs = inputs;
         c.protected_input_count = 2;
       },
       "invalid protected input path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ov_export_config record = config();
    ov_export_evaluator e = evaluator.record();
    std::vector<double> v = values;
    c.change(record, e, v);
    // A non-null start value gives the null check below its meaning: session can only be null if
    // the call cleared it. The pointer is never followed.
    ov_export* session = reinterpret_cast<ov_export*>(&evaluator);
    EXPECT_EQ(ov_export_create_for_source(host, clip.c_str(), clip.size(), v.data(), v.size(), &record, &e,
                                          recordEvent, &events, &session),
              OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), c.message);
    EXPECT_EQ(session, nullptr);
  }
  const ov_export_config good = config();
  ov_export* session = nullptr;
  EXPECT_EQ(ov_export_create_for_source(host, "", 0, values.data(), values.size(), &good, nullptr, nullptr, nullptr,
                                        &session),
            OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid export source or values");
  EXPECT_EQ(ov_export_create_for_source(nullptr, clip.c_str(), clip.size(), values.data(), values.size(), &good,
                                        nullptr, nullptr, nullptr, &session),
            OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), invalid);
  EXPECT_EQ(ov_export_create(host, nullptr, nullptr, nullptr, nullptr, &session), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_export_create(host, &good, nullptr, nullptr, nullptr, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), invalid);
  // The refused calls left the evaluator with the caller; a failed creation must not release it.
  EXPECT_EQ(evaluator.releases, 0);

  // The limits themselves, and an evaluator cleared all through, are fine.
  ov_export_config limits = good;
  // 2.0 is still inside the range, where the table's 2.0000001 is not.
  limits.feedback_warmup_seconds = 2.0;
  limits.loop_blend_seconds = 0;
  const ov_export_evaluator cleared{sizeof(ov_export_evaluator), 0, nullptr, nullptr, nullptr};
  ov_export* accepted = created(limits, &cleared);
  ASSERT_NE(accepted, nullptr);
  ov_export_destroy(accepted);

  // Without a loaded movie there is nothing to export.
  EXPECT_EQ(ov_export_create(host, &good, nullptr, recordEvent, &events, &session), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(lastError(), "No movie loaded.");
  EXPECT_EQ(session, nullptr);
  // Gives a queued event the chance to arrive before the list is checked for emptiness.
  pump();
  EXPECT_TRUE(events.empty());
}

TEST_F(ExportSessionTest, ControlsFollowTheExportsLifeAndACancelEndsItOnce) {
  Evaluator evaluator;
  const ov_export_evaluator record = evaluator.record();
  ov_export_config c = config();
  // Starting paused keeps this short export from completing before the cancel is sent.
  c.paused = 1;
  ov_export* session = created(c, &record);
  ASSERT_NE(session, nullptr);

  ov_export_state state{};
  // A size of 31 is refused, while 40 is accepted further on and comes back as
  // sizeof(ov_export_state).
  state.size = 31;
  EXPECT_EQ(ov_export_get_state(session, &state), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid export state");
  EXPECT_EQ(ov_export_get_state(nullptr, &state), OV_STATUS_INVALID_ARGUMENT);
  state.size = 40;
  ASSERT_EQ(ov_export_get_state(session, &state), OV_STATUS_OK);
  EXPECT_EQ(state.size, sizeof(ov_export_state));
  EXPECT_EQ(state.started, 0);
  EXPECT_EQ(state.paused, 1);
  EXPECT_EQ(state.background, 0);

  EXPECT_EQ(ov_export_cancel(session), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "export not started");
  for (const auto control : {ov_export_start, ov_export_cancel}) EXPECT_EQ(control(nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_export_set_paused(nullptr, true), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "missing export");
  // Accepted before the start and kept: the state read after the start shows background as 1.
  EXPECT_EQ(ov_export_set_background(session, true), OV_STATUS_OK);

  ASSERT_EQ(ov_export_start(session), OV_STATUS_OK);
  EXPECT_EQ(ov_export_start(session), OV_STATUS_BUSY);
  EXPECT_EQ(lastError(), "export already started");
  ASSERT_EQ(ov_export_get_state(session, &state), OV_STATUS_OK);
  EXPECT_EQ(state.started, 1);
  EXPECT_EQ(state.background, 1);

  // Paused, the export waits; cancelled, it ends with one event.
  EXPECT_EQ(ov_export_cancel(session), OV_STATUS_OK);
  ASSERT_TRUE(finished());
  // Another 200 ms of pumping lets a second FINISHED event, if there were one, reach the list
  // before it is counted.
  pump(200ms);
  ASSERT_EQ(count(OV_EXPORT_EVENT_FINISHED), 1);
  const Event& end = events.back();
  EXPECT_EQ(end.status, OV_STATUS_CANCELLED) << end.message;
  EXPECT_EQ(end.state.started, 1);
  EXPECT_EQ(end.state.finished, 1);
  // The release came with the end of the export; the same count after ov_export_destroy shows that
  // destroying does not repeat it.
  EXPECT_EQ(evaluator.releases, 1);
  EXPECT_FALSE(std::filesystem::exists(destination));
  ov_export_destroy(session);
  ov_export_destroy(nullptr);
  EXPECT_EQ(evaluator.releases, 1);
}

TEST_F(ExportSessionTest, TheEvaluatorIsReleasedOnceWhenTheExportNoLongerNeedsIt) {
  Evaluator unstarted, running;
  const ov_export_evaluator first = unstarted.record(), second = running.record();
  // This export never starts, so its evaluator has been released by the time ov_export_destroy
  // returns.
  ov_export_destroy(created(config(), &first));
  EXPECT_EQ(unstarted.releases, 1);

  ov_export* session = created(config(), &second);
  ASSERT_EQ(ov_export_start(session), OV_STATUS_OK);
  ov_export_destroy(session);
  // A running export gives its evaluator back later, through the main queue. Nothing has pumped
  // since the start, so the count must still be 0.
  EXPECT_EQ(running.releases, 0);
  // This wait also keeps the evaluator alive: the export may go on calling into it until the
  // release.
  ASSERT_TRUE(mainQueue().pumpUntil([&] { return running.releases > 0; }, 180s));
  pump(200ms);
  EXPECT_EQ(running.releases, 1);
  EXPECT_EQ(unstarted.releases, 1);
  // Destroying the session ends its events too: not even FINISHED arrives for the export that was
  // running.
  EXPECT_TRUE(events.empty());
}

TEST_F(ExportSessionTest, AProtectedInputIsNeverOverwritten) {
  const std::filesystem::path kept = folder / "kept.mov";
  std::ofstream(kept) << "precious";
  destination = kept.string();
  // The destination is the second entry and overwrite is on, so the refusal shows that the search
  // goes beyond the first entry and that protection outranks overwriting.
  const ov_string inputs[] = {text(clip), text(destination)};
  ov_export_config c = config();
  c.overwrite = 1;
  c.protected_inputs = inputs;
  c.protected_input_count = 2;
  ov_export* session = created(c);
  // Refused at once, and said again as the export's end.
  ASSERT_EQ(ov_export_start(session), OV_STATUS_UNAVAILABLE);
  EXPECT_EQ(lastError(), "Choose an output different from every input file.");
  ASSERT_TRUE(finished());
  EXPECT_EQ(events.back().status, OV_STATUS_UNAVAILABLE);
  EXPECT_EQ(events.back().message, "Choose an output different from every input file.");
  EXPECT_EQ(media::test::readBytes(kept), "precious");
  ov_export_destroy(session);
}

TEST_F(ExportSessionTest, TheLoadedMovieExportsWithTheCurrentLookAndIsNeverOverwritten) {
  // A copy is loaded, so a failure would damage only this folder's file and not the shared clip.
  const std::filesystem::path movie = media::test::copyInto(folder, clip, "loaded.mp4");
  ASSERT_EQ(ov_host_load_media(host, movie.c_str(), movie.native().size()), OV_STATUS_OK) << lastError();
  ASSERT_EQ(ov_host_set_parameter_values(host, values.data(), values.size()), OV_STATUS_OK);
  const std::string original = media::test::readBytes(movie);
  struct Case {
    std::filesystem::path destination;
    ov_status status;
  } cases[] = {{movie, OV_STATUS_UNAVAILABLE}, {folder / "out.mov", OV_STATUS_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.filename().string());
    events.clear();
    destination = c.destination.string();
    ov_export_config record = config();
    record.overwrite = 1;
    ov_export* session = nullptr;
    // No path or values are passed: this form takes them from the host, which is why the look was
    // set above. Nor is the movie listed as protected, so its refusal comes from being the loaded
    // one.
    ASSERT_EQ(ov_export_create(host, &record, nullptr, recordEvent, &events, &session), OV_STATUS_OK) << lastError();
    ASSERT_EQ(ov_export_start(session), c.status);
    ASSERT_TRUE(finished());
    EXPECT_EQ(events.back().status, c.status) << events.back().message;
    ov_export_destroy(session);
  }
  EXPECT_EQ(media::test::readBytes(movie), original);
  EXPECT_TRUE(std::filesystem::exists(folder / "out.mov"));
}

// What ffprobe says of a movie: "codec_name", "profile" of the video and
// "major_brand" of the container.
std::map<std::string, std::string> probed(const std::filesystem::path& movie) {
  std::istringstream lines(run("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,profile,width,height"
                               ":format_tags=major_brand -of default=noprint_wrappers=1 '" +
                               movie.string() + "'"));
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    if (key.rfind("TAG:", 0) == 0) key = key.substr(4);
    // The value is not trimmed: a brand of qt and two blanks keeps those blanks, which the
    // comparison in the codec test needs.
    values[key] = line.substr(equals + 1);
  }
  return values;
}

TEST_F(ExportSessionTest, EveryCodecWritesItsMovieWithEventsAndTheEvaluatorsLooks) {
  struct Case {
    std::uint32_t codec;
    const char* file;
    const char* codecName;
    const char* profile;
    const char* brand;
    std::uint8_t preview;
  } cases[] = {
      {OV_EXPORT_PRORES_422_HQ, "hq.mov", "prores", "HQ", "qt  ", 1},
      {OV_EXPORT_PRORES_4444, "4444.mov", "prores", "4444", "qt  ", 2},
      {OV_EXPORT_H264, "h264.mp4", "h264", nullptr, nullptr, 0},
      {OV_EXPORT_HEVC, "hevc.mp4", "hevc", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    events.clear();
    destination = (folder / c.file).string();
    ov_export_config record = config();
    record.codec = c.codec;
    record.preview = c.preview;
    Evaluator evaluator;
    // Three calls of 50 ms take at least 150 ms, longer than the 0.1 s after which notifications
    // are due.
    evaluator.pace = std::chrono::milliseconds(50);
    const ov_export_evaluator looks = evaluator.record();
    ov_export* session = created(record, &looks);
    ASSERT_EQ(ov_export_start(session), OV_STATUS_OK);
    ASSERT_TRUE(finished());
    const Event& end = events.back();
    ASSERT_EQ(end.status, OV_STATUS_OK) << end.message;
    EXPECT_EQ(end.state.finished, 1);
    EXPECT_DOUBLE_EQ(end.state.progress, 1.0);
    EXPECT_NEAR(end.state.duration, 0.3, 0.05);
    EXPECT_EQ(count(OV_EXPORT_EVENT_FINISHED), 1);
    EXPECT_GE(count(OV_EXPORT_EVENT_STATE), 1);
    // Only exactly 1 asks for previews.
    if (c.preview == 1) {
      ASSERT_GE(count(OV_EXPORT_EVENT_PREVIEW), 1);
      const auto preview = std::find_if(events.begin(), events.end(),
                                        [](const Event& e) { return e.kind == OV_EXPORT_EVENT_PREVIEW; });
      const auto picture = media::decodePng(preview->picture.data(), preview->picture.size());
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width(), 64);
    } else {
      EXPECT_EQ(count(OV_EXPORT_EVENT_PREVIEW), 0);
    }
    // One call for each of the clip's three frames. The last of them starts at 2/10 s, which is
    // why lastTime is 0.2 and not the duration of 0.3.
    EXPECT_EQ(evaluator.calls, 3);
    EXPECT_TRUE(evaluator.offMain);
    EXPECT_NEAR(evaluator.lastTime, 0.2, 1e-9);
    EXPECT_EQ(evaluator.releases, 1);

    // Not const, because operator[] adds an absent key with an empty value; a codec or width that
    // ffprobe did not report then fails its equality check without throwing.
    auto probe = probed(destination);
    EXPECT_EQ(probe["codec_name"], c.codecName);
    EXPECT_EQ(probe["width"], "64");
    if (c.profile != nullptr) {
      EXPECT_EQ(probe["profile"], c.profile);
    }
    if (c.brand != nullptr) {
      // QuickTime files carry the four-character brand qt and two blanks; the .mp4 cases must
      // carry another.
      EXPECT_EQ(probe["major_brand"], c.brand);
    } else {
      EXPECT_NE(probe["major_brand"], "qt  ");
    }
    ov_export_destroy(session);
  }
}

TEST(ExportSource, AMovieIsCheckedForExport) {
  const auto clip = sharedFile("export-clip.mp4", "-f lavfi -i testsrc2=s=64x48:r=10:d=0.3 -pix_fmt yuv420p").string();
  const auto sound =
      sharedFile("export-tone.m4a", "-f lavfi -i sine=frequency=440:duration=0.3 -c:a aac").string();
  EXPECT_EQ(ov_export_validate_source(clip.c_str(), clip.size()), OV_STATUS_OK);
  EXPECT_EQ(ov_export_validate_source(sound.c_str(), sound.size()), OV_STATUS_UNAVAILABLE);
  // rfind from position 0 can match only at the start, so this tests how the message begins and
  // leaves the rest open.
  EXPECT_EQ(lastError().rfind("This file has no video track", 0), 0u) << lastError();
  EXPECT_EQ(ov_export_validate_source(nullptr, 0), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid movie path");
}

}  // namespace
}  // namespace orvelune::capi::testing
