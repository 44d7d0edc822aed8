// The orvelune program with its window on a private X server, as a user or a
// script starts it: a timed run that dumps its interface, a live recording
// of the screen through the look, a second start that hands a session to
// the first, a session saved at the quit prompt that opens again, crashes
// and the copies and camera processes they leave. The
// engine runs on the software GPU, so the pictures are kept small.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "interface_person.hpp"
#include "program_under_test.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ov::program_test::kPatience;
using ov::program_test::Person;
using ov::program_test::Program;
using ov::program_test::read;
// The program may compile its kernels first: these wait up to kPatience.
using ov::program_test::wait_for;
using ov::program_test::wait_for_file;

class OrveluneWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    has_ffmpeg = std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
    has_xdotool = std::system("command -v xdotool >/dev/null 2>&1") == 0;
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

  // The program's windows on screen: id and title.
  std::vector<std::pair<std::string, std::string>> windows_of(const Program& program) {
    const fs::path listed = folder / "windows.txt";
    const std::string command = "for w in $(xdotool search --onlyvisible --pid " + std::to_string(program.pid()) +
                                " 2>/dev/null); do echo $w; xdotool getwindowname $w; done >'" + listed.string() +
                                "' 2>/dev/null";
    std::vector<std::pair<std::string, std::string>> windows;
    if (std::system(command.c_str()) != 0) return windows;
    std::istringstream lines(read(listed));
    for (std::string id, title; std::getline(lines, id) && std::getline(lines, title);) windows.emplace_back(id, title);
    return windows;
  }
  // Waits (the engine compiles its kernels on the software GPU first) until
  // a window shows whose title `matches`, and gives it the keyboard: without
  // a window manager nothing else does.
  bool focus(const Program& program, const std::function<bool(const std::string&)>& matches) {
    std::string chosen;
    const bool shown = wait_for([&] {
      for (const auto& [id, title] : windows_of(program))
        if (matches(title)) chosen = id;
      return !chosen.empty();
    });
    return shown && xdotool("windowfocus --sync " + chosen);
  }
  static bool xdotool(const std::string& arguments) {
    return ov::program_test::run("xdotool " + arguments);
  }
  // Every text of the deck window's text dump, in order.
  static std::vector<std::string> dumped_texts(const fs::path& path) {
    const auto dump = nlohmann::json::parse(read(path), nullptr, false);
    std::vector<std::string> texts;
    if (dump.is_discarded() || !dump.contains("windows")) return texts;
    for (const auto& window : dump["windows"])
      for (const auto& text : window["text"]) texts.push_back(text["text"].get<std::string>());
    return texts;
  }
  // The look the deck shows: the name on the look selector.
  static std::string current_look(const fs::path& path) {
    const auto texts = dumped_texts(path);
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
      if (texts[i] == "Choose starting look") return texts[i + 1];
    return "(none)";
  }

  static inline bool has_ffmpeg = false;
  static inline bool has_xdotool = false;
  fs::path folder;
};

TEST_F(OrveluneWindow, ATimedRunDumpsItsMainWindowAndEnds) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs ffmpeg for the clip";
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 1));
  Program run(folder,
              {"--open", "clip.mp4", "--preset", "Living Room TV", "--dump-a11y", "out.json", "--quit-after", "3",
               "--window-frame", "40,30,1100,700"},
              "timed");
  const auto status = run.wait(kPatience);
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

// The timed run, a termination signal and the quit command all end through
// the ordered teardown: status 0 and nothing said on the error stream (a
// teardown that finds the engine still held says so); in a build with the
// address sanitizer, LeakSanitizer fails the exit status on a leak. The
// signal's quit writes the recovery copy of the unsaved work.
TEST_F(OrveluneWindow, EndsThroughTheOrderedTeardown) {
  if (!has_ffmpeg || !has_xdotool || std::system("command -v oscsend >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs ffmpeg for the clip, xdotool for the quit key and oscsend (liblo-tools) for the edit";
  // A small clip on a small preview: the software GPU is shared with
  // everything else the machine runs.
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 1));
  const fs::path recovery =
      fs::path(std::getenv("XDG_DATA_HOME")) / "Quillfen/Orvelune/Recovery/Last Session.orvelune";
  const auto recovered_intensity = [&] {
    const auto copy = nlohmann::json::parse(read(recovery), nullptr, false);
    return copy.is_object() && copy.contains("parameters") ? copy["parameters"].value("intensity", -1.0) : -1.0;
  };
  const std::string port = ov::program_test::free_port();
  enum class End { Timed, Signal, QuitKey };
  const struct {
    const char* name;
    std::vector<std::string> args;
    End end;
  } cases[] = {
      {"timed", {"--open", "clip.mp4", "--preview-size", "160x100", "--quit-after", "1"}, End::Timed},
      {"terminated",
       {"--open", "clip.mp4", "--preview-size", "160x100", "--quit-after", "600", "--osc-test", port, "--dump-text",
        "started.json"},
       End::Signal},
      {"quit key", {"--open", "clip.mp4", "--preview-size", "160x100", "--dump-text", "started.json"}, End::QuitKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove(folder / "started.json", ignored);
    // A copy left by the run before would be offered for recovery first.
    fs::remove(recovery, ignored);
    ::setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
    Program run(folder, c.args, c.name);
    ::unsetenv("ASAN_OPTIONS");
    if (c.end == End::Signal) {
      ASSERT_TRUE(wait_for_file(folder / "started.json")) << run.err();
      // An edit, seen applied once the autosave has copied it; the copy then
      // goes, so that only the quit's own can bring it back.
      ASSERT_EQ(std::system(("oscsend 127.0.0.1 " + port + " /orvelune/param/intensity f 0.25").c_str()), 0);
      ASSERT_TRUE(wait_for([&] { return recovered_intensity() == 0.25; })) << run.err();
      fs::remove(recovery);
      ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
    } else if (c.end == End::QuitKey) {
      // Nothing is unsaved: the quit asks nothing.
      ASSERT_TRUE(wait_for_file(folder / "started.json")) << run.err();
      ASSERT_TRUE(focus(run, [](const std::string& title) { return title == "Orvelune"; })) << run.err();
      ASSERT_TRUE(xdotool("key ctrl+q"));
    }
    const auto status = run.wait(kPatience);
    ASSERT_TRUE(status) << "still running: " << run.err();
    EXPECT_EQ(*status, 0) << run.err();
    EXPECT_EQ(run.err(), "");
    if (c.end == End::Signal) {
      EXPECT_EQ(recovered_intensity(), 0.25) << read(recovery);
    }
  }
}

TEST_F(OrveluneWindow, RecordsTheScreenThroughTheLookThenQuits) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs ffprobe for the movie";
  Program run(folder,
              {"--live", "display", "--preview-size", "160x100", "--record-live", "screen.mov", "--record-seconds", "2",
               "--preset", "Clean Slate"},
              "record");
  const auto status = run.wait(kPatience);
  ASSERT_TRUE(status) << "still running: " << run.err();
  ASSERT_EQ(*status, 0) << run.err();
  std::string probed;
  ASSERT_TRUE(probe(folder / "screen.mov", "stream=codec_name,height", probed)) << probed;
  EXPECT_EQ(probed, "prores,120\n");
  // The two seconds asked, counted from the first frame recorded however
  // long the window took to come up.
  ASSERT_TRUE(probe(folder / "screen.mov", "stream=duration", probed)) << probed;
  const double recorded = std::stod(probed);
  EXPECT_GE(recorded, 1.9) << probed;
  // How many frames came, and when, is the machine's: a busy one starves
  // the interface thread for seconds. That a still screen goes on giving
  // frames on every tick is the recorder's own test; here the frames the
  // movie holds are whole and in order.
  ASSERT_TRUE(probe(folder / "screen.mov", "packet=pts_time", probed)) << probed;
  std::istringstream lines(probed);
  std::vector<double> times;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) times.push_back(std::stod(line));
  ASSERT_FALSE(times.empty()) << probed;
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()) &&
              std::adjacent_find(times.begin(), times.end()) == times.end())
      << probed;
  EXPECT_LT(times.back(), recorded) << probed;
}

// One program's picture reaches another through frame sharing: the second
// finds the first's stream under the program name it has itself, and
// records it.
TEST_F(OrveluneWindow, AnotherOrvelunesStreamIsALiveInput) {
  if (!has_ffmpeg) GTEST_SKIP() << "needs ffmpeg for the clip and ffprobe for the movie";
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 2));
  Program sharing(folder, {"--open", "clip.mp4", "--syphon", "--preview-size", "160x100", "--dump-text", "sharing.json"},
                  "sharing");
  ASSERT_TRUE(wait_for_file(folder / "sharing.json")) << sharing.err();
  Program receiving(folder,
                    {"--live", "syphon:Orvelune", "--preview-size", "160x100", "--record-live", "shared.mov",
                     "--record-seconds", "1"},
                    "receiving");
  const auto status = receiving.wait(kPatience);
  ASSERT_TRUE(status) << "still running: " << receiving.err();
  ASSERT_EQ(*status, 0) << receiving.err();
  std::string probed;
  ASSERT_TRUE(probe(folder / "shared.mov", "stream=codec_name,height", probed)) << probed;
  EXPECT_EQ(probed, "prores,120\n");
  EXPECT_TRUE(sharing.running()) << sharing.err();
}

TEST_F(OrveluneWindow, ASecondStartHandsItsSessionToTheFirst) {
  const fs::path session = folder / "Show.orvelune";
  std::ofstream(session) << R"({"audioSource":"movie","codec":0,"feedbackWarmup":0,"hits":[],"lanes":[],)"
                            R"("lookID":"builtin:Clean Slate","loopBlend":0,"looping":true,"macros":{},)"
                            R"("modulationTargets":{},"parameters":{"intensity":0.5},"playhead":0,"songIn":0,)"
                            R"("songInRender":true,"songOffset":0,"songOut":0,"version":3})";
  const auto socket = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "studio.quillfen.orvelune.open";
  // The cases of this binary share one runtime folder: a socket an earlier
  // case's program left would pass the wait below before the first listens,
  // and the second would then start as a first of its own.
  fs::remove(socket);
  Program first(folder, {"--dump-text", "started.json"}, "first");
  // The dump and the socket come from different stages of the start.
  ASSERT_TRUE(wait_for_file(folder / "started.json")) << first.err();
  ASSERT_TRUE(wait_for_file(socket)) << first.err();

  Program second(folder, {"Show.orvelune"}, "second");
  // Generous: on a loaded software GPU the first may take a while to answer.
  const auto handed = second.wait(kPatience);
  ASSERT_TRUE(handed) << second.err();
  EXPECT_EQ(*handed, 0) << second.err();
  EXPECT_EQ(second.err(), "");

  // The first remembers the session it opened among the recent ones.
  const fs::path prefs = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen" / "studio.quillfen.orvelune.json";
  nlohmann::json stored;
  ASSERT_TRUE(wait_for([&] {
    stored = nlohmann::json::parse(read(prefs), nullptr, false);
    return !stored.is_discarded() && stored.contains("recentSessions.v1");
  })) << read(prefs) << first.err();
  EXPECT_EQ(stored["recentSessions.v1"], nlohmann::json::array({session.string()}));
  EXPECT_FALSE(first.wait(0s)) << "the first instance keeps running: " << first.err();
}

// A picture or movie given alone, as a file manager's Open With gives it,
// opens as --open opens it: in a new window, then handed to the running one,
// which comes forward (or asks for attention where the desktop keeps it
// back). A file that isn't there is said where it was typed, and of two
// files the first opens and the other is said not to.
TEST_F(OrveluneWindow, AFileGivenAloneOpensInANewWindowOrTheRunningOne) {
  if (!has_ffmpeg || std::system("command -v curl >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs ffmpeg for the clip and curl for the agent";
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 1));
  ASSERT_TRUE(ov::program_test::run("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" +
                                    (folder / "card.png").string() + "'"));
  // Nothing but the file on the command line: the agent server comes from
  // the preferences.
  const std::string port = ov::program_test::free_port();
  std::ofstream(fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen" / "studio.quillfen.orvelune.json")
      << R"({"outputHeight": 120, "mcpEnabled": true, "mcpPort": )" << port << "}";
  const fs::path socket = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "studio.quillfen.orvelune.open";
  fs::remove(socket);
  const std::string call = R"(curl -s -m 20 -X POST -H 'Content-Type: application/json' --data '{"jsonrpc":"2.0","id":1,)"
                           R"("method":"tools/call","params":{"name":"get_status","arguments":{}}}' )"
                           "http://127.0.0.1:" + port + "/mcp >'" + (folder / "status.json").string() + "' 2>/dev/null";
  // The report writes the path with its slashes escaped: the name tells.
  const auto showing = [&](const std::string& name) {
    return wait_for([&] {
      return std::system(call.c_str()) == 0 && read(folder / "status.json").find(name) != std::string::npos;
    });
  };
  struct Handed {
    int status = -1;
    std::string err;
  };
  const auto hand_over = [&](const std::vector<std::string>& files, const std::string& name) {
    Program second(folder, files, name);
    const auto handed = second.wait(kPatience);
    return Handed{handed.value_or(-1), second.err()};
  };

  Program first(folder, {"card.png"}, "first");
  ASSERT_TRUE(showing("card.png")) << read(folder / "status.json") << first.err();
  ASSERT_TRUE(wait_for([&] { return fs::exists(socket); })) << first.err();
  // Another window over the deck, as on a desktop: the hand-over brings the
  // deck forward or marks it.
  const bool managed = !ov::program_test::window_manager().empty();
  const fs::path cover = folder / "cover.pid";
  struct Cover {
    fs::path pid;
    ~Cover() {
      if (const std::string text = read(pid); !text.empty()) ::kill(std::stoi(text), SIGTERM);
    }
  } cover_guard{cover};
  if (managed) {
    ASSERT_TRUE(ov::program_test::run("xmessage -geometry 1900x1060+0+0 -name cover 'over the deck' >/dev/null 2>&1 & "
                                      "echo $! >'" + cover.string() + "'; true"));
    ASSERT_TRUE(wait_for([] { return ov::program_test::run("xdotool search --onlyvisible --classname cover"); }));
  }
  const Handed clip = hand_over({"clip.mp4"}, "hand-clip");
  EXPECT_EQ(clip.status, 0) << clip.err;
  EXPECT_EQ(clip.err, "");
  EXPECT_TRUE(showing("clip.mp4")) << read(folder / "status.json") << first.err();
  if (managed) {
    // The deck is the active window, or asks for attention.
    const std::string deck = "$(xdotool search --onlyvisible --pid " + std::to_string(first.pid()) +
                             " --name '^Orvelune$' | head -1)";
    EXPECT_TRUE(wait_for([&] {
      return ov::program_test::run("test \"$(xdotool getactivewindow)\" = \"" + deck + "\"") ||
             ov::program_test::run("xprop -id " + deck + " _NET_WM_STATE | grep -q DEMANDS_ATTENTION");
    }));
  }

  const Handed missing = hand_over({"missing.mov"}, "hand-missing");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "orvelune: cannot open " + (folder / "missing.mov").string() + ": No such file or directory\n");

  const Handed two = hand_over({"card.png", "clip.mp4"}, "hand-two");
  EXPECT_EQ(two.status, 0) << two.err;
  const std::string not_opened = "orvelune: open: Not opened: clip.mp4. Orvelune opens one file at a time.\n";
  EXPECT_EQ(two.err, not_opened);
  EXPECT_TRUE(showing("card.png")) << read(folder / "status.json") << first.err();
  EXPECT_TRUE(wait_for([&] { return first.err().find(not_opened) != std::string::npos; })) << first.err();
  EXPECT_EQ(first.err().find("missing.mov"), std::string::npos) << first.err();
  EXPECT_TRUE(first.running()) << first.err();
}

TEST_F(OrveluneWindow, ASessionSavedAtTheQuitPromptOpensAgainWithItsLookAndMedia) {
  if (!has_ffmpeg || !has_xdotool || std::system("command -v curl >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs ffmpeg for the clip, xdotool for the keys and curl for the agent";
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 1));
  const fs::path session = folder / "Show.orvelune";
  std::ofstream(session) << R"({"audioSource":"movie","codec":0,"feedbackWarmup":0,"hits":[],"lanes":[],)"
                            R"("lookID":"builtin:Clean Slate","loopBlend":0,"looping":true,"macros":{},)"
                            R"("media":{"path":")" << (folder / "clip.mp4").string()
                         << R"("},"modulationTargets":{},"parameters":{},"playhead":0,"songIn":0,)"
                            R"("songInRender":true,"songOffset":0,"songOut":0,"version":3})";
  const auto hand_over = [&](const std::string& name) {
    Program second(folder, {"Show.orvelune"}, name);
    const auto handed = second.wait(kPatience);
    return handed && *handed == 0;
  };
  const fs::path socket = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "studio.quillfen.orvelune.open";
  const auto deck = [](const std::string& title) { return title == "Orvelune"; };

  ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
  Program first(folder, {"--dump-text", "first.json", "--window-frame", "0,0,1280,800"}, "first");
  ::unsetenv("ORVELUNE_QA_UI_DUMP");
  ASSERT_TRUE(wait_for_file(folder / "first.json")) << first.err();
  ASSERT_TRUE(wait_for_file(socket)) << first.err();
  ASSERT_TRUE(hand_over("hand-first"));
  const fs::path prefs = fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen" / "studio.quillfen.orvelune.json";
  ASSERT_TRUE(wait_for([&] { return read(prefs).find("Show.orvelune") != std::string::npos; })) << first.err();
  ASSERT_TRUE(focus(first, deck));
  // The next look is an unsaved change; the quit asks about it, and "Save"
  // (which holds the focus) writes the session where it came from.
  ASSERT_TRUE(xdotool("key ctrl+bracketright ctrl+q"));
  // The question comes on the deck's own sheet, inside the focused deck,
  // and its "Save" takes the focus at once.
  Person person(first, folder);
  ASSERT_TRUE(wait_for([&] {
    const auto ui = person.look();
    return ui && ui->asking("Save this session before quitting?") == "Orvelune";
  })) << first.err();
  ASSERT_TRUE(xdotool("key Return"));
  const auto quit = first.wait(kPatience);
  ASSERT_TRUE(quit) << "still running: " << first.err();
  EXPECT_EQ(*quit, 0) << first.err();
  // Else the next start could find the first one's socket and not its own.
  ASSERT_TRUE(wait_for([&] { return !fs::exists(socket); })) << first.err();

  const auto saved = nlohmann::json::parse(read(session), nullptr, false);
  ASSERT_FALSE(saved.is_discarded()) << read(session);
  const std::string look = saved.value("lookID", "");
  ASSERT_TRUE(look.starts_with("builtin:")) << look;
  const std::string look_name = look.substr(8);
  EXPECT_NE(look_name, "Clean Slate") << "the change was not saved";

  // Started again and handed the file, the program shows the same look and
  // media, as its agent server reports; nothing is unsaved, so its quit asks
  // nothing.
  const std::string port = ov::program_test::free_port();
  Program again(folder, {"--dump-text", "again.json", "--mcp-test", port, "--window-frame", "0,0,1280,800"},
                "again");
  // The socket listens before the start-up ends, and a start waits only a few
  // seconds for the receipt: hand over once the window is up.
  ASSERT_TRUE(wait_for_file(folder / "again.json")) << again.err();
  ASSERT_TRUE(wait_for([&] { return fs::exists(socket); })) << again.err();
  ASSERT_TRUE(hand_over("hand-again"));
  const std::string call = R"(curl -s -m 20 -X POST -H 'Content-Type: application/json' --data '{"jsonrpc":"2.0","id":1,)"
                           R"("method":"tools/call","params":{"name":"get_status","arguments":{}}}' )"
                           "http://127.0.0.1:" + port + "/mcp >'" + (folder / "status.json").string() + "' 2>/dev/null";
  ASSERT_TRUE(wait_for([&] {
    if (std::system(call.c_str()) != 0) return false;
    const std::string status = read(folder / "status.json");
    return status.find(look_name) != std::string::npos && status.find("clip.mp4") != std::string::npos;
  })) << read(folder / "status.json") << again.err();
  ASSERT_TRUE(focus(again, deck));
  ASSERT_TRUE(xdotool("key ctrl+q"));
  const auto ended = again.wait(kPatience);
  ASSERT_TRUE(ended) << "still running: " << again.err();
  EXPECT_EQ(*ended, 0) << again.err();
}

// Each crash with unsaved work leaves a copy of it; the next start keeps the
// newest few and says how many older ones went.
TEST_F(OrveluneWindow, CopiesOfCrashedRunsStayFew) {
  if (!has_ffmpeg || std::system("command -v oscsend >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs ffmpeg for the clip and oscsend (liblo-tools) for the edit";
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 1));
  const fs::path recovery_folder = fs::path(std::getenv("XDG_DATA_HOME")) / "Quillfen/Orvelune/Recovery";
  const fs::path recovery = recovery_folder / "Last Session.orvelune";
  fs::remove_all(recovery_folder);
  const std::string port = ov::program_test::free_port();
  {
    Program crashed(folder, {"--open", "clip.mp4", "--preview-size", "160x100", "--osc-test", port, "--dump-text",
                             "started.json"},
                    "crashed");
    ASSERT_TRUE(wait_for_file(folder / "started.json")) << crashed.err();
    ASSERT_EQ(std::system(("oscsend 127.0.0.1 " + port + " /orvelune/param/intensity f 0.25").c_str()), 0);
    ASSERT_TRUE(wait_for([&] {
      const auto written = nlohmann::json::parse(read(recovery), nullptr, false);
      return written.is_object() && written.contains("parameters") &&
             written["parameters"].value("intensity", -1.0) == 0.25;
    })) << read(recovery) << crashed.err();
    ASSERT_EQ(::kill(crashed.pid(), SIGKILL), 0);
    ASSERT_TRUE(crashed.wait(60s));
  }
  // Three crashes before it left theirs, older, each with its own intensity.
  const auto copy = nlohmann::json::parse(read(recovery));
  const auto intensity_of = [](const fs::path& file) {
    return nlohmann::json::parse(read(file))["parameters"].value("intensity", -1.0);
  };
  int age = 0;
  for (const char* n : {"", " 2", " 3"}) {
    const fs::path earlier = recovery_folder / ("Last Session (earlier run" + std::string(n) + ").orvelune");
    nlohmann::json older = copy;
    older["parameters"]["intensity"] = 0.5 + 0.125 * ++age;
    std::ofstream(earlier) << older.dump(2);
    fs::last_write_time(earlier, fs::last_write_time(recovery) - std::chrono::minutes(10 + age));
  }

  Program next(folder, {"--preview-size", "160x100", "--dump-text", "next.json"}, "next");
  ASSERT_TRUE(wait_for_file(folder / "next.json")) << next.err();
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(recovery_folder))
    if (entry.path().filename().string().starts_with("Last Session (earlier run")) kept.push_back(entry.path());
  std::vector<double> intensities;
  for (const fs::path& file : kept) intensities.push_back(intensity_of(file));
  std::sort(intensities.begin(), intensities.end());
  // The crashed run's copy and the two newest before it; the oldest went.
  EXPECT_EQ(intensities, (std::vector<double>{0.25, 0.625, 0.75}));
  EXPECT_FALSE(fs::exists(recovery));
  EXPECT_EQ(next.err(), "orvelune: recovery: removed 1 copy of earlier runs older than the newest 3 kept in " +
                            recovery_folder.string() + "\n");
}

// The camera process the program starts for itself ends with it, even when
// the program is killed; a camera process started by hand is left to serve,
// without a word, and replaced once it ends.
TEST_F(OrveluneWindow, TheCameraProcessEndsWithItsProgramAndOneStartedByHandIsLeftToServe) {
  const fs::path camera = fs::path(ORVELUNE_PROGRAM).parent_path() / "orvelune-camera";
  ASSERT_TRUE(fs::exists(camera));
  std::ofstream(fs::path(std::getenv("XDG_CONFIG_HOME")) / "quillfen" / "studio.quillfen.orvelune.json")
      << R"({"outputHeight": 120, "cameraInstalled": true})";
  // The camera processes whose parent is `parent`.
  const auto cameras_of = [](pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = read(entry.path() / "stat");
      const auto close = stat.rfind(')');
      if (stat.find("(orvelune-camera)") == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      char state = 0;
      pid_t ppid = 0;
      rest >> state >> ppid;
      if (ppid == parent && state != 'Z') found.push_back(std::stoi(name));
    }
    return found;
  };
  // Orphans come to this process, which can then see them end.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto ends = [](pid_t pid) {
    return wait_for([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; });
  };

  pid_t orphan = 0;
  {
    Program killed(folder, {"--preview-size", "160x100", "--dump-text", "killed.json"}, "killed");
    ASSERT_TRUE(wait_for([&] { return cameras_of(killed.pid()).size() == 1; })) << killed.err();
    orphan = cameras_of(killed.pid()).front();
    ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
    ASSERT_TRUE(killed.wait(60s));
  }
  EXPECT_TRUE(ends(orphan)) << "the camera outlived its program";

  std::string path = camera.string();
  std::string output = "--output=shared";
  char* argv[] = {path.data(), output.data(), nullptr};
  pid_t by_hand = 0;
  ASSERT_EQ(posix_spawn(&by_hand, argv[0], nullptr, nullptr, argv, environ), 0);
  const fs::path sink =
      fs::path(std::getenv("XDG_RUNTIME_DIR")) / "orvelune-camera" / "8E3D0B52-6C41-4F7A-9B2E-5A17C0D4F3A9-sink";
  ASSERT_TRUE(wait_for_file(sink));

  Program adopting(folder, {"--preview-size", "160x100", "--dump-text", "adopting.json"}, "adopting");
  ASSERT_TRUE(wait_for_file(folder / "adopting.json")) << adopting.err();
  // Long enough for a camera that fails at once to have been started again
  // a few times.
  std::this_thread::sleep_for(4s);
  EXPECT_TRUE(cameras_of(adopting.pid()).empty());
  EXPECT_EQ(adopting.err(), "");

  ::kill(by_hand, SIGTERM);
  EXPECT_TRUE(ends(by_hand));
  EXPECT_TRUE(wait_for([&] { return cameras_of(adopting.pid()).size() == 1; })) << adopting.err();
  ::kill(adopting.pid(), SIGTERM);
  EXPECT_TRUE(adopting.wait(kPatience));
  EXPECT_EQ(adopting.err(), "");
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
