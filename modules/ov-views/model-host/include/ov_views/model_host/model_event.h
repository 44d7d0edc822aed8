// What the model host tells its subscribers, and the small records its
// callers hold: the refusal of a remote intent, the modal slot's kind, an
// export review's proof of presentation, a song scrub's token.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "ov_model/model/changes.h"
#include "ov_model/session/id.h"
#include "ov_prefs/key.h"

class QWidget;

namespace ov_views::model_host {

using ov_model::changes::Changes;

// The software-update status changed; the host raises this bit itself.
inline constexpr Changes kUpdateStatusChanged = 0x200000;

namespace event {
// The sound setting was switched.
struct SoundChanged {
  bool operator==(const SoundChanged&) const = default;
};
struct FinishChanged {
  bool operator==(const FinishChanged&) const = default;
};
// The modal slot was taken or released.
struct ModalChanged {
  bool operator==(const ModalChanged&) const = default;
};
// A view stored a preference through the host.
struct PreferenceChanged {
  ov_prefs::Key key{};
  bool operator==(const PreferenceChanged&) const = default;
};
// One aspect of the model changed: exactly one bit.
struct Changed {
  Changes bit = 0;
  bool operator==(const Changed&) const = default;
};
// The engine drew its first picture (a test hook).
struct FirstDrawable {
  std::uint64_t value = 0;
  bool operator==(const FirstDrawable&) const = default;
};
// The current media's first picture is ready.
struct MediaReady {
  std::uint64_t generation = 0;
  bool operator==(const MediaReady&) const = default;
};
}  // namespace event

using ModelEvent = std::variant<event::SoundChanged, event::FinishChanged, event::ModalChanged,
                                event::PreferenceChanged, event::Changed, event::FirstDrawable, event::MediaReady>;

// Why a remote intent was not applied.
enum class ExternalDispatchError : std::uint8_t {
  Busy = 0,          // a modal dialog is up
  ShuttingDown = 1,
};

namespace modal {
// A dialog window of its own (save look, export review).
struct Dialog {
  bool operator==(const Dialog&) const = default;
};
// The rename of a session look inside a window that keeps handling input.
struct RenameLook {
  ov_model::session::Id look;
  bool operator==(const RenameLook&) const = default;
};
// A confirmation asked in a popover inside a window that keeps handling
// input (discarding or replacing a recorded take).
struct Confirmation {
  bool operator==(const Confirmation&) const = default;
};
}  // namespace modal
using ModalKind = std::variant<modal::Dialog, modal::RenameLook, modal::Confirmation>;

// Proof that an export review is the one shown: the export command compares
// it with the host and the model before it starts.
struct MovieExportPresentation {
  const QWidget* window = nullptr;  // identity only
  std::uint64_t generation = 0;
  std::uint64_t session_generation = 0;
  std::uint64_t media_generation = 0;
  bool operator==(const MovieExportPresentation&) const = default;
};

struct SongScrubToken {
  const QWidget* window = nullptr;  // identity only
  std::uint64_t generation = 0;
  bool operator==(const SongScrubToken&) const = default;
};

enum class PreviewWindow : std::uint8_t { None, Main, PictureOnly };

// Where the deck lays out the picture, in the preview's points.
struct PreviewFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;
  bool operator==(const PreviewFrame&) const = default;
};

using Rgb = std::array<double, 3>;

enum class RecordingAction : std::uint8_t { Start = 0, Finish = 1, Failure = 2 };

}  // namespace ov_views::model_host
