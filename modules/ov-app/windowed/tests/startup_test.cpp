// The windowed start-up with every piece it builds on replaced: a real model
// behind the model host over the model's fake engine host, a window set that
// writes down what it is asked, the interface's fake clock. Order, failures,
// the timed exit, the dumps and the handed-over documents.
#include "ov_app/windowed/startup.h"

#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "model_host_fixture.h"
#include "ov_ui/init.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_views/model_host/model_host.h"

namespace ov_app {
namespace {

using namespace std::chrono_literals;
using ov_views::model_host::HostEvents;

// Doesn't check that the file opened: a missing one reads as an empty string, so comparing with
// expected text also proves that the file is there.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One log shared by the fake host, the fake windows and the collaborators, so that the order of
// steps can be compared across all of them.
struct Steps {
  std::vector<std::string> done;
  void operator()(std::string step) { done.push_back(std::move(step)); }
};

// Logs the start before the base host can refuse it, so a refused start still shows among the
// steps. The base is asked first in both calls, so a failure arranged in `failures` comes back as
// it is; otherwise this class's own token or JSON is the answer.
class StatsHost : public ov_views::model_host::testing::FeedbackHost {
 public:
  explicit StatsHost(Steps& steps) : steps_(steps) {}
  HostResult<std::uint64_t> stats_start() override {
    steps_("stats_start");
    if (auto refused = FeedbackHost::stats_start(); !refused) return refused;
    return token;
  }
  HostResult<std::string> stats_json() override {
    if (auto refused = FeedbackHost::stats_json(); !refused) return refused;
    return std::string(R"({"presented":12})");
  }
  // What a FirstDrawable event has to carry to count as this run's first picture: the timed test
  // sends 12, which is passed over, then 77.
  std::uint64_t token = 77;

 private:
  Steps& steps_;
};

class FakeWindows : public WindowSet {
 public:
  explicit FakeWindows(Steps& steps) : steps_(steps) {}
  // `main_` is a QPointer and turns null when a test deletes the window itself, so this never
  // deletes it twice.
  ~FakeWindows() override { delete main_; }
  void install_actions() override { steps_("install_actions"); }
  void install_background() override { steps_("install_background"); }
  ov_core::Result<QWidget*, std::string> open_main(const std::optional<std::array<float, 4>>& frame) override {
    // Logged before any refusal, so this step alone doesn't mean a window opened. Of the four
    // frame numbers the third is written down: 10,20,640,480 gives "open_main 640", and no frame
    // gives plain "open_main".
    steps_(frame ? "open_main " + std::to_string(int((*frame)[2])) : "open_main");
    if (refuse_main) return ov_core::err(*refuse_main);
    main_ = new QWidget;
    main_->show();
    return main_.data();
  }
  QWidget* main_window() const override { return main_.data(); }
  Status open_setup(std::string_view page) override {
    steps_("open_setup " + std::string(page));
    if (refuse_setup) return ov_core::err(*refuse_setup);
    return {};
  }
  // Keeps each batch whole, so a test can tell two deliveries from one joined together.
  void open_urls(const desktop::UrlBatch& urls) override { opened.push_back(urls); }
  void reopen() override { ++reopened; }
  Status activate_accessibility() override {
    steps_("activate_accessibility");
    if (!main_) return ov_core::err(std::string("window not found"));
    return {};
  }
  // Succeeds even with no main window, so a "window not found" failure in the text dump test does
  // not come from here.
  ov_core::Result<nlohmann::ordered_json, std::string> text_dump() override {
    steps_("text_dump");
    return nlohmann::ordered_json{{"texts", {"GAIN"}}};
  }
  ov_core::Result<nlohmann::ordered_json, std::string> accessibility_dump() override {
    steps_("accessibility_dump");
    return nlohmann::ordered_json{{"windows", nlohmann::ordered_json::array({{{"id", "main-window"}}})}};
  }

  std::optional<std::string> refuse_main;
  std::optional<std::string> refuse_setup;
  std::vector<desktop::UrlBatch> opened;
  int reopened = 0;
  QPointer<QWidget> main_;

 private:
  Steps& steps_;
};

class Startup : public ov_views::model_host::testing::ModelHostTest {
 public:
  void SetUp() override {
    ModelHostTest::SetUp();
    // From here `host` and `stats_host` are one object: tests send events and set the recording
    // through the first, and arrange refusals through the second.
    host = stats_host;
    ::unsetenv("ORVELUNE_QA_NO_ACTIVATE");
    // The sender stays with the fixture, while the receiver is handed over by `launch`. One queue
    // therefore serves one start, and a test that starts repeatedly makes a new queue each time.
    auto [s, r] = desktop::opened_url_queue();
    urls = std::make_shared<desktop::UrlSender>(std::move(s));
    receiver = std::move(r);
  }
  void TearDown() override {
    // The application goes first, while the base fixture's host, preferences and clock that it was
    // started with are still set up.
    app.reset();
    ModelHostTest::TearDown();
  }

  // The callbacks capture the fixture and most read its flags only when called, so a test arranges
  // its failures before `launch`. Each step logs its name, with the option value it was given
  // where there is one.
  Collaborators collaborators() {
    Collaborators with;
    with.install_plugins = [this](const std::filesystem::path& root) { steps("plugins " + root.string()); };
    with.make_runtime = [this] {
      steps("runtime");
      auto events = ov_views::model_host::ModelHost::connect(*host, true);
      // A null events pointer is how the start-up learns that host events could not be registered.
      return RuntimeParts{build_model(), host, ov_model::testing::shared_core(), prefs, clock,
                          connect_events ? std::make_shared<HostEvents>(std::move(*events)) : nullptr};
    };
    // This path is never created, so the interface font has to come from `source_font`; a test
    // that points `font` at a missing file then sees that path in the printed message.
    with.installed_font = folder / "missing" / "Archivo.ttf";
    with.source_font = font;
    with.register_deck_fonts = [this]() -> ov_core::Result<void, std::string> {
      steps("deck_fonts");
      if (deck_fonts_fail) return ov_core::err(std::string("Archivo-W100-400.ttf is not a font"));
      return {};
    };
    with.ui_platform = [this] {
      steps("kit");
      return ov_ui::UiPlatform{std::make_shared<ov_ui_testing::FakePointerLock>(),
                               std::make_shared<ov_ui_testing::FakeScrollPhases>(),
                               std::make_shared<ov_ui_testing::FakeHintPanel>()};
    };
    with.install_menus = [this] { steps("menus"); };
    with.start_bridges = [this](ModelHost&, const BridgeLaunch& launch) {
      // 0 is written when no OSC test port was asked for; `--osc-test 9100` gives "bridges 9100".
      steps("bridges " + std::to_string(launch.osc_test.value_or(0)));
      return std::make_shared<int>(0);
    };
    with.install_appearance = [this](ModelHost&, std::optional<std::string> finish) {
      steps("appearance " + finish.value_or("none"));
    };
    with.install_updater = [this](std::shared_ptr<ov_prefs::Prefs>) { steps("updater"); };
    with.make_window_set = [this](const std::shared_ptr<ModelHost>&) {
      steps("window_set");
      auto made = std::make_shared<FakeWindows>(steps);
      // The refusals are copied at this moment; changing the fixture's fields after the start has
      // no effect on the set already made.
      made->refuse_main = refuse_main;
      made->refuse_setup = refuse_setup;
      // The fixture keeps a share of its own, so the set outlives the application until `windows`
      // is reset too.
      windows = made;
      return made;
    };
    with.activate = [this](QWidget&) { steps("activate"); };
    // Failures and quits are only written down and the test runs on, which is what lets it notice
    // a second exit.
    with.ending = {[this](const std::string& message) { failures.push_back(message); }, [this] { ++quits; }};
    return with;
  }

  // A failed ASSERT leaves only this helper, so callers check `app` themselves. The new start runs
  // before the assignment drops an earlier application, which is why tests that start several
  // times reset `app` between rounds.
  void launch(std::vector<std::string> args) {
    auto options = LaunchOptions::parse(args);
    ASSERT_TRUE(options) << options.error();
    DataPaths paths;
    paths.plugin_root = "/usr";
    app = start_windowed({*options, paths, std::move(receiver), cell}, collaborators());
  }

  Steps steps;
  std::shared_ptr<StatsHost> stats_host = std::make_shared<StatsHost>(steps);
  std::filesystem::path font = std::filesystem::path(ORVELUNE_SOURCE_DIR) / "app/Resources/Fonts/Archivo.ttf";
  bool connect_events = true;
  bool deck_fonts_fail = false;
  std::optional<std::string> refuse_main;
  std::optional<std::string> refuse_setup;
  std::shared_ptr<FakeWindows> windows;
  std::shared_ptr<desktop::UrlSender> urls;
  desktop::UrlReceiver receiver;
  // Holds the window set weakly: publishing it here does not keep it alive.
  WindowSetCell cell = std::make_shared<std::weak_ptr<WindowSet>>();
  std::vector<std::string> failures;
  int quits = 0;
  std::unique_ptr<Application> app;
};

TEST_F(Startup, BuildsEverythingInItsOrder) {
  // Each option can be traced to a step: 9100 to the bridges, black to the appearance, the width
  // 640 to the main window and osc to the Setup page. `--quit-after` is what brings in
  // "stats_start"; the start without it, further down, has none.
  launch({"--quit-after", "1", "--finish", "black", "--osc-test", "9100", "--window-frame", "10,20,640,480",
          "--show", "osc"});
  ASSERT_NE(app, nullptr) << failures.front();
  EXPECT_EQ(steps.done, (std::vector<std::string>{"plugins /usr", "runtime", "deck_fonts", "kit", "menus",
                                                  "bridges 9100", "appearance black", "updater",
                                                  "stats_start", "window_set", "install_actions", "install_background",
                                                  "open_main 640", "activate", "open_setup osc"}));
  EXPECT_EQ(cell->lock(), windows) << "published for re-open requests";
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(app->model_host().shut_down());
}

TEST_F(Startup, AFatalStepEndsTheRunWithItsText) {
  const struct {
    const char* name;
    std::function<void(Startup&)> arrange;
    std::vector<std::string> args;
    std::string failure;
    bool window_opened;
  } cases[] = {
      {"no host events", [](Startup& t) { t.connect_events = false; }, {}, "windowed startup registers host events",
       false},
      {"statistics refused",
       [](Startup& t) {
         t.stats_host->failures["stats_start"] = {ov_host::HostErrorKind::Unsupported,
                                                   "QA test hooks are not available in this build"};
       },
       {"--quit-after", "1"}, "QA test hooks are not available in this build", false},
      {"main window", [](Startup& t) { t.refuse_main = "no screen"; }, {}, "no screen", false},
      {"setup page", [](Startup& t) { t.refuse_setup = "window not found"; }, {"--show", "midi"}, "window not found",
       true},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so whatever a case may change is put back before its own
    // arrangement is applied.
    failures.clear();
    steps.done.clear();
    connect_events = true;
    refuse_main.reset();
    refuse_setup.reset();
    stats_host->failures.clear();
    c.arrange(*this);
    auto [s, r] = desktop::opened_url_queue();
    receiver = std::move(r);
    launch(c.args);
    EXPECT_EQ(app, nullptr) << c.name;
    EXPECT_EQ(failures, std::vector<std::string>{c.failure}) << c.name;
    // Looks for "activate", not "open_main", because a refused main window logs "open_main" as
    // well. Only the setup page case gets as far as "activate", and even then no application is
    // returned.
    const bool opened = std::find(steps.done.begin(), steps.done.end(), "activate") != steps.done.end();
    EXPECT_EQ(opened, c.window_opened) << c.name;
    // In the last two cases the fixture still owns the window set, so an expired cell means that
    // the set was never put there, not that it has died.
    EXPECT_TRUE(cell->expired()) << c.name << ": nothing published";
  }
}

TEST_F(Startup, WhatNeedsNoWindowOrGoesWrongQuietlyStaysQuiet) {
  ::setenv("ORVELUNE_QA_NO_ACTIVATE", "", 1);
  // The variable set just above is empty, and its mere presence is enough to leave out "activate".
  // It is unset again before the first assertion, so that a failure cannot leave it behind.
  deck_fonts_fail = true;
  font = folder / "gone" / "Archivo.ttf";
  ::testing::internal::CaptureStderr();
  launch({"--show", "printing"});
  const std::string printed = ::testing::internal::GetCapturedStderr();
  ::unsetenv("ORVELUNE_QA_NO_ACTIVATE");
  ASSERT_NE(app, nullptr) << failures.front();
  // Neither font problem ends the start. Both are printed, the interface font's first, and the
  // main window opens all the same.
  EXPECT_EQ(printed, "orvelune: " + font.string() +
                         ": No such file or directory\norvelune: deck fonts: Archivo-W100-400.ttf is not a font\n");
  // `printing` is accepted by `--show` but opens no Setup page, so the start goes through without
  // that step.
  for (const char* absent : {"activate", "open_setup printing", "stats_start"})
    EXPECT_EQ(std::count(steps.done.begin(), steps.done.end(), absent), 0) << absent;
  EXPECT_EQ(std::count(steps.done.begin(), steps.done.end(), "open_main"), 1);
}

TEST_F(Startup, TheFirstPictureAfterTheStatisticsStartEndsATimedRun) {
  const auto stats = folder / "stats.json";
  launch({"--quit-after", "1.5", "--stats-json", stats.string()});
  ASSERT_NE(app, nullptr) << failures.front();
  ASSERT_TRUE(host->qa_sender);
  // Sends the event and turns the loop for 10 ms, so each call also moves the time measured below.
  const auto drawn = [&](std::uint64_t value) {
    host->qa_sender->send(ov_host::HostEvent{ov_host::event::FirstDrawable{value}});
    run_for(10ms);
  };
  drawn(12);  // another statistics run's
  // Twice the 1.5 s asked for: had the foreign token started the countdown, the run would have
  // quit by now.
  run_for(3s);
  EXPECT_EQ(quits, 0);
  drawn(77);
  // A repeated picture must not bring a second exit. Counted from the first 77, the two calls and
  // the next wait make 10 + 10 + 1400 = 1420 ms, short of 1500; the 200 ms after that reach 1620
  // and pass it.
  drawn(77);
  run_for(1400ms);
  EXPECT_EQ(quits, 0);
  // The statistics are written when the run ends, not when it starts or when the picture arrives.
  EXPECT_FALSE(std::filesystem::exists(stats));
  run_for(200ms);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(read(stats), R"({"presented":12})");
  EXPECT_TRUE(app->model_host().shut_down());
  run_for(5s);
  EXPECT_EQ(quits, 1) << "one exit";
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(Startup, AnEngineThatReportsWithoutATokenAlsoEndsIt) {
  launch({"--quit-after", "0.5"});
  ASSERT_NE(app, nullptr);
  // The host's token is still 77 here, yet 0 is taken as this run's picture: the 600 ms that
  // follow cover the 500 asked for.
  host->qa_sender->send(ov_host::HostEvent{ov_host::event::FirstDrawable{0}});
  run_for(600ms);
  EXPECT_EQ(quits, 1);
}

// A termination signal quits as the quit does, without asking: at once when
// nothing records, once a finishing recording is saved, and at the end of
// the grace when it never is. A second signal changes nothing.
TEST_F(Startup, ATerminationSignalWaitsForTheRecordingWithinItsGrace) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    bool finishing;
    // Only whether there is a value matters to the loop; the moment of saving follows from
    // `quits_after`.
    std::optional<milliseconds> saved_after;
    milliseconds quits_after;
  } cases[] = {
      {"nothing records", false, std::nullopt, 0ms},
      {"saved in a second", true, 1000ms, 1000ms},
      {"never saved", true, std::nullopt, kSignalGrace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [sender, fresh] = desktop::opened_url_queue();
    receiver = std::move(fresh);
    quits = 0;
    host->recording = {};
    // Set before the start, so the recording is already finishing when the signal comes.
    host->recording.finishing = c.finishing;
    launch({});
    ASSERT_NE(app, nullptr) << failures.front();
    app->end_on_signal();
    app->end_on_signal();
    if (c.quits_after > 0ms) {
      // Stops 100 ms short of the expected quit and then runs 200 ms across it. In the saved case
      // the recording is marked as done at 900 ms and the quit has to follow by 1100.
      run_for(c.quits_after - 100ms);
      EXPECT_EQ(quits, 0);
      EXPECT_FALSE(app->model_host().shut_down());
      if (c.saved_after) host->recording.finishing = false;
    }
    run_for(200ms);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(app->model_host().shut_down()) << "the recovery copy is written at shut-down";
    app.reset();
  }
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(Startup, TheDumpsAreWrittenTwoSecondsOnTextFirst) {
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> dumps;
  } cases[] = {
      {{"--dump-a11y", "a11y.json"}, {"accessibility_dump"}},
      {{"--dump-a11y", "a11y.json", "--dump-text", "text.json"}, {"text_dump", "accessibility_dump"}},
  };
  for (const auto& c : cases) {
    steps.done.clear();
    // The old text serves twice: it shows that nothing is written at 1900 ms, and later that the
    // dump replaces the file's content instead of adding to it.
    std::ofstream(folder / "a11y.json") << "old";
    std::filesystem::remove(folder / "text.json");
    std::vector<std::string> args;
    // Only the file names are turned into paths in the test's folder; the option names pass
    // through unchanged.
    for (const auto& arg : c.options) args.push_back(arg.ends_with(".json") ? (folder / arg).string() : arg);
    auto [s, r] = desktop::opened_url_queue();
    receiver = std::move(r);
    launch(args);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(steps.done.back(), "activate_accessibility");
    run_for(1900ms);
    EXPECT_EQ(read(folder / "a11y.json"), "old");
    run_for(200ms);
    // Takes as many steps from the end as dumps are expected. The second case names the
    // accessibility dump first on the command line, yet the text dump has to come first.
    const std::vector<std::string> dumped(steps.done.end() - long(c.dumps.size()), steps.done.end());
    EXPECT_EQ(dumped, c.dumps);
    EXPECT_EQ(read(folder / "a11y.json"), "{\n  \"windows\": [\n    {\n      \"id\": \"main-window\"\n    }\n  ]\n}");
    EXPECT_EQ(std::filesystem::exists(folder / "text.json"), c.dumps.size() == 2);
    app.reset();
  }
}

TEST_F(Startup, ADumpOfAWindowThatWentEndsTheRun) {
  launch({"--dump-text", (folder / "text.json").string()});
  ASSERT_NE(app, nullptr);
  // Clears the fake's QPointer, so `main_window()` returns null by the time the dump is due at two
  // seconds.
  delete windows->main_.data();
  run_for(2100ms);
  EXPECT_EQ(failures, std::vector<std::string>{"window not found"});
  EXPECT_FALSE(std::filesystem::exists(folder / "text.json"));
}

TEST_F(Startup, DocumentsWaitForTheWindowsAndArriveInOrder) {
  // Sent before there is an application: the batch waits in the queue, whose receiver the fixture
  // still holds.
  urls->send({"/a.orvelune"});
  EXPECT_TRUE(cell->expired()) << "a re-open now finds no windows";
  launch({});
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(windows->opened.empty()) << "not while starting";
  urls->send({"/b.orvelune", "orvelune://updates"});
  // Lets the loop deliver what is waiting without moving the clock on. The two documents sent
  // together have to arrive as one batch, after the earlier one.
  run_for(0ms);
  EXPECT_EQ(windows->opened, (std::vector<desktop::UrlBatch>{{"/a.orvelune"}, {"/b.orvelune", "orvelune://updates"}}));

  // Once the windows are gone, later documents are dropped where they are sent.
  app.reset();
  // The application's share went just above and this is the fixture's, so only now does the
  // published set expire.
  windows.reset();
  run_for(0ms);
  // The result is not checked here: a refusal is expected only for the next send, after the loop
  // has had a turn with the windows gone.
  urls->send({"/c.orvelune"});
  run_for(0ms);
  EXPECT_FALSE(urls->send({"/d.orvelune"}));
}

}  // namespace
}  // namespace ov_app
