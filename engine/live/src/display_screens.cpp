/*
 * Lists the screens of an X display and tells a callback when their layout changes. If RandR is
 * present, construction subscribes to its events and starts a thread that polls the connection
 * together with an eventfd. A layout event makes that thread post a task to the main queue, which
 * runs whatever callback is set by then. Destruction writes the eventfd and joins the thread
 * before the connection is released.
 */
#include "orvelune/live/display_screens.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <mutex>
#include <thread>

#include "x11.h"

namespace orvelune::live {
namespace {

class XScreenList final : public OVLScreenList {
 public:
  XScreenList(std::unique_ptr<x11::Connection> x, std::shared_ptr<exec::Queue> mainQueue)
      : x_(std::move(x)), mainQueue_(std::move(mainQueue)), callback_(std::make_shared<Callback>()) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x_->get(), &xcb_randr_id);
    if (randr != nullptr && randr->present) {
      randrEvents_ = randr->first_event;
      xcb_randr_select_input(x_->get(), x_->root(),
                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
      xcb_flush(x_->get());
      thread_ = std::thread([this] { watch(); });
    }
  }

  ~XScreenList() override {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
      thread_.join();
    }
    if (wake_ >= 0) close(wake_);
  }

  std::vector<OVLScreenInfo> screens() override {
    std::vector<OVLScreenInfo> screens;
    for (const x11::Output& output : x11::outputs(*x_)) {
      screens.push_back({output.id, output.monitorName.empty() ? output.connector : output.monitorName, output.x,
                         output.y, output.width, output.height, 1, output.primary});
    }
    return screens;
  }

  std::string xDisplay() const override { return x_->displayName(); }

  void setOnChange(std::function<void()> callback) override {
    std::lock_guard guard(callback_->mutex);
    callback_->function = std::move(callback);
  }

 private:
  // Kept apart from the list so that a posted task can hold it weakly: a task that runs after the
  // list is gone finds nothing to lock and returns.
  struct Callback {
    std::mutex mutex;
    std::function<void()> function;
  };

  void watch() {
    for (;;) {
      pollfd fds[2] = {{xcb_get_file_descriptor(x_->get()), POLLIN, 0}, {wake_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0 || x_->failed()) return;
      bool changed = false;
      // Draining the whole queue before posting turns a burst, such as one screen change plus
      // several output changes, into one callback.
      while (xcb_generic_event_t* event = xcb_poll_for_event(x_->get())) {
        // The top bit marks events sent by another client; masking it leaves the plain event code.
        const std::uint8_t type = event->response_type & 0x7F;
        changed |= type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvents_ + XCB_RANDR_NOTIFY;
        free(event);
      }
      if (!changed) continue;
      mainQueue_->async([weak = std::weak_ptr<Callback>(callback_)] {
        auto callback = weak.lock();
        if (callback == nullptr) return;
        std::function<void()> function;
        {
          // The function is copied under the lock and called after it, so a callback may itself
          // call setOnChange without deadlock.
          std::lock_guard guard(callback->mutex);
          function = callback->function;
        }
        if (function) function();
      });
    }
  }

  std::unique_ptr<x11::Connection> x_;
  std::shared_ptr<exec::Queue> mainQueue_;
  std::shared_ptr<Callback> callback_;
  std::uint8_t randrEvents_ = 0;
  int wake_ = -1;
  std::thread thread_;
};

}  // namespace

std::shared_ptr<OVLScreenList> makeXScreenList(const std::string& xDisplay, std::shared_ptr<exec::Queue> mainQueue) {
  auto x = x11::Connection::open(xDisplay);
  if (x == nullptr) return nullptr;
  return std::make_shared<XScreenList>(std::move(x), mainQueue != nullptr ? std::move(mainQueue) : exec::mainQueue());
}

}  // namespace orvelune::live
