// orvelune-export as a developer runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The exit code stays -1 when the command could not be started or did not exit normally.
struct Outcome {
  int exitCode = -1;
  std::string out;
};

// Runs a shell command; its standard output and exit code.
Outcome run(const std::string& command) {
  Outcome outcome;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, n);
    // The pipe is read to its end first, so a command with much output cannot block on a full pipe
    // while pclose waits for it.
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return outcome;
}

TEST(ExportTool, RendersAMovieThroughAPresetAndRefusesWhatItCannot) {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path folder =
      fs::path(root && *root ? root : fs::temp_directory_path().c_str()) / ("export-tool-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path clip = folder / "in.mov", out = folder / "out.mp4";
  // An assertion, not an expectation, since nothing below means anything without the clip: 0.2
  // seconds at 25 frames a second, so five frames.
  ASSERT_EQ(run("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=s=160x120:r=25:d=0.2 -c:v libx264 '" +
                clip.string() + "'")
                .exitCode,
            0);
  const std::string tool = ORVELUNE_EXPORT_TOOL;

  // This run also leaves behind the output that the first refusal below needs to find.
  Outcome done = run(tool + " --preset 'Clean Slate' --codec h264 '" + clip.string() + "' '" + out.string() + "' 2>/dev/null");
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_EQ(done.out, out.string() + "\n");
  EXPECT_EQ(run("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + out.string() + "'").out, "h264\n");

  // Exit code 2 stands for a command line the tool cannot parse, 1 for a request it understood but
  // refused.
  struct Case {
    std::string arguments;
    int exitCode;
  } cases[] = {
      {"'" + clip.string() + "' '" + out.string() + "'", 1},                      // exists; --replace not given
      {"--preset Nonesuch '" + clip.string() + "' '" + folder.string() + "/x.mov'", 1},
      {"--codec vp9 '" + clip.string() + "' '" + folder.string() + "/x.mov'", 2},
      {"'" + clip.string() + "' '" + clip.string() + "'", 1},                     // over its own input
  };
  for (const Case& c : cases) EXPECT_EQ(run(tool + " " + c.arguments + " 2>/dev/null").exitCode, c.exitCode) << c.arguments;
  // The refusals that name x.mov must not leave even a partial file there.
  EXPECT_FALSE(fs::exists(folder / "x.mov"));
  fs::remove_all(folder);
}

}  // namespace
