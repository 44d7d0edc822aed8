// The listener, its accept loop and the connections, on Asio with Beast's
// stream and response writer, all on the runtime's one worker thread.
#include "ov_mcp/server.h"

#include <unistd.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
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

// The owner of the peer's socket, from the kernel's socket tables; none when
// the tables cannot be read.
std::optional<bool> peer_is_other_user(const tcp::socket& socket) {
  boost::system::error_code ec;
  const tcp::endpoint local = socket.local_endpoint(ec);
  if (ec) return std::nullopt;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec || !local.address().is_v4() || !remote.address().is_v4()) return std::nullopt;
  auto raw = [](const asio::ip::address_v4& address) {
    const auto bytes = address.to_bytes();
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
  };
  bool readable = false;
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(path);
    if (!in) continue;
    readable = true;
    const std::string table((std::istreambuf_iterator<char>(in)), {});
    // The peer's socket: its local end is our remote end.
    if (auto owner = socket_owner(table, raw(remote.address().to_v4()), remote.port(), raw(local.address().to_v4()),
                                  local.port()))
      return *owner != ::geteuid();
  }
  if (!readable) return std::nullopt;
  return true;  // listed nowhere: not a socket of this machine's users we can vouch for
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
  bool stopped = false;
  bool ended = false;
  std::promise<void> ended_promise;
  std::shared_future<void> ended_future;
};

namespace detail {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<Server::State> server, tcp::socket socket, bool foreign)
      : server_(std::move(server)), stream_(std::move(socket)), foreign_(foreign) {
    ++server_->live;
  }
  ~Connection() { server_->connection_ended(); }

  void start() { wait_request(server_->options.header_read); }

  void abort() {
    boost::system::error_code ec;
    beast::get_lowest_layer(stream_).socket().close(ec);
  }

 private:
  struct Answer {
    unsigned status = 200;
    std::string body;
    bool json = false;
    std::optional<std::pair<http::field, std::string>> extra;
    bool close = false;
  };

  // Waits for the first byte of the next request, then reads its head
  // within the header time limit.
  void wait_request(std::chrono::milliseconds wait) {
    if (!buffer_.empty()) {
      stream_.expires_after(server_->options.header_read);
      read_head();
      return;
    }
    stream_.expires_after(wait);
    stream_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->end();
      self->buffer_.append(self->chunk_.data(), n);
      self->stream_.expires_after(self->server_->options.header_read);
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
    if (foreign_) return respond({403, std::string(kForeignPeer), false, {}, true});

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
    read_body(expects_continue && buffer_.size() < head_length_ + body_length_);
  }

  void read_body(bool send_continue) {
    stream_.expires_after(server_->options.idle);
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
    auto response = std::make_shared<http::response<http::string_body>>();
    response->result(answer.status);
    response->version(11);
    response->set(http::field::content_type, answer.json ? "application/json" : "text/plain");
    response->set(http::field::content_length, std::to_string(answer.body.size()));
    response->set("Mcp-Session-Id", server_->session);
    if (answer.extra) response->set(answer.extra->first, answer.extra->second);
    response->body() = std::move(answer.body);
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
      self->wait_request(self->server_->options.idle);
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
  std::shared_ptr<http::response<http::string_body>> response_;
  bool keep_alive_ = true;
  bool close_after_ = false;
  const bool foreign_;
};

}  // namespace detail

void Server::State::accept() {
  acceptor.async_accept([self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
    if (self->stopped) return;
    if (ec) {
      // Any failure to accept ends serving, as a stop would.
      self->stop();
      return;
    }
    if (self->live >= kMaxConnections) {
      boost::system::error_code ignored;
      socket.close(ignored);  // no permit: closed unread and unanswered
    } else {
      const bool foreign = self->options.refuse_other_users && peer_is_other_user(socket).value_or(false);
      auto connection = std::make_shared<Connection>(self, std::move(socket), foreign);
      self->connections.insert(connection);
      connection->start();
    }
    self->accept();
  });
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
  acceptor.open(endpoint.protocol(), ec);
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
