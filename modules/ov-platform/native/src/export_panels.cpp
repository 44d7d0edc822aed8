/*
 * Builds Qt file dialogs for a movie export and for the render queue, and turns the end of each
 * into one answer. A prompt opens a channel, shares the sender between the panel's finished and
 * destroyed handlers, shows the panel and returns the receiver without waiting. Whichever handler
 * runs first answers; the channel drops the other's send. The panels delete themselves on closing,
 * so the handlers must read paths and choices while the panel still exists.
 */
#include "ov_platform/native/export_panels.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QWindow>
#include <memory>

#include "main_thread.h"

namespace ov_platform::export_native {

namespace {

using native::kExportThread;
using native::require_main_thread;

// The position is the format number that goes into the answer, and extension_of splits the list
// after the second entry, so a reordering has to change both.
constexpr const char* kFormats[] = {
    "ProRes 422 HQ (.mov) \u2014 for grading and editing",
    "ProRes 4444 (.mov) \u2014 highest quality",
    "H.264 (.mp4) \u2014 post anywhere",
    "HEVC (.mp4) \u2014 smaller files",
};
// One title for each entry of kSeamSeconds, in the same order: the pop-up's index picks the
// seconds.
constexpr const char* kSeamTitles[] = {"Off", "0.25 seconds", "0.5 seconds", "1 seconds", "2 seconds"};
constexpr const char* kMovieExtensions =
    "*.mov *.mp4 *.m4v *.3gp *.mkv *.webm *.avi *.ts *.mts *.m2ts *.mpg *.mpeg *.flv *.wmv *.asf *.mxf *.ogv";

// A widget's window has no handle until it is first created natively. A minimised window keeps its
// handle, which is what lets restore_window reach it.
bool on_screen(QWidget* widget) { return widget != nullptr && widget->window()->windowHandle() != nullptr; }

const char* extension_of(std::uint32_t format) { return format < 2 ? "mov" : "mp4"; }

QComboBox* seconds_popup(const QString& id, double current, const QString& tip) {
  auto* popup = new QComboBox;
  popup->setObjectName(id);
  for (const char* title : kSeamTitles) popup->addItem(title);
  int selected = 0;
  // Exact comparison works because the offered values have exact binary forms. A value not on
  // offer, such as 0.75, leaves "Off" selected.
  for (int i = 0; i < 5; ++i)
    if (kSeamSeconds[i] == current) selected = i;
  popup->setCurrentIndex(selected);
  popup->setToolTip(tip);
  return popup;
}

QLabel* label(const QString& text) {
  auto* made = new QLabel(text);
  return made;
}

// The dialog's own rows end at the bottom of its grid; ours go below them.
void add_below(QFileDialog& panel, QWidget* widget) {
  // Needs the widget-based dialog, whose layout is a grid; hence DontUseNativeDialog is set before
  // this is called. The row count is read anew each time, so a second widget lands below the
  // first.
  auto* grid = qobject_cast<QGridLayout*>(panel.layout());
  if (grid != nullptr) grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
}

// The panel has no parent to free it, so it relies on WA_DeleteOnClose.
QFileDialog* open_panel(const QString& id, const QString& message) {
  auto* panel = new QFileDialog;
  panel->setObjectName(id);
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  auto* note = new QLabel(message);
  note->setObjectName(id + "/message");
  note->setWordWrap(true);
  add_below(*panel, note);
  return panel;
}

// Sends the panel's paths, or none, once it ends or goes.
AnswerReceiver<std::vector<std::string>> answer_paths(QFileDialog* panel) {
  auto [sender, receiver] = native::answer_channel<std::vector<std::string>>();
  // The sender can't be copied and two handlers need it, so they share it through a pointer.
  auto shared = std::make_shared<native::AnswerSender<std::vector<std::string>>>(std::move(sender));
  QObject::connect(panel, &QDialog::finished, panel, [panel, shared](int result) {
    std::vector<std::string> paths;
    if (result == QDialog::Accepted)
      for (const QString& path : panel->selectedFiles())
        if (!path.isEmpty()) paths.push_back(path.toStdString());
    shared->send(std::move(paths));
  });
  // Captures the sender but not the panel, whose file dialog part is already destroyed when this
  // signal comes. After a normal finish this send does nothing.
  QObject::connect(panel, &QObject::destroyed, [shared] { shared->send({}); });
  panel->setWindowModality(Qt::NonModal);
  panel->show();
  // The receiver is move-only, and a structured binding is not moved implicitly on return.
  return std::move(receiver);
}

}  // namespace

std::string name_for_format(std::string_view name, std::uint32_t format) {
  // Drops any folder part: "clips/take.2.mov" with format 2 becomes "take.2.mp4", since just the
  // last extension is replaced. A name without an extension gains one, and ".clip" with format 0
  // gives ".clip.mov".
  std::string_view component = name.substr(name.find_last_of('/') == std::string_view::npos ? 0 : name.find_last_of('/') + 1);
  // A leading dot starts a hidden name, not an extension.
  const auto dot = component.find_last_of('.');
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? component : component.substr(0, dot);
  return std::string(stem) + "." + extension_of(format);
}

void apply_extension(QFileDialog& panel, std::uint32_t format) {
  const QString extension = extension_of(format);
  // Read before the filter and suffix change, so that neither can alter the name first. Passing
  // back the bare file name leaves the panel in the folder the user has browsed to.
  const QString typed = QFileInfo(panel.selectedFiles().value(0)).fileName();
  panel.setNameFilter(format < 2 ? "QuickTime movie (*.mov)" : "MPEG-4 movie (*.mp4)");
  panel.setDefaultSuffix(extension);
  panel.selectFile(QString::fromStdString(name_for_format(typed.toStdString(), format)));
}

ov_core::Result<AnswerReceiver<std::optional<MovieDestination>>, std::string> prompt_movie(
    QWidget* parent, std::string_view base_name, std::string_view message, std::uint32_t format, double loop_seam,
    double warmup) {
  if (!on_screen(parent)) return ov_core::err(std::string("Export window unavailable"));
  require_main_thread(kExportThread);
  // As a child of the window the panel is destroyed along with it, and the destroyed handler below
  // then answers none.
  auto* panel = new QFileDialog(parent->window());
  panel->setObjectName("export-panel");
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  // The extension is added so that apply_extension has one to replace. For "take.2" and format 2
  // the name goes through "take.2.mov" to "take.2.mp4"; without it, ".2" would be taken for the
  // extension and lost.
  panel->selectFile(QString::fromUtf8(base_name.data(), qsizetype(base_name.size())) + ".mov");

  auto* formats = new QComboBox;
  formats->setObjectName("export-panel/format");
  for (const char* title : kFormats) formats->addItem(QString::fromUtf8(title));
  // A format above 3 selects the last entry, HEVC.
  formats->setCurrentIndex(int(std::min<std::uint32_t>(format, 3)));
  auto* seam = seconds_popup("export-panel/loop-seam", loop_seam,
                             "Blend the end toward the opening frame. Video only; audio remains unchanged.");
  auto* warm = seconds_popup(
      "export-panel/warmup", warmup,
      "Build continuous feedback on the opening frame before writing the movie. Up to 120 frames.");

  auto* note = new QLabel(
      "Loop seam blends to the opening frame; sound is unchanged. Warm-up builds continuous feedback before frame 1.");
  note->setObjectName("export-panel/note");
  note->setWordWrap(true);
  note->setMaximumWidth(560);
  QFont small = note->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  note->setFont(small);
  // Measured after the smaller font is set, so the limit is two lines of that font.
  note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
  note->setForegroundRole(QPalette::PlaceholderText);

  auto* accessory = new QWidget;
  accessory->setObjectName("export-panel/accessory");
  auto* stack = new QVBoxLayout(accessory);
  stack->setContentsMargins(16, 10, 16, 10);
  stack->setAlignment(Qt::AlignLeft);
  auto* first = new QHBoxLayout;
  first->addWidget(label("Format:"));
  first->addWidget(formats);
  first->addStretch();
  auto* second = new QHBoxLayout;
  second->addWidget(label("Loop seam:"));
  second->addWidget(seam);
  second->addWidget(label("Feedback warm-up:"));
  second->addWidget(warm);
  second->addStretch();
  // The labels and pop-ups were made without a parent; adding their rows to the stack makes them
  // children of the accessory, and so of the panel.
  stack->addLayout(first);
  stack->addLayout(second);
  stack->addWidget(note);

  auto* text = new QLabel(QString::fromUtf8(message.data(), qsizetype(message.size())));
  text->setObjectName("export-panel/message");
  text->setWordWrap(true);
  add_below(*panel, text);
  add_below(*panel, accessory);

  // The index is -1 when a combo box has no selection, which max turns into format 0.
  QObject::connect(formats, &QComboBox::currentIndexChanged, panel,
                   [panel](int index) { apply_extension(*panel, std::uint32_t(std::max(index, 0))); });
  // The preset index was chosen before the handler was connected, so the name and filter are
  // brought in line here once.
  apply_extension(*panel, std::uint32_t(formats->currentIndex()));

  auto [sender, receiver] = native::answer_channel<std::optional<MovieDestination>>();
  auto shared = std::make_shared<native::AnswerSender<std::optional<MovieDestination>>>(std::move(sender));
  // The pop-ups belong to the panel and are still alive when it finishes, so their indexes can be
  // read here.
  QObject::connect(panel, &QDialog::finished, panel, [=](int result) {
    const QString path = panel->selectedFiles().value(0);
    if (result != QDialog::Accepted || path.isEmpty()) {
      shared->send(std::nullopt);
      return;
    }
    // The indexes are turned back into seconds: a seam pop-up at index 2 gives 0.5.
    shared->send(MovieDestination{path.toStdString(), std::uint32_t(formats->currentIndex()),
                                  kSeamSeconds[std::max(seam->currentIndex(), 0)],
                                  kSeamSeconds[std::max(warm->currentIndex(), 0)]});
  });
  // A panel that goes with its window answers too.
  QObject::connect(panel, &QObject::destroyed, [shared] { shared->send(std::nullopt); });
  // Unlike exec(), open() makes the panel modal to its window and returns at once. It comes after
  // the connections so that no end of the panel is missed.
  panel->open();
  return std::move(receiver);
}

AnswerReceiver<std::vector<std::string>> prompt_queue_folder() {
  require_main_thread(kExportThread);
  QFileDialog* panel =
      open_panel("queue-folder-panel", "Choose a folder for the processed movies. Existing files will not be replaced.");
  panel->setFileMode(QFileDialog::Directory);
  // Qt honours this option in Directory mode, set just above.
  panel->setOption(QFileDialog::ShowDirsOnly);
  return answer_paths(panel);
}

AnswerReceiver<std::vector<std::string>> prompt_queue_sources() {
  require_main_thread(kExportThread);
  QFileDialog* panel = open_panel("queue-sources-panel", "Queue movies with the current look and settings.");
  // This mode allows several files to be selected, so the answer can hold more than one path.
  panel->setFileMode(QFileDialog::ExistingFiles);
  // Qt takes the space-separated patterns from between the parentheses.
  panel->setNameFilter(QString("Movies (") + kMovieExtensions + ")");
  return answer_paths(panel);
}

void restore_window(QWidget* window) {
  require_main_thread(kExportThread);
  if (!on_screen(window)) return;
  QWidget* top = window->window();
  // Clears just the minimised bit, so a window that was maximised comes back maximised.
  if (top->isMinimized()) top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
  top->show();
  top->raise();
  top->activateWindow();
}

bool window_minimized(QWidget* window) {
  require_main_thread(kExportThread);
  return on_screen(window) && window->window()->isMinimized();
}

}  // namespace ov_platform::export_native
