// What the editors' widgets do when used, apart from drawing: each action
// reads the model anew, changes the inspector's own editor state and sends
// its intents through the inspector (dropped while a dialog is up). Tests
// drive them with surface events and no widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/surface/surface_motion.h"
#include "ov_views/shell/inspector/controls_state.h"

class QWidget;

namespace ov_views::shell::inspector::editors {

using ov_ui::surface::SurfaceEvent;

// Opens an editor at a window point, replacing any open one.
void open(ControlsState& state, Editor editor, Point at);
void close(ControlsState& state);
// Feeds a surface event's kind to the gesture bracketing under `key`.
void bracket(ControlsState& state, const std::string& key, const SurfaceEvent& event);

// ---- Colours and rails ----
void set_color(ControlsState& state, const ov_model::ColorSource& source, std::optional<double> hue,
               std::optional<double> saturation, std::optional<double> value);
void reset_colors(ControlsState& state, std::vector<std::string> keys);

// ---- Palettes ----
// The stop selection a render uses: at least 1, at most the stop count.
std::uint64_t selected_stop(const ControlsState& state, ov_model::PaletteSource palette);
void select_stop(ControlsState& state, ov_model::PaletteSource palette, std::uint64_t id);
void add_stop(ControlsState& state, ov_model::PaletteSource palette, double position);
// Removes the stop the render that built the button had selected.
void remove_stop(ControlsState& state, ov_model::PaletteSource palette, std::uint64_t selected);
void apply_preset(ControlsState& state, ov_model::PaletteSource palette, const std::string& name);
void gradient_rail_event(ControlsState& state, ov_model::PaletteSource palette, const SurfaceEvent& event);
void stop_surface_event(ControlsState& state, ov_model::PaletteSource palette, std::uint64_t id,
                        const SurfaceEvent& event);

// ---- Qualifier windows ----
void qualifier_graph_event(ControlsState& state, const ov_model::QualifierSource& source, const SurfaceEvent& event);
void qualifier_handle_event(ControlsState& state, const ov_model::QualifierSource& source,
                            ov_model::QualifierHandle handle, const SurfaceEvent& event);

// ---- Ringing bands ----
void ringing_on(ControlsState& state, std::uint64_t band, bool was_on);
void ringing_solo(ControlsState& state, std::uint64_t band, bool was_lit);
void select_band(ControlsState& state, std::uint64_t band);
void add_band(ControlsState& state, std::uint64_t band);
// Every field of the band back to its default, as one undo step.
void remove_band(ControlsState& state, std::uint64_t band);

// ---- Source B ----
// The file prompt's answer: paths, nothing (cancelled) or an error.
struct SourceBAnswer {
  std::vector<std::string> paths;
  std::optional<std::string> error;
};
void source_b_answered(ControlsState& state, const SourceBAnswer& answer);
// Asks the window system for one file; the answer comes later. Tests put
// a scripted prompt in place of the dialog.
using FilePrompt = std::function<void(QWidget* window, std::function<void(SourceBAnswer)> answer)>;
void set_source_b_prompt(FilePrompt prompt);
// The shown name: the file's name, or the note that the cut-out is black.
std::string source_b_name(const Model& model);

}  // namespace ov_views::shell::inspector::editors
