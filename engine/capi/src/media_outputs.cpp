// The live outputs across the interface: what this build and computer offer,
// the screens, the state of every output, and switching them.
#include "media_outputs.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <limits.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "boundary.h"
#include "media_facade.h"
#include "media_json.h"
#include "orvelune/camera_install/system_camera_backend.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::capi {

namespace {

// Position is the fit number: 0 gives "Fit", 1 "Fill", 2 "Stretch". The names go into the state
// document as they stand, so reordering them changes what a host reads.
constexpr std::array<const char*, 3> kFitNames = {"Fit", "Fill", "Stretch"};

// The parameter is signed and wide so that a negative number is caught before the cast to an
// index: -1 and 3 both come out as "Fit".
const char* fitName(std::int64_t fit) {
  return fit >= 0 && fit < std::int64_t(kFitNames.size()) ? kFitNames[std::size_t(fit)] : kFitNames[0];
}

// The set is spelt out rather than taken from std::isspace, which depends on the locale and is
// undefined for negative char values.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Evaluated anew each time: the camera process may be installed meanwhile.
bool cameraExtensionPresent() { return camera_install::findHelper(camera_install::helperCandidates()).has_value(); }

// A text of the record: NULL only with length 0, no NUL byte, UTF-8.
std::optional<std::string> configText(const char* bytes, std::uint64_t length) {
  // The length is looked at before the pointer, so a NULL with length 0 is an empty text. An empty
  // optional means refused, which callers must keep apart from an empty string.
  if (length == 0) return std::string();
  if (bytes == nullptr) return std::nullopt;
  const std::string_view text(bytes, static_cast<std::size_t>(length));
  if (text.find('\0') != std::string_view::npos || !isUtf8(text)) return std::nullopt;
  return std::string(text);
}

// The screens of the computer, from the X display this process uses.
std::vector<live::OVLScreenInfo> computerScreens() {
  // The lock covers both the making of the list and the reading of it, so callers on several
  // threads share one list. If making it fails, the pointer stays empty, this call returns no
  // screens, and the next call tries again.
  static std::mutex mutex;
  static std::shared_ptr<live::OVLScreenList> list;
  std::lock_guard guard(mutex);
  if (!list) list = live::makeXScreenList();
  return list ? list->screens() : std::vector<live::OVLScreenInfo>{};
}

// Applies one output's configuration. The checks come before the first setter of the chosen kind,
// so a refused configuration leaves the renderer as it was and sends no notification.
ov_status configureOutput(ov_media* media, const ov_output_config* config) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  // The size is compared before the other fields are read, since a record shorter than this
  // build's may not contain them. A longer one is accepted and its extra bytes are ignored.
  if (config == nullptr || config->size < sizeof(ov_output_config) || config->kind > OV_OUTPUT_DISPLAY ||
      config->fit > OV_OUTPUT_STRETCH || config->enabled > 1) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid output configuration");
  }
  // Both texts are checked whatever the kind, so a malformed name refuses a display configuration
  // too, although only NDI uses the name.
  const std::optional<std::string> screenText = configText(config->screen_id, config->screen_id_length);
  const std::optional<std::string> name = configText(config->name, config->name_length);
  if (!screenText || !name) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid output text");
  // An empty screen ID stays 0, the same number the text "0" parses to.
  std::uint32_t screen = 0;
  if (!screenText->empty()) {
    const std::optional<std::uint32_t> parsed = parseDisplayID(*screenText);
    if (!parsed) return fail(OV_STATUS_INVALID_ARGUMENT, "screen ID must be an opaque decimal display ID");
    screen = *parsed;
  }
  const bool enabled = config->enabled == 1;
  const auto renderer = state->renderer.lock();
  switch (config->kind) {
    case OV_OUTPUT_FRAME_SHARE:
      renderer->setSyphonOutputEnabled(enabled);
      break;
    case OV_OUTPUT_NDI:
      // Only switching on needs the library; switching off goes through without it. The test
      // stands before the name is set, so a refusal does not leave a new name behind.
      if (enabled && !preview::OVLPreviewRenderer::ndiLibraryPath()) {
        return fail(OV_STATUS_NOT_FOUND, "NDI Runtime not installed");
      }
      renderer->setNdiSourceName(*name);
      renderer->setNdiOutputEnabled(enabled);
      break;
    case OV_OUTPUT_VIRTUAL_CAMERA: {
      if (enabled && !cameraExtensionPresent()) {
        return fail(OV_STATUS_UNSUPPORTED, "virtual camera extension is not in this build");
      }
      // Read before the setter below changes the answer. The install request then goes out on a
      // change from off to on, not when an enabled camera is configured again, say with another
      // fit. Its result does not affect the status returned here.
      const bool turnedOn = enabled && !renderer->cameraOutputEnabled();
      renderer->setCameraOutputFit(config->fit);
      renderer->setCameraOutputEnabled(enabled);
      if (turnedOn) ov_camera_install(false);
      break;
    }
    case OV_OUTPUT_DISPLAY:
      // Screen and fit are set before the switch, so an output being turned on already has its new
      // settings.
      renderer->setDisplayOutputScreen(screen);
      renderer->setDisplayOutputFit(config->fit);
      renderer->setDisplayOutputEnabled(enabled);
      break;
  }
  // Reached by every accepted configuration, even one that repeats the current settings.
  state->notify(OV_MEDIA_NOTIFICATION_OUTPUT);
  return OV_STATUS_OK;
}

// Runs a short action on the renderer of a live media handle; for a dead one the action is not
// run. Unlike configureOutput it sends no output notification.
template <class Action>
ov_status withRenderer(ov_media* media, Action action) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  action(*state->renderer.lock());
  return OV_STATUS_OK;
}

// Checks the handle, then lets the builder make the document. Builders that ignore the state still
// go through here, so a dead handle fails in the same way for all three documents.
template <class Build>
ov_string document(ov_media* media, Build build) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) {
    failDeadMedia();
    return kFailedString;
  }
  return json(build(*state));
}

}  // namespace

// Trims both ends, then requires the rest to be digits throughout: " 42\n" gives 42, while "4 2",
// "+5", "-1" and blank text give none.
std::optional<std::uint32_t> parseDisplayID(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && isSpace(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && isSpace(text[end - 1])) --end;
  if (begin == end) return std::nullopt;
  // Wider than the result so that overflow can be seen: 4294967296 parses and is then refused by
  // the UINT32_MAX test. Numbers past 64 bits are reported by from_chars itself.
  std::uint64_t value = 0;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  // Parsing stops without an error at the first character that is no digit, so "12ab" is caught
  // only by comparing the stop position with the end.
  const auto [stop, error] = std::from_chars(first, last, value, 10);
  if (error != std::errc() || stop != last || value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

nlohmann::json outputStateDocument(preview::OVLPreviewRenderer& renderer) {
  // Read once, so that the test for a problem and the text written below come from the same
  // answer.
  const std::optional<std::string> problem = renderer.ndiProblem();
  // Screen numbers are written as decimal text, the form parseDisplayID accepts, so a host can
  // hand one back in a configuration. The NDI fallback name appears only in the document; the
  // renderer keeps its empty name.
  return {
      {"frame_share", {{"enabled", renderer.syphonOutputEnabled()}, {"has_clients", renderer.syphonHasClients()}}},
      {"display",
       {{"enabled", renderer.displayOutputEnabled()},
        {"screen_id", std::to_string(renderer.displayOutputScreen())},
        {"active_screen_id", std::to_string(renderer.displayOutputActiveScreen())},
        {"fit", fitName(renderer.displayOutputFit())}}},
      {"ndi",
       {{"enabled", renderer.ndiOutputEnabled()},
        {"name", renderer.ndiSourceName().empty() ? std::string("Orvelune") : renderer.ndiSourceName()},
        {"connections", renderer.ndiConnections()},
        {"on_program", renderer.ndiOnProgram()},
        {"problem", problem ? nlohmann::json(*problem) : nlohmann::json(nullptr)}}},
      {"camera",
       {{"enabled", renderer.cameraOutputEnabled()},
        {"fit", fitName(renderer.cameraOutputFit())},
        {"device_found", renderer.cameraDeviceFound()},
        {"connected", renderer.cameraConnected()}}},
      {"height", renderer.outputHeight()},
      {"background_rendering", renderer.backgroundRendering()},
  };
}

// Two of the four kinds are available unconditionally; the caller finds out about the others and
// passes the answers in, which keeps this function free of lookups.
nlohmann::json outputCapabilitiesDocument(bool ndiAvailable, bool cameraAvailable) {
  return nlohmann::json::array({
      {{"kind", "FrameShare"}, {"available", true}},
      {{"kind", "Ndi"}, {"available", ndiAvailable}},
      {{"kind", "VirtualCamera"}, {"available", cameraAvailable}},
      {{"kind", "Display"}, {"available", true}},
  });
}

nlohmann::json screensDocument(const std::vector<live::OVLScreenInfo>& screens) {
  // Stays null for an empty list, which does no harm because the second loop, the one place that
  // reads it, then does not run.
  const live::OVLScreenInfo* primary = screens.empty() ? nullptr : &screens.front();
  for (const auto& screen : screens) {
    if (screen.x == 0 && screen.y == 0) {
      primary = &screen;
      break;
    }
  }
  nlohmann::json document = nlohmann::json::array();
  for (const auto& screen : screens) {
    // A scale of zero or less counts as 1, both in the divisions below and in the reported value.
    const double scale = screen.scale > 0 ? screen.scale : 1;
    // The distance from the screen's lower edge up to the primary's, in pixels. With a primary at
    // y 0 and 1080 high, a screen at y 200 and 720 high gives 1080 - 920 = 160, or 80 points at
    // scale 2. The divisor is the screen's own scale, not the primary's.
    const double bottom = double(primary->y + primary->height) - double(screen.y + screen.height);
    document.push_back({{"id", std::to_string(screen.displayID)},
                        {"name", screen.name},
                        {"is_main", screen.main},
                        {"x", screen.x / scale},
                        {"y", bottom / scale},
                        {"width", screen.width / scale},
                        {"height", screen.height / scale},
                        {"scale", scale}});
  }
  return document;
}

}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

OV_CAPI_EXPORT ov_string ov_media_output_capabilities_json(ov_media* media) {
  return guardedString([&] {
    return document(media, [](MediaState&) {
      return outputCapabilitiesDocument(orvelune::preview::OVLPreviewRenderer::ndiLibraryPath().has_value(),
                                        cameraExtensionPresent());
    });
  });
}

OV_CAPI_EXPORT ov_string ov_media_screens_json(ov_media* media) {
  return guardedString([&] { return document(media, [](MediaState&) { return screensDocument(computerScreens()); }); });
}

OV_CAPI_EXPORT ov_string ov_media_output_state_json(ov_media* media) {
  return guardedString(
      [&] { return document(media, [](MediaState& state) { return outputStateDocument(*state.renderer.lock()); }); });
}

OV_CAPI_EXPORT ov_status ov_media_configure_output(ov_media* media, const ov_output_config* config) {
  return guarded([&] { return configureOutput(media, config); });
}

OV_CAPI_EXPORT ov_status ov_media_set_output_height(ov_media* media, uint32_t height) {
  return guarded([&] { return withRenderer(media, [&](auto& renderer) { renderer.setOutputHeight(height); }); });
}

OV_CAPI_EXPORT ov_status ov_media_set_background_rendering(ov_media* media, bool on) {
  return guarded([&] { return withRenderer(media, [&](auto& renderer) { renderer.setBackgroundRendering(on); }); });
}

OV_CAPI_EXPORT ov_status ov_media_identify_display(ov_media* media) {
  return guarded([&] { return withRenderer(media, [](auto& renderer) { renderer.identifyDisplayOutput(); }); });
}

OV_CAPI_EXPORT ov_string ov_media_computer_name(void) {
  return guardedString([] {
    // One byte longer than the longest name and zeroed. POSIX does not promise a terminator when a
    // name is cut short, so the last byte is set again after the call.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0 || name[0] == '\0') return ownedString("This Computer");
    name[HOST_NAME_MAX] = '\0';
    return ownedString(name);
  });
}

}  // extern "C"
