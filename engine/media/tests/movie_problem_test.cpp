/*
 * Runs OVLMovieProblem over generated clips and hand-made files and compares the answer with the
 * exact text a user would read. An empty result means the movie can be opened; otherwise it holds
 * a message, a domain and a code. A flag passed by pointer reports HDR video, and a further
 * argument limits the wait. The last test hands over a named pipe, where the call must come back
 * instead of waiting for data.
 */
#include "orvelune/media/movie_problem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "clips.h"

namespace orvelune::media {
namespace {

const char* const kNotReadable = "Couldn't open this file: it isn't a movie Orvelune can read.";

TEST(MovieProblem, AnswersWhyAFileCannotBeUsed) {
  // The table keeps a bare pointer into this string, so it has to outlive the loop.
  const std::string soundOnly =
      "This file has no video track: it's sound only. Load it with the audio File… button to have the look follow "
      "it.";
  const struct {
    const char* name;
    // A function rather than a path, so a file is made when its own row runs, under that row's
    // trace.
    std::function<std::filesystem::path()> file;
    const char* message;  // none: the movie can be opened
  } cases[] = {
      {"movie", [] { return test::countingClip(1); }, nullptr},
      {"rotated movie", [] { return test::cornerClip(270); }, nullptr},
      {"sound only", test::soundOnlyClip, soundOnly.c_str()},
      {"captions only", test::subtitleOnlyClip, "This file has no video track."},
      {"missing", [] { return test::scratchFolder() / "nothing-here.mov"; },
       "Couldn't open this file: no such file or directory."},
      {"folder", test::scratchFolder, kNotReadable},
      {"empty", [] { return test::writeFile("empty.mov", ""); }, kNotReadable},
      {"noise", [] { return test::writeFile("noise.mov", std::string(4096, '\x9c')); }, kNotReadable},
      {"truncated before its index",
       [] { return test::truncatedCopy(test::countingClip(1), 0.5, "cut.mp4"); }, kNotReadable},
      // Formats that would make the reader open other files or the network.
      {"playlist",
       [] { return test::writeFile("list.m3u8", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/a.ts\n"); }, kNotReadable},
      {"concatenation",
       [] { return test::writeFile("list.ffconcat", "ffconcat version 1.0\nfile /etc/hostname\n"); }, kNotReadable},
      {"image sequence pattern", [] { return test::writeFile("frame%03d.png", "\x89PNG\r\n\x1a\n"); }, kNotReadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as true so that the check below shows the call writes false, for refused files too.
    bool hdr = true;
    const auto problem = OVLMovieProblem(c.file(), &hdr);
    EXPECT_FALSE(hdr);
    if (c.message == nullptr) {
      // The message is streamed only when the check fails, so an empty result is not dereferenced
      // here.
      EXPECT_FALSE(problem.has_value()) << problem->message;
      continue;
    }
    // The lines below dereference the result, so an empty one has to end the test here.
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->message, c.message);
    EXPECT_EQ(problem->domain, "studio.quillfen.orvelune.media");
    EXPECT_EQ(problem->code, 1);
  }
}

TEST(MovieProblem, ReportsHdrVideo) {
  bool hdr = false;
  EXPECT_FALSE(OVLMovieProblem(test::hdrClip(), &hdr).has_value());
  EXPECT_TRUE(hdr);
}

TEST(MovieProblem, AWaitPastItsLimitTookTooLong) {
  // The table opens this same clip, so the tiny limit alone causes the refusal. The null pointer
  // means the HDR answer isn't wanted.
  const auto problem = OVLMovieProblem(test::countingClip(1), nullptr, 1e-9);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->message, "Couldn't open this file: it took too long to read.");
}

TEST(MovieProblem, AFifoIsRefusedWithoutBlocking) {
  const auto fifo = test::scratchFolder() / ("pipe-" + std::to_string(::getpid()) + ".mov");
  // mkfifo fails if the name exists, for example after an earlier run that had the same process
  // id.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // A plain blocking open of a FIFO for reading waits until some process opens it for writing, and
  // nothing here does.
  const auto problem = OVLMovieProblem(fifo);
  std::filesystem::remove(fifo);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->message, kNotReadable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace orvelune::media
