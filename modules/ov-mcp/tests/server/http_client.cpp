/*
 * Opens a loopback TCP connection, sends raw bytes and cuts the incoming stream into HTTP answers.
 * Received bytes gather in pending_; read() takes one answer off its front and leaves the rest for
 * the next call, so several exchanges can share a connection. A failed connect leaves the
 * descriptor at -1, which the other calls treat as a closed connection instead of reporting an
 * error. The free functions build request texts and run a single exchange.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

namespace ov_mcp::testing {
namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::optional<std::string> HttpResponse::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (lower(key) == lower(name)) return value;
  return std::nullopt;
}

std::vector<std::string> HttpResponse::header_names() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

HttpConnection::HttpConnection(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) close();
}

HttpConnection::~HttpConnection() { close(); }

void HttpConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting the descriptor lets close() run again from the destructor without closing a number
  // the system may have reused.
  fd_ = -1;
}

void HttpConnection::send(const std::string& bytes) const {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // MSG_NOSIGNAL matters because tests write to connections the server has already closed; a
    // SIGPIPE would end the whole test process. send() may also take just part of the bytes, hence
    // the loop.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

std::optional<HttpResponse> HttpConnection::read(std::chrono::milliseconds timeout) {
  // One deadline covers head and body together, so an answer arriving in small pieces cannot
  // stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto fill = [&]() {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (fd_ < 0 || left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    pending_.append(chunk, static_cast<std::size_t>(n));
    return true;
  };
  std::size_t blank;
  while ((blank = pending_.find("\r\n\r\n")) == std::string::npos)
    if (!fill()) return std::nullopt;
  HttpResponse response;
  const std::string head = pending_.substr(0, blank);
  std::size_t line_end = head.find("\r\n");
  const std::string status_line = head.substr(0, line_end);
  const auto space = status_line.find(' ');
  // Parsing starts after the first space and stops at the first non-digit: "HTTP/1.1 204 No
  // Content" gives 204.
  std::from_chars(status_line.data() + space + 1, status_line.data() + status_line.size(), response.status);
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const auto colon = line.find(':');
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    response.headers.emplace_back(line.substr(0, colon), value);
  }
  // An answer without Content-Length, such as an interim 100, counts as having an empty body.
  std::size_t length = 0;
  if (auto declared = response.header("Content-Length")) length = std::stoul(*declared);
  const std::size_t body_start = blank + 4;
  while (pending_.size() < body_start + length)
    if (!fill()) return std::nullopt;
  response.body = pending_.substr(body_start, length);
  // pending_ is cut only once the answer is complete, so after a timeout the bytes received so far
  // are still there for another call.
  pending_.erase(0, body_start + length);
  return response;
}

bool HttpConnection::closed_by_peer(std::chrono::milliseconds timeout) const {
  if (fd_ < 0) return true;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char byte;
  // MSG_PEEK leaves a waiting byte in place for read(). Both an orderly close (0) and a reset (-1)
  // count as closed.
  return ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
}

std::string post(std::uint16_t port, const std::string& body, const std::string& extra_headers,
                 const std::string& target) {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extra_headers + "\r\n" + body;
}

std::optional<HttpResponse> round_trip(std::uint16_t port, const std::string& request,
                                       std::chrono::milliseconds timeout) {
  HttpConnection connection(port);
  connection.send(request);
  return connection.read(timeout);
}

// The id and params are inserted as raw JSON, so a string id has to bring its own quotes.
std::string rpc(const std::string& id, const std::string& method, const std::string& params) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":")" + method + R"(","params":)" + params + "}";
}

}  // namespace ov_mcp::testing
