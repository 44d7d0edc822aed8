// The orvelune program with its window on a private X server, as a user or a
// script starts it: a timed run that dumps its interface, a live recording
// of the screen through the look, and a second start that hands a session
// to the first. The engine runs on the software GPU, so the pictures are
// kept small.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One orvelune process, its output in files of the test's folder.
class Program {
 public:
  Program(const fs::path& folder, const std::vector<std::string>& args, const std::string& name) : folder_(folder) {
    err_ = folder / (name + ".err");
    std::vector<std::string> words{ORVELUNE_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    posix_spawn_file_actions_addopen(&files, 1, (folder / (name + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Program() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status once the program ended within `limit`, else none.
  std::optional<int> wait(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_ && pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      else std::this_thread::sleep_for(50ms);
    }
    return status_;
  }
  std::string err() const { return read(err_); }

 private:
  fs::path folder_;
  fs::path err_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class OrveluneWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    has_ffmpeg = std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
  }
  void SetUp() override {
    folder = fs::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder);
    // The recordings and the live output at a small size: the software GPU
    // processes the whole screen.
    fs::create_directories(fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen");
    std::ofstream(fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen" / "studio.quillfen.orvelune.json")
        << R"({"outputHeight": 120})";
  }
  bool probe(const fs::path& movie, const std::string& entries, std::string& out) {
    const std::string command = "ffprobe -v error -select_streams v:0 -show_entries " + entries + " -of csv=p=0 '" +
                                movie.string() + "' >'" + (folder / "probe.txt").string() + "' 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    out = read(folder / "probe.txt");
    return ok;
  }

  static inline bool has_ffmpeg = false;
  fs::path folder;
};

TEST_F(OrveluneWindow, ATimedRunDumpsItsMainWindowAndEnds) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs ffmpeg for the clip";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=64x48:r=10:d=1 -pix_fmt yuv420p '" +
                         (folder / "clip.mp4").string() + "'")
                            .c_str()),
            0);
  Program run(folder,
              {"--open", "clip.mp4", "--preset", "Living Room TV", "--dump-a11y", "out.json", "--quit-after", "3",
               "--window-frame", "40,30,1100,700"},
              "timed");
  const auto status = run.wait(240s);
  ASSERT_TRUE(status) << "still running: " << run.err();
  ASSERT_EQ(*status, 0) << run.err();
  const auto dump = nlohmann::json::parse(read(folder / "out.json"), nullptr, false);
  ASSERT_FALSE(dump.is_discarded()) << read(folder / "out.json");
  ASSERT_EQ(dump["windows"].size(), 1u) << dump.dump(2).substr(0, 400);
  const auto& window = dump["windows"][0];
  EXPECT_EQ(window["id"], "deck");
  EXPECT_EQ(window["frame"], nlohmann::json::array({40, 30, 1100, 700}));
  EXPECT_TRUE(window["tree"].is_object());
}

TEST_F(OrveluneWindow, RecordsTheScreenThroughTheLookThenQuits) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs ffprobe for the movie";
  Program run(folder, {"--live", "display", "--record-live", "screen.mov", "--record-seconds", "1"}, "record");
  const auto status = run.wait(240s);
  ASSERT_TRUE(status) << "still running: " << run.err();
  ASSERT_EQ(*status, 0) << run.err();
  std::string probed;
  ASSERT_TRUE(probe(folder / "screen.mov", "stream=codec_name,height", probed)) << probed;
  EXPECT_EQ(probed, "prores,120\n");
}

TEST_F(OrveluneWindow, ASecondStartHandsItsSessionToTheFirst) {
  const fs::path session = folder / "Show.orvelune";
  std::ofstream(session) << R"({"audioSource":"movie","codec":0,"feedbackWarmup":0,"hits":[],"lanes":[],)"
                            R"("lookID":"builtin:Clean Slate","loopBlend":0,"looping":true,"macros":{},)"
                            R"("modulationTargets":{},"parameters":{"intensity":0.5},"playhead":0,"songIn":0,)"
                            R"("songInRender":true,"songOffset":0,"songOut":0,"version":3})";
  Program first(folder, {"--dump-text", "started.json"}, "first");
  const auto socket = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "studio.quillfen.orvelune.open";
  for (int i = 0; i < 2400 && !fs::exists(folder / "started.json"); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(socket)) << first.err();

  Program second(folder, {"Show.orvelune"}, "second");
  const auto handed = second.wait(30s);
  ASSERT_TRUE(handed) << second.err();
  EXPECT_EQ(*handed, 0) << second.err();
  EXPECT_EQ(second.err(), "");

  // The first remembers the session it opened among the recent ones.
  const fs::path prefs = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen" / "studio.quillfen.orvelune.json";
  nlohmann::json stored;
  for (int i = 0; i < 300; ++i) {
    stored = nlohmann::json::parse(read(prefs), nullptr, false);
    if (!stored.is_discarded() && stored.contains("recentSessions.v1")) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(stored.contains("recentSessions.v1")) << read(prefs) << first.err();
  EXPECT_EQ(stored["recentSessions.v1"], nlohmann::json::array({session.string()}));
  EXPECT_FALSE(first.wait(0s)) << "the first instance keeps running: " << first.err();
}

}  // namespace
