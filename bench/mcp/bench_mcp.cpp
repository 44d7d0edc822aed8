// Tool calls on one keep-alive connection, one after another, each crossing
// to a UI thread that answers at once with a status-sized JSON text; prints
// round trips per second. The tools' own work is not part of it. Then one
// call whose arguments have very many keys: reading such a body must take
// time in proportion to its length.
//
//   bench-mcp [--calls N] [--keys N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "ov_mcp/server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes requests as the bridge's request loop does and answers each.
class AnsweringUi {
 public:
  // The arrival callback and the thread both keep this object's address, so it must stay where it
  // was built. The callback is set before the thread starts. It only counts and wakes; the
  // answering is done on the thread.
  explicit AnsweringUi(ov_mcp::RequestReceiver receiver) : receiver_(std::move(receiver)) {
    receiver_.on_arrival([this] {
      std::lock_guard lock(mutex_);
      ++arrived_;
      wake_.notify_one();
    });
    thread_ = std::thread([this] { run(); });
  }
  ~AnsweringUi() {
    {
      // The flag is set under the mutex, so the thread cannot test it, miss the change and then
      // sleep through the wake-up. The join keeps the members alive until the thread has ended.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  void run() {
    // About what get_status answers for a fresh session.
    const std::string status = "{\n" + std::string(4000, ' ') + "\"look\" : \"Living Room TV\"\n}";
    std::unique_lock lock(mutex_);
    while (true) {
      // The count remembers arrivals that came while the thread was busy answering, when no one
      // was waiting for the notification.
      wake_.wait(lock, [&] { return stopping_ || arrived_ > 0; });
      // Stopping comes before pending work: requests still queued get no answer.
      if (stopping_) return;
      // One arrival is taken off, but the loop below empties the queue. If two requests came
      // before the wake-up, both are answered in the first pass, and the second pass finds the
      // queue empty and does nothing.
      --arrived_;
      // Released while answering, so that an arriving request never waits for a reply to be sent.
      lock.unlock();
      while (auto request = receiver_.try_receive())
        if (auto* call = std::get_if<ov_mcp::ToolRequest>(&*request)) call->reply.send(ov_mcp::Outcome::text(status));
      lock.lock();
    }
  }

  ov_mcp::RequestReceiver receiver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_, as is stopping_.
  std::size_t arrived_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

// Reads one response and removes it from pending. Bytes past its end stay there for the next call,
// so the same string must be passed for the whole life of the connection.
bool read_response(int fd, std::string& pending) {
  char chunk[65536];
  while (true) {
    const std::size_t blank = pending.find("\r\n\r\n");
    if (blank != std::string::npos) {
      const std::size_t at = pending.find("Content-Length: ");
      std::size_t length = 0;
      // The 16 characters stepped over are the header's name, its colon and the space.
      std::from_chars(pending.data() + at + 16, pending.data() + blank, length);
      // The 4 is the blank line's own length. With the blank line at 100 and a length of 50, the
      // response is complete at 154 bytes.
      if (pending.size() >= blank + 4 + length) {
        pending.erase(0, blank + 4 + length);
        return true;
      }
    }
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero means the other side closed the connection, and a negative result is an error.
    if (n <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t calls = 20000;
  std::size_t keys = 100000;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view option = argv[i];
    std::size_t* target = option == "--calls" ? &calls : option == "--keys" ? &keys : nullptr;
    // Text that is not a number leaves the default in place.
    if (target != nullptr) std::from_chars(argv[i + 1], argv[i + 1] + std::strlen(argv[i + 1]), *target);
  }

  auto runtime = ov_mcp::server::Runtime::create();
  if (!runtime) return 1;
  auto [sender, receiver] = ov_mcp::request_queue();
  // Declared before the server and therefore destroyed after it.
  AnsweringUi ui(std::move(receiver));
  auto server =
      ov_mcp::server::Server::start_with_session(**runtime, 0, "0.0.0", "3F2504E0-4F89-41D3-9A0C-0305E82C3301", sender);
  if (!server) return 1;

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Without this option the system may hold back small writes to join them, and that delay would
  // be measured as the server's.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is asked of the running server, so none is fixed here.
  address.sin_port = htons(server->port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 1;

  const std::string body =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status","arguments":{}}})";
  // Built once, so putting the text together is not part of a round trip. HTTP/1.1 keeps the
  // connection open unless told otherwise.
  const std::string request =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  std::string pending;
  auto send_all = [&](const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
      // connection into an error result instead of a signal that would end the process.
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  };
  auto round_trips = [&](std::size_t n) {
    // The next request leaves only after the previous response is complete, so each pass is a full
    // round trip with nothing overlapping.
    for (std::size_t i = 0; i < n; ++i)
      if (!send_all(request) || !read_response(fd, pending)) return false;
    return true;
  };
  if (!round_trips(500)) return 1;  // warm-up
  const auto start = Clock::now();
  if (!round_trips(calls)) return 1;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("tools/call round trips on one connection: %zu in %.3f s, %.0f per second, %.1f us each\n", calls,
              seconds, static_cast<double>(calls) / seconds, 1e6 * seconds / static_cast<double>(calls));

  std::string many = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_status","arguments":{)";
  // Three keys would give "k0":0,"k1":0,"k2":0, all of them different.
  for (std::size_t i = 0; i < keys; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  many += "}}}";
  const std::string wide =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
      std::to_string(many.size()) + "\r\n\r\n" + many;
  // Started once the body is built. To see how reading grows, run again with twice the keys: time
  // in proportion to length comes out about double.
  const auto wide_start = Clock::now();
  if (!send_all(wide) || !read_response(fd, pending)) return 1;
  const double wide_seconds = std::chrono::duration<double>(Clock::now() - wide_start).count();
  std::printf("tools/call with %zu argument keys (%zu bytes): %.3f s\n", keys, many.size(), wide_seconds);
  ::close(fd);
  server->shutdown();
  return 0;
}
