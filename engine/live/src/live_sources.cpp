/*
 * Builds the lists of things that can be picked as a live input: displays and windows, cameras,
 * and frame sharing servers. Cameras and servers are gathered on the caller's thread and returned,
 * while screen sources need X round trips, so they are collected on a background queue and handed
 * to a completion on the main queue. The X connection serves for the listing alone; display and
 * window entries carry the display name, with which a capture opens a connection of its own.
 */
#include "orvelune/live/live_sources.h"

#include <unistd.h>

#include "orvelune/exec/queue.h"
#include "orvelune/live/camera_device.h"
#include "orvelune/live/frame_share.h"
#include "screen_listing.h"

namespace orvelune::live {
namespace {

constexpr char kTimes[] = " \u00D7 ";
constexpr char kEmDash[] = " \u2014 ";
constexpr int kMinWindowWidth = 120;
constexpr int kMinWindowHeight = 80;

}  // namespace

std::vector<OVLLiveSourceInfo> screenSourcesFrom(const std::string& xDisplay, const std::vector<x11::Output>& outputs,
                                                 const std::vector<x11::TopWindow>& windows, pid_t ownPid) {
  std::vector<OVLLiveSourceInfo> sources;
  // Counts named outputs too, so an unnamed output that follows a named one becomes "Display 2",
  // not "Display 1".
  unsigned long position = 0;
  for (const x11::Output& output : outputs) {
    ++position;
    std::string name = output.monitorName.empty() ? "Display " + std::to_string(position) : output.monitorName;
    sources.emplace_back(kLiveSourceDisplay, "display:" + std::to_string(output.id), std::move(name),
                         std::to_string(output.width) + kTimes + std::to_string(output.height),
                         OVLDisplayPayload{xDisplay, output.id, output.x, output.y, output.width, output.height});
  }
  // A window with pid 0 has no known owner, so it passes the own-process test and is judged by the
  // remaining ones.
  for (const x11::TopWindow& window : windows) {
    // This program's own windows (the display output among them) are never
    // offered.
    if (window.pid != 0 && pid_t(window.pid) == ownPid) continue;
    if (!window.normalLayer) continue;
    if (window.width < kMinWindowWidth || window.height < kMinWindowHeight) continue;
    const std::string& application = window.application;
    // An untitled window goes by its application's name; with neither there is nothing to show in
    // a list, so it is left out.
    const std::string title = window.title.empty() ? application : window.title;
    if (title.empty()) continue;
    // The identifier is made from text, not from the window number: "window:Editor:Notes" stays
    // the same for a reopened window, and two windows with equal application and title share it.
    sources.emplace_back(kLiveSourceWindow, "window:" + application + ":" + title, title, application,
                         OVLWindowPayload{xDisplay, window.window, window.width, window.height});
  }
  return sources;
}

void OVLLiveSources::startDiscovery() { OVLFrameShareDirectory::shared(); }

std::vector<OVLLiveSourceInfo> OVLLiveSources::cameras() {
  std::vector<OVLLiveSourceInfo> cameras;
  for (const OVLCameraDescription& camera : enumerateCameras()) {
    cameras.emplace_back(kLiveSourceCamera, camera.identifier, camera.name,
                         std::to_string(camera.width) + kTimes + std::to_string(camera.height));
  }
  return cameras;
}

std::vector<OVLLiveSourceInfo> OVLLiveSources::syphonServers() {
  // Another Orvelune announces itself under the same program name: only this
  // process's own output is left out.
  const pid_t own = getpid();
  std::vector<OVLLiveSourceInfo> servers;
  for (OVLFrameShareServerDescription& server : OVLFrameShareDirectory::shared()->servers()) {
    if (server.pid == own) continue;
    // A reference into server, so the strings below are copied out before server itself is moved
    // into the entry.
    const std::string& application = server.appName;
    std::string identifier = application + kEmDash + server.name;
    std::string name = server.name.empty() ? application : server.name;
    std::string detail = server.name.empty() ? "Frame sharing" : application;
    servers.emplace_back(kLiveSourceFrameShare, std::move(identifier), std::move(name), std::move(detail),
                         std::move(server));
  }
  return servers;
}

void OVLLiveSources::fetchScreenSourcesWithCompletion(ScreenSourcesCompletion completion) {
  // The X round trips run off the caller's thread; only the answer goes to
  // the main queue.
  static exec::SerialQueue queue("studio.quillfen.orvelune.live.discovery");
  queue.async([completion = std::move(completion), main = exec::mainQueue()]() mutable {
    std::vector<OVLLiveSourceInfo> sources;
    std::optional<OVLLiveError> error;
    std::string why;
    if (auto x = x11::Connection::open({}, &why)) {
      sources = screenSourcesFrom(x->displayName(), x11::outputs(*x), x11::onScreenWindows(*x), getpid());
    } else {
      error = OVLLiveError{"xcb", 1, why};
    }
    // Runs once per request, either with the sources or with an error and an empty list.
    main->async([completion = std::move(completion), sources = std::move(sources), error = std::move(error)]() mutable {
      completion(std::move(sources), std::move(error));
    });
  });
}

}  // namespace orvelune::live
