// The screens the display output can be placed on, and word when they
// change (plugged, unplugged, rearranged).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvelune/exec/queue.h"

namespace orvelune::live {

struct OVLScreenInfo {
  std::uint32_t displayID = 0;  // the RandR output
  std::string name;             // the monitor's own name, else the connector's
  int x = 0;                    // in root-window pixels
  int y = 0;
  int width = 0;
  int height = 0;
  double scale = 1;  // drawable pixels per window pixel
  bool main = false;
};

class OVLScreenList {
 public:
  virtual ~OVLScreenList() = default;
  // In the system's order; the main screen is marked.
  virtual std::vector<OVLScreenInfo> screens() = 0;
  // The X display the screens belong to.
  virtual std::string xDisplay() const = 0;
  // Called on the main queue after each change.
  virtual void setOnChange(std::function<void()> callback) = 0;
};

// The RandR outputs of an X display ($DISPLAY when empty), watched for
// changes. None when the display cannot be opened.
std::shared_ptr<OVLScreenList> makeXScreenList(const std::string& xDisplay = {},
                                               std::shared_ptr<exec::Queue> mainQueue = nullptr);

}  // namespace orvelune::live
