// Where a movie export goes, and what the render queue reads and writes:
// the system's save and open panels with the export's choices in them, and
// two small window operations. Every call returns at once and the answer
// comes once the user is done. UI thread only: a call from another thread
// stops the program with "export UI is main-thread only".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_platform/native/answer.h"

class QFileDialog;
class QWidget;

namespace ov_platform::export_native {

using native::AnswerReceiver;

struct MovieDestination {
  std::string path;
  std::uint32_t format = 0;  // 0 ProRes 422 HQ, 1 ProRes 4444, 2 H.264, 3 HEVC
  double loop_seam = 0;      // seconds
  double warmup = 0;         // seconds

  bool operator==(const MovieDestination&) const = default;
};

// The seconds the loop seam and warm-up pop-ups offer, in their order.
inline constexpr double kSeamSeconds[] = {0, 0.25, 0.5, 1, 2};

// The save panel as a sheet on `parent`'s window, its name field holding
// `base_name` with the format's extension, and the format, loop seam and
// warm-up pop-ups preset to the current values. The answer is none when the
// panel is cancelled. Fails with "Export window unavailable", showing
// nothing, when `parent` has no window on screen.
ov_core::Result<AnswerReceiver<std::optional<MovieDestination>>, std::string> prompt_movie(
    QWidget* parent, std::string_view base_name, std::string_view message, std::uint32_t format, double loop_seam,
    double warmup);

// The folder the processed movies go to: at most one path, none when
// cancelled.
AnswerReceiver<std::vector<std::string>> prompt_queue_folder();
// The movies to queue, in the order the panel gives them; none when
// cancelled.
AnswerReceiver<std::vector<std::string>> prompt_queue_sources();

// Brings the window back from the task bar when minimised, then to the
// front with the focus. Nothing without a window on screen.
void restore_window(QWidget* window);
// False without a window on screen.
bool window_minimized(QWidget* window);

// The name with its extension replaced by the format's ("mov" for the ProRes
// formats, "mp4" otherwise): clip.mov and format 2 give clip.mp4.
std::string name_for_format(std::string_view name, std::uint32_t format);
// The panel's name field follows the chosen format.
void apply_extension(QFileDialog& panel, std::uint32_t format);

}  // namespace ov_platform::export_native
