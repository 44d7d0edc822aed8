/*
 * Wraps xcb for the live sources: opening a connection, interning atoms, reading properties, and
 * listing monitors and windows. Each request is followed at once by a wait for its reply, so every
 * lookup costs a round trip to the server, except atoms already cached. Errors are not reported
 * one by one: a null reply, for instance from a window that has just closed, turns into an empty
 * result or a skipped entry. outputs() and onScreenWindows() are built from the smaller helpers
 * before them.
 */
#include "x11.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvelune::live::x11 {

void FreeDeleter::operator()(void* pointer) const { std::free(pointer); }

std::unique_ptr<Connection> Connection::open(const std::string& display, std::string* error) {
  const char* requested = display.empty() ? std::getenv("DISPLAY") : display.c_str();
  // Covers both an unset DISPLAY and one set to an empty string.
  if (requested == nullptr || *requested == '\0') {
    if (error != nullptr) *error = "No X display is set.";
    return nullptr;
  }
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(requested, &screenNumber);
  // xcb_connect returns an object even on failure, and that object still has to be given to
  // xcb_disconnect.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    if (error != nullptr) *error = std::string("Couldn't connect to the X display ") + requested + ".";
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Walks to the screen named by the display: ":0.1" gives screenNumber 1 and one step. rem counts
  // the screens left and reaches 0 when the number is too high.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    if (error != nullptr) *error = std::string("The X display ") + requested + " has no such screen.";
    return nullptr;
  }
  std::unique_ptr<Connection> x(new Connection());
  x->connection_ = connection;
  // Points into the connection's setup data, so it is valid only until the destructor disconnects.
  x->screen_ = screens.data;
  x->displayName_ = requested;
  return x;
}

Connection::~Connection() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

xcb_atom_t Connection::atom(std::string_view name) {
  // Held across the round trip as well, so two threads asking for the same new name do not both
  // intern it.
  std::lock_guard guard(mutex_);
  if (auto found = atoms_.find(name); found != atoms_.end()) return found->second;
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, name.size(), name.data()), nullptr));
  // A failed request gives XCB_NONE and is not cached, so the next call asks again. property() and
  // hasAtom() both accept XCB_NONE as matching nothing.
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  if (atom != XCB_NONE) atoms_.emplace(std::string(name), atom);
  return atom;
}

bool Connection::hasExtension(const char* name) {
  // Asks the server each time; the name must be null-terminated, as its length comes from strlen.
  Reply<xcb_query_extension_reply_t> reply(
      xcb_query_extension_reply(connection_, xcb_query_extension(connection_, std::strlen(name), name), nullptr));
  return reply && reply->present;
}

std::optional<Property> property(Connection& x, xcb_window_t window, xcb_atom_t name, std::uint32_t maxBytes) {
  if (name == XCB_NONE) return std::nullopt;
  // The protocol counts the length in 4-byte units, hence maxBytes / 4: the default of 1 << 20
  // bytes asks for 262144 units. A longer value is cut off there.
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x.get(), xcb_get_property(x.get(), 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, maxBytes / 4), nullptr));
  // For a missing property the server does reply, but with type XCB_NONE.
  if (!reply || reply->type == XCB_NONE) return std::nullopt;
  Property result;
  result.type = reply->type;
  result.format = reply->format;
  const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
  result.bytes.assign(data, data + xcb_get_property_value_length(reply.get()));
  return result;
}

// Reads any list of 32-bit values, atoms and window ids included. A missing property, another
// format and an empty list all give an empty vector.
std::vector<std::uint32_t> cardinals(Connection& x, xcb_window_t window, std::string_view name) {
  std::vector<std::uint32_t> values;
  auto found = property(x, window, x.atom(name));
  if (!found || found->format != 32) return values;
  // memcpy moves the values out of a byte vector without relying on its alignment.
  values.resize(found->bytes.size() / 4);
  std::memcpy(values.data(), found->bytes.data(), values.size() * 4);
  return values;
}

std::string latin1ToUtf8(std::span<const std::uint8_t> text) {
  std::string out;
  for (std::uint8_t c : text) {
    // Stops at the first null byte, which windowClass() uses to drop the terminator of the class
    // part.
    if (c == 0) break;
    if (c < 0x80) {
      out += char(c);
    } else {
      // Latin-1 codes equal Unicode code points, so two bytes suffice from 0x80 up: 0xE9 becomes
      // 0xC3 0xA9.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string windowTitle(Connection& x, xcb_window_t window) {
  // An empty _NET_WM_NAME falls through to WM_NAME instead of giving an empty title.
  if (auto name = property(x, window, x.atom("_NET_WM_NAME")); name && name->format == 8 && !name->bytes.empty()) {
    std::string text(name->bytes.begin(), name->bytes.end());
    // Cuts at an embedded null; without one, find gives npos and the whole text stays.
    return text.substr(0, text.find('\0'));
  }
  if (auto name = property(x, window, XCB_ATOM_WM_NAME); name && name->format == 8) {
    // Text marked as UTF-8 must not go through the Latin-1 conversion, which would encode its
    // bytes a second time.
    if (name->type == x.atom("UTF8_STRING")) {
      std::string text(name->bytes.begin(), name->bytes.end());
      return text.substr(0, text.find('\0'));
    }
    return latin1ToUtf8(name->bytes);
  }
  return {};
}

std::string windowClass(Connection& x, xcb_window_t window) {
  auto found = property(x, window, XCB_ATOM_WM_CLASS);
  if (!found || found->format != 8) return {};
  // "instance\0class\0"
  const auto& bytes = found->bytes;
  // For "xterm\0XTerm\0" this finds the null after "xterm", and the part behind it gives "XTerm".
  // Without any null there is no class part to return.
  auto instanceEnd = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
  if (instanceEnd == bytes.end()) return {};
  return latin1ToUtf8(std::span<const std::uint8_t>(&*instanceEnd + 1, std::size_t(bytes.end() - instanceEnd - 1)));
}

std::string edidMonitorName(std::span<const std::uint8_t> edid) {
  static constexpr std::uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  // The size check comes first, as the loop below reads up to byte 125 of the 128-byte base block.
  if (edid.size() < 128 || std::memcmp(edid.data(), kHeader, 8) != 0) return {};
  // Four 18-byte descriptors from byte 54; a display descriptor starts with
  // three zero bytes, its tag at byte 3 and text from byte 5.
  for (std::size_t offset = 54; offset + 18 <= 126; offset += 18) {
    const std::uint8_t* d = edid.data() + offset;
    if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xFC) continue;
    std::string name;
    // Takes at most 13 characters, bytes 5 to 17, ending early at a line feed. Unprintable bytes
    // become '?', and the padding spaces after a short name are removed.
    for (int i = 5; i < 18 && d[i] != 0x0A; ++i) name += char(d[i] >= 0x20 && d[i] < 0x7F ? d[i] : '?');
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  return {};
}

std::vector<Output> outputs(Connection& x) {
  std::vector<Output> result;
  xcb_connection_t* c = x.get();
  // This reply belongs to xcb's own cache and must not be freed, so it is a plain pointer and not
  // a Reply.
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  Reply<xcb_randr_query_version_reply_t> version;
  if (randr != nullptr && randr->present) {
    version.reset(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  }
  // The current-resources and primary-output requests used below came with RandR 1.3, so 1.2 takes
  // the whole-screen path too.
  if (!version || (version->major_version == 1 && version->minor_version < 3)) {
    Output whole;
    whole.id = x.root();
    whole.width = x.screen()->width_in_pixels;
    whole.height = x.screen()->height_in_pixels;
    whole.primary = true;
    result.push_back(whole);
    return result;
  }
  Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, x.root()), nullptr));
  // A failed request yields no outputs at all, not the whole-screen entry.
  if (!resources) return result;
  Reply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, x.root()), nullptr));
  const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
  const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
  const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(resources.get());
  const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
  const xcb_atom_t edidAtom = x.atom("EDID");
  for (int i = 0; i < outputCount; ++i) {
    Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, ids[i], resources->config_timestamp), nullptr));
    // Skips outputs with no monitor or that are switched off, since without a CRTC they show no
    // part of the root window.
    if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE) continue;
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(
        xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, info->crtc, resources->config_timestamp), nullptr));
    if (!crtc || crtc->mode == XCB_NONE || crtc->width == 0 || crtc->height == 0) continue;
    Output output;
    output.id = ids[i];
    output.connector.assign(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                            std::size_t(xcb_randr_get_output_info_name_length(info.get())));
    output.x = crtc->x;
    output.y = crtc->y;
    output.width = crtc->width;
    output.height = crtc->height;
    // Without a primary reply no output is marked here, and the end of the function picks the
    // first.
    output.primary = primary && primary->output == ids[i];
    for (int m = 0; m < modeCount; ++m) {
      if (modes[m].id != crtc->mode) continue;
      if (modes[m].htotal != 0 && modes[m].vtotal != 0) {
        // The dot clock over the pixels in a full frame, blanking included: 148500000 / (2200 ×
        // 1125) is 60 Hz. The doubles keep fractional rates such as 59.94.
        output.refreshRate = double(modes[m].dot_clock) / (double(modes[m].htotal) * double(modes[m].vtotal));
      }
    }
    if (edidAtom != XCB_NONE) {
      // 64 units of 4 bytes ask for 256 bytes, which holds the 128-byte base block that
      // edidMonitorName() reads.
      Reply<xcb_randr_get_output_property_reply_t> edid(xcb_randr_get_output_property_reply(
          c, xcb_randr_get_output_property(c, ids[i], edidAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64, 0, 0), nullptr));
      if (edid && edid->format == 8) {
        output.monitorName = edidMonitorName(std::span<const std::uint8_t>(
            xcb_randr_get_output_property_data(edid.get()),
            std::size_t(xcb_randr_get_output_property_data_length(edid.get()))));
      }
    }
    result.push_back(std::move(output));
  }
  // Makes sure a non-empty list has a primary output even when the server names none or names one
  // skipped above.
  if (!result.empty() && std::none_of(result.begin(), result.end(), [](const Output& o) { return o.primary; })) {
    result.front().primary = true;
  }
  return result;
}

namespace {

bool hasAtom(const std::vector<std::uint32_t>& atoms, xcb_atom_t atom) {
  // Rejecting XCB_NONE keeps an atom that could not be interned from matching a zero in the list.
  return atom != XCB_NONE && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

}  // namespace

bool windowViewable(Connection& x, xcb_window_t window) {
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<TopWindow> onScreenWindows(Connection& x) {
  xcb_connection_t* c = x.get();
  // The stacking list runs from bottom to top, as does the tree query below, so the reversal puts
  // the top window first. _NET_CLIENT_LIST is in mapping order instead, so reversing it gives the
  // newest window first.
  std::vector<std::uint32_t> candidates = cardinals(x, x.root(), "_NET_CLIENT_LIST_STACKING");
  if (candidates.empty()) candidates = cardinals(x, x.root(), "_NET_CLIENT_LIST");
  const bool managed = !candidates.empty();
  if (!managed) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      candidates.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
  }
  // Front-most first, as window lists are read.
  std::reverse(candidates.begin(), candidates.end());

  const xcb_atom_t desktop = x.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
  const xcb_atom_t normal = x.atom("_NET_WM_WINDOW_TYPE_NORMAL");
  const xcb_atom_t dialog = x.atom("_NET_WM_WINDOW_TYPE_DIALOG");
  const xcb_atom_t hidden = x.atom("_NET_WM_STATE_HIDDEN");
  std::vector<TopWindow> windows;
  for (xcb_window_t window : candidates) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // A window can close between the listing and this request, which leaves a null reply.
    // Input-only windows have no pixels to show.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
      continue;
    }
    const std::vector<std::uint32_t> types = cardinals(x, window, "_NET_WM_WINDOW_TYPE");
    // Desktop windows are left out entirely, while docks and other panels stay in the list and are
    // only marked through normalLayer.
    if (hasAtom(types, desktop)) continue;
    if (hasAtom(cardinals(x, window, "_NET_WM_STATE"), hidden)) continue;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) continue;
    TopWindow top;
    top.window = window;
    top.width = geometry->width;
    top.height = geometry->height;
    // Override-redirect windows are menus, tooltips and other transient
    // surfaces; typed windows other than normal and dialog are panels.
    top.normalLayer = !attributes->override_redirect &&
                      (types.empty() || hasAtom(types, normal) || hasAtom(types, dialog));
    if (auto pid = cardinals(x, window, "_NET_WM_PID"); !pid.empty()) top.pid = pid.front();
    top.title = windowTitle(x, window);
    top.application = windowClass(x, window);
    windows.push_back(std::move(top));
  }
  return windows;
}

}  // namespace orvelune::live::x11
