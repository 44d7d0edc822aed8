/*
 * Draws the render queue window and turns its keys into intents for the model. The window keeps no
 * copy of the queue: a model event requests a render, which describes title, controls, jobs and
 * footer afresh from the host's model. Its keys go through the window's `dispatch`, which drops
 * intents while a modal is up. Adding movies is the exception: it runs through two panels that may
 * outlive the window, so it holds the host weakly and dispatches to it directly. Scopes are used
 * strictly in order, `begin`, the children, `end`, also for the nested rows and boxes.
 */
#include "ov_views/shell/session_ui/render_queue.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph_recipe.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"
#include "ov_views/shell/session_ui/codec_picker.h"
#include "ov_views/shell/session_ui/delivery_key.h"
#include "ov_views/shell/session_ui/dialogs.h"
#include "ov_views/shell/session_ui/rules.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "scoped_rows.h"

namespace ov_views::shell::session_ui {
namespace {

namespace services = ov_model::intent::services;
using ov_model::render_queue::Job;
using ov_model::render_queue::JobState;
using ov_ui::deck::keys::Key;

// Indexed by the number of the `JobState`, so the labels must stay in the order of that enum.
constexpr const char* kStateLabels[] = {"Waiting", "Rendering", "Completed", "Cancelled", "Failed"};

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Numbers outside 0 to 3 fall back to codec 0: 3 stays 3, 7 becomes 0.
std::uint32_t model_codec(const ov_model::model::Model& m) {
  const std::uint32_t codec = m.state.session.codec;
  return codec < 4 ? codec : 0;
}

// The job's id in lower case, used as the tail of its widgets' ids. The cast is needed because
// `tolower` is undefined for a negative char.
std::string job_key(const Job& job) {
  std::string text = job.id.text();
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The link itself is examined and not its target, so a dangling link counts as present. Any error
// while looking counts as absent.
bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  (void)std::filesystem::symlink_status(path, ec);
  return !ec;
}

// The key a job's row shows, if any: its id stem and label.
std::optional<std::pair<const char*, const char*>> job_key_kind(const Job& job) {
  switch (job.state) {
    case JobState::Waiting:
    case JobState::Rendering: return std::pair{"render-queue/cancel/", "Cancel"};
    case JobState::Completed: return std::pair{"render-queue/reveal/", "Reveal"};
    case JobState::Failed:
      // Retry is offered only once the failed job has no session and nothing is left at its work
      // path. Until both hold the row has no key. The disk is asked again at each render.
      if (!job.session && !path_exists(job.work_path)) return std::pair{"render-queue/retry/", "Retry"};
      return std::nullopt;
    case JobState::Cancelled: return std::nullopt;
  }
  return std::nullopt;
}

// Selects the file in the desktop's file manager, else opens its folder.
void reveal_in_file_manager(const std::string& path) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{QUrl::fromLocalFile(qtext(path)).toString()} << QString();
  // Waits for the reply for two seconds at most, and the caller is blocked meanwhile. Without a
  // session bus, or on an error or timeout, the parent folder is opened instead: for
  // "/out/Clip.mov" that is "/out".
  if (QDBusConnection::sessionBus().isConnected() &&
      QDBusConnection::sessionBus().call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage)
    return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(qtext(std::filesystem::path(path).parent_path().string())));
}

std::function<void(const std::string&)>& reveal_path() {
  static std::function<void(const std::string&)> reveal = reveal_in_file_manager;
  return reveal;
}

QFont text_font(int size, int weight = 400) { return ov_ui::deck::DeckFont{float(size), std::uint16_t(weight), 100, false}.font(); }

void style_label(QLabel& label, const QFont& font, const QColor& color, bool wrap) {
  label.setFont(font);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  label.setPalette(palette);
  label.setWordWrap(wrap);
  // File names and messages end up here; as plain text they are never read as markup.
  label.setTextFormat(Qt::PlainText);
}

// Font, colour and text are set at every render, so a changed theme or message shows without extra
// bookkeeping. The scope has to be between its `begin` and `end`.
QLabel& line(ov_ui::ElementScope& scope, const std::string& id, const QString& text, const QColor& color,
             int size = 12) {
  auto& label = scope.child<QLabel>(id);
  style_label(label, text_font(size), color, true);
  label.setText(text);
  return label;
}

// A thin track, its filled part the job's progress.
class ProgressBar final : public QWidget {
 public:
  ProgressBar() { setFixedHeight(4); }
  void set(double fraction, const std::string& id) {
    fraction_ = std::clamp(fraction, 0.0, 1.0);
    // The bar is only painted, so its value is given to assistive technology as a text node.
    // Fractions of a percent are cut off and not rounded: 0.456 reads "45%".
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = std::to_string(int(std::max(0.0, std::trunc(fraction * 100)))) + "%";
    node.apply(*this, id);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto finish = ov_ui::deck::Theme::current();
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 2, 2);
    // Qt's `lighter` darkens for factors below 100, so the track is a darker shade of the soft ink
    // on a dark theme and a paler one on a light theme.
    painter.fillPath(track, ov_ui::deck::deck_soft_ink(finish).lighter(ov_ui::deck::is_dark(finish) ? 60 : 160));
    QPainterPath filled;
    // The filled part starts at the left edge: at 0.25 a bar 200 wide is filled for 50.
    filled.addRoundedRect(QRectF(0, 0, width() * fraction_, height()), 2, 2);
    painter.fillPath(filled, QColor::fromHslF(0.48765, 0.87097, 0.69));
  }

 private:
  double fraction_ = 0;
};

// One job: a printed box with the status, the treatment, the progress and
// the job's key.
void render_job(detail::ScopedBox& row, const Job& job, RenderQueueWindow* window,
                const std::shared_ptr<model_host::ModelHost>& host) {
  // Each id in this row ends in the job's key, which ties the widgets to the job and not to its
  // place in the list.
  const std::string key = job_key(job);
  row.box().set({qtext(file_name(job.source.string())), qtext(job.look)});
  const auto finish = ov_ui::deck::Theme::current();
  auto& scope = row.scope();
  scope.begin();
  // A message on the job replaces the whole line. Without one it reads, for example, "Rendering ·
  // Clip - Orvelune.mov".
  const std::string status =
      job.message ? *job.message
                  : std::string(kStateLabels[std::size_t(job.state)]) + " · " + file_name(job.destination.string());
  line(scope, "render-queue/status/" + key, qtext(status), ov_ui::deck::deck_ink(finish));
  if (!job.treatment.empty())
    line(scope, "render-queue/treatment/" + key, qtext(job.treatment), ov_ui::deck::deck_soft_ink(finish), 11);
  if (job.state == JobState::Rendering)
    scope.child<ProgressBar>("render-queue/progress/" + key).set(job.progress, "render-queue/progress/" + key);
  const auto kind = job_key_kind(job);
  if (kind) {
    // Copied, because the key is pressed long after this render, when the reference to the job may
    // no longer be valid.
    const auto id = job.id;
    const std::string destination = job.destination.string();
    std::function<void(RenderQueueWindow&)> act;
    // Has to agree with `job_key_kind`, which chose the label. The default branch is the Cancel
    // key: of the states that have a key, only Waiting and Rendering are left for it.
    switch (job.state) {
      case JobState::Completed: act = [destination](RenderQueueWindow&) { reveal_path()(destination); }; break;
      case JobState::Failed:
        act = [id](RenderQueueWindow& w) { w.dispatch(ov_model::intent::Services{services::RetryRenders{id}}); };
        break;
      default:
        act = [id](RenderQueueWindow& w) { w.dispatch(ov_model::intent::Services{services::CancelRenders{id}}); };
    }
    auto props = delivery_key<RenderQueueWindow>(kind->first + key, kind->second, window, host, std::move(act));
    props.compact = true;
    auto& shown = scope.child<Key>(kind->first + key);
    shown.set(std::move(props));
    shown.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  scope.end();
  if (kind)
    if (QWidget* shown = scope.find(kind->first + key)) row.column().setAlignment(shown, Qt::AlignLeft);
}

// The scrolling list of jobs. `scope_` is built from `rows_` and `column_`, so they must stay
// declared before it; members are initialised in the order of declaration. `setWidget` hands
// `rows_` to the scroll area, which deletes it.
class JobList final : public QScrollArea {
 public:
  JobList() : rows_(new QWidget), column_(new QVBoxLayout(rows_)), scope_(rows_, column_) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the width of the viewport, so long lines wrap there; with the horizontal bar
    // switched off they could not be scrolled into view.
    setWidgetResizable(true);
    column_->setContentsMargins(0, 4, 0, 4);
    column_->setSpacing(10);
    // Keeps a few jobs together at the top instead of spreading them over the height.
    column_->setAlignment(Qt::AlignTop);
    setWidget(rows_);
    viewport()->setAutoFillBackground(false);
    rows_->setAutoFillBackground(false);
    setStyleSheet("QScrollArea { background: transparent; }");
    // Tab goes to the jobs' keys, not to the list around them; the kit's
    // Tab scrolls the list to the key it reaches.
    setFocusPolicy(Qt::NoFocus);
  }
  ov_ui::ElementScope& scope() { return scope_; }

 private:
  QWidget* rows_;
  QVBoxLayout* column_;
  ov_ui::ElementScope scope_;
};

}  // namespace

// An empty function restores the desktop's file manager, so the slot is never left without a
// target.
void set_reveal(std::function<void(const std::string&)> reveal) {
  reveal_path() = reveal ? std::move(reveal) : reveal_in_file_manager;
}

// For the folder "/out", a movie whose stem is "Clip" and codec 0 this gives "/out/Clip -
// Orvelune.mov"; codec 2 or 3 ends in ".mp4". It only builds the path and does not look at the
// disk.
std::string queue_destination(const std::string& folder, const std::string& movie, std::uint32_t codec) {
  const std::string name = file_stem(movie) + " - Orvelune." + (codec < 2 ? "mov" : "mp4");
  return (std::filesystem::path(folder) / name).string();
}

// `face_` must be initialised before `scope_`, which lays its children out in the faceplate's
// layout. Model events and the binding do not draw themselves but go through `render_.request()`;
// only the first render, once the binding exists, is called directly.
RenderQueueWindow::RenderQueueWindow(std::shared_ptr<model_host::ModelHost> host,
                                     std::weak_ptr<secondary_menus::DeckWindows> windows, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      face_(new ov_ui::deck::surfaces::Faceplate),
      scope_(face_, new QVBoxLayout(face_)),
      render_([this] { render(); }) {
  auto* column = static_cast<QVBoxLayout*>(face_->layout());
  column->setContentsMargins(24, 20, 24, 18);
  column->setSpacing(10);
  setObjectName("render-queue");
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_.request(); });
  binding_ = std::make_unique<secondary_menus::SecondaryMenuBinding>(
      this, "Render queue", [this] { render_.request(); },
      [this](std::function<void()> changed) {
        return host_->subscribe([changed = std::move(changed)](const model_host::ModelEvent&) { changed(); });
      },
      std::move(windows));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(binding_->root());
  render();
}

// Defined here, where the type behind `binding_` is complete, as the `unique_ptr` needs for
// deleting it.
RenderQueueWindow::~RenderQueueWindow() = default;

void RenderQueueWindow::dispatch(ov_model::Intent intent) {
  // While a modal is up the intent is dropped and not kept for later.
  if (host_->modal_up()) return;
  session_ui::dispatch(*host_, std::move(intent));
}

void RenderQueueWindow::add_movies() {
  // The two panels answer later, when this window may already be closed. The callbacks therefore
  // capture the host, weakly, and never `this`.
  const std::weak_ptr<model_host::ModelHost> weak = host_;
  dialogs().open_movies("Queue movies with the current look and settings.", [weak](std::vector<std::string> movies) {
    // With no movies picked, or the host gone, the folder is not asked for.
    if (movies.empty() || weak.expired()) return;
    dialogs().choose_folder("Choose a folder for the processed movies. Existing files will not be replaced.",
                            [weak, movies](std::optional<std::string> folder) {
                              auto host = weak.lock();
                              if (!host || !folder) return;
                              // Read when the folder has been chosen, so a codec changed while the
                              // panels were open is the one used, both for the file names and for
                              // the jobs.
                              const std::uint32_t codec = model_codec(host->model());
                              std::vector<std::pair<std::string, std::string>> jobs;
                              for (const auto& movie : movies)
                                jobs.emplace_back(movie, queue_destination(*folder, movie, codec));
                              // The window may have closed: the intents go to the host directly.
                              if (host->modal_up()) return;
                              // The old message is dismissed before the new jobs go in, so one
                              // that the enqueueing raises is not wiped away with it.
                              session_ui::dispatch(*host, ov_model::intent::Services{services::DismissQueueMessage{}});
                              // Asked again, since the state may have changed with the dispatch
                              // just made.
                              if (host->modal_up()) return;
                              session_ui::dispatch(*host, ov_model::intent::Services{services::EnqueueRenders{jobs, codec}});
                            });
  });
}

void RenderQueueWindow::render() {
  // A render that comes before the constructor has made the binding has nowhere to attach the
  // face, so it is skipped.
  if (!binding_) return;
  const auto& m = host_->model();
  const auto& queue = m.services.render_queue;
  const auto finish = ov_ui::deck::Theme::current();
  const QColor ink = ov_ui::deck::deck_ink(finish);
  const QColor soft = ov_ui::deck::deck_soft_ink(finish);
  face_->set();

  scope_.begin();
  scope_.child<ov_ui::deck::DeckText>("render-queue/title")
      .set({"RENDER QUEUE", ov_ui::deck::DeckFont{15, 700, 115, false}, ink, 1.5f, 1, std::nullopt});
  line(scope_, "render-queue/intro",
       "One movie at a time. Each job keeps its recorded set, recorded moves, settings, audio and Source B from when it "
       "was added. Live choices require a captured take.",
       soft);

  auto& controls = scope_.child<detail::ScopedRow>("render-queue/controls");
  // A row has a scope of its own, nested in the window's: it must be opened and closed here while
  // the outer one is still open.
  controls.scope().begin();
  auto add = delivery_key<RenderQueueWindow>("render-queue/add", "Add movies", this, host_,
                                             [](RenderQueueWindow& w) { w.add_movies(); });
  add.icon = ov_ui::deck::glyph::GlyphKind::Plus;
  controls.scope().child<Key>("render-queue/add").set(std::move(add));
  controls.scope().child<CodecPicker>("render-queue/codec").set({[this](std::uint32_t codec) {
    // The intent carries all three export options, so the two that are not being changed are sent
    // along. They are read when the codec is picked, not when the row was drawn, or an older value
    // could overwrite a newer one.
    const auto& s = host_->model().state.session;
    dispatch(ov_model::intent::Services{services::SetExportOptions{s.loop_blend, s.feedback_warmup, codec}});
  }, model_codec(m), true});
  // An empty widget that takes up the spare width and so pushes the pause key to the right edge.
  controls.scope().child<QWidget>("render-queue/controls-space").setSizePolicy(QSizePolicy::Expanding,
                                                                               QSizePolicy::Minimum);
  const bool paused = queue.paused;
  auto pause = delivery_key<RenderQueueWindow>(
      "render-queue/pause", paused ? "Resume" : "Pause", this, host_, [paused](RenderQueueWindow& w) {
        w.dispatch(ov_model::intent::Services{services::SetQueuePaused{!paused}});
      });
  pause.compact = true;
  controls.scope().child<Key>("render-queue/pause").set(std::move(pause));
  controls.scope().end();

  // The reason the queue is waiting, when there is one, takes the place of the general note.
  line(scope_, "render-queue/note", qtext(queue.waiting.value_or("Pauses during live output and when the computer runs hot.")),
       soft, 11);
  if (queue.error) line(scope_, "render-queue/notice", qtext(*queue.error), QColor::fromHslF(0.0947, 1, 0.56));

  auto& jobs = scope_.child<JobList>("render-queue/jobs");
  jobs.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  jobs.scope().begin();
  // Counted while the rows are drawn, for the footer below: five jobs of which two are unfinished
  // give "2 remaining".
  std::size_t remaining = 0;
  if (queue.jobs.empty())
    line(jobs.scope(), "render-queue/empty",
         "Add movies to process with the current look. You can keep editing while the queue runs.", soft);
  for (const Job& job : queue.jobs) {
    if (job.unfinished()) ++remaining;
    render_job(jobs.scope().child<detail::ScopedBox>("render-queue/job/" + job_key(job)), job, this, host_);
  }
  jobs.scope().end();

  auto& footer = scope_.child<detail::ScopedRow>("render-queue/footer");
  footer.scope().begin();
  auto clear = delivery_key<RenderQueueWindow>("render-queue/clear", "Clear finished", this, host_,
                                               [](RenderQueueWindow& w) {
                                                 w.dispatch(ov_model::intent::Services{services::ClearFinishedRenders{}});
                                               });
  clear.compact = true;
  footer.scope().child<Key>("render-queue/clear").set(std::move(clear));
  auto& count = footer.scope().child<QLabel>("render-queue/remaining");
  style_label(count, text_font(11), soft, false);
  count.setText(QString::number(remaining) + " remaining");
  footer.scope().child<QWidget>("render-queue/footer-space").setSizePolicy(QSizePolicy::Expanding,
                                                                           QSizePolicy::Minimum);
  footer.scope().end();
  scope_.end();

  // The face is handed to the binding at the end of each render, after the outer scope has closed
  // and its content is complete.
  binding_->bind(face_);
}

}  // namespace ov_views::shell::session_ui
