// An agent drives the application over HTTP: the bridge and its server, the
// model and the host over the real engine on the software GPU, the test's
// thread playing the UI thread (the engine's main queue, and the service
// tick the model host runs). A clip made by ffmpeg is opened, a look
// applied, a setting changed, a preview rendered and decoded, a movie
// exported and two renders queued; ffprobe reads what was written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine_core.h"
#include "fakes.h"
#include "http_client.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "orvelune/media/png_data.h"
#include "ov_host_native/native_host.h"
#include "ov_mcp/bridge/controller_options.h"
#include "ov_mcp/bridge/mcp_controller.h"
#include "ov_mcp/controller/completion.h"
#include "ov_model/model/model.h"

namespace ov_mcp::testing {
namespace {

using namespace std::chrono_literals;
namespace files = orvelune::media::test;

// The downcast is unchecked, so it holds only while the engine's main queue is a PumpedMainQueue.
// The pumped kind is needed because the test thread runs posted tasks itself, through pumpUntil.
orvelune::exec::PumpedMainQueue& main_queue() {
  return static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
}

// The model host's part: intents applied on the UI thread, tasks posted to
// the engine's main queue.
class MainQueueModelHost final : public bridge::ModelHostAccess {
 public:
  // Keeps a plain reference, so the model must outlive this object; TearDown drops the controller
  // and `ui` before the model for that reason.
  explicit MainQueueModelHost(ov_model::model::Model& model) : model_(model) {}
  const ov_model::model::Model& model() const override { return model_; }
  // Applies the intent at once and returns nullopt, meaning no refusal. There is no lock or thread
  // hop here, so the caller must already be on the thread that pumps the queue.
  std::optional<bridge::Refusal> dispatch_external(ov_model::Intent intent) override {
    model_.dispatch(std::move(intent));
    return std::nullopt;
  }
  // The task waits until the test thread pumps, as call() and run_services() do.
  void post(std::function<void()> task) override { main_queue().async(std::move(task)); }

 private:
  ov_model::model::Model& model_;
};

// Collects six bits per character and emits a byte whenever eight are held. For "TWFu", T is 19
// and W is 22: the group becomes 19 * 64 + 22 = 1238 with 12 bits, 1238 >> 4 gives 77 ('M'), and
// four bits stay for the next byte.
std::vector<std::uint8_t> base64_decode(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    // Left unset because a character outside the alphabet, '=' padding included, leaves the loop
    // before the value is read. Decoding ends there with the bytes gathered so far.
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else
      break;
    // Bits already emitted are not cleared. They move up and fall off the unsigned 32-bit value,
    // and the cast to a byte below hides those still there.
    group = (group << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(group >> bits));
    }
  }
  // Fewer than eight bits may remain and are dropped: "TWE=" carries 18 bits, which makes two
  // bytes and leaves two bits of padding.
  return bytes;
}

// Each test gets its own host, model and server, all driven from the test's thread. Nothing here
// runs in the background for the model: its events and service ticks advance only when call() or
// run_services() loops, so a test must use one of them to wait.
class AgentEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp here and the test body does not run, but gtest still calls TearDown,
    // which therefore has to cope with members never set.
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
    std::filesystem::create_directories(base + "/host-cache");
    // Set before the host is created, so a cache looked up through this variable from then on
    // lands in the test's folder. The final 1 replaces a value already in the environment.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1), 0);
    main_queue();  // the engine's main queue is this thread's
    // A machine where the host can't be created skips the test instead of failing it.
    auto created = ov_host_native::NativeHost::create(false);
    if (!created) GTEST_SKIP() << "no engine host: " << created.error().message;
    host = std::shared_ptr<ov_host_native::NativeHost>(std::move(*created));

    folder = files::freshFolder("mcp-end-to-end");
    clip = folder / "clip.mp4";
    // Ten frames a second for 0.1 s is a single frame, which keeps renders short. The tests rely
    // on these numbers: size 64x48 and 10 fps.
    files::makeFile(clip, "-f lavfi -i testsrc2=s=64x48:r=10:d=0.1 -pix_fmt yuv420p");
    auto built = ov_model::model::Model::create(
        host, std::make_shared<const ov_model::testing::EngineCore>(), std::make_shared<ov_model::testing::FakePrefs>(),
        std::make_shared<ov_model::testing::FakeClock>(), std::make_shared<ov_model::model::EvalState>(),
        {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
    ASSERT_TRUE(built) << built.error().text();
    model = std::move(*built);
    // The host gets the sending end and tick() drains the other. The channel is in place before
    // FinishLaunch is dispatched, so events caused by the launch have somewhere to go.
    auto [sender, receiver] = ov_host::unbounded_channel<ov_host::HostEvent>();
    ASSERT_TRUE(host->set_event_sender(std::move(sender)));
    events.emplace(std::move(receiver));
    model->dispatch(ov_model::intent::FinishLaunch{});
    ui = std::make_shared<MainQueueModelHost>(*model);
    // Port 0 asks for any free port, so test programs running side by side don't collide; the real
    // number is read back from the status below.
    controller = bridge::McpController::start(ui, std::make_shared<ov_model::testing::FakePrefs>(), 0, nullptr);
    ASSERT_EQ(controller->status().kind, bridge::ServerStatus::Kind::Listening);
    port = controller->status().port;
  }
  // The server stops first, so no request can reach a model being taken down. Then `ui` goes
  // before the model it refers to, and the fixture's hold on the host goes last.
  void TearDown() override {
    if (controller) controller->shutdown();
    controller.reset();
    ui.reset();
    model.reset();
    events.reset();
    host.reset();
  }

  // One tool call over HTTP while this thread runs the UI: the main queue,
  // and the service tick every 100 ms.
  Json call(const std::string& tool, const Json& arguments = Json::object()) {
    const std::string body = Json{{"jsonrpc", "2.0"},
                                  {"id", 1},
                                  {"method", "tools/call"},
                                  {"params", {{"name", tool}, {"arguments", arguments}}}}
                                 .dump();
    // Written by the client thread and read only after join(), so it needs no lock. `answered` is
    // polled while that thread still runs, hence the atomic.
    std::optional<HttpResponse> response;
    std::atomic<bool> answered = false;
    // A first render builds the look's pipelines: on a software device,
    // beside other test programs, that takes longer than a server test's
    // answer, so the client waits as long as this thread does.
    constexpr auto kAnswerTime = 120s;
    // The request blocks until the answer comes, and the answer may need tasks that only this
    // thread runs. Sent from here, it would wait for itself until the timeout.
    std::thread client([&] {
      response = round_trip(port, post(port, body), kAnswerTime);
      answered = true;
      // An empty task gives a waiting pump something to wake for, so it can see `answered` without
      // sitting out its 100 ms. It must follow the store above.
      main_queue().async([] {});
    });
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      main_queue().pumpUntil([&] { return answered.load(); }, 100ms);
      tick();
    }
    client.join();
    // No HTTP response gives a null Json, which then fails the caller's comparison of `isError`.
    if (!response) return Json();
    return Json::parse(response->body)["result"];
  }
  // Expects a result with at least one content item, the first being text.
  static std::string text(const Json& result) { return result["content"][0]["text"]; }
  // Ticks the services until `done` holds.
  bool run_services(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      // The condition never holds, so each round pumps tasks for the full 50 ms; that also paces
      // the ticks. `done` is asked only after a tick, so it sees the model with fresh events
      // applied.
      main_queue().pumpUntil([] { return false; }, 50ms);
      tick();
      if (done()) return true;
    }
    // Out of time. Callers that need the condition wrap the call in ASSERT_TRUE.
    return false;
  }
  // What the model host does between requests: the engine's events, then
  // the service tick.
  void tick() {
    // Events go in before the tick, so the services work from what the engine last reported.
    for (auto& event : events->drain()) model->dispatch(ov_model::intent::EngineEvent{std::move(event)});
    model->dispatch(ov_model::intent::Services{ov_model::intent::services::ServiceTick{}});
  }

  std::shared_ptr<ov_host_native::NativeHost> host;
  std::unique_ptr<ov_model::model::Model> model;
  // Optional because the receiver exists only once SetUp has opened the channel.
  std::optional<ov_host::HostEventReceiver> events;
  std::shared_ptr<MainQueueModelHost> ui;
  std::shared_ptr<bridge::McpController> controller;
  std::filesystem::path folder;
  std::filesystem::path clip;
  std::uint16_t port = 0;
};

// The steps build on each other: the look and the bloom value set first are still in force for the
// preview, the export and the queued renders.
TEST_F(AgentEndToEnd, AnAgentOpensLooksRendersExportsAndQueues) {
  EXPECT_EQ(text(call("open_media", {{"path", clip.string()}})), "Opened clip.mp4.");
  ASSERT_TRUE(run_services([&] { return model->media.width != 0; }, 30s));
  // The name is given in lower case on purpose: the look must be found regardless of case and
  // answered with its own spelling.
  EXPECT_EQ(text(call("apply_look", {{"name", "living room tv"}})), "Applied Living Room TV.");
  const Json set = call("set_settings", {{"settings", {{"bloom", 1.5}}}});
  ASSERT_EQ(set["isError"], false) << set.dump();
  // The model can be read directly because intents are applied on this same thread.
  EXPECT_EQ(model->value("bloom", false), 1.5);
  const Json status = Json::parse(text(call("get_status")));
  EXPECT_EQ(status["look"], "Living Room TV");
  EXPECT_EQ(status["changed_from_look"], Json::array({"bloom"}));
  EXPECT_EQ(status["source"]["size"], Json::array({64, 48}));

  const Json preview = call("render_preview", {{"width", 128}, {"include_original", true}});
  ASSERT_EQ(preview["isError"], false) << preview.dump().substr(0, 300);
  ASSERT_EQ(preview["content"].size(), 4u);
  EXPECT_EQ(preview["content"][0]["text"], "Orvelune output (look: Living Room TV)");
  // Items 1 and 3 are the two pictures, the output and the original asked for with
  // include_original; item 0 is the caption of the first.
  for (int item : {1, 3}) {
    EXPECT_EQ(preview["content"][item]["mimeType"], "image/png");
    const auto png = base64_decode(preview["content"][item]["data"]);
    const auto picture = orvelune::media::decodePng(png.data(), png.size());
    ASSERT_TRUE(picture) << "item " << item;
    EXPECT_EQ(picture->width(), 128);
    // Only a width was given, so the height follows the clip's shape: 128 * 48 / 64 = 96.
    EXPECT_EQ(picture->height(), 96);
  }

  const auto movie = folder / "export.mov";
  EXPECT_EQ(text(call("export", {{"path", movie.string()}, {"codec", "prores"}})),
            "Exporting the movie to " + movie.string() + ". Check get_status for export_progress.");
  // The answer comes when the export starts, not when it ends, so the file may be probed only
  // after this wait.
  ASSERT_TRUE(run_services([&] { return !model->services.export_running; }, 180s));
  EXPECT_FALSE(Json::parse(text(call("get_status"))).contains("export_progress"));
  const auto exported = files::probeStreams(movie);
  ASSERT_FALSE(exported.empty());
  EXPECT_NE(exported[0].find("codec_name=prores"), std::string::npos) << exported[0];

  const Json queued =
      call("enqueue_renders",
           {{"codec", "h264"},
            {"jobs", Json::array({{{"source", clip.string()}, {"destination", (folder / "one.mp4").string()}},
                                  {{"source", clip.string()}, {"destination", (folder / "two.mp4").string()}}})}});
  ASSERT_EQ(queued["isError"], false) << queued.dump();
  ASSERT_EQ(Json::parse(text(queued))["jobs"].size(), 2u);
  Json queue;
  ASSERT_TRUE(run_services(
      [&] {
        // Looked up afresh on each check, since the ticks in between may change the job list.
        const auto& jobs = model->services.render_queue.jobs;
        return std::none_of(jobs.begin(), jobs.end(), [](const auto& job) { return job.unfinished() || job.active(); });
      },
      240s));
  queue = Json::parse(text(call("get_render_queue")));
  for (const Json& job : queue["jobs"]) {
    EXPECT_EQ(job["state"], "completed") << job.dump();
    EXPECT_EQ(job["progress"], 1);
    // The jobs named no look, so they must have taken the one applied in the session.
    EXPECT_EQ(job["look"], "Living Room TV");
  }
  for (const char* name : {"one.mp4", "two.mp4"}) {
    const auto streams = files::probeStreams(folder / name);
    ASSERT_FALSE(streams.empty()) << name;
    EXPECT_NE(streams[0].find("codec_name=h264"), std::string::npos) << streams[0];
    EXPECT_NE(streams[0].find("width=64"), std::string::npos) << streams[0];
  }
}

// What the agent is told is what happened: a movie is described in full when
// it is said to be open, a sound input that cannot be opened changes
// nothing, and a recording that cannot start says why.
TEST_F(AgentEndToEnd, AnswersTellWhatReallyHappened) {
  EXPECT_EQ(text(call("open_media", {{"path", clip.string()}})), "Opened clip.mp4.");
  // Straight after the answer, before the engine has been heard again.
  EXPECT_EQ(model->media.width, 64u);
  const Json opened = Json::parse(text(call("get_status")));
  EXPECT_EQ(opened["source"]["size"], Json::array({64, 48}));
  EXPECT_EQ(opened["playback"]["fps"], 10);
  // Only a positive length is asked for, as the clip lasts a mere tenth of a second.
  EXPECT_GT(opened["playback"]["duration"].get<double>(), 0) << opened["playback"].dump();

  EXPECT_EQ(text(call("record", {{"action", "start"}})),
            "Recording needs a live input: start one with start_live_source first. A movie or still is written with "
            "export.");
  EXPECT_FALSE(model->sources.recording.recording);

  const auto song = folder / "song.wav";
  files::makeFile(song, "-f lavfi -i sine=frequency=220:duration=2");
  const Json loaded = call("set_audio_source", {{"source", "file"}, {"path", song.string()}});
  ASSERT_EQ(loaded["isError"], false) << loaded.dump();
  const auto inputs = host->audio_devices();
  // The refusal can be expected only when the host is known to have no input. A failed query or a
  // listed device skips the rest, after the checks above have run.
  if (!inputs || !inputs->empty()) GTEST_SKIP() << "this machine has a sound input";
  const Json refused = call("set_audio_source", {{"source", "input"}});
  EXPECT_EQ(refused["isError"], true);
  EXPECT_EQ(text(refused), "That audio input isn't available.");
  const Json audio = Json::parse(text(call("get_status")))["audio"];
  // The refused switch must leave the earlier choice alone, both in the status the agent reads and
  // in the session state.
  EXPECT_EQ(audio["source"], "file") << audio.dump();
  EXPECT_EQ(audio["song"]["file"], song.string()) << audio.dump();
  EXPECT_EQ(model->state.session.audio_source, "file");
}

// An export that cannot start says so in its answer, in the words the
// command line uses, and leaves nothing behind; a still is never written
// under a name its file can't hold.
TEST_F(AgentEndToEnd, AnExportThatCannotStartIsRefusedAtOnce) {
  EXPECT_EQ(text(call("open_media", {{"path", clip.string()}})), "Opened clip.mp4.");
  files::makeFile(folder / "taken.mov", "-f lavfi -i testsrc2=s=64x48:r=10:d=0.1");
  std::filesystem::create_directories(folder / "sub");
  // A second name for the open clip: comparing path strings would miss that writing here replaces
  // the input.
  std::filesystem::create_symlink(clip, folder / "link.mp4");
  // 304 characters, beyond the 255 bytes common file systems allow for one name.
  const std::string long_name = std::string(300, 'n') + ".mov";
  const std::string exists = "The output already exists. Choose a new path or explicitly replace it.";
  const std::string input = "Choose an output different from every input file.";
  // Answers are compared word for word, so a change of wording in the application has to be made
  // here too. The folder appears twice because `overwrite` changes the reason: without it the path
  // is simply taken, with it the kind of file matters.
  const struct {
    const char* what;
    Json arguments;
    std::string answer;
  } cases[] = {
      {"an existing file", {{"path", (folder / "taken.mov").string()}}, exists},
      {"a missing folder", {{"path", (folder / "nowhere/out.mov").string()}},
       "Could not create export working folder: No such file or directory"},
      {"ProRes into .mp4", {{"path", (folder / "out.mp4").string()}, {"codec", "prores"}},
       "A .mp4 file can't hold ProRes: name it .mov, or choose H.264 or HEVC."},
      {"a movie into .png", {{"path", (folder / "out.png").string()}}, "A .png file can't hold a movie: name it .mov."},
      {"a movie into .txt", {{"path", (folder / "out.txt").string()}}, "A .txt file can't hold a movie: name it .mov."},
      {"the input", {{"path", clip.string()}, {"overwrite", true}}, input},
      {"the input through a link", {{"path", (folder / "link.mp4").string()}, {"overwrite", true}}, input},
      {"a folder", {{"path", (folder / "sub").string()}}, exists},
      {"a folder to replace", {{"path", (folder / "sub").string()}, {"overwrite", true}},
       "The output must be a regular file, not a folder or symbolic link."},
      {"a name too long", {{"path", (folder / long_name).string()}},
       "Could not create the output: File name too long"},
      {"a relative path", {{"path", "rel.mov"}}, "Pass the absolute path to write."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json answer = call("export", c.arguments);
    EXPECT_EQ(answer["isError"], true) << answer.dump();
    EXPECT_EQ(text(answer), c.answer);
    // Checked straight after the answer, so an export that started and failed later would not pass
    // as a refusal.
    EXPECT_FALSE(model->services.export_running);
  }
  // Ticks for a full second with a condition that never holds, giving a late failure time to show
  // in the status; the false result is expected.
  run_services([] { return false; }, 1s);
  EXPECT_FALSE(Json::parse(text(call("get_status"))).contains("export_failed"));
  // A relative path would have landed in the test program's working directory, not in `folder`.
  EXPECT_FALSE(std::filesystem::exists("rel.mov"));
  // "nowhere" is the missing parent folder: a refused export must not create it either.
  for (const char* name : {"nowhere", "out.mp4", "out.png", "out.txt"})
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;

  const auto card = folder / "card.png";
  // With a single picture open, export writes a still, so the movie extensions accepted before are
  // now the wrong ones.
  files::makeFile(card, "-f lavfi -i testsrc2=s=64x48 -frames:v 1");
  EXPECT_EQ(text(call("open_media", {{"path", card.string()}})), "Opened card.png.");
  // The upper-case name shows that the extension is judged regardless of case, while the answer
  // repeats it as typed: ".MP4".
  for (const char* name : {"still.mov", "still.MP4"}) {
    const Json answer = call("export", {{"path", (folder / name).string()}});
    EXPECT_EQ(answer["isError"], true) << answer.dump();
    EXPECT_EQ(text(answer),
              "A " + std::filesystem::path(name).extension().string() + " file can't hold a still picture: name it .png.");
    // Also rules out a file made by adding the right extension, such as still.mov.png.
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(name) + ".png"))) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  }
}

}  // namespace
}  // namespace ov_mcp::testing
