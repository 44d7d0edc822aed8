// What the views and the agents' status read of the foreground export.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ov_model::model {

// What is said of an export whose look was drawn at lower detail.
inline constexpr const char* kDrawnSmallerText = "Rendered at lower detail to save memory";

struct ExportNotice {
  enum class Kind : std::uint8_t { Rendered, Cancelled };
  Kind kind = Kind::Rendered;
  std::filesystem::path path;  // the file written, for Rendered
  // Rendered at lower detail somewhere, to stay within the export's memory.
  bool drawn_smaller = false;

  bool operator==(const ExportNotice&) const = default;
};

struct ExportPresentation {
  std::optional<std::vector<std::uint8_t>> preview;  // the last picture sent, encoded
  double preview_time = 0;                           // its movie time
  std::optional<std::filesystem::path> destination;  // of the running export
  std::optional<ExportNotice> notice;
  double notice_until = 0;  // clock seconds
  double duration = 0;
  double frames_per_second = 0;
  // Why the last export ended without its file, until the next one starts:
  // the problem text it also sets is gone at the next remote call.
  std::optional<std::string> failure;
  // The last export's look, a movie's or a still's, was drawn at lower
  // detail to stay within memory; until the next one starts.
  bool drawn_smaller = false;
};

}  // namespace ov_model::model
