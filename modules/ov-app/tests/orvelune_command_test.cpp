// The orvelune executable as a script runs it: arguments in, one line out,
// an exit status. Exports render tiny generated pictures and clips.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "ov_app/launch_options.h"

namespace ov_app {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The caller's cache, so that the engine's pipeline cache stays warm.
std::string cache_folder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache";
}

class OrveluneCommandTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = fs::path(::testing::TempDir()) / ("orvelune-command-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "home");
    has_ffmpeg = std::system("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
    if (!has_ffmpeg) return;
    const std::string quiet = "ffmpeg -nostdin -loglevel error -y ";
    std::system((quiet + "-f lavfi -i testsrc2=size=160x120 -frames:v 1 " + quote((folder / "card.png").string()))
                    .c_str());
    std::system((quiet + "-f lavfi -i testsrc2=size=160x120:rate=10 -f lavfi -i sine=frequency=440 -t 0.5 " +
                 "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest " + quote((folder / "clip.mp4").string()))
                    .c_str());
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }

  // Runs the program with HOME and the data folders in the test's folder.
  static Ran run(const std::vector<std::string>& args) {
    const fs::path home = folder / "home";
    std::string command = "cd " + quote(folder.string()) + " && env -u XDG_DATA_HOME -u XDG_VIDEOS_DIR HOME=" +
                          quote(home.string()) + " XDG_CONFIG_HOME=" + quote((home / "config").string()) +
                          " XDG_CACHE_HOME=" + quote(cache_folder()) + " " + ORVELUNE_PROGRAM;
    for (const auto& arg : args) command += " " + quote(arg);
    command += " >out.txt 2>err.txt";
    Ran ran;
    const int status = std::system(command.c_str());
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = read(folder / "out.txt");
    ran.err = read(folder / "err.txt");
    return ran;
  }

  // Starts the program as run() does, without waiting; its output goes to
  // NAME.out and NAME.err. Killed when dropped.
  class Started {
   public:
    Started(const std::vector<std::string>& args, const std::string& name) {
      std::vector<std::string> argv = {ORVELUNE_PROGRAM};
      argv.insert(argv.end(), args.begin(), args.end());
      pid_ = ::fork();
      if (pid_ != 0) return;
      const fs::path home = folder / "home";
      ::unsetenv("XDG_DATA_HOME");
      ::unsetenv("XDG_VIDEOS_DIR");
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", cache_folder().c_str(), 1);
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      ::dup2(::open((name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(::open((name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      std::vector<char*> pointers;
      for (std::string& arg : argv) pointers.push_back(arg.data());
      pointers.push_back(nullptr);
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
    ~Started() { kill(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void kill() {
      if (pid_ <= 0) return;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }

   private:
    pid_t pid_ = -1;
  };

  static bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 2400; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static inline fs::path folder;
  static inline bool has_ffmpeg = false;
};

TEST_F(OrveluneCommandTest, AnswersWithoutAnEngine) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-h"}, 0, std::string(kHelpText), ""},
      {{"--help", "--record-live", "x.mov"}, 0, std::string(kHelpText), ""},
      {{"--version"}, 0, version_text(), ""},
      {{"--version", "--record-live", "x.mov"}, 0, version_text(), ""},
      {{"--bogus"}, 2, "", "orvelune: --bogus: not available in M0 (see --help)\n"},
      {{"--open", "--syphon"}, 2, "", "orvelune: --open: missing value\n"},
      {{"--set", "noSuchKey=1", "--preset", "No Such Look"}, 2, "", "orvelune: --set: unknown parameter \"noSuchKey\"\n"},
      {{"--preset", "No Such Look"}, 2, "", "orvelune: --preset: unknown built-in look \"No Such Look\"\n"},
      {{"--open", std::string("\xff", 1)}, 2, "", "orvelune: argument 2 is not valid UTF-8: \xef\xbf\xbd\n"},
  };
  for (const auto& c : cases) {
    const Ran ran = run(c.args);
    EXPECT_EQ(ran.status, c.status) << c.args.front();
    EXPECT_EQ(ran.out, c.out) << c.args.front();
    EXPECT_EQ(ran.err, c.err) << c.args.front();
  }
}

TEST_F(OrveluneCommandTest, PrintsTheRootsAndCreatesNothing) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--print-roots"}, {"--print-roots", "--export", "x.png", "--open", "card.png"}}) {
    const Ran ran = run(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1);
    const auto report = nlohmann::json::parse(ran.out);
    EXPECT_EQ(ran.out, report.dump() + "\n");  // compact, keys sorted
    const std::string home = (folder / "home").string();
    EXPECT_EQ(report["looks"], home + "/.local/share/Orvelune/Looks");
    EXPECT_EQ(report["recordings"], home + "/Videos/Orvelune");
    EXPECT_TRUE(report["support_root"].is_null());
    EXPECT_EQ(report["dev_support_root_option"], false);
    EXPECT_TRUE(report.contains("looks_core"));
    EXPECT_TRUE(report.contains("plugin_refresh_lock"));
    EXPECT_FALSE(fs::exists(folder / "x.png"));
  }
  EXPECT_TRUE(fs::is_empty(folder / "home"));
}

TEST_F(OrveluneCommandTest, RefusesBeforeExporting) {
  const std::string missing = (folder / "missing.mov").string();
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--open", "missing.mov", "--export", "out.mp4"}, "orvelune: no such file: " + missing + "\n"},
      {{"--open", "card.png", "--export", "hooks.png", "--preview-size", "64x64"},
       "orvelune: QA test hooks are not available in this build\n"},
  };
  for (const auto& c : cases) {
    const Ran ran = run(c.args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, c.err);
  }
  EXPECT_FALSE(fs::exists(folder / "hooks.png"));
}

// A picture cut short is said in one sentence, as other unreadable files are,
// with nothing of the picture library's own lines.
TEST_F(OrveluneCommandTest, APictureCutShortIsOneSentence) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs the ffmpeg command for the picture";
  const std::string card = read(folder / "card.png");
  std::ofstream(folder / "cut.png", std::ios::binary) << card.substr(0, card.size() / 2);
  const Ran ran = run({"--open", "cut.png", "--export", "from-cut.png"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "orvelune: The picture could not be read: the file may be damaged or cut short.\n");
  EXPECT_FALSE(fs::exists(folder / "from-cut.png"));
}

TEST_F(OrveluneCommandTest, ExportsAStillAsSixteenBitPngOnce) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs the ffmpeg command for the picture";
  const Ran ran = run({"--open", "card.png", "--preset", "living room tv", "--set", "enabled=on", "--export", "still.png"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "exported still.png\n");
  const std::string png = read(folder / "still.png");
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(png[24]), 16) << "bit depth";

  const Ran again = run({"--open", "card.png", "--export", "still.png"});
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "orvelune: The output already exists. Choose a new path or explicitly replace it.\n");
  EXPECT_EQ(read(folder / "still.png"), png);
}

TEST_F(OrveluneCommandTest, ExportsAMovieThatReadsBack) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs the ffmpeg command for the clip";
  const struct {
    std::vector<std::string> extra;
    std::string destination;
    std::string codec;
  } cases[] = {
      {{"--codec", "hevc"}, "movie.mp4", "hevc"},
      {{}, "movie.mov", "prores"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--open", "clip.mp4", "--preset", "Living Room TV", "--export", c.destination};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Ran ran = run(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "exported " + c.destination + "\n");
    const std::string probe = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
                              quote((folder / c.destination).string()) + " >" + quote((folder / "probe.txt").string());
    ASSERT_EQ(std::system(probe.c_str()), 0);
    EXPECT_EQ(read(folder / "probe.txt"), c.codec + "\n");
  }
}

TEST_F(OrveluneCommandTest, AFailedMovieExportEndsWithTheReasonAndNoClaim) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs the ffmpeg command for the clip";
  const struct {
    std::string destination;
    std::string err;
  } cases[] = {
      {"nowhere/out.mp4", "orvelune: Could not create export working folder: No such file or directory\n"},
      {"clip.mp4", "orvelune: Choose an output different from every input file.\n"},
  };
  const std::string clip = read(folder / "clip.mp4");
  for (const auto& c : cases) {
    const Ran ran = run({"--open", "clip.mp4", "--codec", "h264", "--export", c.destination});
    EXPECT_EQ(ran.status, 2) << c.destination;
    EXPECT_EQ(ran.out, "") << c.destination;
    EXPECT_EQ(ran.err, c.err);
  }
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
  EXPECT_EQ(read(folder / "clip.mp4"), clip);
}

// A run killed while it exports leaves its working folder with the partial
// movie; the next export to that folder takes it away and says so, while the
// folder of an export still running there stays.
TEST_F(OrveluneCommandTest, AKilledExportsWorkingFolderGoesWithTheNextExportThere) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs the ffmpeg command for the clips";
  const std::string quiet = "ffmpeg -nostdin -loglevel error -y ";
  ASSERT_EQ(std::system((quiet + "-f lavfi -i testsrc2=size=320x240:rate=25 -t 60 -c:v mpeg4 -q:v 5 " +
                         quote((folder / "long.mp4").string()))
                            .c_str()),
            0);
  const fs::path exports = folder / "exports";
  fs::create_directories(exports);
  // The working folders there, and whether one holds part of a movie.
  const auto working = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(exports))
      if (entry.path().filename().string().starts_with(".orvelune-export-")) found.push_back(entry.path());
    return found;
  };
  const auto writes = [](const fs::path& working_folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(working_folder, ec))
      if (entry.is_regular_file(ec) && entry.file_size(ec) > 100'000 && !ec) return true;
    return false;
  };

  // A working folder that holds a good part of a movie, other than those in
  // `known`.
  const auto writing = [&](const std::vector<fs::path>& known) -> std::optional<fs::path> {
    for (const fs::path& found : working())
      if (std::find(known.begin(), known.end(), found) == known.end() && writes(found)) return found;
    return std::nullopt;
  };
  Started running({"--open", "long.mp4", "--export", "exports/running.mov"}, "running");
  ASSERT_TRUE(wait_for([&] { return writing({}).has_value(); })) << read(folder / "running.err");
  const fs::path kept = *writing({});

  Started killed({"--open", "long.mp4", "--export", "exports/killed.mov"}, "killed");
  ASSERT_TRUE(wait_for([&] { return writing({kept}).has_value(); })) << read(folder / "killed.err");
  const fs::path left = *writing({kept});
  killed.kill();
  ASSERT_TRUE(fs::is_directory(left));

  const Ran next = run({"--open", "clip.mp4", "--codec", "h264", "--export", "exports/next.mp4"});
  ASSERT_EQ(next.status, 0) << next.err;
  const std::string said = "orvelune: export: removed 1 working folder that an export which did not finish left in " +
                           exports.string() + " (";
  EXPECT_TRUE(next.err.starts_with(said) && next.err.ends_with("B)\n") &&
              std::count(next.err.begin(), next.err.end(), '\n') == 1)
      << next.err;
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(running.running()) << read(folder / "running.err");
  EXPECT_TRUE(fs::is_directory(kept));
  EXPECT_TRUE(fs::is_regular_file(exports / "next.mp4"));
}

// The file's name has to be able to hold what is written: a movie as a
// QuickTime or MPEG-4 file, a still as a PNG. Without --codec, an MPEG-4 name
// takes H.264.
TEST_F(OrveluneCommandTest, TheNameHoldsWhatTheExportWrites) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs the ffmpeg command for the clip";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"--open", "clip.mp4", "--export", "movie.png"},
       "orvelune: A .png file can't hold a movie: name it .mov.\n"},
      {{"--open", "clip.mp4", "--codec", "h264", "--export", "movie.avi"},
       "orvelune: A .avi file can't hold a movie: name it .mp4 or .mov.\n"},
      {{"--open", "clip.mp4", "--codec", "prores", "--export", "movie.MP4"},
       "orvelune: A .MP4 file can't hold ProRes: name it .mov, or choose H.264 or HEVC.\n"},
      {{"--open", "card.png", "--export", "still.mov"},
       "orvelune: A .mov file can't hold a still picture: name it .png.\n"},
  };
  for (const auto& c : refused) {
    const Ran ran = run(c.args);
    EXPECT_EQ(ran.status, 2) << c.args.back();
    EXPECT_EQ(ran.out, "") << c.args.back();
    EXPECT_EQ(ran.err, c.err);
    EXPECT_FALSE(fs::exists(folder / c.args.back()));
  }
  // The name says which file it is, whatever the codec.
  const struct {
    std::vector<std::string> args;
    std::string probed;
  } written[] = {
      {{"--export", "named.mp4"}, "h264\naac\nisom\n"},
      {{"--codec", "h264", "--export", "h264.mov"}, "h264\naac\nqt  \n"},
      {{"--codec", "hevc", "--export", "hevc.mov"}, "hevc\naac\nqt  \n"},
  };
  for (const auto& c : written) {
    std::vector<std::string> args{"--open", "clip.mp4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = run(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string probe = "ffprobe -v error -show_entries stream=codec_name:format_tags=major_brand -of csv=p=0 " +
                              quote((folder / c.args.back()).string()) + " >" + quote((folder / "probe.txt").string());
    ASSERT_EQ(std::system(probe.c_str()), 0);
    EXPECT_EQ(read(folder / "probe.txt"), c.probed) << c.args.back();
  }
}

// A movie cut short after its index was written declares its whole length;
// exporting it says where its pictures end, and writes nothing.
TEST_F(OrveluneCommandTest, AMovieCutShortIsNotExportedAsIfWhole) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs the ffmpeg command for the clip";
  const std::string quiet = "ffmpeg -nostdin -loglevel error -y ";
  ASSERT_EQ(std::system((quiet + "-f lavfi -i testsrc2=size=64x48:rate=25:duration=10 -c:v mpeg4 -q:v 1 -g 1 " +
                         "-movflags +faststart " + quote((folder / "whole.mp4").string()))
                            .c_str()),
            0);
  const std::string whole = read(folder / "whole.mp4");
  for (const int percent : {10, 50, 99}) {
    const std::string name = "cut" + std::to_string(percent) + ".mp4";
    std::ofstream(folder / name, std::ios::binary) << whole.substr(0, whole.size() * percent / 100);
    const Ran ran = run({"--open", name, "--export", "cut" + std::to_string(percent) + ".mov"});
    EXPECT_EQ(ran.status, 2) << name;
    EXPECT_EQ(ran.out, "") << name;
    // Where the last whole picture ends: about as much of the movie as of the file.
    const std::string said = "orvelune: Render failed: Couldn't read the movie: it is cut short at ";
    ASSERT_TRUE(ran.err.starts_with(said) && ran.err.ends_with(" s of its 10.00 s.\n")) << ran.err;
    EXPECT_NEAR(std::stod(ran.err.substr(said.size())), percent / 10.0, 0.1) << ran.err;
    EXPECT_FALSE(fs::exists(folder / ("cut" + std::to_string(percent) + ".mov")));
  }
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".orvelune-export-")) << entry.path();
}

}  // namespace
}  // namespace ov_app
