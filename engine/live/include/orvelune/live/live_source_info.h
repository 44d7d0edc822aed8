// One entry of the lists the user picks a live picture from: a stable
// identifier, the texts shown and what is needed to open the source later.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace orvelune::live {

enum OVLLiveSourceKind : std::int64_t {
  kLiveSourceCamera = 0,
  kLiveSourceDisplay = 1,
  kLiveSourceWindow = 2,
  kLiveSourceFrameShare = 3,
};

// A RandR output of an X display, and the part of the root window it shows.
struct OVLDisplayPayload {
  std::string xDisplay;  // the X display name it was found on
  std::uint32_t outputId = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A top-level window of an X display.
struct OVLWindowPayload {
  std::string xDisplay;
  std::uint32_t window = 0;
  int width = 0;
  int height = 0;
};

// A frame-sharing server as its announcement describes it.
struct OVLFrameShareServerDescription {
  std::string uuid;
  std::string name;
  std::string appName;
  std::int32_t pid = 0;
};

using OVLLiveSourcePayload =
    std::variant<std::monostate, OVLDisplayPayload, OVLWindowPayload, OVLFrameShareServerDescription>;

class OVLLiveSourceInfo {
 public:
  OVLLiveSourceInfo(std::int64_t kind, std::string identifier, std::string name, std::string detail,
                    OVLLiveSourcePayload payload = {})
      : kind_(kind),
        identifier_(std::move(identifier)),
        name_(std::move(name)),
        detail_(std::move(detail)),
        payload_(std::move(payload)) {}

  std::int64_t kind() const { return kind_; }
  const std::string& identifier() const { return identifier_; }
  const std::string& name() const { return name_; }
  const std::string& detail() const { return detail_; }
  const OVLLiveSourcePayload& payload() const { return payload_; }

 private:
  std::int64_t kind_;
  std::string identifier_;
  std::string name_;
  std::string detail_;
  OVLLiveSourcePayload payload_;
};

}  // namespace orvelune::live
