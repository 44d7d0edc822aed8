// The agent server over real sockets: the request checks in their order, the
// responses' headers, the connection cap, the time limits and shutdown.
#include "ov_mcp/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "http_client.h"

namespace ov_mcp::server {
namespace {

using namespace std::chrono_literals;
using testing::HttpConnection;
using testing::HttpResponse;
using testing::post;
using testing::round_trip;
using testing::rpc;

// Fixed, so that tests can compare the session header of an answer with a known value.
constexpr const char* kSession = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// Stands in for the UI thread: answers every tool call with the tool's name,
// or keeps the replies while `hold` is set.
class FakeUi {
 public:
  // The callback is set before the thread starts. It merely wakes the thread; the requests are
  // taken in run().
  explicit FakeUi(RequestReceiver receiver) : receiver_(std::move(receiver)) {
    receiver_.on_arrival([this] {
      std::lock_guard lock(mutex_);
      arrived_.notify_all();
    });
    thread_ = std::thread([this] { run(); });
  }
  // The flag is set under the mutex and the thread joined before the members it uses are
  // destroyed. The last wait in run() ends by this notify or after 20 ms at the latest.
  ~FakeUi() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    arrived_.notify_all();
    thread_.join();
  }

  void hold(bool on) {
    std::lock_guard lock(mutex_);
    hold_ = on;
  }
  std::size_t held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  // Client names travel without a reply, so they can land after the answer to initialize.
  std::vector<std::optional<std::string>> clients(std::size_t at_least) {
    // Waits up to five seconds and then returns whatever has arrived, possibly fewer names than
    // asked for, so callers check the size themselves.
    std::unique_lock lock(mutex_);
    named_.wait_for(lock, 5s, [&] { return clients_.size() >= at_least; });
    return clients_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // The mutex is released while the queue is read, because the arrival callback takes the same
      // mutex.
      lock.unlock();
      auto request = receiver_.try_receive();
      lock.lock();
      if (!request) {
        // An arrival between the empty read and this wait would go unnoticed, as its notify finds
        // nobody waiting. The 20 ms limit turns such a miss into a short delay.
        arrived_.wait_for(lock, 20ms);
        continue;
      }
      if (auto* client = std::get_if<ClientRequest>(&*request)) {
        clients_.push_back(client->name);
        named_.notify_all();
      } else if (auto* tool = std::get_if<ToolRequest>(&*request)) {
        if (hold_) {
          // The reply has to be kept, not dropped: releasing it unsent would itself answer the
          // call with "isn't ready yet".
          held_.push_back(std::move(tool->reply));
        } else {
          // The text repeats the tool and its arguments, e.g. get_status {"a":1}, so a test can
          // see that both made the crossing.
          tool->reply.send(Outcome::text(std::string(tool_name(tool->tool)) + " " + tool->arguments.dump()));
        }
      }
    }
  }

  RequestReceiver receiver_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable named_;
  std::vector<Reply> held_;
  std::vector<std::optional<std::string>> clients_;
  bool hold_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

class ServerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, which is read back at the end, so tests running side
  // by side don't collide. The fake UI is up before the server, so the first tool call already
  // finds someone to answer it. Derived fixtures call this with their own options from SetUp.
  void start(Options options = {}) {
    auto made = Runtime::create();
    ASSERT_TRUE(made);
    runtime = std::move(*made);
    auto [sender, receiver] = request_queue();
    ui = std::make_unique<FakeUi>(std::move(receiver));
    auto started = Server::start_with_session(*runtime, 0, "0.0.0", kSession, sender, options);
    ASSERT_TRUE(started) << started.error().message();
    server.emplace(std::move(*started));
    port = server->port();
  }
  void SetUp() override { start(); }
  // Server first, then the UI, then the runtime the server was started on. A test may already have
  // shut the server down and emptied it, hence the check.
  void TearDown() override {
    if (server) server->shutdown();
    server.reset();
    ui.reset();
    runtime.reset();
  }

  // Builds a head without a body; callers append body bytes where they want them.
  std::string request(const std::string& method, const std::string& target, const std::string& headers) const {
    return method + " " + target + " HTTP/1.1\r\n" + headers + "\r\n";
  }

  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<FakeUi> ui;
  std::optional<Server> server;
  std::uint16_t port = 0;
};

// Cases with two faults pin the order of the checks: chunked wins over a foreign origin, the
// origin over the host, and the path over the method, since OPTIONS on /other gives 404 and not
// 204.
TEST_F(ServerTest, RequestChecksAnswerInTheirOrder) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const std::string ping = rpc("1", "ping");
  // connection is the expected Connection header, and nullopt means it must be absent. "close" is
  // expected for the chunked body and the one past the limit. In the "length with a plus" case the
  // body really is 12 bytes long, so the sign alone is at fault. 8388609 is 8 * 1024 * 1024 + 1.
  struct Case {
    std::string name;
    std::string request;
    int status;
    std::string body;
    std::optional<std::string> connection;
  } cases[] = {
      {"chunked, even from a foreign origin",
       request("POST", "/mcp", host + "Origin: http://evil.example\r\nTransfer-Encoding: chunked\r\n") +
           "1\r\nx\r\n0\r\n\r\n",
       501, "Transfer-Encoding not supported", "close"},
      {"length with a plus", request("POST", "/mcp", host + "Content-Length: +12\r\n") + "[1,2,3,4,56]", 400,
       "Bad Content-Length", std::nullopt},
      {"negative length", request("POST", "/mcp", host + "Content-Length: -1\r\n"), 400, "Bad Content-Length",
       std::nullopt},
      {"lone plus", request("POST", "/mcp", host + "Content-Length: +\r\n"), 400, "Bad Content-Length", std::nullopt},
      {"empty length", request("POST", "/mcp", host + "Content-Length: \r\n"), 400, "Bad Content-Length", std::nullopt},
      {"two numbers", request("POST", "/mcp", host + "Content-Length: 1 2\r\n"), 400, "Bad Content-Length",
       std::nullopt},
      {"past 64 bits", request("POST", "/mcp", host + "Content-Length: 18446744073709551616\r\n"), 400,
       "Bad Content-Length", std::nullopt},
      {"one byte over the limit", request("POST", "/mcp", host + "Content-Length: 8388609\r\n"), 413, "Too large",
       "close"},
      {"origin and host both foreign", request("POST", "/mcp", "Host: evil.example\r\nOrigin: null\r\n"), 403,
       "Origin not allowed", std::nullopt},
      {"host foreign", request("POST", "/mcp", "Host: evil.example\r\n"), 403, "Host not allowed", std::nullopt},
      {"host with a trailing dot", request("POST", "/mcp", "Host: localhost.\r\n"), 403, "Host not allowed",
       std::nullopt},
      {"empty host", request("POST", "/mcp", "Host: \r\n"), 403, "Host not allowed", std::nullopt},
      {"host not visible ASCII", request("POST", "/mcp", "Host: localhost\x01\r\n"), 403, "Host not allowed",
       std::nullopt},
      {"slash after the endpoint", request("POST", "/mcp/", host), 404, "Not found: the MCP endpoint is /mcp",
       std::nullopt},
      {"capitals", request("POST", "/MCP", host), 404, "Not found: the MCP endpoint is /mcp", std::nullopt},
      {"options elsewhere", request("OPTIONS", "/other", host), 404, "Not found: the MCP endpoint is /mcp",
       std::nullopt},
      {"options", request("OPTIONS", "/mcp", host), 204, "", std::nullopt},
      {"event stream", request("GET", "/mcp", host + "Accept: text/event-stream\r\n"), 405, "", std::nullopt},
      {"delete", request("DELETE", "/mcp", host), 405, "", std::nullopt},
      {"lower-case post", request("post", "/mcp", host), 405, "", std::nullopt},
      {"notification", post(port, R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), 202, "", std::nullopt},
      {"root path", post(port, ping, "", "/"), 200, R"({"jsonrpc":"2.0","id":1,"result":{}})", std::nullopt},
      {"query", post(port, ping, "", "/mcp?x=1"), 200, R"({"jsonrpc":"2.0","id":1,"result":{}})", std::nullopt},
      {"no host", "POST /mcp HTTP/1.1\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping, 400,
       "Missing Host", std::nullopt},
      {"no host in HTTP/1.0",
       "POST /mcp HTTP/1.0\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping, 200,
       R"({"jsonrpc":"2.0","id":1,"result":{}})", std::nullopt},
      {"a batch", post(port, "[" + ping + "]"), 200,
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh connection for each case, so that an answer that closes the connection, or body
    // bytes left unread, cannot disturb the next one.
    const auto response = round_trip(port, c.request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body, c.body);
    EXPECT_EQ(response->header("Connection"), c.connection);
    // The session id is expected on refusals as well as on successes.
    EXPECT_EQ(response->header("Mcp-Session-Id"), kSession);
    // Without this header a browser does not let a page of another origin read the answer.
    EXPECT_FALSE(response->header("Access-Control-Allow-Origin"));
  }
}

TEST_F(ServerTest, ResponsesCarryTheirHeadersInOrder) {
  const std::string host = "Host: localhost\r\n";
  const auto options = round_trip(port, request("OPTIONS", "/mcp", host));
  ASSERT_TRUE(options);
  // Comparing the whole list of names also fails on an extra header, not just on a missing or
  // moved one.
  EXPECT_EQ(options->header_names(), (std::vector<std::string>{"Content-Type", "Content-Length", "Mcp-Session-Id"}));
  EXPECT_EQ(options->header("Content-Type"), "text/plain");
  EXPECT_EQ(options->header("Content-Length"), "0");

  const auto get = round_trip(port, request("GET", "/mcp", host));
  ASSERT_TRUE(get);
  EXPECT_EQ(get->header_names(),
            (std::vector<std::string>{"Content-Type", "Content-Length", "Mcp-Session-Id", "Allow"}));
  EXPECT_EQ(get->header("Allow"), "POST");

  const auto answer = round_trip(port, post(port, rpc("7", "ping")));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->header("Content-Type"), "application/json");
}

TEST_F(ServerTest, LocalOriginsAndHostsPass) {
  for (const std::string headers :
       {"Host: LOCALHOST:9999\r\n", "Host: 127.0.0.1\r\n", "Host: [::1]:8765\r\n",
        "Host: localhost\r\nOrigin: http://localhost:3000\r\n", "Host: localhost\r\nOrigin: https://127.0.0.1\r\n"}) {
    SCOPED_TRACE(headers);
    const std::string body = rpc("1", "ping");
    // Written out by hand because post() would add a Host line of its own next to the one under
    // test.
    const auto response = round_trip(port, "POST /mcp HTTP/1.1\r\n" + headers +
                                               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
  }
}

TEST_F(ServerTest, TheLargestBodyIsRead) {
  std::string body = rpc("1", "ping");
  // Spaces after the closing brace are legal JSON whitespace, so the body reaches exactly kMaxBody
  // bytes and still parses. One byte more gets the 413 tested above.
  body.resize(kMaxBody, ' ');
  const auto response = round_trip(port, post(port, body));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, R"({"jsonrpc":"2.0","id":1,"result":{}})");
}

// A body of very many members is read in time that grows with its length,
// so the one worker is free again for the next client at once.
TEST_F(ServerTest, ABodyOfManyKeysIsAnsweredAndTheNextClientToo) {
  std::string arguments = "{";
  for (int i = 0; i < 100'000; ++i) arguments += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  arguments += "}";
  HttpConnection connection(port);
  connection.send(post(port, rpc("1", "tools/call", R"({"name":"get_status","arguments":)" + arguments + "}")));
  // Sent while the answer to the large body has not been read yet; it has to arrive within
  // round_trip's ten seconds.
  const auto next = round_trip(port, post(port, rpc("2", "ping")));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, R"({"jsonrpc":"2.0","id":2,"result":{}})");
  const auto answer = connection.read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  const Json text = Json::parse(answer->body)["result"]["content"][0]["text"];
  // The first 20 characters are enough: they show the tool's name and that the keys kept their
  // order, without printing 100,000 members on failure.
  EXPECT_EQ(text.get<std::string>().substr(0, 20), R"(get_status {"0":0,"1)");
}

TEST_F(ServerTest, ToolCallsCrossToTheUiAndBackOnOneConnection) {
  HttpConnection connection(port);
  for (int i = 0; i < 3; ++i) {
    // The same connection serves the three calls and the initialize after them. The differing ids
    // tie each answer to its own request.
    connection.send(post(port, rpc(std::to_string(i), "tools/call", R"({"name":"get_status","arguments":{"a":1}})")));
    const auto response = connection.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body,
              R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
                  R"(,"result":{"content":[{"type":"text","text":"get_status {\"a\":1}"}],"isError":false}})");
  }
  connection.send(post(port, rpc("9", "initialize", R"({"clientInfo":{"name":"probe"}})")));
  ASSERT_TRUE(connection.read());
  // The name travels to the UI without a reply, so the answer just read does not prove it has
  // arrived; clients() waits for it.
  const auto clients = ui->clients(1);
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_EQ(clients[0], "probe");
}

TEST_F(ServerTest, ExpectContinueGetsAnInterimAnswer) {
  const std::string body = rpc("3", "ping");
  HttpConnection connection(port);
  // The head goes out alone. The body follows only after the interim answer, as a client using
  // Expect would do it.
  connection.send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n");
  // The interim answer is read like a full one with an empty body, and the final answer is left
  // for the second read.
  const auto interim = connection.read();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100);
  connection.send(body);
  const auto response = connection.read();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST_F(ServerTest, TheSeventeenthConnectionIsClosedUnanswered) {
  std::vector<HttpConnection> open;
  // Reading an answer on each connection is what proves the server has accepted and counted it;
  // the kernel completes a connect before the server takes it.
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    open.emplace_back(port);
    open.back().send(post(port, rpc("1", "ping")));
    ASSERT_TRUE(open.back().read()) << i;  // served: the connection holds a permit
  }
  HttpConnection seventeenth(port);
  // Connecting still succeeds, for the same reason. The refusal shows only in the close that
  // follows.
  ASSERT_TRUE(seventeenth.connected());
  seventeenth.send(post(port, rpc("1", "ping")));
  EXPECT_TRUE(seventeenth.closed_by_peer());

  open.front().close();
  // Once the server saw the close, the permit is back.
  bool served = false;
  // The server notices the close in its own time, so the attempt is repeated. Fifty tries of at
  // most 200 ms plus a 20 ms pause bound the wait at about 11 seconds.
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    HttpConnection again(port);
    again.send(post(port, rpc("2", "ping")));
    served = again.read(200ms).has_value();
    if (!served) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(served);
}

TEST_F(ServerTest, ShutdownAbortsAConnectionWaitingForTheUi) {
  // Set before the call is sent, otherwise the fake UI could answer it straight away.
  ui->hold(true);
  HttpConnection connection(port);
  connection.send(post(port, rpc("1", "tools/call", R"({"name":"get_status"})")));
  while (ui->held() == 0) std::this_thread::sleep_for(5ms);
  // By now the UI holds the reply, so the connection is certain to be waiting when the shutdown
  // comes.
  server->shutdown();
  server.reset();
  EXPECT_FALSE(connection.read(2s));
  // The listening socket has to be gone too, so a new connect is refused.
  EXPECT_FALSE(HttpConnection(port).connected());
}

// A program started meanwhile must not inherit the listening socket or a
// connection: it would hold the port after this process ends.
TEST_F(ServerTest, TheServersSocketsAreCloseOnExec) {
  HttpConnection connection(port);
  connection.send(post(port, rpc("1", "ping")));
  ASSERT_TRUE(connection.read());
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // Picks the server's sockets out of the process's descriptors. Files and pipes fail
    // getsockname, and the client's own end has a different local port, while an accepted
    // connection shares the port of its listener.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port)
      continue;
    ++found;
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << fd;
  }
  EXPECT_EQ(found, 2);  // the listener and the accepted connection
}

TEST_F(ServerTest, ATakenPortIsReported) {
  auto [sender, receiver] = request_queue();
  // The fixture's server already listens on this port, so the second start has to fail with an
  // error the caller can tell apart.
  auto second = Server::start_with_session(*runtime, port, "0.0.0", kSession, sender);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), std::errc::address_in_use);
}

class TimeLimitTest : public ServerTest {
 protected:
  // Short limits keep these tests quick; options not named here keep their defaults. The three
  // values differ so that a pause can fall within one limit and past another.
  void SetUp() override { start({.header_read = 200ms, .request_read = 500ms, .idle = 400ms}); }
};

TEST_F(TimeLimitTest, SlowAndIdleClientsAreDisconnected) {
  HttpConnection silent(port);
  // closed_by_peer returns as soon as the close is seen, so two seconds is an upper bound and not
  // a fixed wait.
  EXPECT_TRUE(silent.closed_by_peer(2s));

  HttpConnection partial(port);
  // The blank line is missing, so the head is never complete.
  partial.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  EXPECT_TRUE(partial.closed_by_peer(2s));

  HttpConnection idle(port);
  idle.send(post(port, rpc("1", "ping")));
  ASSERT_TRUE(idle.read());
  // The 200 ms of this check are half the idle limit of 400 ms. If the connection were already
  // closed here, the limit for idling would be counted wrongly.
  EXPECT_FALSE(idle.closed_by_peer(200ms));  // still open within the idle limit
  EXPECT_TRUE(idle.closed_by_peer(2s));

  // A body that stops coming.
  HttpConnection body(port);
  // One byte of the promised 100: the head is complete, so this falls under the limit for the
  // whole request.
  body.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{");
  EXPECT_TRUE(body.closed_by_peer(2s));
}

// Head and body share one deadline: a client that keeps sending a byte now
// and then, each well within any idle limit, is still cut off.
TEST_F(TimeLimitTest, ATrickledRequestIsCutAtItsDeadline) {
  const struct {
    const char* name;
    std::string start;
  } cases[] = {
      {"body", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 500\r\n\r\n"},
      {"head", "POST /mcp HTTP/1.1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpConnection trickle(port);
    trickle.send(c.start);
    bool closed = false;
    // With 20 ms between sends, the 500 ms deadline passes after about 25 rounds, long before the
    // 500 body bytes are complete. The loop's own end, after some ten seconds, counts as a
    // failure.
    for (int sent = 0; sent < 500 && !closed; ++sent) {
      // The head case adds whole header lines but no blank one, so the server keeps waiting for
      // more head.
      trickle.send(c.name == std::string("body") ? " " : "X-Pad: 1\r\n");
      // This check doubles as the pause between two sends.
      closed = trickle.closed_by_peer(20ms);
    }
    EXPECT_TRUE(closed);
  }
}

// Every permit taken by a client trickling its body: once their deadline
// passes, a new client is served although they keep sending.
TEST_F(TimeLimitTest, TricklingClientsGiveTheirPermitsBack) {
  std::vector<HttpConnection> slow;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    slow.emplace_back(port);
    // 5000 bytes are promised, while the loop below sends at most 200 more per connection, so no
    // request ends by being complete.
    slow.back().send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5000\r\n\r\n{");
  }
  bool served = false;
  for (int round = 0; round < 200 && !served; ++round) {
    std::this_thread::sleep_for(20ms);
    // Sending goes on after the server has cut a connection; send() then gives up without a signal
    // or an error.
    for (HttpConnection& connection : slow) connection.send(" ");
    HttpConnection fresh(port);
    fresh.send(post(port, rpc("1", "ping")));
    served = fresh.read(50ms).has_value();
  }
  EXPECT_TRUE(served);
}

// Runs `body` in a child process as the user nobody and hands its result
// back; the child then waits, holding what it opened, until released.
class OtherUser {
 public:
  // fork() copies just the calling thread, so the child has no running server or UI of its own;
  // body has to reach the parent's server through its port. If a pipe or the fork fails, result()
  // has no value.
  explicit OtherUser(const std::function<int()>& body) {
    if (::pipe(result_) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Stays -1 when the change of user fails, so a test cannot mistake that for a count.
      int result = -1;
      // The group goes first: once the user id is given up, the process may no longer change its
      // group.
      if (::setgid(65534) == 0 && ::setuid(65534) == 0) result = body();
      (void)!::write(result_[1], &result, sizeof result);
      char byte;
      (void)!::read(release_[0], &byte, 1);
      ::_exit(0);
    }
  }
  // The byte lets the child's last read return. Waiting for it then makes sure its connections are
  // closed before the next test step and leaves no zombie behind.
  ~OtherUser() {
    (void)!::write(release_[1], "x", 1);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    for (int fd : {result_[0], result_[1], release_[0], release_[1]}) ::close(fd);
  }
  // Blocks until the child has finished body, so on return the child's connections are in place
  // and still held. The child writes a single value, so this is to be asked once.
  std::optional<int> result() {
    int value = 0;
    if (pid_ <= 0 || ::read(result_[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
      return std::nullopt;
    return value;
  }

 private:
  pid_t pid_ = -1;
  int result_[2] = {-1, -1};
  int release_[2] = {-1, -1};
};

TEST_F(ServerTest, AnotherUsersConnectionsAreRefusedWithoutTakingPermits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Silent connections of another user, more than there are permits: each is
  // answered 403 at once, before it sends anything.
  OtherUser other([&] {
    // static keeps the connections open after the lambda returns, for as long as the child lives.
    // A plain local would close them before the parent looks.
    static std::vector<HttpConnection> held;
    int refused = 0;
    for (std::size_t i = 0; i < kMaxConnections + 4; ++i) {
      held.emplace_back(port);
      // Read without having sent a thing: the refusal must not depend on a request.
      const auto response = held.back().read(5s);
      if (response && response->status == 403 && response->body == "Connections from other users are not allowed")
        ++refused;
    }
    // One more connection that does send a request, to show that it is refused as well.
    const auto asked = round_trip(port, post(port, rpc("1", "ping")));
    if (asked && asked->status == 403) ++refused;
    return refused;
  });
  // kMaxConnections + 4 silent connections and the one that asked make kMaxConnections + 5.
  EXPECT_EQ(other.result(), static_cast<int>(kMaxConnections) + 5);

  // The child still holds its refused connections at this point. That the full number of own
  // connections is served shows the refused ones took no permit.
  std::vector<HttpConnection> own;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    own.emplace_back(port);
    own.back().send(post(port, rpc("1", "ping")));
    const auto response = own.back().read();
    ASSERT_TRUE(response) << i;
    EXPECT_EQ(response->status, 200);
  }
}

class LetInOtherUsersTest : public ServerTest {
 protected:
  // Turns off the refusal by user, so that the separate cap on another user's connections can be
  // seen at work.
  void SetUp() override { start({.refuse_other_users = false}); }
};

TEST_F(LetInOtherUsersTest, AnotherUserHoldsOnlyAFewPermits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  OtherUser other([&] {
    static std::vector<HttpConnection> held;
    int served = 0;
    // Two attempts more than the cap. Those two get no answer, and each costs at most the two
    // seconds of the read.
    for (std::size_t i = 0; i < kMaxConnectionsOfOtherUser + 2; ++i) {
      held.emplace_back(port);
      held.back().send(post(port, rpc("1", "ping")));
      if (held.back().read(2s)) ++served;
    }
    return served;
  });
  // Asking for the result first also makes sure the other user's permits are taken before the
  // owner starts connecting.
  EXPECT_EQ(other.result(), static_cast<int>(kMaxConnectionsOfOtherUser));

  // The owner still has every other permit while the other user holds theirs.
  std::vector<HttpConnection> own;
  for (std::size_t i = 0; i < kMaxConnections - kMaxConnectionsOfOtherUser; ++i) {
    own.emplace_back(port);
    own.back().send(post(port, rpc("1", "ping")));
    ASSERT_TRUE(own.back().read()) << i;
  }
  // The two groups together now hold kMaxConnections permits, so the owner's next connection is
  // closed unanswered like that of a single user past the limit.
  HttpConnection one_too_many(port);
  one_too_many.send(post(port, rpc("1", "ping")));
  EXPECT_TRUE(one_too_many.closed_by_peer());
}

}  // namespace
}  // namespace ov_mcp::server
