// Preparing a queued render, comparing paths as the file system sees them,
// and the codec names the agents use.
#include <array>

#include "ov_core/utf8.h"
#include "ov_model/model/render_queue.h"

namespace ov_model::render_queue {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kCodecNames = {"prores", "prores4444", "h264", "hevc"};

std::string extension_of(const fs::path& destination) {
  std::string extension = destination.filename().extension().native();
  if (!extension.empty()) extension.erase(0, 1);
  return ov_core::utf8::is_valid(extension) ? extension : std::string();
}

}  // namespace

std::optional<ov_host::ExportCodec> codec(std::string_view name) {
  for (std::size_t i = 0; i < kCodecNames.size(); ++i)
    if (kCodecNames[i] == name) return static_cast<ov_host::ExportCodec>(i);
  return std::nullopt;
}

ov_host::ExportCodec codec_for_name(const fs::path& destination, ov_host::ExportCodec current) {
  const bool prores = current == ov_host::ExportCodec::ProRes422HQ || current == ov_host::ExportCodec::ProRes4444;
  std::string extension = extension_of(destination);
  for (char& c : extension) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return prores && (extension == "mp4" || extension == "m4v") ? ov_host::ExportCodec::H264 : current;
}

fs::path canonical(const fs::path& path) {
  std::error_code ec;
  if (auto resolved = fs::canonical(path, ec); !ec) return resolved;
  const fs::path last = path.filename();
  if (last.empty()) return path;
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  auto folder = fs::canonical(parent, ec);
  if (ec) return path;
  return last == "." || last == ".." ? folder : folder / last;
}

HostResult<PreparedRender> prepare(ov_host::Host& host, const fs::path& source, const fs::path& destination,
                                   const Bank& values, std::shared_ptr<ov_host::ExportEvaluate> evaluator,
                                   const ov_host::ExportRequest& request) {
  // The leading dot hides the unfinished file from the user's folder views.
  fs::path temporary = destination;
  // It keeps the destination's extension, which the export reads its
  // container from; a name without one gets none either.
  const std::string extension = extension_of(destination);
  temporary.replace_filename(".orvelune-" + session::Id::fresh().text() + (extension.empty() ? "" : "." + extension));
  ov_host::ExportRequest to_work_file = request;
  to_work_file.destination = temporary;
  auto [sender, receiver] = ov_host::unbounded_channel<ov_host::ExportEvent>();
  auto session = host.prepare_export(ov_host::ExportSource{source, values}, to_work_file, std::move(evaluator),
                                     std::move(sender));
  if (!session) return ov_core::err(session.error());
  return PreparedRender{std::move(temporary), std::move(*session), std::move(receiver)};
}

}  // namespace ov_model::render_queue
