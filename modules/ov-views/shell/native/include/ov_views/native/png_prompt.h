// The save prompt for a PNG picture, shown over the window that asks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ov_core/result.h"

class QWidget;

namespace ov_views::native {

struct PngDestination {
  std::string path;
  bool operator==(const PngDestination&) const = default;
};

// The prompt's one answer: a destination, none when the user cancelled, or
// "save dialog returned no destination".
using PngAnswer = ov_core::Result<std::optional<PngDestination>, std::string>;

// Shows the prompt modal to `window`'s window with `suggested_name` in its
// name field, offering PNG files only and allowing new folders, and returns
// at once. `answered` runs at most once, later, on the UI thread; it does not
// run when the prompt goes away unanswered. A missing window fails with "the
// underlying handle is not available". UI thread only: elsewhere the program
// stops with "save dialog is UI-thread only".
ov_core::Result<void, std::string> prompt_png_named(QWidget* window, const std::string& suggested_name,
                                                    std::function<void(PngAnswer)> answered);

// "<stem>_orvelune.png" for the current media file; "_orvelune.png" without
// one.
std::string suggested_png_name(const std::optional<std::string>& media_path);

}  // namespace ov_views::native
