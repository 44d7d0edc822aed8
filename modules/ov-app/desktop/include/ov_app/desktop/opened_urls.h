// The opened-URL queue: files and URLs that the desktop asks the running
// application to open, in batches, in the order they arrived. Any thread may
// send; one consumer takes them on the UI thread. Nothing is ever refused
// for space, and sending never blocks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov_app::desktop {

// URL texts as the desktop delivered them, or absolute paths.
using UrlBatch = std::vector<std::string>;

namespace detail {
struct UrlQueueState;
}

class UrlSender {
 public:
  UrlSender() = default;
  UrlSender(UrlSender&&) noexcept = default;
  UrlSender& operator=(UrlSender&& other) noexcept;
  UrlSender(const UrlSender&) = delete;
  UrlSender& operator=(const UrlSender&) = delete;
  // Closes the queue: the receiver sees the end once it took what is left.
  ~UrlSender();

  // False, and the batch dropped, when the receiver is gone.
  bool send(UrlBatch batch);

 private:
  friend std::pair<UrlSender, class UrlReceiver> opened_url_queue();
  explicit UrlSender(std::shared_ptr<detail::UrlQueueState> state) : state_(std::move(state)) {}
  void close();
  std::shared_ptr<detail::UrlQueueState> state_;
};

class UrlReceiver {
 public:
  UrlReceiver() = default;
  UrlReceiver(UrlReceiver&&) noexcept = default;
  UrlReceiver& operator=(UrlReceiver&& other) noexcept;
  UrlReceiver(const UrlReceiver&) = delete;
  UrlReceiver& operator=(const UrlReceiver&) = delete;
  // From now on, sends are dropped.
  ~UrlReceiver();

  // The oldest batch not yet taken.
  std::optional<UrlBatch> try_next();
  // The sender is gone and every batch was taken.
  bool ended() const;
  // `wake` runs, on the sending thread, after each send and after the
  // sender closes; it runs at once when something is already waiting.
  void on_wake(std::function<void()> wake);

 private:
  friend std::pair<UrlSender, UrlReceiver> opened_url_queue();
  explicit UrlReceiver(std::shared_ptr<detail::UrlQueueState> state) : state_(std::move(state)) {}
  void release();
  std::shared_ptr<detail::UrlQueueState> state_;
};

std::pair<UrlSender, UrlReceiver> opened_url_queue();

}  // namespace ov_app::desktop
