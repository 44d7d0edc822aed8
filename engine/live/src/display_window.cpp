/*
 * Shows BGRA pictures, with an optional label on top, in an undecorated fullscreen X window. The
 * latest picture and label are kept, so that present, setLabel and expose events can all redraw
 * through drawLocked. With MIT-SHM a picture goes to the server in one of a few shared segments,
 * and a watcher thread frees the segment and runs its callback when the completion event arrives;
 * without it, plain image requests are sent. That thread also handles key presses and keyboard
 * remapping. One mutex guards the picture, label, segments and key settings, and presented
 * callbacks run after it is released.
 */
#include "orvelune/live/display_window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "identify_label.h"
#include "x11.h"

namespace orvelune::live {
namespace {

constexpr char kTitle[] = "Orvelune Display Out";
constexpr std::uint32_t kEscapeKeysym = 0xFF1B;
// At most this many pictures can be with the server at once; a further draw finds no idle segment.
constexpr int kSegments = 3;

}  // namespace

struct OVLDisplayWindow::Impl {
  // One buffer shared with the server. It is busy from the put request until the matching
  // completion event, and must not be written in between because the server may still be reading
  // it.
  struct Segment {
    xcb_shm_seg_t id = 0;
    std::uint8_t* memory = nullptr;
    std::size_t bytes = 0;
    bool busy = false;
    std::function<void()> presented;
  };

  // The watcher holds a raw pointer to this object, so it has to be joined before anything it uses
  // is released. Requests go out only on a working connection, while the local mappings are
  // removed either way.
  ~Impl() {
    if (thread.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto written = write(wake, &one, sizeof one);
      thread.join();
    }
    if (wake >= 0) close(wake);
    if (x != nullptr && !x->failed()) {
      for (Segment& segment : segments) {
        if (segment.id != 0) xcb_shm_detach(x->get(), segment.id);
      }
      xcb_destroy_window(x->get(), window);
      xcb_flush(x->get());
    }
    for (Segment& segment : segments) {
      if (segment.memory != nullptr) munmap(segment.memory, segment.bytes);
    }
  }

  // Finds every keycode that yields Escape in any column of the keyboard mapping. The table is
  // flat: with 7 keysyms per keycode and a lowest keycode of 8, keycode 9 occupies entries 7 to
  // 13. The mutex is taken just to store the result, so the caller must not hold it.
  void loadEscapeKeycodes() {
    const xcb_setup_t* setup = xcb_get_setup(x->get());
    const int count = setup->max_keycode - setup->min_keycode + 1;
    x11::Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        x->get(), xcb_get_keyboard_mapping(x->get(), setup->min_keycode, std::uint8_t(count)), nullptr));
    // Without a reply the previous keycodes stay in use.
    if (!mapping) return;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    std::vector<xcb_keycode_t> found;
    for (int k = 0; k < count; ++k) {
      for (int column = 0; column < perKeycode; ++column) {
        if (keysyms[k * perKeycode + column] == kEscapeKeysym) found.push_back(xcb_keycode_t(setup->min_keycode + k));
      }
    }
    std::lock_guard guard(mutex);
    escapeKeycodes = std::move(found);
  }

  // Returns once the server has carried out what was sent, so that others
  // see the window where it was just put.
  void sync() {
    // X handles a connection's requests in order, so a reply to this harmless query proves that
    // the earlier ones were processed. The reply itself is of no interest and is freed.
    free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
  }

  // Makes the segment hold at least the given size, reusing it when it is already large enough.
  // drawLocked passes idle segments only, so replacing the memory does not disturb a picture in
  // flight.
  bool prepare(Segment& segment, std::size_t bytes) {
    if (segment.bytes >= bytes) return true;
    if (segment.id != 0) xcb_shm_detach(x->get(), segment.id);
    if (segment.memory != nullptr) munmap(segment.memory, segment.bytes);
    // Cleared before the new allocation, so a failure below leaves an empty segment that a later
    // call can fill again.
    segment = {};
    const int fd = memfd_create("orvelune-display", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* mapped =
        ftruncate(fd, off_t(bytes)) == 0 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (mapped == MAP_FAILED) {
      // On this path the descriptor has not been given to xcb, so it must be closed here.
      close(fd);
      return false;
    }
    segment.id = xcb_generate_id(x->get());
    xcb_shm_attach_fd(x->get(), segment.id, fd, 0);  // xcb closes the descriptor once sent
    segment.memory = static_cast<std::uint8_t*>(mapped);
    segment.bytes = bytes;
    return true;
  }

  // Puts the last picture with the label into the window. A callback that
  // could not be handed to the server is returned to run at once.
  std::function<void()> drawLocked(std::function<void()> presented) {
    // Must be called with the mutex held. A non-null result is for the caller to run after
    // unlocking; null means there is nothing to run now.
    if (last.empty() || x->failed()) return presented;
    const std::size_t rowBytes = std::size_t(lastWidth) * 4;
    const std::size_t bytes = rowBytes * lastHeight;
    if (useShm) {
      auto idle = std::find_if(segments.begin(), segments.end(), [](const Segment& s) { return !s.busy; });
      // If all segments are busy nothing is sent, but the picture stays in last for a later draw.
      if (idle == segments.end() || !prepare(*idle, bytes)) return presented;
      std::memcpy(idle->memory, last.data(), bytes);
      if (!identify.empty()) identify.drawCentred(idle->memory, rowBytes, lastWidth, lastHeight);
      // The 1 before the segment id requests a completion event, which is what lets watch mark the
      // segment idle again.
      xcb_shm_put_image(x->get(), window, gc, std::uint16_t(lastWidth), std::uint16_t(lastHeight), 0, 0,
                        std::uint16_t(lastWidth), std::uint16_t(lastHeight), 0, 0, depth, XCB_IMAGE_FORMAT_Z_PIXMAP,
                        1, idle->id, 0);
      idle->busy = true;
      idle->presented = std::move(presented);
      xcb_flush(x->get());
      return nullptr;
    }
    // Without shared memory: plain image requests in strips that fit.
    std::vector<std::uint8_t> picture(last);
    // The label goes onto a copy, so last stays unlabelled and a later setLabel can change or
    // remove the text.
    if (!identify.empty()) identify.drawCentred(picture.data(), rowBytes, lastWidth, lastHeight);
    // The maximum request length counts 4-byte units, and 64 bytes are left for the request's own
    // header. With 65535 units that gives 262076 bytes; a 1920-pixel row takes 7680, so a strip
    // holds 34 rows and 1080 rows need 32 strips.
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(x->get())) * 4 - 64;
    const int rowsPerStrip = std::max(1, int(maxBytes / rowBytes));
    for (int top = 0; top < lastHeight; top += rowsPerStrip) {
      // The last strip may be shorter than the others.
      const int rows = std::min(rowsPerStrip, lastHeight - top);
      xcb_put_image(x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, std::uint16_t(lastWidth), std::uint16_t(rows), 0,
                    std::int16_t(top), 0, depth, std::uint32_t(rowBytes * rows), picture.data() + rowBytes * top);
    }
    xcb_flush(x->get());
    return presented;
  }

  void watch() {
    // Extension event codes are assigned by the server at run time, so the code is an offset from
    // the base that create stored.
    const std::uint8_t completion = shmEvents + XCB_SHM_COMPLETION;
    for (;;) {
      pollfd fds[2] = {{xcb_get_file_descriptor(x->get()), POLLIN, 0}, {wake, POLLIN, 0}};
      // A failed poll, for example one interrupted by a signal, is simply tried again.
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0 || x->failed()) return;
      while (xcb_generic_event_t* event = xcb_poll_for_event(x->get())) {
        // Synthetic events (a key sent by another client) count as well.
        const std::uint8_t type = event->response_type & 0x7F;
        // Collected under the mutex but run after it is released: a presented callback may call
        // present, which takes the same non-recursive mutex.
        std::function<void()> run;
        if (type == XCB_KEY_PRESS) {
          const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
          std::lock_guard guard(mutex);
          const bool escape =
              std::find(escapeKeycodes.begin(), escapeKeycodes.end(), key->detail) != escapeKeycodes.end();
          if (escape && takesKeys && onEscape) {
            // The queued task has its own copy of the callback, so it runs without the mutex and
            // is unaffected by a later setOnEscape.
            mainQueue->async([callback = onEscape] { callback(); });
          }
        } else if (type == XCB_EXPOSE) {
          // The count tells how many expose events still follow in the series, so the window is
          // redrawn once, at the last one.
          if (reinterpret_cast<const xcb_expose_event_t*>(event)->count == 0) {
            std::lock_guard guard(mutex);
            run = drawLocked(nullptr);
          }
        } else if (type == XCB_MAPPING_NOTIFY) {
          // Freed here because the continue skips the common free below. No lock is held at this
          // point, as loadEscapeKeycodes takes it itself.
          free(event);
          loadEscapeKeycodes();
          continue;
        } else if (useShm && type == completion) {
          const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
          std::lock_guard guard(mutex);
          for (Segment& segment : segments) {
            if (segment.id == done->shmseg && segment.busy) {
              segment.busy = false;
              run = std::move(segment.presented);
              // A moved-from std::function has an unspecified value, so it is emptied explicitly.
              segment.presented = nullptr;
            }
          }
        }
        free(event);
        if (run) run();
      }
    }
  }

  // The members from here to wake are set by create before the watcher starts and are not changed
  // afterwards, which is why both threads read them without the mutex.
  std::unique_ptr<x11::Connection> x;
  std::shared_ptr<exec::Queue> mainQueue;
  xcb_window_t window = XCB_NONE;
  xcb_gcontext_t gc = XCB_NONE;
  std::uint8_t depth = 24;
  bool useShm = false;
  std::uint8_t shmEvents = 0;
  int wake = -1;
  std::thread thread;

  std::mutex mutex;  // everything below
  std::vector<xcb_keycode_t> escapeKeycodes;
  bool takesKeys = false;
  bool visible = false;
  std::function<void()> onEscape;
  std::array<Segment, kSegments> segments;
  std::vector<std::uint8_t> last;  // the last picture, without the label
  int lastWidth = 0;
  int lastHeight = 0;
  std::optional<std::string> labelText;
  OVLIdentifyLabel identify;
};

// Builds the window unmapped; show makes it appear. If the display can't be opened or its pixel
// layout doesn't fit, the result is null and the reason goes to error when that is given.
std::unique_ptr<OVLDisplayWindow> OVLDisplayWindow::create(const std::string& xDisplay,
                                                           std::shared_ptr<exec::Queue> mainQueue,
                                                           std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<OVLDisplayWindow> {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  std::string why;
  auto x = x11::Connection::open(xDisplay, &why);
  if (x == nullptr) return fail(why);
  const xcb_setup_t* setup = xcb_get_setup(x->get());
  bool thirtyTwoBits = false;
  // Pictures are sent as four bytes per pixel, blue first, without conversion. That fits only a
  // root depth stored in 32 bits with the least significant byte first; a display packing depth 24
  // into 24 bits is refused.
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth == x->screen()->root_depth) thirtyTwoBits = formats.data->bits_per_pixel == 32;
  }
  if (!thirtyTwoBits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    return fail("The X display's pixel layout can't be shown.");
  }

  auto impl = std::make_shared<Impl>();
  impl->mainQueue = mainQueue != nullptr ? std::move(mainQueue) : exec::mainQueue();
  impl->depth = x->screen()->root_depth;
  if (x->hasExtension("MIT-SHM")) {
    x11::Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(x->get(), xcb_shm_query_version(x->get()), nullptr));
    // Passing a file descriptor to the server, as prepare does, came with MIT-SHM 1.2; with an
    // older one the plain image path is used.
    impl->useShm = version && (version->major_version > 1 || version->minor_version >= 2);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x->get(), &xcb_shm_id);
    impl->shmEvents = shm != nullptr ? shm->first_event : 0;
  }
  xcb_connection_t* c = x->get();

  // An invisible pointer over the whole window.
  const xcb_pixmap_t empty = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, empty, x->root(), 1, 1);
  const xcb_cursor_t blank = xcb_generate_id(c);
  xcb_create_cursor(c, blank, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(c, empty);

  impl->window = xcb_generate_id(c);
  // The values must follow the order of the mask bits, lowest first: background, border, event
  // mask, cursor.
  const std::uint32_t values[] = {x->screen()->black_pixel, 0,
                                  XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                                  blank};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, impl->window, x->root(), 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    x->screen()->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                    values);
  // The server keeps the cursor for as long as the window uses it, so our name for it can go.
  xcb_free_cursor(c, blank);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof kTitle - 1, kTitle);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl->window, x->atom("_NET_WM_NAME"), x->atom("UTF8_STRING"), 8,
                      sizeof kTitle - 1, kTitle);
  // WM_CLASS holds two strings, each with its own terminating null. The full sizeof, 18 bytes,
  // therefore includes the last null, unlike the titles above.
  static constexpr char kClass[] = "orvelune\0Orvelune";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl->window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass,
                      kClass);
  // Our own pid keeps the window out of the capture lists.
  const std::uint32_t pid = std::uint32_t(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl->window, x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  // No decorations (Motif hints: flags = decorations, decorations = none).
  const std::uint32_t motif[5] = {2, 0, 0, 0, 0};
  const xcb_atom_t motifAtom = x->atom("_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl->window, motifAtom, motifAtom, 32, 5, motif);
  // A window manager reads this property when the window is mapped, so it is written before any
  // show.
  const xcb_atom_t states[] = {x->atom("_NET_WM_STATE_FULLSCREEN"), x->atom("_NET_WM_STATE_ABOVE"),
                               x->atom("_NET_WM_STATE_SKIP_TASKBAR"), x->atom("_NET_WM_STATE_SKIP_PAGER")};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl->window, x->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 4, states);
  const std::uint32_t bypass = 1;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl->window, x->atom("_NET_WM_BYPASS_COMPOSITOR"), XCB_ATOM_CARDINAL,
                      32, 1, &bypass);
  impl->gc = xcb_generate_id(c);
  xcb_create_gc(c, impl->gc, impl->window, 0, nullptr);
  xcb_flush(c);
  impl->x = std::move(x);
  // Needs impl->x, and runs before the thread exists, so the first key press already finds the
  // keycodes.
  impl->loadEscapeKeycodes();
  impl->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The thread gets a raw pointer on purpose: a shared one would keep Impl alive from its own
  // thread, and the destructor that stops the thread would not run.
  impl->thread = std::thread([raw = impl.get()] { raw->watch(); });
  return std::unique_ptr<OVLDisplayWindow>(new OVLDisplayWindow(std::move(impl)));
}

OVLDisplayWindow::~OVLDisplayWindow() = default;

std::uint32_t OVLDisplayWindow::windowID() const { return impl_->window; }

// Affects Escape handling at once, but the hint to the window manager is written by show, so call
// this before showing.
void OVLDisplayWindow::setTakesKeys(bool takesKeys) {
  std::lock_guard guard(impl_->mutex);
  impl_->takesKeys = takesKeys;
}

bool OVLDisplayWindow::takesKeys() const {
  std::lock_guard guard(impl_->mutex);
  return impl_->takesKeys;
}

void OVLDisplayWindow::setOnEscape(std::function<void()> callback) {
  std::lock_guard guard(impl_->mutex);
  impl_->onEscape = std::move(callback);
}

void OVLDisplayWindow::setFrame(int x, int y, int width, int height) {
  // X refuses a width or height of zero, hence the minimum of 1. Negative positions survive the
  // cast: -1920 becomes 0xFFFFF880, whose low 16 bits the server reads as -1920 again.
  const std::uint32_t values[] = {std::uint32_t(x), std::uint32_t(y), std::uint32_t(std::max(width, 1)),
                                  std::uint32_t(std::max(height, 1))};
  xcb_configure_window(impl_->x->get(), impl_->window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(impl_->x->get());
}

// Maps and raises the window, then waits for the server. The input hint is written before mapping,
// so the window manager finds it when it takes up the window.
void OVLDisplayWindow::show(bool activate) {
  xcb_connection_t* c = impl_->x->get();
  bool takesKeys;
  {
    std::lock_guard guard(impl_->mutex);
    takesKeys = impl_->takesKeys;
    impl_->visible = true;
  }
  // WM_HINTS: the input hint tells the window manager whether to give us keys.
  const std::uint32_t hints[9] = {1, takesKeys ? 1u : 0u, 0, 0, 0, 0, 0, 0, 0};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, impl_->window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
  xcb_map_window(c, impl_->window);
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, impl_->window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  if (activate) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = impl_->window;
    message.type = impl_->x->atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;  // from an application
    // Sent to the root window with these masks because that is where a window manager listens for
    // such requests.
    xcb_send_event(c, 0, impl_->x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Without a window manager nobody else would give us the focus.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, impl_->window, XCB_CURRENT_TIME);
  }
  // The wait for the server is made without the mutex, so the watcher can go on meanwhile.
  impl_->sync();
}

void OVLDisplayWindow::hide() {
  {
    std::lock_guard guard(impl_->mutex);
    impl_->visible = false;
  }
  xcb_unmap_window(impl_->x->get(), impl_->window);
  impl_->sync();
}

// Reports the last show or hide request, not what the server or window manager made of it.
bool OVLDisplayWindow::visible() const {
  std::lock_guard guard(impl_->mutex);
  return impl_->visible;
}

// Copies the picture, so the caller's buffer is free again on return. The callback runs on the
// watcher thread when a shared segment completes, or on the calling thread before present returns
// if the picture was not handed over that way.
void OVLDisplayWindow::present(const std::uint8_t* bgra, std::size_t bytesPerRow, int width, int height,
                               std::function<void()> presented) {
  std::function<void()> run;
  {
    std::lock_guard guard(impl_->mutex);
    const std::size_t rowBytes = std::size_t(std::max(width, 0)) * 4;
    impl_->last.resize(rowBytes * std::size_t(std::max(height, 0)));
    // Rows are packed tightly, dropping any padding: at width 1918 a source stride of 7680 bytes
    // shrinks to 7672.
    for (int y = 0; y < height; ++y) std::memcpy(impl_->last.data() + rowBytes * y, bgra + bytesPerRow * y, rowBytes);
    impl_->lastWidth = width;
    impl_->lastHeight = height;
    run = impl_->drawLocked(std::move(presented));
  }
  if (run) run();
}

void OVLDisplayWindow::setLabel(std::optional<std::string> text) {
  // Rendered before the lock is taken, so drawing text does not hold up the watcher. No text gives
  // an empty label, and the redraw then shows the bare picture.
  OVLIdentifyLabel identify = text ? OVLIdentifyLabel::render(*text) : OVLIdentifyLabel();
  std::function<void()> run;
  {
    std::lock_guard guard(impl_->mutex);
    impl_->labelText = std::move(text);
    impl_->identify = std::move(identify);
    run = impl_->drawLocked(nullptr);
  }
  if (run) run();
}

const std::optional<std::string>& OVLDisplayWindow::label() const { return impl_->labelText; }

}  // namespace orvelune::live
