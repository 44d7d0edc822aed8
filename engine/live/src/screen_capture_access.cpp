/*
 * Probes for an X display by opening a short-lived connection and checking it.
 */
#include "orvelune/live/screen_capture_access.h"

#include "x11.h"

namespace orvelune::live {

bool screenCaptureAvailable() {
  const auto connection = x11::Connection::open({});
  return connection != nullptr && !connection->failed();
}

}  // namespace orvelune::live
