/*
 * Draws the setup page for video out and turns its key presses into intents. A draw gathers the
 * host's output state, the screens, the NDI capability and the computer name into one Reads value,
 * and boxes() lays out the page from that snapshot alone. Presses don't touch the snapshot: they
 * go through dispatch(), and the page asks for a new draw when the host reports an event while the
 * page is visible. The NDI name editor is the exception, since it is made once in the constructor,
 * belongs to the page and is only lent to the glass that shows it.
 */
#include "ov_views/shell/setup/output_page.h"

#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_model/model/output_status.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"
#include "output_parts.h"

namespace ov_views::shell::setup::output_page {
namespace {

namespace intent = ov_model::intent;
using kit::Stack;
using kit::Tone;
using ov_host::OutputConfig;
using ov_host::OutputFit;
using ov_host::OutputKind;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::glyph::GlyphKind;
using ov_ui::deck::keys::KeyFeedback;

// The number is what SetOutputHeight carries and what is compared with the stored height to light
// a key; 0 lights "Source". The text is both the label and the tail of the key's id, so rewording
// it changes the id too.
constexpr std::pair<std::uint32_t, const char*> kHeights[] = {
    {720, "720"}, {1080, "1080"}, {1440, "1440"}, {2160, "2160"}, {0, "Source"}};
constexpr std::pair<OutputFit, const char*> kFits[] = {
    {OutputFit::Fit, "Fit"}, {OutputFit::Fill, "Fill"}, {OutputFit::Stretch, "Stretch"}};

// The NDI vendor's pages. The runtime is the Linux SDK's installer: the
// library this program loads.
constexpr const char* kNdiHome = "https://ndi.video/";
constexpr const char* kNdiTools = "https://ndi.video/tools/";
constexpr const char* kNdiRuntime = "https://downloads.ndi.tv/SDK/NDI_SDK_Linux/Install_NDI_SDK_v6_Linux.tar.gz";
// The printed text of the link at the foot of the NDI box. A click opens kNdiHome, so the two have
// to name the same site.
constexpr const char* kNdiDomain = "ndi.video";

// These names go into widget ids, such as "output/power/Ndi" and "output/Display/fit", so a change
// here renames widgets. The empty string after the switch covers a value outside the enumerators.
const char* kind_name(OutputKind kind) {
  switch (kind) {
    case OutputKind::FrameShare: return "FrameShare";
    case OutputKind::Ndi: return "Ndi";
    case OutputKind::VirtualCamera: return "VirtualCamera";
    case OutputKind::Display: return "Display";
  }
  return "";
}

// Matches the visible label exactly: rewording a key in boxes() without changing it here drops the
// icon without an error. Labels such as "1080" or "Fill" fall through to no icon.
std::optional<GlyphKind> key_icon(const QString& label) {
  if (label == "Identify") return GlyphKind::Monitor;
  if (label == "NDI Runtime" || label == "NDI Tools") return GlyphKind::PopOut;
  if (label == "Open System Settings") return GlyphKind::Gear;
  if (label == "Remove camera") return GlyphKind::Trash;
  if (label == "Show folder") return GlyphKind::Folder;
  return std::nullopt;
}

// A paragraph of help text in the finish's caption tone.
kit::Paragraph::Props output_note(const QString& text, bool dark) {
  return {text, DeckFont{10.5f, 400, 100, false}, kit::tone(Tone::Caption, dark), std::nullopt, std::nullopt, {}};
}

// A caption above a row of keys.
DeckText::Props output_label(const QString& text, bool dark) {
  return {text, DeckFont{7.5f, 650, 115, false}, kit::tone(Tone::Caption, dark), 1.4f, 1, std::nullopt};
}

// boxes() searches this text for the capitals "REC" to set that word apart, so the word has to
// stay in it, and its first occurrence is the one that counts.
const QString kRecordingLegend =
    "With a live source (camera, screen, frame-sharing stream), REC records the processed picture as it plays, "
    "ProRes 422 HQ at the output size, into Videos \u203a Orvelune.";

struct ReceiverHint {
  const char* application;
  const char* route;  // none: the NDI source of this computer
};
// The last route is null because its text depends on the computer's name and the NDI source name,
// known only while drawing; boxes() fills it in.
constexpr ReceiverHint kReceivers[] = {
    {"Another Orvelune", "INPUT \u2192 Frame sharing \u2192 Orvelune"},
    {"OBS", "Video Capture Device (V4L2) \u2192 Orvelune, or NDI Source"},
    {"Calls \u00b7 browsers", "Camera \u2192 Orvelune, with v4l2loopback"},
    {"NDI receivers", nullptr},
};

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The first flag follows the switch, the second a connected client: sharing switched on with no
// reader gives true, then false.
OutputStatus frame_share_status(const ov_host::FrameShareState& state) {
  return {ov_model::frame_share_status(state), state.enabled, state.has_clients};
}

// An active screen id of "0" means the picture is on no screen, which leaves the second flag off.
// In the screen setting the same "0" is the Auto choice instead.
OutputStatus display_status(const ov_host::DisplayState& state, const std::vector<ov_host::Screen>& screens) {
  return {ov_model::display_status(state, screens), state.enabled, state.active_screen_id != "0"};
}

// A reported problem clears the first flag even while NDI is switched on. The second looks at the
// connections alone, so one receiver is enough to set it.
OutputStatus ndi_status(const ov_host::NdiState& state, bool runtime_available) {
  return {ov_model::ndi_status(state, runtime_available), state.enabled && !state.problem, state.connections > 0};
}

// Both flags follow the connection, not the switch: a camera that is enabled but not connected has
// neither set.
OutputStatus camera_status(const ov_host::CameraState& state, const ov_host::CameraInstallState& install) {
  return {ov_model::camera_status(state, install), state.connected, state.connected};
}

// An empty name counts as blank too, because all_of is true for an empty range. A name with any
// visible character is returned as typed, outer spaces included: "   " becomes "Orvelune", while "
// Stage " stays " Stage ".
std::string committed_ndi_name(const std::string& typed) {
  const QString text = q(typed);
  const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
  return blank ? std::string("Orvelune") : typed;
}

// What one draw reads of the host and the model.
struct OutputPage::Reads {
  ov_host::OutputState state;
  std::vector<ov_host::Screen> screens;
  bool ndi_available = false;
  ov_host::CameraInstallState camera_install;
  std::string recordings_folder;
  std::string computer = "This computer";
};

// Makes what outlasts a single draw: the column, the name editor and the subscriptions. The first
// draw adds the focus-out subscription.
OutputPage::OutputPage(ModelHost& host, OpenUrl open_url, QWidget* parent)
    : PageView(parent),
      host_(host),
      open_url_(std::move(open_url)),
      column_(new Stack({false, 18, {}, {}})),
      render_([this] { render(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column_);
  layout->addStretch(1);

  const auto state = host_.model().host->output_state();
  // When the state can't be read, the editor starts with the name a default NdiState carries.
  // Later draws never write the host's name into the editor; after this only commit_ndi_name()
  // sets its text here.
  name_editor_ = new ov_ui::text_editor::TextEditorView(state ? state->ndi.name : ov_host::NdiState{}.name);
  name_view_ = name_editor_;
  new ov_ui::deck::FocusRing(*name_editor_, 2);
  auto& editor = name_editor_->editor();
  editor.accessibility_label = "Source name";
  editor.accessibility_id = "output/ndi-name";
  editor.tab_index = 0;
  editor.mouse_enabled = true;
  editor.text_color = ov_ui::deck::display_cyan();
  name_editor_->refresh();
  // Submitting is one of two ways to commit the name; the other is losing focus, hooked up in
  // render().
  editor_subscription_ = editor.events().subscribe([this](const ov_ui::text_editor::EditorEvent& event) {
    if (event == ov_ui::text_editor::EditorEvent::Submitted) commit_ndi_name();
  });
  // Four host reads a draw: only while the page is shown.
  host_subscription_ = host_.subscribe([this](const model_host::ModelEvent&) {
    if (isVisible()) render_.request();
  });
}

// The editor is built without a parent, and a NameGlass that goes away leaves it parentless again,
// so the widget tree can't be relied on to free it. If it still sits in a glass, deleting it takes
// it out of that parent first, so it isn't freed twice.
OutputPage::~OutputPage() { delete name_view_.data(); }

ov_ui::text_editor::TextEditorView& OutputPage::name_field() { return *name_editor_; }

// While a modal is up the intent is dropped, not queued. The result of the dispatch is ignored as
// well, so a refusal shows only in what the next draw reads.
void OutputPage::dispatch(ov_model::Intent intent) {
  ov_ui::update([&] {
    if (host_.modal_up()) return;
    (void)host_.dispatch_system(std::move(intent));
  });
}

// Uses the same modal test as dispatch(), so a press that does nothing also makes no sound.
void OutputPage::key_feedback(std::uint8_t sound) {
  if (host_.modal_up()) return;
  host_.play_control_feedback(sound);
}

// Runs on submit and on focus loss, and sends the config each time without comparing it with the
// stored name. The cleaned name goes back into the editor first, so an emptied field shows
// "Orvelune" at once.
void OutputPage::commit_ndi_name() {
  if (!name_view_) return;
  const std::string name = committed_ndi_name(name_editor_->editor().buffer.committed_text());
  name_editor_->editor().set_text(name);
  const auto state = host_.model().host->output_state();
  OutputConfig config;
  config.ndi_name = name;
  // The config travels as a whole, so the current switch is copied in to let a rename leave it
  // alone; without a readable state it is sent as off.
  config.enabled = state ? state->ndi.enabled : false;
  // The NDI box has no fit keys, so there is no stored choice to carry over.
  config.fit = OutputFit::Fit;
  config.kind = OutputKind::Ndi;
  dispatch(intent::Services{intent::services::ConfigureOutput{config}});
}

void OutputPage::render() {
  // Subscribes on the first draw only. Without the test every draw would subscribe again.
  if (!blur_subscription_ && name_view_)
    blur_subscription_ = name_editor_->on_focus_out([this] { commit_ndi_name(); });
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());

  // Failed reads fall back without a word: defaults, no screens, no NDI.
  Reads reads;
  auto& engine = *host_.model().host;
  if (auto state = engine.output_state()) reads.state = std::move(*state);
  if (auto screens = engine.screens()) reads.screens = std::move(*screens);
  // NDI counts as available only when the list has an entry of its kind that is marked available;
  // a missing entry and a failed read both leave the flag false.
  if (auto capabilities = engine.output_capabilities())
    for (const auto& capability : *capabilities)
      if (capability.kind == OutputKind::Ndi && capability.available) reads.ndi_available = true;
  // These two come from the model, not from a host read, so they have no failure case here.
  reads.camera_install = host_.model().services.camera_install;
  reads.recordings_folder = host_.model().services.recordings_folder;
  if (auto computer = engine.computer_name()) reads.computer = std::move(*computer);

  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Video out";
  node.apply(*this, "setup/output");
  boxes(reads, dark);
}

// The helper lambdas below capture locals by reference and are used only during this call. The
// press handlers outlive it, so they must capture values: a copied config, height or path. Stacks
// are filled between begin() and end().
void OutputPage::boxes(const Reads& reads, bool dark) {
  const auto& state = reads.state;
  // Step is sent as sound 4 whatever its enum value; other feedback values are sent as their own
  // number.
  const auto feedback = [this](KeyFeedback value) {
    const std::uint8_t sound = value == KeyFeedback::Step ? 4 : static_cast<std::uint8_t>(value);
    key_feedback(sound);
  };
  // A key of the page; `lamp` for the keys that choose one of several.
  const auto key = [&](Stack& row, const std::string& id, const QString& label, bool lamp, bool lit,
                       std::function<void()> press, bool disabled = false) {
    kit::Key props;
    props.id = id;
    props.label = label;
    props.has_lamp = lamp;
    props.lit = lit;
    props.disabled = disabled;
    props.icon = key_icon(label);
    props.on_feedback = feedback;
    props.on_click = std::move(press);
    row.child<ov_ui::deck::keys::Key>(id).set(std::move(props));
  };
  // Makes and places the row but doesn't open it: the caller has to call begin() before adding
  // keys and end() after.
  const auto keys_row = [&](Stack& box, const std::string& id) -> Stack& {
    auto& row = box.child<Stack>(id);
    row.set({true, 6, {}, Qt::AlignVCenter});
    box.place(row, Qt::AlignLeft, 0);
    return row;
  };
  const auto note = [&](Stack& box, const std::string& id, const QString& text) {
    box.child<kit::Paragraph>(id).set(output_note(text, dark));
  };
  const auto caption = [&](Stack& box, const std::string& id, const QString& text) {
    box.child<DeckText>(id).set(output_label(text, dark));
  };
  // The key shows the state the host reported, and a toggle sends the wanted next value with the
  // output's kind.
  const auto power = [&](Stack& box, const QString& label, OutputKind kind, bool on, const OutputStatus& status,
                         bool disabled) {
    const std::string id = std::string("output/power/") + kind_name(kind);
    box.child<PowerBlock>(id + "/block")
        .set({id, label, on, disabled, dark,
              [this, kind](bool next) { dispatch(intent::Services{intent::services::SetOutputEnabled{next, kind}}); },
              feedback},
             status);
  };
  // Each key holds a full copy of the base config with only the fit changed. With the display on
  // screen "0" and Fit, pressing Fill sends screen "0", the same switch setting and Fill.
  const auto fits = [&](Stack& box, OutputKind kind, const OutputConfig& base) {
    const std::string prefix = std::string("output/") + kind_name(kind) + "/fit";
    caption(box, prefix + "/caption", "FIT");
    auto& row = keys_row(box, prefix);
    row.begin();
    for (const auto& [fit, label] : kFits) {
      OutputConfig chosen = base;
      chosen.fit = fit;
      key(row, prefix + "/" + label, label, true, fit == base.fit,
          [this, chosen] { dispatch(intent::Services{intent::services::ConfigureOutput{chosen}}); });
    }
    row.end();
  };
  // Returns the box's inner stack, still to be opened with begin() by the caller.
  const auto box = [&](const std::string& id, const QString& title, std::optional<QString> printed_note) -> Stack& {
    auto& settings = column_->child<kit::SettingsBox>(id);
    settings.set({title, std::move(printed_note), 10});
    return settings.content();
  };

  // The display's settings as the host has them now, shared by the screen keys and the fit keys so
  // that changing one keeps the other.
  OutputConfig display_base;
  display_base.screen_id = state.display.screen_id;
  display_base.enabled = state.display.enabled;
  display_base.fit = state.display.fit;
  display_base.kind = OutputKind::Display;
  OutputConfig camera_base;
  camera_base.enabled = state.camera.enabled;
  camera_base.fit = state.camera.fit;
  camera_base.kind = OutputKind::VirtualCamera;
  // The name as receivers list it: computer "studio" with source "Orvelune" gives "studio
  // (Orvelune)". If the computer's name can't be read, it starts with "This computer".
  const QString ndi_source = q(reads.computer) + " (" + q(state.ndi.name) + ")";

  column_->begin();
  column_->child<kit::PageHeader>("page-header/Video out")
      .set(midi_ui::panel::heading(
          "Video out", "Send the processed picture to other apps, machines and screens, and record live sets.", dark));

  auto& size = box("output/size", "Output size", QString("frame share \u00b7 NDI \u00b7 recording"));
  size.begin();
  auto& heights = keys_row(size, "output/heights");
  heights.begin();
  // The capture "height = height" copies the number out of the structured binding, which can't be
  // captured by its plain name before C++20.
  for (const auto& [height, label] : kHeights)
    key(heights, std::string("output/") + label, label, true, height == state.height,
        [this, height = height] { dispatch(intent::Services{intent::services::SetOutputHeight{height}}); });
  heights.end();
  note(size, "output/size/note",
       "Picture height; the width follows the source. Rendered on its own at this size, whatever the window's size, "
       "and only while something is receiving it. Display out uses the screen's size, the camera 1920 \u00d7 1080.");
  size.end();

  auto& syphon = box("output/syphon", "Frame share", QString("stream \u201cOrvelune\u201d"));
  syphon.begin();
  power(syphon, "Frame share out", OutputKind::FrameShare, state.frame_share.enabled,
        frame_share_status(state.frame_share), false);
  note(syphon, "output/syphon/note",
       "Programs on this computer that read Orvelune's frame-sharing stream, such as another Orvelune's INPUT "
       "picker.");
  syphon.end();

  auto& display = box("output/display", "Display", QString("full screen on a display"));
  display.begin();
  power(display, "Display out", OutputKind::Display, state.display.enabled,
        display_status(state.display, reads.screens), false);
  // With a single screen, or none after a failed read, there is nothing to choose and the row is
  // left out. The stored screen id still travels in display_base when a fit key is pressed.
  if (reads.screens.size() >= 2) {
    caption(display, "output/screen/caption", "SCREEN");
    auto& row = keys_row(display, "output/screens");
    row.begin();
    // Auto comes first, then the host's screens in their order. A main screen A and a second
    // screen B give "Auto", "A (this one)" and "B".
    std::vector<std::pair<std::string, QString>> choices = {{"0", "Auto"}};
    for (const auto& screen : reads.screens)
      choices.emplace_back(screen.id, q(screen.name) + (screen.is_main ? " (this one)" : ""));
    for (const auto& [value, label] : choices) {
      OutputConfig chosen = display_base;
      chosen.screen_id = value;
      // Lights the stored choice, not the screen in use: with Auto chosen, "Auto" stays lit
      // whichever screen the picture is on.
      key(row, "output/screen/" + value, label, true, value == display_base.screen_id,
          [this, chosen] { dispatch(intent::Services{intent::services::ConfigureOutput{chosen}}); });
    }
    row.end();
  }
  fits(display, OutputKind::Display, display_base);
  auto& identify = keys_row(display, "output/display/keys");
  identify.begin();
  // Disabled while no screen is active, the same "0" test as in display_status().
  key(identify, "output/Identify", "Identify", false, false,
      [this] { dispatch(intent::Sources{intent::sources::IdentifyDisplay{}}); }, state.display.active_screen_id == "0");
  identify.end();
  note(display, "output/display/note",
       "A projector, a second monitor, or a real CRT through an HDMI-to-composite box. Auto picks the first screen "
       "that isn't this one. On this screen it covers the deck; press Esc to close it.");
  display.end();

  auto& ndi = box("output/ndi", "NDI", QString("network video"));
  ndi.begin();
  // The key stays usable without the runtime; the status text and the note below take account of
  // its absence.
  power(ndi, "NDI out", OutputKind::Ndi, state.ndi.enabled, ndi_status(state.ndi, reads.ndi_available), false);
  caption(ndi, "output/ndi-name/caption", "SOURCE NAME");
  auto& glass = ndi.child<NameGlass>("output/ndi-name/glass");
  ndi.place(glass, Qt::AlignLeft, 0);
  // Called on each draw; hold() returns early once the editor sits in this glass.
  if (name_view_) glass.hold(name_view_);
  if (reads.ndi_available) {
    note(ndi, "output/ndi/note",
         "Receivers on your network, such as OBS, vMix, Resolume and NDI Studio Monitor, see \u201c" + ndi_source +
             "\u201d. Video only, at the output size, in 4:2:2 color. NDI encodes it for the network; higher "
             "resolutions use more CPU and bandwidth.");
  } else {
    note(ndi, "output/ndi/runtime-note",
         "NDI out needs the free NDI Runtime from NDI. Install it, then switch NDI out on. NDI Tools, also free, adds "
         "Studio Monitor for checking the feed.");
    auto& links = keys_row(ndi, "output/ndi/keys");
    links.begin();
    key(links, "output/NDI Runtime", "NDI Runtime", false, false, [this] { open_url_(kNdiRuntime); });
    key(links, "output/NDI Tools", "NDI Tools", false, false, [this] { open_url_(kNdiTools); });
    links.end();
  }
  note(ndi, "output/ndi/trademark", "NDI\u00ae is a registered trademark of Vizrt NDI AB.");
  auto& link = ndi.child<LinkText>("output/ndi-link");
  link.set(kNdiDomain, dark, [this] { open_url_(kNdiHome); });
  ndi.place(link, Qt::AlignLeft, 0);
  ndi.end();

  using Install = ov_host::CameraInstallState::Kind;
  // Disables the power key and swaps the note, but leaves the fit keys in place.
  const bool unavailable = reads.camera_install.kind == Install::Unavailable;
  auto& camera = box("output/camera", "Camera", QString("\u201cOrvelune\u201d virtual camera"));
  camera.begin();
  power(camera, "Camera out", OutputKind::VirtualCamera, state.camera.enabled,
        camera_status(state.camera, reads.camera_install), unavailable);
  fits(camera, OutputKind::VirtualCamera, camera_base);
  if (reads.camera_install.kind == Install::Installed) {
    auto& remove = keys_row(camera, "output/camera/keys");
    remove.begin();
    key(remove, "output/Remove camera", "Remove camera", false, false,
        [this] { dispatch(intent::Sources{intent::sources::RemoveCamera{}}); });
    remove.end();
  }
  note(camera, "output/camera/note",
       unavailable ? "This build doesn't include the camera. It's a helper program that this build lacks; release "
                     "builds have it."
                   : "Shows up as a camera called Orvelune in any program that reads a V4L2 camera (browsers, OBS, "
                     "video calls) when v4l2loopback is loaded, 1920 \u00d7 1080. No sound: pick your microphone as "
                     "usual.");
  camera.end();

  auto& receivers = box("output/receivers", "Receive it in", std::nullopt);
  receivers.set({false, 6, {}, {}});
  receivers.begin();
  int index = 0;
  for (const auto& hint : kReceivers) {
    // The id comes from the position, "output/receivers/0" onward, so a hint inserted in the
    // middle shifts the ids after it.
    const std::string id = "output/receivers/" + std::to_string(index++);
    auto& row = receivers.child<Stack>(id);
    row.set({true, 10, {}, Qt::AlignVCenter});
    row.begin();
    auto& app = row.child<DeckText>(id + "/app");
    app.set({QString(hint.application).toUpper(), DeckFont{8, 650, 115, false}, kit::tone(Tone::Title, dark), 0.8f,
             0.7f, std::nullopt});
    // One fixed width for the first column lines up the routes of the rows.
    app.setFixedWidth(130);
    const QString route = hint.route ? QString(hint.route) : "NDI \u2192 " + ndi_source;
    row.child<DeckText>(id + "/route")
        .set({route, DeckFont{11, 400, 100, false}, kit::tone(Tone::Muted, dark), 0, 0.7f, std::nullopt});
    row.spacer(id + "/room");
    row.end();
  }
  receivers.end();

  auto& recording = box("output/recording", "Live recording", std::nullopt);
  recording.begin();
  // The search is case-sensitive, so "records" doesn't match. In the present text "REC" starts at
  // index 59, and the span below covers 59 to 61.
  const int rec = int(kRecordingLegend.indexOf("REC"));
  recording.child<kit::Paragraph>("output/recording/legend")
      .set({kRecordingLegend, DeckFont{11, 400, 100, false}, kit::tone(Tone::Caption, dark), std::nullopt, std::nullopt,
            {{rec, 3, 700}}});
  auto& folder = keys_row(recording, "output/recording/keys");
  folder.begin();
  // Copies the path, since the snapshot is gone by the time of a click. An empty path does
  // nothing. The folder is created first so there is something to open; one that already exists is
  // no error, and a failure ends the press without a message. In the URL, "50% #2" becomes
  // "50%25%20%232".
  key(folder, "output/Show folder", "Show folder", false, false, [this, path = reads.recordings_folder] {
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return;
    // An encoded URL: a path may hold "%", "#" or "?".
    open_url_(QUrl::fromLocalFile(q(path)).toString(QUrl::FullyEncoded).toStdString());
  });
  folder.end();
  recording.end();

  column_->end();
}

}  // namespace ov_views::shell::setup::output_page
