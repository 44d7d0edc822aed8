// The dispatch over the tools.
#include "ov_mcp/controller/perform.h"
#include "ov_mcp/controller/reports.h"
#include "tools.h"

namespace ov_mcp::controller {

// Runs one tool to its end on the calling thread. An error result holds plain text, which the
// bridge's execute() turns into an error outcome, so a tool may report failure either way. The
// switch has no default, which lets a compiler that checks enum switches point at a tool added to
// the enumeration but not here.
Answer call(Executor& executor, Tool tool, const Json& arguments) {
  switch (tool) {
    case Tool::get_status: {
      // The one tool whose report is wrapped here: status() yields a JSON value or an error text,
      // and the arguments are not looked at.
      auto report = status(executor);
      if (!report) return ov_core::err(report.error());
      return Outcome::json(*report);
    }
    case Tool::list_looks: return tools::list_looks(executor, arguments);
    case Tool::get_look: return tools::get_look(executor, arguments);
    case Tool::apply_look: return tools::apply_look(executor, arguments);
    case Tool::save_look: return tools::save_look(executor, arguments);
    case Tool::list_settings: return tools::list_settings(executor, arguments);
    case Tool::get_settings: return tools::get_settings(executor, arguments);
    case Tool::set_settings: return tools::set_settings(executor, arguments);
    case Tool::reset_settings: return tools::reset_settings(executor, arguments);
    case Tool::set_macros: return tools::set_macros(executor, arguments);
    case Tool::set_modulator: return tools::set_modulator(executor, arguments);
    case Tool::set_audio_source: return tools::set_audio_source(executor, arguments);
    case Tool::place_song: return tools::place_song(executor, arguments);
    case Tool::set_outputs: return tools::set_outputs(executor, arguments);
    case Tool::record: return tools::record(executor, arguments);
    case Tool::remove_modulator: return tools::remove_modulator(executor, arguments);
    case Tool::fire_trigger: return tools::fire_trigger(executor, arguments);
    case Tool::perform: return perform_tool(executor, arguments);
    case Tool::explore: return tools::explore(executor, arguments);
    case Tool::history: return tools::history(executor, arguments);
    case Tool::open_media: return tools::open_media(executor, arguments);
    case Tool::list_live_sources: return tools::list_live_sources(executor, arguments);
    case Tool::start_live_source: return tools::start_live_source(executor, arguments);
    case Tool::stop_live_source: return tools::stop_live_source(executor, arguments);
    case Tool::set_source_b: return tools::set_source_b(executor, arguments);
    case Tool::playback: return tools::playback(executor, arguments);
    // Its picture arrives only after a wait, which an answer returned from here could not express.
    // execute() takes this tool out before calling, so the break matters only to another caller.
    case Tool::render_preview: break;  // the bridge answers it
    case Tool::enqueue_renders: return tools::enqueue_renders(executor, arguments);
    case Tool::get_render_queue: return tools::get_render_queue(executor, arguments);
    case Tool::control_render_queue: return tools::control_render_queue(executor, arguments);
    // The underscore is there because `export` is a C++ keyword.
    case Tool::export_: return tools::export_(executor, arguments);
  }
  // Also reached by a value outside the enumeration, such as 31 cast to Tool.
  return ov_core::err(std::string("render_preview is answered by the bridge."));
}

}  // namespace ov_mcp::controller
