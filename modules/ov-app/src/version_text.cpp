/*
 * Joins display version and build number into one line that carries its own newline.
 */
#include "ov_app/launch_options.h"
#include "ov_model/model/release_id.h"

namespace ov_app {

std::string version_text() {
  return "Orvelune " + ov_model::release_id::display_version(ORVELUNE_VERSION, ORVELUNE_RELEASE_LABEL) + " (build " +
         ORVELUNE_BUILD_NUMBER + ")\n";
}

}  // namespace ov_app
