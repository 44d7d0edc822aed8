/*
 * Runs exports to their end inside a test and reads the results back through the ffmpeg and
 * ffprobe command lines. A test builds a configuration whose callbacks fill the fixture's outcome,
 * starts a session, and pumps the main queue until the completion has run and nothing else holds
 * the session. The remaining helpers make source clips and turn the tools' text or raw output into
 * maps, digests, pixels and times that tests can compare.
 */
#include "export_fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "media_files.h"
#include "orvelune/exec/queue.h"

namespace orvelune::media::test {

// Pumps once before the first check, so work already posted counts even with a zero timeout. The
// deadline is looked at after `done`, so a condition met late still passes. The cast requires the
// main queue to be a PumpedMainQueue, as it must be in the test binary.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto& main = static_cast<exec::PumpedMainQueue&>(*exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    main.pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ExportTest::SetUp() {
  gpu::testing::EngineTest::SetUp();
  // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
  // before the engine is used.
  if (HasFatalFailure()) return;
  // The test binary's engine lives for the whole run.
  sharedEngine = std::shared_ptr<gpu::Engine>(engine, [](gpu::Engine*) {});
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    // Parameterised tests have slashes in their names, as in "Codecs/ExportCodecs"; left in, they
    // would make nested folders.
    if (c == '/') c = '-';
  }
  folder = freshFolder(name);
}

// The callbacks capture the fixture by plain pointer, so a session must be finished with before
// its test ends; settle() waits for that.
OVLExportSession::Configuration ExportTest::configuration(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination,
                                                          OVLExportCodec codec) {
  OVLExportSession::Configuration c;
  c.engine = sharedEngine;
  // With the look off the exported picture should match the source, which lets tests compare the
  // two.
  c.look.enabled = false;
  c.source = source;
  c.destination = destination;
  c.codec = codec;
  c.progress = [this](double progress) { outcome.progress.push_back(progress); };
  c.completion = [this](const std::optional<Error>& error, const std::vector<std::string>& warnings) {
    // Checked before the flag is set, so a second call is reported while the first passes.
    EXPECT_FALSE(outcome.finished) << "the completion ran twice";
    outcome.finished = true;
    outcome.error = error;
    outcome.warnings = warnings;
  };
  return c;
}

// The preview handler goes in before start() so that no early preview is missed. On a timeout the
// ASSERT leaves this function and settle() is skipped.
void ExportTest::runToEnd(const std::shared_ptr<OVLExportSession>& session) {
  session->setOnPreview([this](const PixelBufferRef& image, double) {
    outcome.previewSizes.emplace_back(image->width(), image->height());
  });
  session->start();
  ASSERT_TRUE(pumpUntil([this] { return outcome.finished; }, std::chrono::minutes(3)))
      << "the export did not finish";
  settle(session);
}

// The session comes by reference and so adds no count of its own. The caller must hold exactly one
// shared_ptr: a second copy in the test would keep the count at 2 until the 30 seconds run out.
void ExportTest::settle(const std::shared_ptr<OVLExportSession>& session) {
  EXPECT_TRUE(pumpUntil([&] { return session.use_count() == 1; }, std::chrono::seconds(30)))
      << "the session's work still holds it";
}

// Returns null, with a failure recorded, when no session could be created; callers must not use
// the result unchecked in that case.
std::shared_ptr<OVLExportSession> ExportTest::start(OVLExportSession::Configuration configuration) {
  auto session = OVLExportSession::create(std::move(configuration));
  EXPECT_TRUE(session);
  if (session) runToEnd(session);
  return session;
}

// The ASSERTs guard the reads of the error below, but end just this helper: the calling test
// carries on.
void expectExportError(const ExportOutcome& outcome, long code, const std::string& message) {
  ASSERT_TRUE(outcome.finished);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain, kExportErrorDomain);
  EXPECT_EQ(outcome.error->code, code);
  EXPECT_EQ(outcome.error->message, message);
}

std::filesystem::path testClip(double seconds, const std::string& size, const std::string& rate,
                               const std::string& sound, const std::string& extension, const std::string& extra) {
  std::ostringstream args;
  args << "-f lavfi -i testsrc2=s=" << size << ":r=" << rate << ":d=" << seconds;
  // The duration is appended with a colon, so `sound` must already carry an option, as
  // "sine=frequency=440" does. The sine source is mono; -ac 2 makes it stereo.
  if (!sound.empty()) args << " -f lavfi -i " << sound << ":duration=" << seconds << " -ac 2";
  args << " -c:v libx264 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709";
  if (!sound.empty()) args << " -c:a aac -b:a 128k";
  args << " " << extra;
  return sharedFile("clip" + extension, args.str());
}

// Tests read the result with at(), which throws for a key ffprobe did not print, so a missing
// stream fails the test instead of comparing with an empty string.
std::map<std::string, std::string> probe(const std::filesystem::path& file, const std::string& what) {
  const std::string selection =
      what == "format" ? "-show_entries format" : "-select_streams " + what + " -show_entries stream";
  std::istringstream lines(run("ffprobe -v error " + selection + " -of default=noprint_wrappers=1 '" +
                               file.string() + "'"));
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    // Splits at the first equals sign, so a value may contain others. When a key comes twice,
    // emplace keeps the first.
    if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return values;
}

// ffprobe prints one index a line, so the newlines are the count; no such stream gives 0.
int streamCount(const std::filesystem::path& file, const std::string& type) {
  const std::string out = run("ffprobe -v error -select_streams " + type +
                              " -show_entries stream=index -of csv=p=0 '" + file.string() + "'");
  int count = 0;
  for (char c : out) count += c == '\n' ? 1 : 0;
  return count;
}

namespace {

// The digests ffmpeg's framemd5 gives `file`'s stream `map` with `options`, one a line.
std::string framemd5(const std::filesystem::path& file, const std::string& map, const std::string& options) {
  std::istringstream lines(run("ffmpeg -nostdin -hide_banner -loglevel error -i '" + file.string() + "' -map " +
                               map + " " + options + " -f framemd5 -"));
  std::string digests;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Takes what follows the last comma: "0, 0, 0, 1, 4608, abc" gives " abc". Leaving out the
    // timestamps and sizes lets streams with the same content but other timing compare equal.
    digests += line.substr(line.rfind(',') + 1) + "\n";
  }
  return digests;
}

}  // namespace

// With -c copy the packets are hashed as stored; without it, as for the video below, ffmpeg
// decodes first and hashes the pictures.
std::string audioPacketDigests(const std::filesystem::path& file) { return framemd5(file, "0:a:0", "-c copy"); }

std::string videoFrameDigests(const std::filesystem::path& file) { return framemd5(file, "0:v:0", ""); }

// The comma inside eq() is escaped because a bare one would end the filter. An index past the last
// frame selects nothing and gives an empty vector.
std::vector<unsigned char> frameRgb(const std::filesystem::path& file, int index) {
  const std::string bytes = run("ffmpeg -nostdin -hide_banner -loglevel error -i '" + file.string() +
                                "' -vf 'select=eq(n\\," + std::to_string(index) +
                                "),format=yuv444p12le,scale=16:12:flags=area:out_range=pc' -frames:v 1"
                                " -f rawvideo -pix_fmt rgb24 -");
  return {bytes.begin(), bytes.end()};
}

double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  // The largest possible difference stands for pictures that cannot be compared, so a failed
  // decode fails any "less than" check.
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

// Pads the sound with silence back to time 0 and has silencedetect report when that silence ends.
// The filter writes to the log, hence 2>&1 and no lowered log level.
double firstSoundAt(const std::filesystem::path& file) {
  const std::string log = run("ffmpeg -nostdin -hide_banner -i '" + file.string() +
                              "' -map 0:a -af aresample=first_pts=0:min_hard_comp=0.01,"
                              "silencedetect=noise=-50dB:d=0.05 -f null - 2>&1");
  // The newline makes this match silence from exactly 0, not "0.5". Without such silence the sound
  // starts at once and the answer is 0.
  const auto start = log.find("silence_start: 0\n");
  const auto end = log.find("silence_end: ", start);
  if (start == std::string::npos || end == std::string::npos) return 0;
  // 13 is the length of "silence_end: "; stod stops at the text after the number, so "1.5 | ..."
  // reads as 1.5.
  return std::stod(log.substr(end + 13));
}

std::filesystem::path writeText(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete when the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace orvelune::media::test
