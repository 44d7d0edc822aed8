// What crosses from the agent server to the UI thread: one request per tool
// call or client notice, over an unbounded queue in arrival order, and the
// one-shot reply of a tool call.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "ov_mcp/json.h"
#include "ov_mcp/outcome.h"
#include "ov_mcp/tool.h"

namespace ov_mcp {

// The sending end of a tool call's answer. The answer (or, when the reply is
// dropped unanswered, none) goes to the waiting side exactly once, on
// whatever thread sends or drops it.
class Reply {
 public:
  using Deliver = std::function<void(std::optional<Outcome>)>;

  Reply() = default;
  explicit Reply(Deliver deliver) : deliver_(std::make_unique<Deliver>(std::move(deliver))) {}
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&& other) noexcept {
    if (this != &other) {
      drop();
      deliver_ = std::move(other.deliver_);
    }
    return *this;
  }
  ~Reply() { drop(); }

  // Later calls do nothing.
  void send(Outcome outcome) {
    if (auto deliver = std::exchange(deliver_, nullptr)) (*deliver)(std::move(outcome));
  }
  bool open() const { return deliver_ != nullptr; }

 private:
  void drop() {
    if (auto deliver = std::exchange(deliver_, nullptr)) (*deliver)(std::nullopt);
  }
  std::unique_ptr<Deliver> deliver_;
};

struct ToolRequest {
  Tool tool = Tool::get_status;
  Json arguments = Json::object();
  Reply reply;
};

// An agent said who it is; nothing is answered.
struct ClientRequest {
  std::optional<std::string> name;
};

using Request = std::variant<ToolRequest, ClientRequest>;

namespace detail {
struct RequestQueueState;
}

// The server's end; copies share the queue.
class RequestSender {
 public:
  RequestSender() = default;
  // False, with the request released, once the receiving end is gone.
  bool send(Request request) const;

 private:
  friend std::pair<RequestSender, class RequestReceiver> request_queue();
  explicit RequestSender(std::shared_ptr<detail::RequestQueueState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::RequestQueueState> state_;
};

// The UI side's end. Dropping it releases the requests still queued, so
// their replies close unanswered.
class RequestReceiver {
 public:
  RequestReceiver() = default;
  RequestReceiver(RequestReceiver&&) noexcept = default;
  RequestReceiver& operator=(RequestReceiver&& other) noexcept;
  ~RequestReceiver();

  std::optional<Request> try_receive();
  // Called on the sender's thread after every request that is queued; set it
  // before the sender is used.
  void on_arrival(std::function<void()> notify);

 private:
  friend std::pair<RequestSender, RequestReceiver> request_queue();
  explicit RequestReceiver(std::shared_ptr<detail::RequestQueueState> state) : state_(std::move(state)) {}
  void close();
  std::shared_ptr<detail::RequestQueueState> state_;
};

std::pair<RequestSender, RequestReceiver> request_queue();

}  // namespace ov_mcp
