/*
 * Translates between the session's audio source and the drawer's controls: it gives the source as
 * a small number, lists the menu's items, and turns a chosen key or item into an intent dispatched
 * to the DrawerPort. A file needs a path first, so those choices only return ChooseFile; the
 * caller asks for the path and passes it to load_song().
 */
#include "ov_views/shell/modulation/audio_strip.h"

#include "ov_model/model/model.h"

namespace ov_views::shell::modulation::audio {

namespace {

void send_source(DrawerPort& port, ov_host::AudioSource source, std::optional<std::string> device) {
  port.dispatch(ov_model::intent::Audio{ov_model::intent::audio::SetAudioSource{source, std::move(device)}});
}

}  // namespace

// The numbers match those source_key() takes. A name other than the three tested counts as the
// movie.
std::uint8_t source_kind(const Model& model) {
  const auto& source = model.state.session.audio_source;
  if (source == "off") return 3;
  if (source == "input") return 2;
  if (source == "file") return 1;
  return 0;
}

std::vector<RouteMenuItem> audio_menu_items(const Model& model, bool inputs_only) {
  std::vector<RouteMenuItem> items;
  if (!inputs_only) {
    items.push_back({"Movie soundtrack", "movie", true});
    items.push_back({"Choose audio file\u2026", "file", true});
    items.push_back({"Live input device", "", true, true});
  }
  // Stays empty without a host and also when the host gives no list; both end in the "No audio
  // inputs" line.
  std::vector<ov_host::AudioDevice> devices;
  if (model.host)
    if (auto listed = model.host->audio_devices()) devices = std::move(*listed);
  for (const auto& device : devices) items.push_back({device.name, "input:" + device.uid, true});
  if (devices.empty()) items.push_back({"No audio inputs", "", true, true});
  if (!inputs_only) items.push_back({"Off \u2014 release live input", "off", true});
  return items;
}

MenuOutcome audio_menu_action(DrawerPort& port, std::string_view id) {
  if (id == "movie") {
    send_source(port, ov_host::AudioSource::Movie, std::nullopt);
  } else if (id == "off") {
    send_source(port, ov_host::AudioSource::Off, std::nullopt);
  } else if (id == "file") {
    return MenuOutcome::ChooseFile;
  } else if (id.size() >= 6 && id.starts_with("input:")) {
    // Cuts off the six characters of "input:" that audio_menu_items() put before the uid, so
    // "input:abc" sends "abc".
    send_source(port, ov_host::AudioSource::Input, std::string(id.substr(6)));
  } else {
    // The heading lines end here too, as their id is empty.
    return MenuOutcome::Nothing;
  }
  return MenuOutcome::Sent;
}

MenuOutcome source_key(DrawerPort& port, std::uint8_t kind) {
  switch (kind) {
    case 0: send_source(port, ov_host::AudioSource::Movie, std::nullopt); return MenuOutcome::Sent;
    case 1: return MenuOutcome::ChooseFile;
    case 3: send_source(port, ov_host::AudioSource::Off, std::nullopt); return MenuOutcome::Sent;
    // Kind 2 lands here: an input is chosen by device, through the menu.
    default: return MenuOutcome::Nothing;
  }
}

void load_song(DrawerPort& port, const std::filesystem::path& path) {
  port.dispatch(ov_model::intent::Perform{ov_model::perform_controller::intent::LoadSong{path}});
}

}  // namespace ov_views::shell::modulation::audio
