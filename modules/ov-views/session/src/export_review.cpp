/*
 * Runs the movie export from the header key to the start of the render. ExportReview::present()
 * claims the review for a window and copies the session's export options into format_; render()
 * draws the sheet from the model and that copy. choose() closes the sheet but keeps the host's
 * export presentation, then opens the save panel. Its answer goes to choose_movie(), which checks
 * that movie, session and presentation are still those reviewed before it dispatches the options
 * and the start. The text functions word the label, warning and panel message from the model.
 */
#include "ov_views/shell/session_ui/export_review.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cstdio>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/codec_picker.h"
#include "ov_views/shell/session_ui/delivery_key.h"
#include "ov_views/shell/session_ui/dialogs.h"
#include "ov_views/shell/session_ui/rules.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "scoped_rows.h"

namespace ov_views::shell::session_ui {
namespace {

namespace services = ov_model::intent::services;
using ov_host::MediaKind;
using ov_ui::deck::keys::Key;

// Paired with kSecondLabels by index. Each value is exact in binary, so a stored choice can be
// found again with ==.
constexpr double kSeconds[] = {0, 0.25, 0.5, 1, 2};
constexpr const char* kSecondLabels[] = {"Off", "¼ s", "½ s", "1 s", "2 s"};

bool follows_timeline(const ov_model::model::ExportSummary& summary) {
  return summary.has_initial_look || summary.look_changes > 0;
}

QColor review_ink(bool primary) {
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  if (primary) return dark ? QColor::fromHslF(0.1333, 0.102, 0.8775) : QColor::fromHslF(0.0833, 0.04, 0.125);
  return dark ? QColor::fromHslF(0.125, 0.0294, 0.66) : QColor::fromHslF(0.0833, 0.0385, 0.26);
}

QLabel& review_line(ov_ui::ElementScope& scope, const std::string& id, const std::string& text, bool primary,
                    int size = 12) {
  auto& label = scope.child<QLabel>(id);
  label.setFont(ov_ui::deck::DeckFont{float(size), 400, 100, false}.font());
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, review_ink(primary));
  label.setPalette(palette);
  label.setWordWrap(true);
  // Shows a file name that contains markup literally instead of rendering it as rich text.
  label.setTextFormat(Qt::PlainText);
  label.setText(QString::fromStdString(text));
  return label;
}

// A small amber warning triangle.
class WarningSymbol final : public QWidget {
 public:
  WarningSymbol() { setFixedSize(16, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor amber = QColor::fromHslF(0.0947, 1, 0.56);
    const double w = width(), h = height();
    QPainterPath triangle;
    triangle.moveTo(w / 2, 0.5);
    triangle.lineTo(w - 0.5, h - 0.5);
    triangle.lineTo(0.5, h - 0.5);
    triangle.closeSubpath();
    painter.setPen(QPen(amber, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(amber);
    painter.drawRoundedRect(QRectF(w / 2 - 0.9, h * 0.32, 1.8, h * 0.34), 0.9, 0.9);
    // At the fixed 16 × 14 the dot is 3 × 3 with its corner at (6.5, 9.8), which leaves about half
    // a pixel below the stem, whose end is at 9.24.
    painter.drawRoundedRect(QRectF(w / 2 - 1.5 * w / 16, h - 4.2 * h / 14, 3 * w / 16, 3 * h / 14), 1.5, 1.5);
  }
};

// Matches exactly: 0.5 gives index 2, while 0.3 gives nothing and leaves the selector without a
// chosen key.
std::optional<std::size_t> seconds_index(double value) {
  for (std::size_t i = 0; i < std::size(kSeconds); ++i)
    if (kSeconds[i] == value) return i;
  return std::nullopt;
}

// Takes the save panel's answer, which may come long after the review closed. No choice means no
// export, and only the presentation is cleared.
void choose_movie(std::optional<MovieChoice> choice, model_host::MovieExportPresentation presentation,
                  const std::weak_ptr<model_host::ModelHost>& weak) {
  auto host = weak.lock();
  if (!host) return;
  ov_ui::update([&] {
    if (!choice) return host->clear_export_presentation(presentation);
    // Another presentation replaced this one, or it was cleared.
    if (host->export_presentation() != presentation) return;
    // Cleared before the checks, so that an export turned down below does not leave its
    // presentation behind.
    host->clear_export_presentation(presentation);
    const auto& m = host->model();
    // The file was chosen for the movie that was reviewed. If another movie or session came in
    // meanwhile, its generation differs and nothing starts, so the new one is not written under
    // the old one's name.
    if (host->shut_down() || host->modal_up() || m.services.export_running || m.media.kind != MediaKind::Movie ||
        m.media.generation != presentation.media_generation ||
        m.session_generation != presentation.session_generation)
      return;
    const std::uint32_t codec = choice->codec < 4 ? choice->codec : 0;
    dispatch(*host, ov_model::intent::Services{services::SetExportOptions{choice->loop_seam, choice->warm_up, codec}});
    // The dispatch just made may have brought up a modal; the export then does not start, though
    // the options are already sent.
    if (host->modal_up()) return;
    // The save panel already asked before replacing a file.
    dispatch(*host, ov_model::intent::Services{
                        services::StartExport{choice->destination, choice->loop_seam, choice->warm_up, codec, true}});
  });
}

}  // namespace

// A running export is tested before the media kind, so the key reads "Rendering" whatever is
// loaded.
std::string export_label(const ov_model::model::Model& model) {
  if (model.services.export_running) return "Rendering";
  if (model.media.kind != MediaKind::Movie) return "Save Frame";
  return follows_timeline(model.export_summary()) ? "Export Timeline" : "Export Movie";
}

// The two warnings exclude each other: once the export follows Timeline, sequence steps draw no
// warning, even when there are some.
std::optional<std::string> export_warning(const ov_model::model::ExportSummary& summary) {
  if (follows_timeline(summary)) {
    if (summary.outside_arrange || summary.live_look_held)
      return "The viewer shows a live or held look, but the export follows Timeline. Take Timeline or Resume to "
             "preview it; record a take to include live choices.";
    return std::nullopt;
  }
  if (summary.sequence_steps > 0) return "The Live sequence is not rendered. Record a take and use it on Timeline to include it.";
  return std::nullopt;
}

// "/a/clip.mov" gives "clip_orvelune"; without a path the name is just "_orvelune". file_stem()
// keeps ".." whole, so it is dropped here rather than put in front of the suffix.
std::string default_movie_name(const std::optional<std::string>& media_path) {
  std::string stem = media_path ? file_stem(*media_path) : std::string();
  if (stem == "..") stem.clear();
  return stem + "_orvelune";
}

std::string movie_panel_message(const ov_model::model::Model& model) {
  const auto summary = model.export_summary();
  std::string message = summary.delivery() + "\n" + summary.treatment();
  if (const auto warning = export_warning(summary)) message += "\n" + *warning;
  if (model.value("feedbackMode", false) == 1 && model.value("feedback", false) > 0)
    message += "\nContinuous feedback rebuilds from the start.";
  return message;
}

// ---- The export key ----

ExportButton::ExportButton(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), key_(new Key(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(key_);
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render(); });
  render();
}

ExportButton::~ExportButton() = default;

void ExportButton::render() {
  const auto& m = host_->model();
  Key::Props props;
  props.id = "header/export";
  props.label = QString::fromStdString(export_label(m));
  // A still leaves the key enabled, since its label then offers "Save Frame"; only missing media
  // or a running export disables it.
  props.disabled = m.media.kind == MediaKind::None || m.services.export_running;
  props.on_click = [this] { ov_ui::dispatch_action(this, menus::RequestExport()); };
  props.on_feedback = key_feedback(host_);
  key_->set(std::move(props));
}

// ---- The review ----

ExportReview::ExportReview(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), scope_(this, new QVBoxLayout(this)), render_([this] { render(); }) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  setObjectName("export/review");
  setFocusPolicy(Qt::StrongFocus);
  // The sheet holds the keys as it comes, for Enter and Escape.
  new ov_ui::deck::FocusRing(*this, 4);
  ov_ui::set_key_context(this, "ExportReview");
  hide();
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_.request(); });
  listeners_.push_back(ov_ui::on_key_down(this, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
    const auto& name = key.keystroke.key;
    if (name != "enter" && name != "escape") return;
    context.stop_propagation();
    // Comes before choose() and cancel(), because both give up the modal and play_press() is
    // silent without it.
    if (modal_window_) play_press();
    if (name == "enter") {
      choose();
    } else {
      cancel();
    }
  }));
}

// Gives back what is still held. choose() sets presentation_ again, so destroying the review while
// the save panel is open also clears the presentation that the panel's answer is checked against.
ExportReview::~ExportReview() {
  if (presentation_) host_->clear_export_presentation(*presentation_);
  if (modal_window_) host_->release_modal(modal_window_);
}

// Returns false and leaves the sheet as it is when it is already up, when there is no window, or
// when the host refuses the claim.
bool ExportReview::present(QWidget* window) {
  if (presented_ || window == nullptr) return false;
  auto claimed = ov_ui::update([&] { return host_->claim_export_review(window); });
  if (!claimed) return false;
  const auto& session = host_->model().state.session;
  // A working copy: the sheet's keys change only this, and the session gets it once a file is
  // chosen, so cancelling drops the edits. A codec past 3 becomes 0.
  format_ = MovieFormat{session.loop_blend, session.feedback_warmup, session.codec < 4 ? std::uint32_t(session.codec) : 0u};
  QWidget* focused = QApplication::focusWidget();
  // Focus held in another window is not remembered, so closing the sheet does not pull the focus
  // across windows.
  previous_focus_ = focused != nullptr && focused->window() == window->window() ? focused : nullptr;
  presentation_ = claimed;
  modal_window_ = window;
  presented_ = true;
  show();
  raise();
  // Runs later, when the sheet may be destroyed or dismissed already, hence both checks.
  ov_ui::defer([self = QPointer<ExportReview>(this)] {
    if (self && self->presented_) self->setFocus(Qt::OtherFocusReason);
  });
  render();
  return true;
}

// Each member is emptied before the host is called, so a nested or repeated call finds nothing
// left to release.
void ExportReview::dismiss() {
  presented_ = false;
  if (auto presentation = std::exchange(presentation_, std::nullopt)) host_->clear_export_presentation(*presentation);
  if (QPointer<QWidget> window = std::exchange(modal_window_, nullptr)) {
    ov_ui::update([&] { host_->release_modal(window); });
  }
  hide();
  render_.request();
}

void ExportReview::cancel() {
  dismiss();
  if (QPointer<QWidget> focus = std::exchange(previous_focus_, nullptr)) focus->setFocus(Qt::OtherFocusReason);
}

// The order matters. The presentation is taken out first, so that cancel() does not clear it on
// the host, and the window is read before cancel() empties modal_window_. Then the presentation is
// put back for the destructor to clear.
void ExportReview::choose() {
  if (!presented_) return;
  auto presentation = std::exchange(presentation_, std::nullopt);
  if (!presentation) return;
  QWidget* window = modal_window_ ? modal_window_->window() : this->window();
  cancel();
  presentation_ = presentation;
  const auto& m = host_->model();
  MovieRequest request{default_movie_name(m.media_path), movie_panel_message(m), format_.codec, format_.loop_seam,
                       format_.warm_up};
  // The answer captures nothing of the review, which may be gone by then, and holds the host
  // weakly.
  const std::weak_ptr<model_host::ModelHost> weak = host_;
  const auto held = *presentation;
  auto refused = dialogs().save_movie(window, request, [weak, held](std::optional<MovieChoice> choice) {
    choose_movie(std::move(choice), held, weak);
  });
  // When the panel is refused the presentation is cleared at once, so that none stays behind
  // without a panel to answer for it.
  if (refused) {
    host_->clear_export_presentation(held);
    std::fprintf(stderr, "orvelune: export dialog: %s\n", refused->c_str());
  }
}

void ExportReview::play_press() const {
  if (host_->shut_down() || !modal_window_ || host_->modal_window() != modal_window_) return;
  host_->play_control_feedback(2);
}

// Redraws the sheet from the model and format_. While the review is closed the scope is begun and
// ended without any rows.
void ExportReview::render() {
  const auto& m = host_->model();
  const auto summary = m.export_summary();
  // The review itself takes the focus as it opens: a screen reader hears
  // the sheet by its title, not as an unnamed pane.
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Dialog;
  node.label = export_label(m);
  node.apply(*this, "export/review");
  scope_.begin();
  if (presented_) {
    const std::string label = export_label(m);
    scope_.child<ov_ui::deck::surfaces::SectionHeader>("export/header", ov_ui::deck::surfaces::SectionHeader::Props{})
        .set({QString("delivery"), QString::fromStdString(label), false, true});
    const std::string name = m.media_path ? file_name(*m.media_path) : std::string();
    // file_name() is empty for a path that ends in a separator, so the fallback covers that as
    // well as a movie without a path.
    review_line(scope_, "export/file", name.empty() ? "Movie" : name, true, 13);

    auto& what = scope_.child<detail::ScopedBox>("export/what");
    what.box().set({"What will be exported", std::nullopt});
    what.scope().begin();
    review_line(what.scope(), "export/treatment", summary.treatment(), true);
    review_line(what.scope(), "export/delivery", summary.delivery(), false);
    what.scope().end();

    auto& format = scope_.child<detail::ScopedBox>("export/format");
    format.box().set({"Format", std::nullopt});
    auto& inside = format.scope();
    inside.begin();
    const QPointer<ExportReview> self(this);
    inside.child<CodecPicker>("render-queue/codec").set({[self](std::uint32_t codec) {
      if (!self) return;
      self->format_.codec = codec;
      self->render_.request();
    }, format_.codec, false});
    // Builds both rows of seconds: the member pointer says which field of format_ the keys read
    // and write.
    const auto seconds_row = [&](const std::string& id, const char* title, double MovieFormat::*field) {
      auto& row = inside.child<detail::ScopedRow>(id + "-row");
      row.scope().begin();
      review_line(row.scope(), id + "-label", title, true).setWordWrap(false);
      ov_ui::deck::keys::SelectorKeys::Props keys;
      keys.id = id;
      keys.label = title;
      // A stored value off the choices selects none: it is kept as it is
      // unless a key is pressed.
      keys.selected = seconds_index(format_.*field);
      for (const char* text : kSecondLabels) keys.options.push_back({QString::fromUtf8(text)});
      keys.as_written = true;
      // Index 3 stores 1 second. The selection is worked out from format_, so it moves with the
      // redraw requested here.
      keys.on_select = [self, field](std::size_t index) {
        if (!self || index >= std::size(kSeconds)) return;
        self->format_.*field = kSeconds[index];
        self->render_.request();
      };
      keys.on_feedback = key_feedback(host_);
      row.scope().child<ov_ui::deck::keys::SelectorKeys>(id).set(std::move(keys));
      row.scope().end();
    };
    seconds_row("export/loop-seam", "Loop seam", &MovieFormat::loop_seam);
    seconds_row("export/warm-up", "Feedback warm-up", &MovieFormat::warm_up);
    review_line(inside, "export/help",
                "Loop seam blends the end toward the opening frame; sound is unchanged. Warm-up builds continuous "
                "feedback before frame 1.",
                false, 11);
    inside.end();

    if (const auto warning = export_warning(summary)) {
      auto& row = scope_.child<detail::ScopedRow>("export/warning");
      row.scope().begin();
      row.scope().child<WarningSymbol>("export/warning-symbol");
      review_line(row.scope(), "export/warning-text", *warning, true);
      row.scope().end();
    }

    auto& keys = scope_.child<detail::ScopedRow>("export/keys");
    keys.scope().begin();
    keys.scope().child<QWidget>("export/keys-space").setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // key_feedback() is mute while any modal is up; this handler sounds as long as the host's
    // modal is the window this review claimed.
    const auto review_feedback = [weak = std::weak_ptr<model_host::ModelHost>(host_), window = modal_window_](
                                     ov_ui::deck::keys::KeyFeedback) {
      auto host = weak.lock();
      if (host && window && !host->shut_down() && host->modal_window() == window) host->play_control_feedback(2);
    };
    // dismiss() only requests a redraw, so a key can still be pressed on a closed sheet;
    // presented() is therefore asked again at the click, here and for the other key.
    auto cancel_key = delivery_key<ExportReview>("export/cancel", "Cancel", this, host_, [](ExportReview& r) {
      if (r.presented()) r.cancel();
    });
    cancel_key.on_feedback = review_feedback;
    keys.scope().child<Key>("export/cancel").set(std::move(cancel_key));
    auto choose_key = delivery_key<ExportReview>("export/choose", "Choose file…", this, host_, [](ExportReview& r) {
      if (r.presented()) r.choose();
    });
    choose_key.on_feedback = review_feedback;
    keys.scope().child<Key>("export/choose").set(std::move(choose_key));
    keys.scope().end();
  }
  scope_.end();
}

}  // namespace ov_views::shell::session_ui
