/*
 * Draws the OSC setup page: connection settings, steps for a remote app, and a searchable list of
 * addresses that are copied by clicking. Controller notices, a timer and user input request a
 * render, and render() refills the column from the controller's current settings. Edits go through
 * configure(), which alters a copy of the settings and hands it back whole. The address list takes
 * a second path: browser() works out positions when the search changes, and draw_rows() makes rows
 * for the visible stretch on a render, scroll or resize. Its items point into entries_, which must
 * stay unchanged while they are in use.
 */
#include "ov_views/shell/setup/osc_page.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "ov_host/core.h"
#include "ov_osc/bridge.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/text_input/text_input.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/midi_ui/port_input.h"
#include "ov_views/shell/midi_ui/service_row.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"

namespace ov_views::shell::setup::osc_page {
namespace {

namespace panel = midi_ui::panel;
using kit::Stack;
using kit::Tone;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using TextInputEvent = ov_ui::text_input::TextInputEvent;

// The status redraw interval. It is shorter than the 0.3 seconds for which a message counts as
// activity, so with timely ticks a single message is caught by at least one redraw.
constexpr auto kOscRefresh = std::chrono::milliseconds(250);
constexpr double kOscActivitySeconds = 0.3;
constexpr int kGroupHeader = 19;
constexpr int kAddressRow = 21;
// Both the widget's fixed height and the window draw_rows() tests rows against, so the two can't
// disagree.
constexpr int kListHeight = 260;

struct FixedAddress {
  const char* suffix;
  const char* description;
  const char* group;
  const char* values;
};
// Suffixes are appended to /orvelune/. Rows of one group needn't be adjacent: glitch comes after
// the Perform rows, yet browser() gathers it under Performance. Groups appear on screen in the
// order they are first met, here Performance, Perform, Video out.
constexpr FixedAddress kFixedAddresses[] = {
    {"look", "Look (number from 1, or name)", "Performance", "n | \"name\""},
    {"look/next", "Next look", "Performance", "press"},
    {"look/prev", "Previous look", "Performance", "press"},
    {"amount", "Look amount", "Performance", "0\u20131.5"},
    {"pad", "Launch session look (number from 1, or name)", "Perform", "n | name"},
    {"pad/now", "Show session look now", "Perform", "n"},
    {"pad/next", "Next step", "Perform", "press"},
    {"pad/prev", "Previous step", "Perform", "press"},
    {"clock/bpm", "Tempo (clock follows OSC)", "Perform", "30\u2013300"},
    {"clock/beat", "Land a beat now (optional beat number)", "Perform", "[n]"},
    {"clock/tap", "Tap tempo", "Perform", "press"},
    {"clock/restart", "Restart bar", "Perform", "press"},
    {"clock/source", "Clock source", "Perform", "audio | manual | midi | osc"},
    {"launch", "Launch on", "Perform", "now | beat | bar | 2bars | 4bars"},
    {"transition", "Transition", "Perform", "cut | glide | synckick | glitch"},
    {"glitch", "Glitch (hold)", "Performance", "1 | 0"},
    {"trigger/degauss", "Degauss", "Performance", "press"},
    {"trigger/synckick", "Sync kick", "Performance", "press"},
    {"trigger/poweroff", "Power off", "Performance", "press"},
    {"record", "Live recording", "Performance", "1 | 0"},
    {"output/syphon", "Frame share out", "Video out", "1 | 0"},
    {"output/display", "Display out", "Video out", "1 | 0"},
    {"output/ndi", "NDI out", "Video out", "1 | 0"},
    {"output/camera", "Camera out", "Video out", "1 | 0"},
};

QString q(const std::string& text) { return QString::fromStdString(text); }

QColor osc_error_red() { return QColor::fromHslF(0.008f, 1.0f, 0.58f); }
QColor copied_green() { return QColor::fromHslF(0.333f, 0.857f, 0.65f); }
// The list is a dark display in both finishes, where the display cyan of
// the addresses reads.
QColor list_fill() { return QColor::fromHslF(228.0f / 360, 0.09f, 0.1f); }
QColor list_ink() { return QColor::fromHslF(210.0f / 360, 0.11f, 0.86f); }
QColor list_grey() { return QColor::fromHslF(0.0f, 0.0f, 0.6f); }

// The address list: group headers and rows that scroll in a fixed height,
// with the current group's header held over the top. Only what is in view
// (and a focused row) has widgets: the whole table is some 750 rows.
class AddressList final : public QScrollArea {
 public:
  explicit AddressList(QWidget* parent = nullptr)
      : QScrollArea(parent),
        holder_(new QWidget),
        scope_(holder_),
        sticky_(new DeckText(this)),
        nothing_(new DeckText(this)) {
    setFixedHeight(kListHeight);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(holder_);
    viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the holder's background fill on; left on, it would
    // cover the colour painted in paintEvent().
    holder_->setAutoFillBackground(false);
    // Parented to the scroll area rather than the holder, the sticky header and the nothing text
    // stay put while rows scroll beneath.
    sticky_->setObjectName("osc/address-list/sticky");
    sticky_->setAutoFillBackground(true);
    sticky_->hide();
    nothing_->setObjectName("osc/address-list/nothing");
    nothing_->hide();
  }
  QWidget& holder() { return *holder_; }
  ov_ui::ElementScope& scope() { return scope_; }
  DeckText& sticky() { return *sticky_; }
  // Says so when the search finds nothing, where the rows would be.
  DeckText& nothing() { return *nothing_; }
  // Set by the page after construction; a resize before that finds it empty and is ignored.
  std::function<void()> on_resize;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    if (on_resize) on_resize();
  }
  // Painted, not left to the palette: the Setup window's style sheet for
  // its own scroll area reaches this one too and replaces its palette.
  void paintEvent(QPaintEvent* event) override {
    // A scroll area's paint events are for its viewport, so the painter must open on that and not
    // on this.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), list_fill());
  }

 private:
  QWidget* holder_;
  // Declared after holder_ because it is constructed from it; members are initialised in
  // declaration order.
  ov_ui::ElementScope scope_;
  DeckText* sticky_;
  DeckText* nothing_;
};

// An address in the monospaced face, one line.
class MonoText final : public QWidget {
 public:
  explicit MonoText(QWidget* parent = nullptr) : QWidget(parent) {
    // Clicks pass through to the row beneath, which does the copying.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    face.setPixelSize(11);
    setFont(face);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void set(const QString& text, const QColor& color) {
    // Rows in view are set again on each scroll step, so an unchanged cell returns before asking
    // for a repaint.
    if (text == text_ && color == color_) return;
    text_ = text;
    color_ = color;
    update();
  }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text_, Qt::ElideRight, width()));
  }

 private:
  QString text_;
  QColor color_;
};

DeckText::Props group_header(const QString& group) {
  return {group.toUpper(), DeckFont{7.5f, 650, 115, false}, list_grey(), 1.4f, 1, std::nullopt};
}

}  // namespace

// Parses a whole decimal number and accepts it from lowest to 65535. With lowest 1, 8000 and +8000
// both give 8000, while 0, 70000, 80a, a leading space and an empty text give nothing.
std::optional<std::int64_t> valid_port(std::string_view text, std::int64_t lowest) {
  // from_chars takes a "-" but not a "+".
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // The plus is gone by now, so without this check +-5 would be parsed as -5. A doubled sign is
    // refused whatever lowest allows.
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too big for 64 bits sets error, and trailing characters leave end short of the text;
  // both are refused. A lone plus has become empty by now.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < lowest || value > 65535) return std::nullopt;
  return value;
}

// The flag is true for Listening alone. No state at all and states not named here both read as
// Off.
StatusText osc_status(const std::optional<ov_osc::server::State>& status) {
  namespace state = ov_osc::server::state;
  if (!status) return {"Off", false};
  if (std::holds_alternative<state::Starting>(*status)) return {"Starting", false};
  if (const auto* listening = std::get_if<state::Listening>(&*status))
    return {"Listening \u00b7 port " + std::to_string(listening->port), true};
  if (const auto* failed = std::get_if<state::Failed>(&*status)) return {failed->text, false};
  return {"Off", false};
}

// Case and surrounding blanks don't count, and a blank query matches everything. The address,
// description and group are searched but not the values: tempo finds clock/bpm through its
// description, while audio doesn't find clock/source.
bool AddressEntry::matches(std::string_view query) const {
  const QString needle = QString::fromUtf8(query.data(), qsizetype(query.size())).trimmed().toLower();
  if (needle.isEmpty()) return true;
  for (const std::string* field : {&address, &description, &group})
    if (q(*field).toLower().contains(needle)) return true;
  return false;
}

// Builds the list in three parts: the fixed addresses, the shape macros, then the parameters in
// the order ParamId::all() gives them.
std::vector<AddressEntry> address_entries(const ov_host::core::Core& core) {
  std::vector<AddressEntry> entries;
  for (const auto& fixed : kFixedAddresses)
    entries.push_back({std::string("/orvelune/") + fixed.suffix, fixed.description, fixed.group, fixed.values});
  for (const auto& macro : core.schema().shape_macros())
    entries.push_back({"/orvelune/macro/" + macro.key, macro.label, "Shape", "\u22121\u20131"});
  using ov_host::core::ParamKind;
  for (const auto id : ov_schema::ParamId::all()) {
    const auto& param = core.descriptor(id);
    // Trigger times get no entry, nor does lookAmount; Look amount already stands in the fixed
    // table under amount.
    if (param.kind == ParamKind::TriggerTime || param.key == "lookAmount") continue;
    std::string values;
    switch (param.kind) {
      case ParamKind::Toggle: values = "0 | 1"; break;
      case ParamKind::Number: values = "0\u20131"; break;
      case ParamKind::Choice:
        // The separator goes in once there is text before it, so two options get one middle dot
        // between them and none at the ends.
        for (const auto& option : param.options) values += (values.empty() ? "" : " \u00b7 ") + option;
        break;
      case ParamKind::TriggerTime: break;
    }
    entries.push_back({"/orvelune/norm/" + param.key, param.label, param.group, std::move(values)});
  }
  return entries;
}

// One line per entry with tab-separated columns, such as /orvelune/look/next, then press, then
// Performance: Next look. The newline goes before each entry but the first, so the text ends
// without one.
std::string copy_all(std::span<const AddressEntry> entries) {
  std::string text;
  for (const auto& entry : entries) {
    if (!text.empty()) text += '\n';
    text += entry.address + '\t' + entry.values + '\t' + entry.group + ": " + entry.description;
  }
  return text;
}

// Finds the group whose header is pinned and how far it is pushed up. y is the content's offset,
// zero or negative. Take heights 61 and 40 with a 19 pixel header: at y = -50 the first group
// still reaches past 50, and its offset is -50 + 61 - 19 = -8, so the next header is pushing it
// out. At y = -61 the second group takes over at offset 0.
std::optional<StickyHeader> sticky_header(std::span<const double> group_heights, double header_height, double y) {
  if (group_heights.empty()) return std::nullopt;
  const double scrolled = -y;
  double total = 0;
  for (std::size_t group = 0; group < group_heights.size(); ++group) {
    total += group_heights[group];
    const bool last = group + 1 == group_heights.size();
    // The last group is taken even when the scroll lies past its end, and nothing follows to push
    // it, so its offset stays 0.
    if (total > scrolled || last) return StickyHeader{group, last ? 0.0 : std::min(y + total - header_height, 0.0)};
  }
  return std::nullopt;
}

OscPage::OscPage(ModelHost& host, QWidget* parent)
    : PageView(parent), host_(host), column_(new Stack({false, 18, {}, {}})), render_([this] { render(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column_);
  layout->addStretch(1);

  if (const Services* services = services_global().try_get()) controller_ = services->osc;
  if (controller_) {
    port_text_ = std::to_string(controller_->settings().port);
    reply_port_text_ = std::to_string(controller_->settings().feedback_port);
    observer_ = controller_->add_observer([this] { render_.request(); });
  } else {
    port_text_ = "8000";
    reply_port_text_ = "9000";
  }
  // The lamp, the status and the last message follow the server without a
  // word from it; a hidden page is drawn when it is shown.
  refresh_ = ov_ui::every(kOscRefresh, [this] {
    if (isVisible()) render_.request();
  });
  // listed_ later keeps pointers to these elements, so changing the vector afterwards would call
  // for a fresh listing.
  entries_ = address_entries(host_.core());
  const auto addresses = ov_osc::local_addresses::local_addresses();
  // The first local address stands for this machine; with none found, the loopback address is
  // shown.
  host_address_ = addresses.empty() ? "127.0.0.1" : addresses.front();
}

OscPage::~OscPage() {
  // The observer captures this, so it must be removed before the page goes; the second test covers
  // a page that never registered one.
  if (controller_ && observer_) controller_->remove_observer(*observer_);
}

// Applies one change to a copy of the current settings and submits the whole. Enabled and Feedback
// flip whatever is stored at the time and ignore port, which the two port changes need.
void OscPage::configure(Change change, std::int64_t port) {
  if (!controller_) return;
  ov_osc::bridge::OscSettings settings = controller_->settings();
  switch (change) {
    case Change::Enabled: settings.enabled = !settings.enabled; break;
    case Change::Feedback: settings.feedback = !settings.feedback; break;
    case Change::Port: settings.port = port; break;
    case Change::ReplyPort: settings.feedback_port = port; break;
  }
  settings.loopback_only = false;
  if (auto done = controller_->configure(settings); done)
    error_.reset();
  else
    error_ = done.error().text();
  render_.request();
}

void OscPage::render() {
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "OSC";
  node.apply(*this, "setup/osc");

  column_->begin();
  if (!controller_) {
    column_->child<kit::Paragraph>("osc/unavailable").set(panel::note("OSC service unavailable.", dark));
    column_->end();
    return;
  }
  column_->child<kit::PageHeader>(kit::page_header_id("OSC"))
      .set(panel::heading("OSC",
                          "Control Orvelune from TouchOSC, TouchDesigner, a lighting desk or anything else that speaks "
                          "OSC on your network. Every control has an address; nothing needs mapping.",
                          dark));
  connection(*column_, dark);
  touch_osc(*column_, dark);
  auto& addresses = column_->child<kit::SettingsBox>("osc/addresses");
  addresses.set(panel::section("ADDRESSES", " click to copy"));
  addresses.content().begin();
  browser(addresses.content(), dark);
  addresses.content().end();
  if (error_) {
    auto props = panel::note(q(*error_), dark);
    props.color = osc_error_red();
    column_->child<kit::Paragraph>("osc/error").set(props);
  }
  column_->end();
}

// Draws the reply port when which is 1 and the incoming port otherwise. Typing alters just the
// page's draft text; the settings change on submit.
void OscPage::port_field(Stack& row, int which, bool dark) {
  const bool reply = which == 1;
  const std::string id = reply ? "osc/reply-port" : "osc/port";
  auto& field = row.child<panel::Field>(id + "/field");
  field.set(reply ? "Reply port" : "Port", dark);
  field.control().begin();
  field.control()
      .child<midi_ui::port_input::PortInput>(id)
      .set({reply ? "Reply port" : "Port", reply ? reply_port_text_ : port_text_,
            [this, reply](const TextInputEvent& event) {
              using Kind = TextInputEvent::Kind;
              std::string& text = reply ? reply_port_text_ : port_text_;
              if (event.kind == Kind::Changed) text = event.text;
              if (event.kind == Kind::Submitted) {
                if (const auto port = valid_port(event.text, 1))
                  configure(reply ? Change::ReplyPort : Change::Port, *port);
                // After a submit the field goes back to the controller's own value. With 8000
                // stored, submitting 70000 shows 8000 again, and submitting +9000, once accepted,
                // shows 9000.
                if (controller_)
                  text = std::to_string(reply ? controller_->settings().feedback_port : controller_->settings().port);
              }
              render_.request();
            },
            70});
  field.control().end();
}

void OscPage::connection(Stack& column, bool dark) {
  const auto& controller = *controller_;
  const auto& settings = controller.settings();
  const StatusText status = osc_status(controller.status());
  auto& box = column.child<kit::SettingsBox>("osc/connection");
  box.set(panel::section("CONNECTION", ""));
  Stack& content = box.content();
  content.begin();

  auto& server = content.child<Stack>("osc/server");
  server.set({true, 16, {}, Qt::AlignVCenter});
  server.begin();
  server.child<panel::Power>("osc/power").set(
      "OSC in", settings.enabled, host_,
      panel::action(this, [](OscPage& page) { page.configure(Change::Enabled); }), dark);
  const auto last = controller.last_received_at();
  // Seconds since the last message. At elapsed 12.4 with a message at 12.2 this is 0.2 and the
  // activity lamp lights; by 12.6 it is 0.4 and the lamp is out. With no message yet, the test of
  // last below keeps it dark.
  const double since = std::max(controller.elapsed(), 0.0) - last.value_or(0);
  auto& display = server.child<panel::StatusDisplay>("osc/status");
  display.set({q(status.text), status.listening, settings.enabled && last && since < kOscActivitySeconds, 600});
  server.place(display, Qt::AlignVCenter, 1);
  server.end();

  auto& fields = content.child<Stack>("osc/fields");
  fields.set({true, 16, {}, Qt::AlignTop});
  fields.begin();
  auto& send_to = fields.child<panel::Field>("osc/send-to");
  send_to.set("Send to", dark);
  Stack& address_row = send_to.control();
  address_row.set({true, 8, {}, Qt::AlignVCenter});
  address_row.begin();
  address_row.child<panel::SelectableReadout>("osc/local-address").set(host_address_, 150);
  kit::Key copy;
  copy.id = "osc/copy-address";
  copy.label = address_copied_ ? "Copied" : "Copy";
  copy.compact = true;
  copy.on_click = panel::action(this, [](OscPage& page) {
    QGuiApplication::clipboard()->setText(q(page.host_address_));
    page.address_copied_ = true;
    page.render_.request();
  });
  address_row.child<ov_ui::deck::keys::Key>(copy.id).set(std::move(copy));
  address_row.end();
  port_field(fields, 0, dark);
  port_field(fields, 1, dark);
  fields.spacer("osc/fields/room");
  fields.end();

  auto& feedback = content.child<Stack>("osc/feedback-row");
  feedback.set({true, 16, {}, Qt::AlignVCenter});
  feedback.begin();
  feedback.child<panel::Rocker>("osc/feedback/rocker")
      .set("osc/feedback", "Feedback", settings.feedback, host_,
           panel::action(this, [](OscPage& page) { page.configure(Change::Feedback); }), dark);
  auto& feedback_note = feedback.child<kit::Paragraph>("osc/feedback/note");
  feedback_note.set(panel::note(settings.feedback ? "Apps that send to Orvelune get every value back on the reply "
                                                    "port, so their faders follow when you change looks."
                                                  : "Values aren't sent back, so remote faders won't follow look "
                                                    "changes.",
                                dark));
  feedback.place(feedback_note, Qt::AlignVCenter, 1);
  feedback.end();

  auto& last_message = content.child<panel::Field>("osc/last-message");
  last_message.set("Last message", dark);
  last_message.control().begin();
  // With no message to show, the readout says Nothing yet while OSC is enabled and Off otherwise;
  // the flag beside the text tells it whether there is a real message.
  const std::string& message = controller.last_message();
  last_message.control()
      .child<panel::Readout>("osc/last-message/readout")
      .set({q(!message.empty() ? message : settings.enabled ? "Nothing yet" : "Off"), !message.empty(), 500, 11});
  last_message.control().end();

  if (const std::uint64_t dropped = controller.dropped_messages(); dropped > 0) {
    const std::string text = std::to_string(dropped) + (dropped == 1 ? " message" : " messages") +
                             " dropped: more came at once than Orvelune can apply.";
    content.child<kit::Paragraph>("osc/dropped").set(panel::note(q(text), dark));
  }

  if (const auto& clients = controller.session().clients; !clients.empty()) {
    std::string from = "From ";
    for (std::size_t i = 0; i < clients.size(); ++i) from += (i ? ", " : "") + clients[i].text();
    content.child<kit::Paragraph>("osc/senders").set(panel::note(q(from), dark));
  }
  content.end();
}

void OscPage::touch_osc(Stack& column, bool dark) {
  const auto& settings = controller_->settings();
  auto& box = column.child<kit::SettingsBox>("osc/touchosc");
  box.set(panel::section("TOUCHOSC", " or any OSC app"));
  Stack& content = box.content();
  content.begin();
  // Built anew on each render, so the host and ports quoted follow the settings. They are given
  // from the app's side: it sends to the incoming port and receives on the reply port.
  const std::string steps[] = {
      "Connections \u203a OSC: host " + host_address_ + ", send port " + std::to_string(settings.port) +
          ", receive port " + std::to_string(settings.feedback_port) + ".",
      "Give a fader the address of a control below (0\u20131 on `/orvelune/norm/\u2026`).",
      "Buttons: `/orvelune/trigger/degauss`, `/orvelune/look/next`, `/orvelune/glitch` (hold).",
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::string id = "osc/step/" + std::to_string(i + 1);
    auto& row = content.child<Stack>(id);
    row.set({true, 10, {}, Qt::AlignTop});
    row.begin();
    row.child<DeckText>(id + "/number")
        .set({QString::number(i + 1), DeckFont{11, 650, 115, false}, kit::tone(Tone::Title, dark), 0, 1,
              std::nullopt});
    auto& text = row.child<kit::Paragraph>(id + "/text");
    text.set({q(steps[i]), DeckFont{11, 400, 100, false}, kit::tone(Tone::Title, dark), std::nullopt, std::nullopt,
              {}});
    row.place(text, Qt::AlignTop, 1);
    row.end();
  }
  content.end();
}

void OscPage::browser(Stack& content, bool dark) {
  // The search field and Copy all.
  auto& top = content.child<Stack>("osc/browser/top");
  top.set({true, 10, {}, Qt::AlignVCenter});
  top.begin();
  auto& search_field = top.child<Stack>("osc/search-field");
  search_field.begin();
  ov_ui::text_input::TextInputProps search;
  search.id = "osc/search";
  search.label = "Find a control";
  search.text = query_;
  search.placeholder = "Find a control";
  search.on_event = std::make_shared<ov_ui::text_input::TextInputCallback>([this](const TextInputEvent& event) {
    if (event.kind != TextInputEvent::Kind::Changed) return;
    query_ = event.text;
    render_.request();
  });
  search_field.child<ov_ui::text_input::TextInput>("osc/search").set_props(search);
  search_field.end();
  top.place(search_field, Qt::AlignVCenter, 1);
  kit::Key copy;
  copy.id = "osc/copy-all";
  // copied_key_ holds either all or one address, so a new copy takes the mark away from the
  // previous one. Addresses begin with a slash and can't be mistaken for all.
  copy.label = copied_key_ == "all" ? "Copied" : "Copy all";
  copy.compact = true;
  copy.on_click = panel::action(this, [](OscPage& page) {
    // Copies the full set in entry order, whatever the search is showing.
    QGuiApplication::clipboard()->setText(q(copy_all(page.entries_)));
    page.copied_key_ = "all";
    page.render_.request();
  });
  top.child<ov_ui::deck::keys::Key>(copy.id).set(std::move(copy));
  top.end();

  auto& list = content.child<AddressList>("osc/address-list");
  // The signal must be connected once per list object; connecting at each render would run
  // draw_rows() several times for one scroll step.
  if (list_area_ != &list) {
    list_area_ = &list;
    QObject::connect(list.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { draw_rows(); });
    list.on_resize = [this] { draw_rows(); };
  }
  // What is listed changes only with the search.
  if (listed_for_ != query_) {
    listed_for_ = query_;
    shown_groups_.clear();
    // shown_groups_ and grouped grow together, so a group's place in one is its place in the
    // other.
    std::vector<std::vector<const AddressEntry*>> grouped;
    for (const auto& entry : entries_) {
      if (!entry.matches(query_)) continue;
      auto found = std::find(shown_groups_.begin(), shown_groups_.end(), entry.group);
      if (found == shown_groups_.end()) {
        shown_groups_.push_back(entry.group);
        grouped.emplace_back();
        // push_back may have moved the strings, so the iterator is taken afresh.
        found = shown_groups_.end() - 1;
      }
      grouped[std::size_t(found - shown_groups_.begin())].push_back(&entry);
    }
    listed_.clear();
    group_heights_.clear();
    // Lays the list out in pixels from the top. A first group with two rows has its header at 0
    // and its rows at 19 and 40; the next header starts at 61, which is also the first group's
    // height.
    int y = 0;
    for (std::size_t g = 0; g < grouped.size(); ++g) {
      listed_.push_back({g, nullptr, y});
      y += kGroupHeader;
      for (const AddressEntry* entry : grouped[g]) {
        listed_.push_back({g, entry, y});
        y += kAddressRow;
      }
      group_heights_.push_back(kGroupHeader + double(kAddressRow) * double(grouped[g].size()));
    }
    list.holder().setFixedHeight(y);
    // Back to the top for a new search. A change of value calls draw_rows() at once, so the
    // positions and group heights must be complete by now.
    list.verticalScrollBar()->setValue(0);
  }
  // Needed on renders with no scroll too, as when the copied mark has moved to another row.
  draw_rows();

  content.child<kit::Paragraph>("osc/browser/note")
      .set(panel::note("`/orvelune/norm/\u2026` takes 0\u20131 across the control's range; `/orvelune/param/\u2026` "
                       "takes the control's own units (choices by name too).",
                       dark));
}

// Makes widgets for the items in view and places them by hand at the positions browser() worked
// out. Runs from browser(), scrolling and resizing, and does nothing until browser() has set
// list_area_.
void OscPage::draw_rows() {
  if (!list_area_) return;
  auto& list = static_cast<AddressList&>(*list_area_);
  const int top = list.verticalScrollBar()->value();
  const int width = list.viewport()->width();
  // A focused row stays, so that focus is not lost by scrolling.
  const QWidget* focused = QApplication::focusWidget();
  // Empty unless the focus lies inside the holder. The object name is compared with row ids below,
  // so the focused widget must bear its row's id for the row to be kept.
  const std::string focused_id = focused && list.holder().isAncestorOf(focused) ? focused->objectName().toStdString() : "";
  auto& scope = list.scope();
  scope.begin();
  for (const Listed& item : listed_) {
    const int height = item.entry ? kAddressRow : kGroupHeader;
    const std::string id = item.entry ? "osc/address/" + item.entry->address : "osc/group/" + shown_groups_[item.group];
    // Scrolled to 100, the window covers 100 to 360: a row at 79 ends exactly at 100 and is
    // skipped, one at 80 is drawn, and one at 360 is skipped.
    const bool in_view = item.y + height > top && item.y < top + kListHeight;
    if (!in_view && id != focused_id) continue;
    if (!item.entry) {
      auto& header = scope.child<DeckText>(id);
      header.set(group_header(q(shown_groups_[item.group])));
      header.setGeometry(0, item.y, width, height);
      header.show();
      continue;
    }
    const AddressEntry& entry = *item.entry;
    const bool copied = copied_key_ == entry.address;
    auto& row = scope.child<midi_ui::service_row::ServiceRow>(id);
    row.set({entry.description + ": " + entry.address + ", " + entry.values,
             panel::action(this,
                           [address = entry.address](OscPage& page) {
                             QGuiApplication::clipboard()->setText(q(address));
                             page.copied_key_ = address;
                             page.render_.request();
                           }),
             std::nullopt});
    Stack& cells = row.content();
    cells.set({true, 10, {4, 0, 4, 0}, Qt::AlignVCenter});
    cells.begin();
    auto& description = cells.child<DeckText>(id + "/description");
    description.set({q(entry.description), DeckFont{11, 600, 100, false}, list_ink(), 0, 0.8f,
                     std::nullopt});
    description.setFixedWidth(210);
    auto& address = cells.child<MonoText>(id + "/address");
    address.set(q(entry.address), copied ? copied_green() : ov_ui::deck::display_cyan());
    cells.place(address, Qt::AlignVCenter, 1);
    cells.child<DeckText>(id + "/values")
        .set({copied ? QString("copied") : q(entry.values), DeckFont{10, 400, 100, false},
              list_grey(), 0, 0.7f, std::nullopt});
    cells.end();
    row.setGeometry(0, item.y, width, kAddressRow);
    row.show();
  }
  scope.end();

  DeckText& nothing = list.nothing();
  // With nothing listed there are no group heights either, so sticky_header() below returns
  // nothing and the pinned header hides.
  nothing.setVisible(listed_.empty());
  if (listed_.empty()) {
    // As the library and the command palette say it: the text as typed.
    nothing.set({"Nothing matches \u201c" + q(query_) + "\u201d.", DeckFont{11, 400, 100, false}, list_grey(), 0,
                 1, std::nullopt});
    nothing.setGeometry(12, 12, std::max(0, width - 24), nothing.sizeHint().height());
  }

  DeckText& sticky = list.sticky();
  // The scroll value counts down the list from 0; the helper expects the content's offset, hence
  // the minus sign.
  const auto shown = sticky_header(group_heights_, kGroupHeader, -double(top));
  if (!shown) {
    sticky.hide();
    return;
  }
  sticky.set(group_header(q(shown_groups_[shown->group])));
  QPalette palette = sticky.palette();
  // The list's own fill, so that rows pass under it unseen.
  palette.setColor(QPalette::Window, list_fill());
  sticky.setPalette(palette);
  // Coordinates are the scroll area's own, which match the viewport's because it has no frame. The
  // viewport's width leaves the scroll bar uncovered.
  sticky.setGeometry(0, int(std::lround(shown->offset)), width, kGroupHeader);
  sticky.show();
  // Puts it above its siblings, the viewport with the rows among them.
  sticky.raise();
}

}  // namespace ov_views::shell::setup::osc_page
