// The copy of unsaved work as a person meets it in the running program: a
// run that crashes is offered again at the next start, and while that
// question is up neither the agent server nor OSC acts behind it; a quit
// that chose not to save leaves nothing to recover; and a quit ends
// promptly, with the copy right, however much the GPU has still to draw.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "interface_person.hpp"
#include "program_under_test.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using ov::program_test::agent_call;
using ov::program_test::by_id;
using ov::program_test::kPatience;
using ov::program_test::Person;
using ov::program_test::Program;
using ov::program_test::read;
using ov::program_test::run;
using ov::program_test::wait_for;
using ov::program_test::wait_for_file;

constexpr const char* kDeck = "Orvelune";
constexpr const char* kRecover = "A previous session can be recovered";
constexpr const char* kSave = "Save this session before quitting?";

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null && command -v xdotool >/dev/null && command -v oscsend >/dev/null && "
                    "command -v curl >/dev/null") != 0)
      GTEST_SKIP() << "needs ffmpeg, xdotool, oscsend (liblo-tools) and curl";
    folder = fs::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder);
    ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 2));
    ::setenv("ORVELUNE_QA_UI_DUMP", (folder / "ui.json").c_str(), 1);
    recovery = fs::path(std::getenv("XDG_DATA_HOME")) / "Quillfen/Orvelune/Recovery";
  }

  // A program on the clip, with OSC (and the agent server) on ports of its
  // own, once its window shows.
  std::unique_ptr<Program> start(const std::string& name, bool agent = false, bool small = true, int ports = 0) {
    std::vector<std::string> args{"--open", "clip.mp4", "--window-frame", "0,0,1280,800",
                                  "--osc-test", osc_port(ports), "--dump-text", name + ".json"};
    if (small) args.insert(args.end(), {"--preview-size", "64x48"});
    if (agent) args.insert(args.end(), {"--mcp-test", mcp_port(ports)});
    auto program = std::make_unique<Program>(folder, args, name);
    // The signal that asks for a dump ends a program that does not listen
    // for it yet.
    EXPECT_TRUE(wait_for_file(folder / (name + ".json"))) << program->err();
    return program;
  }
  // A second program beside the first takes the ports of `ports` 1.
  std::string osc_port(int ports = 0) { return port(osc_ports, ports); }
  std::string mcp_port(int ports = 0) { return port(mcp_ports, ports); }
  static std::string port(std::map<int, std::string>& taken, int ports) {
    auto& port = taken[ports];
    if (port.empty()) port = ov::program_test::free_port();
    return port;
  }

  bool osc(const std::string& message, int ports = 0) {
    return run("oscsend 127.0.0.1 " + osc_port(ports) + " " + message);
  }
  std::string call(const std::string& tool, const json& arguments, int ports = 0) {
    return agent_call(folder, mcp_port(ports), tool, arguments);
  }
  double intensity(int ports = 0) {
    const json settings = json::parse(call("get_settings", {{"keys", {"intensity"}}}, ports), nullptr, false);
    return settings.is_discarded() ? -1 : settings["settings"][0].value("value", -1.0);
  }
  double copied_intensity(const fs::path& copy_folder) {
    const json copy = json::parse(read(copy_folder / "Last Session.orvelune"), nullptr, false);
    return copy.is_object() && copy.contains("parameters") ? copy["parameters"].value("intensity", -1.0) : -1.0;
  }
  double copied_intensity() { return copied_intensity(recovery); }
  // The question on the deck's sheet, by its title; none when it shows no
  // question.
  std::string question(Person& person) {
    const auto ui = person.look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* prompt = deck ? by_id(*deck, "session/prompt") : nullptr;
    return prompt ? (*prompt)["name"].get<std::string>() : "";
  }
  // Every file in a copies' folder, hidden ones too.
  std::vector<std::string> copy_names(const fs::path& copy_folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(copy_folder, ignored))
      if (entry.is_regular_file(ignored)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> copy_names() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(recovery, ignored))
      if (entry.path().extension() == ".orvelune") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::size_t copies() {
    std::size_t found = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(recovery, ignored))
      found += entry.path().extension() == ".orvelune";
    return found;
  }

  // Unsaved work, seen copied for recovery.
  void edit(Program& program) {
    ASSERT_TRUE(osc("/orvelune/param/intensity f 0.25"));
    ASSERT_TRUE(wait_for([&] { return copied_intensity() == 0.25; })) << program.err();
  }

  fs::path folder;
  fs::path recovery;
  std::map<int, std::string> osc_ports;
  std::map<int, std::string> mcp_ports;
};

TEST_F(RecoveryTest, ACrashedRunsWorkIsOfferedAndNothingActsBehindTheQuestion) {
  {
    auto crashed = start("crashed");
    edit(*crashed);
    ASSERT_EQ(::kill(crashed->pid(), SIGKILL), 0);
    crashed->wait(30s);
  }
  auto again = start("again", true);
  Person person(*again, folder);
  ASSERT_TRUE(wait_for([&] { return question(person) == kRecover; })) << again->err();

  const std::string busy = "Orvelune is busy with a dialog. Dismiss it and try again.";
  EXPECT_EQ(call("apply_look", {{"name", "VHS Tape"}}), busy);
  EXPECT_EQ(call("set_settings", {{"settings", {{"intensity", 0.5}}}}), busy);
  EXPECT_EQ(call("export", {{"path", (folder / "behind.mov").string()}}), busy);
  ASSERT_TRUE(osc("/orvelune/param/intensity f 0.75"));
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(intensity(), 1) << "OSC acted behind the question";
  EXPECT_FALSE(fs::exists(folder / "behind.mov"));

  // "Recover" holds the focus: the crashed run's work comes back as it was.
  ASSERT_TRUE(person.press(kDeck, "Return"));
  ASSERT_TRUE(wait_for([&] { return question(person).empty(); })) << again->err();
  EXPECT_EQ(intensity(), 0.25);
  EXPECT_EQ(call("apply_look", {{"name", "VHS Tape"}}), "Applied VHS Tape.");
}

TEST_F(RecoveryTest, AQuitThatDoesNotSaveLeavesNothingToRecover) {
  {
    auto quitting = start("quitting");
    edit(*quitting);
    Person person(*quitting, folder);
    ASSERT_TRUE(person.press(kDeck, "ctrl+q"));
    ASSERT_TRUE(wait_for([&] { return question(person) == kSave; })) << quitting->err();
    ASSERT_TRUE(person.answer(kDeck, kSave, "session/prompt/1")) << "Don't Save: " << quitting->err();
    const auto status = quitting->wait(kPatience);
    ASSERT_TRUE(status) << "still running: " << quitting->err();
    EXPECT_EQ(*status, 0) << quitting->err();
  }
  EXPECT_EQ(copies(), 0u);
  auto next = start("next");
  Person person(*next, folder);
  // The start offers a copy before its dump is written, so none is offered.
  EXPECT_EQ(question(person), "");
}

TEST_F(RecoveryTest, RunsBesideAWindowLeaveItsCopyAlone) {
  auto window = start("window");
  edit(*window);
  const std::vector<std::string> own{"Last Session.orvelune"};

  ASSERT_TRUE(run("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" + (folder / "card.png").string() +
                  "'"));
  Program exported(folder, {"--open", "card.png", "--preset", "Clean Slate", "--export", "still.png"}, "exported");
  const auto status = exported.wait(kPatience);
  ASSERT_TRUE(status) << "still running: " << exported.err();
  EXPECT_EQ(*status, 0) << exported.err();
  EXPECT_TRUE(fs::exists(folder / "still.png"));
  EXPECT_EQ(copy_names(), own) << "the export without a window took the window's copy";

  // A second window is no later run of the first either.
  Program second(folder, {"--open", "clip.mp4", "--preview-size", "64x48", "--dump-text", "second.json"}, "second");
  ASSERT_TRUE(wait_for_file(folder / "second.json")) << second.err();
  EXPECT_EQ(copy_names(), own) << "the second window took the first one's copy";
  EXPECT_NE(second.err().find("orvelune: recovery: another running Orvelune keeps its copy in " + recovery.string() +
                              "; this run keeps its own in " + recovery.string() + " 2"),
            std::string::npos)
      << second.err();

  // The first window's work still goes to its own copy.
  ASSERT_TRUE(osc("/orvelune/param/intensity f 0.5"));
  EXPECT_TRUE(wait_for([&] { return copied_intensity() == 0.5; })) << window->err();
  EXPECT_EQ(copy_names(), own);
}

// A window beside a running one keeps a copy of its own work, and a crash of
// it leaves that copy for the next start, whichever slot that start has.
TEST_F(RecoveryTest, ASecondWindowKeepsACopyOfItsOwnThatTheNextStartOffers) {
  auto first = start("first");
  edit(*first);
  const fs::path second_copies = recovery.parent_path() / "Recovery 2";
  {
    auto second = start("second", false, true, 1);
    ASSERT_TRUE(osc("/orvelune/param/intensity f 0.5", 1));
    ASSERT_TRUE(wait_for([&] { return copied_intensity(second_copies) == 0.5; })) << second->err();
    EXPECT_EQ(copied_intensity(), 0.25) << "the first window's copy is its own";
    ASSERT_EQ(::kill(second->pid(), SIGKILL), 0);
    second->wait(30s);
  }
  // The first still holds its slot: the next window takes the crashed one's.
  auto again = start("again", true, true, 1);
  Person person(*again, folder);
  ASSERT_TRUE(wait_for([&] { return question(person) == kRecover; })) << again->err();
  ASSERT_TRUE(person.press(kDeck, "Return"));
  ASSERT_TRUE(wait_for([&] { return question(person).empty(); })) << again->err();
  EXPECT_EQ(intensity(1), 0.5);
  EXPECT_EQ(copied_intensity(), 0.25);
  EXPECT_TRUE(first->running()) << first->err();
}

// A run started to record and quit does that, whatever an earlier window
// left, and leaves that work for the next window to offer.
TEST_F(RecoveryTest, ACommandLineRecordingAfterACrashRecordsAndLeavesTheCopyForTheNextWindow) {
  {
    auto crashed = start("crashed");
    edit(*crashed);
    ASSERT_EQ(::kill(crashed->pid(), SIGKILL), 0);
    crashed->wait(30s);
  }
  ::setenv("ORVELUNE_QA_LAUNCH_DEADLINE", "180", 1);
  Program recording(folder,
                    {"--live", "display", "--preview-size", "64x48", "--record-live", "out.mov", "--record-seconds", "1"},
                    "recording");
  ::unsetenv("ORVELUNE_QA_LAUNCH_DEADLINE");
  const auto status = recording.wait(240s);
  ASSERT_TRUE(status) << "still running: " << recording.err();
  EXPECT_EQ(*status, 0) << recording.err();
  EXPECT_TRUE(fs::is_regular_file(folder / "out.mov"));
  const std::string earlier = "Last Session (earlier run).orvelune";
  const std::string said = "orvelune: recovery: an earlier run's unsaved work waits for the next start of the window: " +
                           (recovery / earlier).string() + "\n";
  EXPECT_NE(recording.err().find(said), std::string::npos) << recording.err();
  EXPECT_EQ(copy_names(), std::vector<std::string>{earlier});

  auto next = start("next");
  Person person(*next, folder);
  EXPECT_TRUE(wait_for([&] { return question(person) == kRecover; })) << next->err();
}

// A copy that can't be written is said in the window and to the agent for
// as long as no copy is: the problems a tool call dismisses pass, this one
// stays until a copy is written again.
TEST_F(RecoveryTest, AFailedCopyIsSaidUntilACopyIsWrittenAgain) {
  auto window = start("window", true);
  edit(*window);
  Person person(*window, folder);
  const auto autosave_failed = [&] {
    const json status = json::parse(call("get_status", json::object()), nullptr, false);
    return status.is_object() ? status.value("autosave_failed", std::string()) : std::string();
  };
  const auto strip = [&] {
    const auto ui = person.look();
    const json* deck = ui ? ui->window(kDeck) : nullptr;
    const json* message = deck ? by_id(*deck, "monitor/status-message") : nullptr;
    return message ? (*message)["name"].get<std::string>() : std::string();
  };
  // The copies' folder gives way to a file: no copy can go there.
  const fs::path aside = recovery.parent_path() / "Recovery aside";
  fs::rename(recovery, aside);
  std::ofstream(recovery) << "in the way";
  ASSERT_TRUE(osc("/orvelune/param/intensity f 0.5"));
  std::string failure;
  ASSERT_TRUE(wait_for([&] { return !(failure = autosave_failed()).empty(); })) << window->err();
  EXPECT_EQ(failure, "Couldn't autosave this session: Not a directory (os error 20)");
  EXPECT_EQ(autosave_failed(), failure) << "asking again";
  EXPECT_TRUE(wait_for([&] { return strip() == failure; })) << strip();
  EXPECT_EQ(copied_intensity(aside), 0.25) << "the last good copy stays whole";

  fs::remove(recovery);
  fs::rename(aside, recovery);
  ASSERT_TRUE(osc("/orvelune/param/intensity f 0.75"));
  ASSERT_TRUE(wait_for([&] { return copied_intensity() == 0.75; })) << window->err();
  EXPECT_TRUE(wait_for([&] { return autosave_failed().empty(); }));
  EXPECT_NE(strip(), failure);
}

// A write past the file-size limit is a failed copy like one onto a full
// disk: said, and no part of it left, and the window goes on.
TEST_F(RecoveryTest, AFileSizeLimitFailsTheCopyAsAFullDiskDoes) {
  // No interface dump on file: it is larger than the limit.
  Program window(folder,
                 {"--open", "clip.mp4", "--preview-size", "64x48", "--osc-test", osc_port()}, "window");
  const rlimit limit{8192, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(window.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  const std::string said = "orvelune: recovery: Couldn't autosave this session: File too large (os error 27)\n";
  // The OSC server listens before the window shows.
  window.wait_for_deck_window();
  ASSERT_TRUE(osc("/orvelune/param/intensity f 0.25"));
  ASSERT_TRUE(wait_for([&] { return !window.running() || window.err().find(said) != std::string::npos; }))
      << window.err();
  ASSERT_TRUE(window.running()) << window.err();
  EXPECT_EQ(copy_names(recovery), std::vector<std::string>{}) << "a part of a copy was left";
  ASSERT_EQ(::kill(window.pid(), SIGTERM), 0);
  const auto status = window.wait(60s);
  ASSERT_TRUE(status) << "still running: " << window.err();
  EXPECT_EQ(*status, 0) << window.err();
  EXPECT_EQ(copy_names(recovery), std::vector<std::string>{}) << "a part of a copy was left";
}

// Ctrl+C or a logout's SIGTERM during an export without a window stops it:
// one line, the status a shell gives a run ended so, and neither the movie
// begun nor its working folder left.
class InterruptedExportTest : public RecoveryTest, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedExportTest, EndsWithOneLineAndLeavesNothing) {
  ASSERT_TRUE(run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -t 60 -c:v mpeg4 -q:v 5 '" +
                  (folder / "long.mp4").string() + "'"));
  const auto working = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(".orvelune-export-")) found.push_back(entry.path());
    return found;
  };
  const auto writing = [&] {
    for (const fs::path& made : working()) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(made, ec))
        if (entry.is_regular_file(ec) && entry.file_size(ec) > 100'000 && !ec) return true;
    }
    return false;
  };
  Program exporting(folder, {"--open", "long.mp4", "--export", "out.mov"}, "exporting");
  ASSERT_TRUE(wait_for(writing)) << exporting.err();
  ASSERT_EQ(::kill(exporting.pid(), GetParam()), 0);
  const auto status = exporting.wait(120s);
  ASSERT_TRUE(status) << "still running: " << exporting.err();
  EXPECT_EQ(*status, 128 + GetParam());
  EXPECT_EQ(exporting.err(), "orvelune: export interrupted: nothing was written\n");
  EXPECT_FALSE(fs::exists(folder / "out.mov"));
  EXPECT_EQ(working(), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedExportTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Interrupt" : "Terminate"; });

// A look within the settings' ranges whose pictures keep a software device
// busy for many seconds each, in the window's own size.
nlohmann::json heavy_look() {
  json look = json::parse(read(ORVELUNE_HEAVY_LOOK));
  look.erase("schema");
  return look;
}

enum class Quit { Signal, DontSave };

class QuitTest : public RecoveryTest, public ::testing::WithParamInterface<Quit> {};

TEST_P(QuitTest, EndsPromptlyWhateverTheGpuStillHasToDrawAndKeepsTheCopyRight) {
  {
    auto quitting = start("quitting", true, false);
    const std::string applied = call("set_settings", {{"settings", heavy_look()}});
    ASSERT_NE(applied.find("sensorResolution"), std::string::npos) << applied;
    edit(*quitting);
    // A picture of it as the agent sees one, asked for and left waiting:
    // drawn whole, it keeps the software device busy for many seconds.
    const json body = {{"jsonrpc", "2.0"},
                       {"id", 2},
                       {"method", "tools/call"},
                       {"params", {{"name", "render_preview"}, {"arguments", {{"width", 640}}}}}};
    std::ofstream(folder / "render.json") << body.dump();
    ASSERT_TRUE(run("curl -s -m 120 -X POST -H 'Content-Type: application/json' --data @'" +
                    (folder / "render.json").string() + "' http://127.0.0.1:" + mcp_port() + "/mcp -o /dev/null &"));
    // It is on the GPU by now.
    std::this_thread::sleep_for(3s);
    if (GetParam() == Quit::Signal) {
      ASSERT_EQ(::kill(quitting->pid(), SIGTERM), 0);
    } else {
      Person person(*quitting, folder);
      ASSERT_TRUE(person.press(kDeck, "ctrl+q"));
      ASSERT_TRUE(wait_for([&] { return question(person) == kSave; })) << quitting->err();
      ASSERT_TRUE(person.answer(kDeck, kSave, "session/prompt/1")) << "Don't Save: " << quitting->err();
    }
    // How soon is bench_settings_walk.py's to measure: with every core busy
    // a quit that leaves the frame took 23 s, as long as one that waited
    // for it takes on a quieter machine.
    const auto status = quitting->wait(kPatience);
    ASSERT_TRUE(status) << "still running: " << quitting->err();
    EXPECT_EQ(*status, 0) << quitting->err();
  }
  if (GetParam() == Quit::Signal) {
    // A signal is no choice not to save: the work is there to recover.
    EXPECT_EQ(copies(), 1u);
    EXPECT_EQ(copied_intensity(), 0.25);
  } else {
    EXPECT_EQ(copies(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitTest, ::testing::Values(Quit::Signal, Quit::DontSave),
                         [](const auto& info) { return info.param == Quit::Signal ? "Signal" : "DontSave"; });

}  // namespace
