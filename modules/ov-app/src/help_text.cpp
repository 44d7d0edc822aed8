#include "ov_app/launch_options.h"

namespace ov_app {

// The option column is 28 wide; longer entries push their description right.
const std::string_view kHelpText =
    "Orvelune\n"
    "\n"
    "Usage: orvelune [OPTIONS]\n"
    "       orvelune FILE          A picture, movie or session given alone opens in the running window or a new one\n"
    "  --open FILE                 Open still image or movie\n"
    "  --source-b FILE             Load the keyer's second picture\n"
    "  --live KIND[:NAME]          Live input: a camera, display, window or frame-sharing stream (KIND syphon)\n"
    "  --record-live FILE.mov      Record live ProRes 422 HQ, then quit\n"
    "  --record-seconds SECONDS    Recording duration (default 4)\n"
    "  --syphon                    Frame share out: the picture as a frame-sharing stream in $XDG_RUNTIME_DIR/orvelune-frames\n"
    "  --display-out DISPLAY_ID    Enable display output (0 selects automatically)\n"
    "  --ndi NAME                  Enable NDI under this name\n"
    "  --camera-out                Enable Orvelune virtual camera\n"
    "  --preset NAME               Apply a built-in look\n"
    "  --set KEY=VALUE[,KEY=VALUE]  Set parameters (repeatable; option titles accepted)\n"
    "  --export FILE               Export a PNG16 still or processed movie and exit without a window\n"
    "  --codec prores|prores4444|h264|hevc  Movie delivery format (this export only)\n"
    "  --finish silver|black       Show this finish without saving it\n"
    "  --show PANEL                Open a launch panel: a Setup page\n"
    "  --window-frame X,Y,W,H      Main-window frame in points, top-left origin\n"
#ifdef ORVELUNE_QA_HOOKS
    // Timed runs need the test hooks, which only the test build has.
    "  --preview-size WxH          Fixed native drawable size (1...16384 pixels)\n"
    "  --stats-json PATH           Write native presentation statistics on timed exit\n"
    "  --quit-after SECONDS        Exit this long after the first submitted drawable\n"
    "  --freeze-clock             Freeze native effect clock\n"
#endif
    "  --dump-text PATH            Write accessible text with actual bounds after 2s\n"
    "  --dump-a11y PATH            Write the native accessibility tree after 2s\n"
    "  --print-roots               Print effective support and preference roots and exit\n"
    "  --production-data           Explicitly use production data (dev identity only)\n"
    "  --help                      Print this help without creating the application\n"
    "  -audioSource movie|off      Preferences launch override\n"
    "  -soundEnabled YES|NO        Preferences feedback-sound override\n"
    "  --mcp-test PORT             Enable isolated loopback MCP without saving preferences\n"
    "  --osc-test PORT             Enable isolated loopback OSC without saving preferences\n"
    "  --osc-test-feedback PORT    OSC QA feedback destination (default 9000)\n"
    "  -mcpEnabled YES|NO          Preferences MCP launch override\n"
    "  -mcpPort PORT               Preferences MCP port override (default 8765)\n"
    "  -oscEnabled YES|NO          Preferences OSC launch override\n"
    "  -oscPort PORT               Preferences OSC port override (default 8000)\n"
    ;

}  // namespace ov_app
