/*
 * Keeps one program-wide frame server factory in a function-local static, empty until set; the
 * live output calls it when sharing starts.
 */
#include "orvelune/output/frame_server.h"

namespace orvelune::output {

namespace {
OVLFrameServerFactory& factoryStorage() {
  static OVLFrameServerFactory factory;
  return factory;
}
}  // namespace

void setFrameServerFactory(OVLFrameServerFactory factory) { factoryStorage() = std::move(factory); }
const OVLFrameServerFactory& frameServerFactory() { return factoryStorage(); }

}  // namespace orvelune::output
