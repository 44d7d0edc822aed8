/*
 * Runs the agent server and carries out its requests one at a time on the UI thread. The server's
 * thread queues a request and posts pump(), which takes requests until the queue is empty or a
 * call has to wait. Such a call sets `busy`, does its waiting on a serial queue with a thread of
 * its own, and comes back through a posted refresh_done(), call_done() or await_media(), which
 * clears `busy` and resumes pump() once the wait is over. A generation counter ties each wait to
 * the run that began it: shutdown() raises it, and callbacks of the old run then do nothing.
 */
#include "ov_mcp/bridge/mcp_controller.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "orvelune/exec/queue.h"
#include "ov_mcp/bridge/controller_options.h"
#include "ov_mcp/bridge/tool_execution.h"
#include "ov_mcp/controller/readers.h"
#include "ov_mcp/midi.h"
#include "ov_model/model/model.h"
#include "ov_model/session/id.h"

namespace ov_mcp::bridge {

namespace services = ov_model::intent::services;
using LiveSourcesAnswer = ov_core::Result<std::vector<ov_host::LiveSource>, ov_host::HostError>;

// The server, its runtime and the request loop, while a server runs.
struct McpController::Running {
  // Declared first so that it is destroyed last: the server below runs on this runtime's thread.
  std::unique_ptr<server::Runtime> runtime;
  std::optional<server::Server> server;
  RequestReceiver requests;
  bool busy = false;  // a call waits for a picture or a refreshed list
};

// One tool call on its way through the loop. Replies cannot be copied, and
// the waits hand the call between threads.
struct McpController::Call {
  Tool tool = Tool::get_status;
  Json arguments;
  Reply reply;
};

// Waits run on a thread of their own, so that the UI thread never waits for
// an answer. Each wait belongs to one run of the request loop and gives up
// when that run ends.
struct McpController::Waits {
  // Raised on the UI thread and read on the waits' thread, hence atomic. It is shared so that a
  // wait can go on reading it without holding the controller.
  std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  orvelune::exec::SerialQueue queue{"orvelune-mcp-waits"};
};

namespace {

// The longest a refresh wait blocks before it checks again that its run still exists, and the
// pause between two looks at media being opened.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

// True for calls that run only after the list of live sources has been fetched anew. set_source_b
// is one of them only when it names a live source; otherwise it runs at once.
bool needs_refresh(const Tool tool, const Json& arguments) {
  return tool == Tool::list_live_sources || tool == Tool::start_live_source ||
         (tool == Tool::set_source_b && arguments.contains("live_source"));
}

}  // namespace

std::shared_ptr<McpController> McpController::start(std::shared_ptr<ModelHostAccess> host,
                                                    std::shared_ptr<ov_prefs::Prefs> prefs,
                                                    std::optional<std::uint16_t> test_port,
                                                    std::shared_ptr<midi::Control> midi) {
  return start(std::move(host), std::move(prefs), test_port, std::move(midi), Options{});
}

std::shared_ptr<McpController> McpController::start(std::shared_ptr<ModelHostAccess> host,
                                                    std::shared_ptr<ov_prefs::Prefs> prefs,
                                                    std::optional<std::uint16_t> test_port,
                                                    std::shared_ptr<midi::Control> midi, Options options) {
  std::shared_ptr<McpController> controller(new McpController(std::move(host), std::move(prefs), std::move(midi),
                                                              std::make_unique<Options>(std::move(options))));
  // A given port switches the server on without reading the preferences and keeps configure() from
  // writing them. Port 0 lets the system pick, so the port to connect to is the one in status_.
  if (test_port) {
    controller->port_ = *test_port;
    controller->enabled_ = true;
    controller->persist_ = false;
  } else {
    // A preference that is unset, unreadable or of another type leaves the member at its initial
    // value.
    if (auto stored = controller->prefs_->get(ov_prefs::Key::mcpEnabled); stored && *stored)
      if (const bool* on = (*stored)->get_if<bool>()) controller->enabled_ = *on;
    if (auto stored = controller->prefs_->get(ov_prefs::Key::mcpPort); stored && *stored)
      if (const std::int64_t* port = (*stored)->get_if<std::int64_t>()) controller->port_ = *port;
  }
  // Not done in the constructor: weak_from_this() yields an empty pointer until a shared_ptr owns
  // the object, and no arrival would then reach pump().
  controller->restart();
  return controller;
}

McpController::McpController(std::shared_ptr<ModelHostAccess> host, std::shared_ptr<ov_prefs::Prefs> prefs,
                             std::shared_ptr<midi::Control> midi, std::unique_ptr<Options> options)
    : host_(std::move(host)),
      prefs_(std::move(prefs)),
      midi_(std::move(midi)),
      options_(std::move(options)),
      session_id_(ov_model::session::Id::fresh().text()),
      waits_(std::make_unique<Waits>()) {}

McpController::~McpController() {
  shutdown();
  waits_.reset();  // joins the waits' thread once the abandoned waits have given up
}

void McpController::restart() {
  shutdown();
  notify();
  // The range is checked before the cast to 16 bits below, where 65536 would turn into 0 and bind
  // whatever port the system picks. A disabled server or a port out of range leaves the cleared
  // status from shutdown().
  if (!enabled_ || port_ < 0 || port_ > 65535) return;

  auto running = std::make_unique<Running>();
  auto runtime = server::Runtime::create();
  if (!runtime) {
    status_ = {ServerStatus::Kind::Failed, 0, runtime.error()};
    notify();
    return;
  }
  running->runtime = std::move(*runtime);
  auto [sender, receiver] = request_queue();
  // Arrivals come on the server's thread: the loop runs on the UI thread.
  receiver.on_arrival([host = host_, weak = weak_from_this()] {
    // The post carries a weak pointer, so one still queued neither keeps the controller alive nor
    // reaches a destroyed one. One post per request is enough even though a single pump() may take
    // several: the later ones find the queue empty and return.
    host->post([weak] {
      if (auto self = weak.lock()) self->pump();
    });
  });
  running->requests = std::move(receiver);
  // The server may send from its own thread as soon as it listens, so the arrival handler has to
  // be in place by now.
  auto started = server::Server::start_with_session(*running->runtime, static_cast<std::uint16_t>(port_), "0.0.0",
                                                    session_id_, std::move(sender), options_->server);
  if (!started) {
    const std::error_code error = started.error();
    status_ = {ServerStatus::Kind::Failed, 0,
               error == std::errc::address_in_use ? "Port " + std::to_string(port_) + " is in use by another app."
                                                  : error.message()};
    notify();
    return;  // the queue and the runtime go with `running`
  }
  running->server.emplace(std::move(*started));
  status_ = {ServerStatus::Kind::Listening, running->server->port(), {}};
  // Kept only once the server listens. Until then pump() sees no run and leaves early requests in
  // the queue.
  running_ = std::move(running);
  notify();
  pump();  // requests that came while the server was being kept
}

void McpController::shutdown() {
  if (running_) {
    // Requests still queued close unanswered, before the server stops.
    running_->requests = RequestReceiver();
    // The server goes before the runtime, because ending its connections still needs the runtime's
    // thread.
    if (running_->server) running_->server->shutdown();
    running_->server.reset();
    running_->runtime.reset();
    running_.reset();
  }
  // Pending waits give up now; whatever they answer finds no server.
  ++*waits_->generation;
  // Observers are not told here; restart() does that after this returns.
  status_ = {};
}

// Stores both preferences before touching the server, so a failed store returns its error with
// enabled_, port_ and the running server unchanged. Success means only that the settings were
// taken: whether the server then listens is told by status_.
ov_core::Result<void, ov_prefs::PrefError> McpController::configure(bool enabled, std::int64_t port) {
  if (persist_) {
    const auto before = prefs_->get(ov_prefs::Key::mcpEnabled);
    if (auto stored = prefs_->set(ov_prefs::Key::mcpEnabled, ov_prefs::PrefValue::of_bool(enabled)); !stored)
      return stored;
    if (auto stored = prefs_->set(ov_prefs::Key::mcpPort, ov_prefs::PrefValue::of_integer(port)); !stored) {
      // Both keys or neither: put the first back as it was.
      if (before && *before) {
        (void)prefs_->set(ov_prefs::Key::mcpEnabled, **before);
      } else {
        (void)prefs_->remove(ov_prefs::Key::mcpEnabled);
      }
      return stored;
    }
  }
  enabled_ = enabled;
  port_ = port;
  restart();
  return {};
}

// Ids count upwards and are not handed out again, so removing an observer twice cannot hit a later
// one.
std::size_t McpController::add_observer(std::function<void()> observer) {
  observers_.emplace_back(next_observer_, std::move(observer));
  return next_observer_++;
}

void McpController::remove_observer(std::size_t id) {
  std::erase_if(observers_, [&](const auto& entry) { return entry.first == id; });
}

// Works on a copy of the list, so an observer removed during a round may still be called in that
// round, and one added during it waits for the next.
void McpController::notify() {
  const auto observers = observers_;  // an observer may remove itself
  for (const auto& [id, observer] : observers) observer();
}

// The condition is tested again for each request, since handling one may set `busy` or end the run
// through an observer. Requests that arrive while a call waits stay queued in order until the
// callback that clears `busy` calls this again.
void McpController::pump() {
  while (running_ && !running_->busy) {
    auto request = running_->requests.try_receive();
    if (!request) return;
    if (auto* client = std::get_if<ClientRequest>(&*request)) {
      client_ = std::move(client->name);
      notify();
      continue;
    }
    auto& tool = std::get<ToolRequest>(*request);
    handle_tool(std::make_shared<Call>(Call{tool.tool, std::move(tool.arguments), std::move(tool.reply)}));
  }
}

void McpController::handle_tool(std::shared_ptr<Call> call) {
  if (!needs_refresh(call->tool, call->arguments)) return run_tool(std::move(call));

  auto [sender, receiver] = ov_model::oneshot::channel<LiveSourcesAnswer>();
  // A refused refresh answers the call at once. `busy` has not been set, so the loop in pump()
  // goes on to the next request.
  if (const auto refused =
          host_->dispatch_external(ov_model::intent::Services{services::ListLiveSources{std::move(sender)}})) {
    call->reply.send(Outcome::error(refusal_text(*refused)));
    return;
  }
  running_->busy = true;
  const auto current = waits_->generation;
  // A plain copy of the run's number, compared later with the shared counter. If it is 3 here and
  // a restart raises the counter to 4, the wait stops and its callback is ignored.
  const std::uint64_t generation = *current;
  auto shared_receiver = std::make_shared<ov_model::oneshot::Receiver<LiveSourcesAnswer>>(std::move(receiver));
  const auto deadline = std::chrono::steady_clock::now() + options_->refresh_wait;
  waits_->queue.async([host = host_, weak = weak_from_this(), call, shared_receiver, current, generation, deadline] {
    // Three layers: the outer optional is empty while nothing has come, the inner one is empty
    // when the sender closed without an answer, and the result inside holds the list or the host's
    // error. A timeout and a closed sender give the same message.
    std::optional<std::optional<LiveSourcesAnswer>> answer;
    while (!answer && *current == generation && std::chrono::steady_clock::now() < deadline)
      answer = shared_receiver->wait_until(std::min(deadline, std::chrono::steady_clock::now() + kWaitSlice));
    std::optional<std::string> failure;
    if (!answer || !*answer) {
      failure = "Live source refresh was cancelled.";
    } else if (!**answer) {
      failure = controller::error_text((**answer).error());
    }
    // Posted on failure as well, since only refresh_done() clears `busy`; without it no further
    // request would be taken.
    host->post([weak, call, generation, failure] {
      if (auto self = weak.lock()) self->refresh_done(call, generation, failure);
    });
  });
}

void McpController::refresh_done(std::shared_ptr<Call> call, std::uint64_t generation,
                                 std::optional<std::string> failure) {
  if (!running_ || *waits_->generation != generation) return;  // the loop ended meanwhile
  // Cleared before run_tool(), which may set it again for a wait of its own; the pump() at the end
  // then returns at once. A call dropped by the check above closes its reply unanswered.
  running_->busy = false;
  if (failure) {
    call->reply.send(Outcome::error(std::move(*failure)));
  } else {
    run_tool(std::move(call));
  }
  pump();
}

void McpController::run_tool(std::shared_ptr<Call> call) {
  last_tool_ = call->tool;
  last_call_at_ = std::chrono::steady_clock::now();
  notify();
  controller::Completion completion = execute(*host_, midi_.get(), call->tool, call->arguments);
  if (completion.is_ready()) {
    // A ready completion returns its outcome without looking at the deadline, so an empty time
    // point will do.
    auto outcome = std::make_shared<Outcome>(std::move(completion).finish({}));
    // What "Opened" says holds once the picture shows: its size, duration
    // and rate are known only then, a moment after the open.
    const auto& model = host_->model();
    // If the open made the media generation 8 while the shown one is still 7, the answer is held
    // back until 8 shows. An open that failed, or media already showing, is answered directly.
    if (call->tool == Tool::open_media && !outcome->is_error && model.shown_media != model.media.generation) {
      running_->busy = true;
      return await_media(std::move(call), std::move(outcome), model.media.generation,
                         std::chrono::steady_clock::now() + options_->picture_wait, *waits_->generation);
    }
    call->reply.send(std::move(*outcome));
    return;
  }
  running_->busy = true;
  const auto current = waits_->generation;
  const std::uint64_t generation = *current;
  const auto deadline = std::chrono::steady_clock::now() + options_->picture_wait;
  auto pending = std::make_shared<controller::Completion>(std::move(completion));
  waits_->queue.async([host = host_, weak = weak_from_this(), call, pending, current, generation, deadline] {
    // Blocks the waits' thread until the picture comes, the deadline passes or the run ends, and
    // answers from that thread. The UI thread is needed afterwards only to clear `busy`.
    call->reply.send(std::move(*pending).finish(deadline, [&] { return *current != generation; }));
    host->post([weak, generation] {
      if (auto self = weak.lock()) self->call_done(generation);
    });
  });
}

// Looks again every few milliseconds, from the waits' thread, until the
// opened media has shown, has been replaced, or the wait is over.
void McpController::await_media(std::shared_ptr<Call> call, std::shared_ptr<Outcome> opened, std::uint64_t media,
                                std::chrono::steady_clock::time_point deadline, std::uint64_t generation) {
  if (!running_ || *waits_->generation != generation) return;  // the loop ended meanwhile
  const auto& model = host_->model();
  std::optional<Outcome> answer;
  // The order of the checks matters. Waiting for generation 8 and finding 9 means another open
  // took its place, so that comes before anything said about the current media; a picture that has
  // shown counts even if the deadline has just passed.
  if (model.media.generation != media) {
    answer = Outcome::error(std::string(controller::kNotOpened));
  } else if (model.status.problem) {
    // The answer takes its own copy of the text before the problem is dismissed.
    answer = Outcome::error(*model.status.problem);
    (void)host_->dispatch_external(ov_model::intent::Services{services::DismissProblem{}});
  } else if (model.shown_media == media) {
    answer = std::move(*opened);
  } else if (std::chrono::steady_clock::now() >= deadline) {
    answer = Outcome::error(std::string(controller::kNotOpened));
  }
  if (!answer) {
    // The sleep happens on the waits' thread and the next look on the UI thread, where the model
    // is read. `busy` stays set throughout, so no other call runs in between.
    waits_->queue.async([host = host_, weak = weak_from_this(), call, opened, media, deadline, generation] {
      std::this_thread::sleep_for(kWaitSlice);
      host->post([weak, call, opened, media, deadline, generation] {
        if (auto self = weak.lock()) self->await_media(call, opened, media, deadline, generation);
      });
    });
    return;
  }
  running_->busy = false;
  call->reply.send(std::move(*answer));
  pump();
}

void McpController::call_done(std::uint64_t generation) {
  if (!running_ || *waits_->generation != generation) return;
  running_->busy = false;
  pump();
}

}  // namespace ov_mcp::bridge
