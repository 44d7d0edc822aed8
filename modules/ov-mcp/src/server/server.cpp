// The listener, its accept loop and the connections, on Asio with Beast's
// stream and response writer, all on the runtime's one worker thread.
#include "ov_mcp/server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cerrno>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "ov_mcp/protocol.h"
#include "request_head.h"

namespace ov_mcp::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct Runtime::Shared {
  asio::io_context context{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(context);
  std::thread worker;
};

ov_core::Result<std::unique_ptr<Runtime>, std::string> Runtime::create() {
  std::unique_ptr<Runtime> runtime(new Runtime);
  runtime->shared_ = std::make_shared<Shared>();
  try {
    runtime->shared_->worker = std::thread([shared = runtime->shared_.get()] { shared->context.run(); });
  } catch (const std::system_error& error) {
    return ov_core::err(std::string(error.what()));
  }
  return runtime;
}

Runtime::~Runtime() {
  if (!shared_) return;
  shared_->guard.reset();
  shared_->context.stop();
  if (shared_->worker.joinable()) shared_->worker.join();
}

namespace detail {
class Connection;
}
using detail::Connection;

namespace {

constexpr std::string_view kForeignPeer = "Connections from other users are not allowed";

// A table the kernel writes under /proc, read whole.
std::optional<std::string> kernel_table(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      if (n < 0) return std::nullopt;
      return text;
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

// Who is at the other end of a connection, as far as the kernel tells.
struct Peer {
  bool other_user = false;
  std::uint32_t uid = 0;  // for another user; the largest value when no table lists the socket
};

// The owner of the peer's socket, from the kernel's socket tables; the
// owner's own when the tables cannot be read.
Peer peer_of(const tcp::socket& socket) {
  boost::system::error_code ec;
  const tcp::endpoint local = socket.local_endpoint(ec);
  if (ec) return {};
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec || !local.address().is_v4() || !remote.address().is_v4()) return {};
  auto raw = [](const asio::ip::address_v4& address) {
    const auto bytes = address.to_bytes();
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
  };
  bool readable = false;
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    const auto table = kernel_table(path);
    if (!table) continue;
    readable = true;
    // The peer's socket: its local end is our remote end.
    if (auto owner = socket_owner(*table, raw(remote.address().to_v4()), remote.port(), raw(local.address().to_v4()),
                                  local.port()))
      return {*owner != ::geteuid(), *owner};
  }
  if (!readable) return {};
  // Listed nowhere: not a socket of this machine's users we can vouch for.
  return {true, std::numeric_limits<std::uint32_t>::max()};
}

using Response = http::response<http::string_body>;

Response make_response(unsigned status, std::string body, bool json, const std::string& session) {
  Response response;
  response.result(status);
  response.version(11);
  response.set(http::field::content_type, json ? "application/json" : "text/plain");
  response.set(http::field::content_length, std::to_string(body.size()));
  response.set("Mcp-Session-Id", session);
  response.body() = std::move(body);
  return response;
}

// Answers and closes a connection that gets no permit, without waiting on
// it: what fits in the socket's buffer is sent, the rest dropped.
void refuse_at_once(tcp::socket& socket, const std::string& session) {
  std::ostringstream text;
  text << make_response(403, std::string(kForeignPeer), false, session);
  const std::string bytes = text.str();
  const int fd = socket.native_handle();
  (void)::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  // Reading what already came spares the peer a reset that could discard the answer.
  char sink[4096];
  for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
  }
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace

struct Server::State : std::enable_shared_from_this<Server::State> {
  State(std::shared_ptr<Runtime::Shared> runtime, tcp::acceptor acceptor, Protocol protocol, std::string session,
        Options options)
      : runtime(std::move(runtime)),
        acceptor(std::move(acceptor)),
        protocol(std::move(protocol)),
        session(std::move(session)),
        options(options),
        ended_future(ended_promise.get_future().share()) {}

  void accept();
  void take(tcp::socket socket);
  void stop();
  void connection_ended();
  void check_ended();
  // Runs `task` on the worker thread, unless the runtime is gone.
  Protocol::Resume resume() const {
    return [weak = std::weak_ptr<Runtime::Shared>(runtime)](std::function<void()> task) {
      if (auto shared = weak.lock()) asio::post(shared->context, std::move(task));
    };
  }

  std::shared_ptr<Runtime::Shared> runtime;
  tcp::acceptor acceptor;
  const Protocol protocol;
  const std::string session;
  const Options options;
  std::set<std::shared_ptr<Connection>> connections;
  std::size_t live = 0;  // connections not yet destroyed: each holds a permit
  std::map<std::uint32_t, std::size_t> other_users;  // permits held by each other user
  bool stopped = false;
  bool ended = false;
  std::promise<void> ended_promise;
  std::shared_future<void> ended_future;
};

namespace detail {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<Server::State> server, tcp::socket socket, std::optional<std::uint32_t> other_user)
      : server_(std::move(server)), stream_(std::move(socket)), other_user_(other_user) {
    ++server_->live;
    if (other_user_) ++server_->other_users[*other_user_];
  }
  ~Connection() {
    if (other_user_) {
      const auto held = server_->other_users.find(*other_user_);
      if (held != server_->other_users.end() && --held->second == 0) server_->other_users.erase(held);
    }
    server_->connection_ended();
  }

  // The first request's time limits run from the connection's start.
  void start() {
    begin_request();
    read_head();
  }

  void abort() {
    boost::system::error_code ec;
    beast::get_lowest_layer(stream_).socket().close(ec);
  }

 private:
  using Clock = std::chrono::steady_clock;

  struct Answer {
    unsigned status = 200;
    std::string body;
    bool json = false;
    std::optional<std::pair<http::field, std::string>> extra;
    bool close = false;
  };

  // The head and the body of a request share one deadline from its start;
  // the head has to come sooner still.
  void begin_request() {
    const auto now = Clock::now();
    request_deadline_ = now + server_->options.request_read;
    stream_.expires_at(std::min(now + server_->options.header_read, request_deadline_));
  }

  // Waits for the first byte of the next request, then reads its head.
  void wait_request() {
    if (!buffer_.empty()) {
      begin_request();
      read_head();
      return;
    }
    stream_.expires_after(server_->options.idle);
    stream_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->end();
      self->buffer_.append(self->chunk_.data(), n);
      self->begin_request();
      self->read_head();
    });
  }

  void read_head() {
    const std::size_t blank = buffer_.find("\r\n\r\n");
    if (blank != std::string::npos) return on_head(blank);
    if (buffer_.size() >= kMaxBuffer) return end();
    stream_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->end();
      self->buffer_.append(self->chunk_.data(), n);
      self->read_head();
    });
  }

  void on_head(std::size_t blank) {
    const auto head = parse_request_head(std::string_view(buffer_).substr(0, blank));
    if (!head) return end();
    head_length_ = blank + 4;
    keep_alive_ = head->keeps_alive();

    // The checks, in order; the first that fails answers.
    if (head->has("Transfer-Encoding"))
      return respond({501, "Transfer-Encoding not supported", false, {{http::field::connection, "close"}}, true});
    std::uint64_t length = 0;
    if (const auto lengths = head->values("Content-Length"); !lengths.empty()) {
      const auto parsed = content_length(lengths.front());
      bool valid = parsed.has_value();
      for (std::string_view other : lengths) valid = valid && content_length(other) == parsed;
      // The body's end is unknown: the connection cannot carry another request.
      if (!valid) return respond({400, "Bad Content-Length", false, {}, true});
      length = *parsed;
      if (length > kMaxBody) return respond({413, "Too large", false, {{http::field::connection, "close"}}, true});
    }
    body_length_ = length;
    // HTTP/1.1 makes Host mandatory; HTTP/1.0 clients may leave it out.
    if (head->version == "HTTP/1.1" && !head->has("Host")) return respond({400, "Missing Host", false, {}, false});
    for (std::string_view origin : head->values("Origin"))
      if (!visible_ascii(origin) || !local_origin(origin))
        return respond({403, "Origin not allowed", false, {}, false});
    for (std::string_view host : head->values("Host"))
      if (!visible_ascii(host) || !local_host(host)) return respond({403, "Host not allowed", false, {}, false});
    const std::string_view path = std::string_view(head->target).substr(0, head->target.find('?'));
    if (path != "/" && path != kEndpointPath)
      return respond({404, "Not found: the MCP endpoint is /mcp", false, {}, false});
    if (head->method == "OPTIONS") return respond({204, "", false, {}, false});
    if (head->method != "POST") return respond({405, "", false, {{http::field::allow, "POST"}}, false});

    bool expects_continue = false;
    for (std::string_view expect : head->values("Expect")) expects_continue |= expect == "100-continue";
    stream_.expires_at(request_deadline_);
    read_body(expects_continue && buffer_.size() < head_length_ + body_length_);
  }

  void read_body(bool send_continue) {
    if (send_continue) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          if (ec) return self->end();
                          self->read_body(false);
                        });
      return;
    }
    if (buffer_.size() >= head_length_ + body_length_) return on_body();
    stream_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) {
        // A body that cannot be read whole: answered while the connection
        // still stands.
        if (ec != beast::error::timeout && ec != asio::error::operation_aborted && self->stream_.socket().is_open())
          return self->respond({413, "Too large", false, {}, true});
        return self->end();
      }
      self->buffer_.append(self->chunk_.data(), n);
      self->read_body(false);
    });
  }

  void on_body() {
    std::string body = buffer_.substr(head_length_, body_length_);
    buffer_.erase(0, head_length_ + body_length_);
    head_length_ = body_length_ = 0;
    // No time limit while the UI thread works on the request.
    stream_.expires_never();
    server_->protocol.handle(body, server_->resume(), [weak = weak_from_this()](std::optional<std::string> answer) {
      const auto self = weak.lock();
      if (!self) return;  // aborted meanwhile: the answer is dropped
      if (answer) return self->respond({200, std::move(*answer), true, {}, false});
      self->respond({202, "", false, {}, false});
    });
  }

  void respond(Answer answer) {
    // A body left unread ends the connection after this answer.
    const bool unread_body = head_length_ != 0 && body_length_ != 0;
    close_after_ = answer.close || !keep_alive_ || unread_body;
    auto response =
        std::make_shared<Response>(make_response(answer.status, std::move(answer.body), answer.json, server_->session));
    if (answer.extra) response->set(answer.extra->first, answer.extra->second);
    if (unread_body) {
      buffer_.clear();
      head_length_ = body_length_ = 0;
    }
    response_ = response;
    stream_.expires_after(server_->options.idle);
    http::async_write(stream_, *response, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->response_.reset();
      if (ec || self->close_after_) return self->end();
      if (self->head_length_ != 0) {  // the answer came before the body was read
        self->buffer_.erase(0, std::min(self->buffer_.size(), self->head_length_));
        self->head_length_ = 0;
      }
      self->wait_request();
    });
  }

  void end() {
    boost::system::error_code ec;
    auto& socket = beast::get_lowest_layer(stream_).socket();
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
    server_->connections.erase(shared_from_this());
  }

  std::shared_ptr<Server::State> server_;
  beast::tcp_stream stream_;
  std::array<char, 65536> chunk_{};
  std::string buffer_;
  std::size_t head_length_ = 0;
  std::uint64_t body_length_ = 0;
  Clock::time_point request_deadline_{};
  std::shared_ptr<Response> response_;
  bool keep_alive_ = true;
  bool close_after_ = false;
  const std::optional<std::uint32_t> other_user_;  // the user holding the permit, when not the owner
};

}  // namespace detail

void Server::State::accept() {
  // Accepted here rather than by the acceptor, so that the new socket is
  // close-on-exec from its first moment.
  acceptor.async_wait(tcp::acceptor::wait_read, [self = shared_from_this()](boost::system::error_code ec) {
    if (self->stopped) return;
    if (ec) return self->stop();  // any failure to accept ends serving, as a stop would
    for (;;) {
      const int fd = ::accept4(self->acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return self->stop();
      }
      tcp::socket socket(self->runtime->context);
      boost::system::error_code assigned;
      socket.assign(tcp::v4(), fd, assigned);
      if (assigned) {
        ::close(fd);
        continue;
      }
      self->take(std::move(socket));
    }
    self->accept();
  });
}

void Server::State::take(tcp::socket socket) {
  // The peer's user is known before the connection may hold anything.
  const Peer peer = peer_of(socket);
  if (peer.other_user && options.refuse_other_users) return refuse_at_once(socket, session);
  const bool over_peer_limit = peer.other_user && [&] {
    const auto held = other_users.find(peer.uid);
    return held != other_users.end() && held->second >= kMaxConnectionsOfOtherUser;
  }();
  if (live >= kMaxConnections || over_peer_limit) {
    boost::system::error_code ignored;
    socket.close(ignored);  // no permit: closed unread and unanswered
    return;
  }
  auto connection = std::make_shared<Connection>(shared_from_this(), std::move(socket),
                                                 peer.other_user ? std::optional(peer.uid) : std::nullopt);
  connections.insert(connection);
  connection->start();
}

void Server::State::stop() {
  if (stopped) return;
  stopped = true;
  boost::system::error_code ec;
  acceptor.close(ec);
  for (const auto& connection : connections) connection->abort();
  connections.clear();
  check_ended();
}

void Server::State::connection_ended() {
  --live;
  check_ended();
}

void Server::State::check_ended() {
  if (stopped && live == 0 && !ended) {
    ended = true;
    ended_promise.set_value();
  }
}

ov_core::Result<Server, std::error_code> Server::start_with_session(Runtime& runtime, std::uint16_t port,
                                                                    std::string version, std::string session,
                                                                    RequestSender requests, Options options) {
  auto& context = runtime.shared()->context;
  tcp::acceptor acceptor(context);
  boost::system::error_code ec;
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  // Opened here: the acceptor's own open leaves the socket inheritable.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return ov_core::err(std::error_code(errno, std::system_category()));
  acceptor.assign(endpoint.protocol(), fd, ec);
  if (ec) ::close(fd);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  std::uint16_t bound = 0;
  if (!ec) bound = acceptor.local_endpoint(ec).port();
  if (ec) return ov_core::err(std::error_code(ec.value(), std::system_category()));

  auto state = std::make_shared<State>(runtime.shared(), std::move(acceptor),
                                       Protocol(std::move(version), std::move(requests)), std::move(session), options);
  asio::post(context, [state] { state->accept(); });
  return Server(std::move(state), bound);
}

Server::Server(Server&&) noexcept = default;

Server& Server::operator=(Server&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
    port_ = other.port_;
  }
  return *this;
}

Server::~Server() { stop(); }

void Server::stop() {
  if (!state_) return;
  auto state = std::move(state_);
  asio::post(state->runtime->context, [state] { state->stop(); });
}

void Server::shutdown() {
  if (!state_) return;
  const std::shared_future<void> ended = state_->ended_future;
  stop();
  ended.wait();
}

}  // namespace ov_mcp::server
