// A plain socket client for the server tests: it sends exactly the bytes a
// test writes and reads one answer as it came.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov_mcp::testing {

struct HttpResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;

  // The first value of the header, name compared ignoring case.
  std::optional<std::string> header(const std::string& name) const;
  std::vector<std::string> header_names() const;
};

class HttpConnection {
 public:
  explicit HttpConnection(std::uint16_t port);
  ~HttpConnection();
  HttpConnection(HttpConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  void send(const std::string& bytes) const;
  // One answer; none when the server closed the connection (or nothing came
  // in time).
  std::optional<HttpResponse> read(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Whether the server closed the connection within the time, with nothing sent.
  bool closed_by_peer(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  void close();

 private:
  int fd_ = -1;
  std::string pending_;
};

// A POST of `body` to `target` with the extra header lines (each ending
// "\r\n"), with Host 127.0.0.1:port and a Content-Length.
std::string post(std::uint16_t port, const std::string& body, const std::string& extra_headers = "",
                 const std::string& target = "/mcp");

// One request on a fresh connection, its answer read within `timeout`.
std::optional<HttpResponse> round_trip(std::uint16_t port, const std::string& request,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A JSON-RPC body.
std::string rpc(const std::string& id, const std::string& method, const std::string& params = "{}");

}  // namespace ov_mcp::testing
