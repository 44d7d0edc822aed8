#include "ov_app/runtime.h"

#include <string>

#include "orvelune/ov_capi.h"
#include "ov_prefs/native_prefs.h"

namespace ov_app {

namespace {

std::string last_engine_error() {
  const std::size_t length = ov_last_error(nullptr, 0);
  std::string text(length + 1, '\0');
  text.resize(ov_last_error(text.data(), text.size()));
  return text;
}

// A failed engine call ends the process with the engine's message.
void must(ov_status status) {
  if (status != OV_STATUS_OK) fail(last_engine_error());
}

}  // namespace

std::unique_ptr<Runtime> Runtime::create(const LaunchOptions& options, const DataPaths& paths,
                                         std::shared_ptr<const ov_host::core::Core> core,
                                         const std::vector<Assignment>& assignments,
                                         std::map<ov_prefs::Key, std::string> overrides) {
  std::unique_ptr<Runtime> runtime(new Runtime());
  Runtime& r = *runtime;
  r.core_ = std::move(core);
  r.paths_ = paths;

  must(ov_host_create(nullptr, &r.host_));
  if (options.preview_size)
    must(ov_host_set_preview_size(r.host_, options.preview_size->first, options.preview_size->second));
  if (options.freeze_clock) must(ov_host_set_freezes_clock(r.host_, true));
  // The dark surround of the preview.
  must(ov_host_set_surround_color(r.host_, 0.035, 0.035, 0.04));

  r.prefs_ = ov_prefs::NativePrefs::suite(paths.prefs_domain, std::move(overrides));
  if (!r.prefs_) fail("cannot open preference suite");
  r.clock_ = std::make_shared<MonotonicClock>();

  if (options.open) {
    // Media paths enter the session absolute, whatever folder the run was
    // started in.
    std::error_code ec;
    r.media_path_ = std::filesystem::absolute(*options.open, ec);
    if (ec) r.media_path_ = *options.open;
    const std::string path = r.media_path_.string();
    must(ov_host_load_media(r.host_, path.data(), path.size()));
    ov_media_info info{};
    info.size = sizeof info;
    must(ov_host_media_info(r.host_, &info));
    r.media_kind_ = info.kind == OV_MEDIA_MOVIE ? MediaKind::Movie
                    : info.kind == OV_MEDIA_STILL ? MediaKind::Still
                                                  : MediaKind::None;
  }

  const ov_host::core::Preset* look = find_preset(options.preset.value_or(kDefaultLook), *r.core_);
  if (!look) fail("unknown preset '" + options.preset.value_or(kDefaultLook) + "'");
  r.values_ = look->values;
  for (const auto& [id, value] : assignments) r.values_[id.value()] = value;
  return runtime;
}

Runtime::~Runtime() { release_host(); }

void Runtime::release_host() {
  ov_host_destroy(host_);
  host_ = nullptr;
}

}  // namespace ov_app
