// Qt's own file dialogs (not the desktop's), window-modal where they have a
// window, opened without a nested event loop; questions on the deck's sheet.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <array>
#include <memory>

#include "ov_ui/file_panel.h"
#include "ov_ui/global.h"
#include "ov_views/shell/session_ui/dialogs.h"
#include "prompt_sheet.h"

namespace ov_views::shell::session_ui {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The name patterns a file panel shows for the allowed kinds.
QStringList patterns(const std::vector<ContentType>& types) {
  // An identifier stands for a whole family of file names, split on spaces into single patterns,
  // so public.audio adds eight entries to the list. The patterns are lower case and carry their
  // own asterisk and dot.
  static const std::array<std::pair<const char*, const char*>, 3> kinds = {{
      {"public.image", "*.png *.jpg *.jpeg *.webp *.tif *.tiff *.exr *.gif *.qoi *.bmp"},
      {"public.movie", "*.mov *.mp4 *.m4v *.mkv *.webm *.avi *.mxf"},
      {"public.audio", "*.wav *.aif *.aiff *.mp3 *.m4a *.aac *.flac *.ogg"},
  }};
  QStringList result;
  for (const auto& type : types) {
    if (type.kind == ContentType::Kind::Extension) {
      // The text of an extension comes without its dot: "mov" becomes "*.mov".
      result << QStringLiteral("*.") + q(type.text);
      continue;
    }
    // Identifiers this build does not know are dropped.
    for (const auto& [identifier, names] : kinds)
      if (type.text == identifier) result << QString::fromLatin1(names).split(' ');
  }
  // An extension may repeat what an identifier already gave: "mov" beside public.movie would list
  // "*.mov" twice. The first stays in its place, so the order follows `types`.
  result.removeDuplicates();
  return result;
}

// Without types the dialog's filter is left alone and files of every name are offered. Otherwise
// one filter holds all the patterns together, as Qt reads them from between the parentheses: the
// extension "orvelune" alone gives "(*.orvelune)".
void apply_types(QFileDialog& dialog, const std::vector<ContentType>& types) {
  if (types.empty()) return;
  dialog.setNameFilter(QStringLiteral("(%1)").arg(patterns(types).join(' ')));
}

// The window a panel asked for without one stands over: the active one,
// else the first shown.
QWidget* asking_window() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isWindow() && !window->inherits("QMenu")) return window;
  // With no window on show the panel has nothing to stand over, and `prepare` is handed null.
  return nullptr;
}

// `title` names the panel's window; `message`, when given, is said in its
// body, where a sentence has the room a title bar does not.
QFileDialog* file_dialog(QWidget* parent, const QString& title, const QString& message = {}) {
  // Built without a parent; the window it belongs over is handed to `prepare` at the end, once the
  // message is in the layout.
  auto* dialog = new QFileDialog(nullptr, title);
  // This has to come before the layout is touched: the grid that takes the message here, and the
  // export choices in `save_movie`, belongs to Qt's own dialog and not to a native one.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // The dialog deletes itself once closed, so the callers keep no owner for it and read its
  // selection inside the `finished` handler, while it still exists.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName("session/panel");
  if (!message.isEmpty())
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
      auto* said = new QLabel(message);
      said->setObjectName("session/panel/message");
      // Plain text, so that a name containing "<" or "&" is shown as it is written and not read as
      // markup.
      said->setTextFormat(Qt::PlainText);
      said->setWordWrap(true);
      // The width hint is ignored, so a long sentence wraps to the panel instead of stretching it.
      said->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      // `rowCount()` is the first row below what the dialog laid out itself, and a column span of
      // -1 reaches the right edge. The layout gives the label its parent, which then owns it.
      grid->addWidget(said, grid->rowCount(), 0, 1, -1);
    }
  ov_ui::file_panel::prepare(*dialog, parent ? parent : asking_window());
  return dialog;
}

// A save panel's title: what it saves, in a word or two.
QString save_title(const std::vector<ContentType>& types) {
  // One "orvelune" extension anywhere in the list is enough for the session title; an identifier
  // with the same text does not count.
  for (const auto& type : types)
    if (type.kind == ContentType::Kind::Extension && type.text == "orvelune") return QStringLiteral("Save Session");
  return QStringLiteral("Save");
}

// Runs `answer` once: with the value on acceptance, with `cancelled` when the
// dialog ends any other way.
template <class T>
void answer_once(QFileDialog* dialog, std::function<void(T)> answer, std::function<T(QFileDialog&)> accepted,
                 T cancelled) {
  // The handler is stored as a copyable slot, so the answer sits behind a shared pointer: every
  // copy of the handler empties the same one.
  auto pending = std::make_shared<std::function<void(T)>>(std::move(answer));
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending, accepted, cancelled](int result) {
    // The answer is taken out before it runs. Should it lead to another `finished` from this
    // dialog, that one finds null and returns.
    auto run = std::exchange(*pending, nullptr);
    if (!run) return;
    run(result == QDialog::Accepted ? accepted(*dialog) : cancelled);
  });
}

// An accepted panel that names no file answers with an error text, while a cancelled one answers
// `PanelAnswer{}`; the caller can tell the failure from a change of mind. Where several files are
// selected the first counts.
PanelAnswer first_path(QFileDialog& dialog) {
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return PanelAnswer{std::nullopt, "the panel returned no file"};
  return PanelAnswer{files.first().toStdString(), std::nullopt};
}

// The seconds are kept as each item's data, so the wording can change without touching the value
// read back. 0.5 selects index 2; a value that is not a choice, such as 0.75, is not found (-1)
// and shows as index 0, "Off".
QComboBox* seconds_box(double value) {
  static constexpr std::array<std::pair<double, const char*>, 5> choices = {
      {{0, "Off"}, {0.25, "0.25 seconds"}, {0.5, "0.5 seconds"}, {1, "1 seconds"}, {2, "2 seconds"}}};
  auto* box = new QComboBox;
  for (const auto& [seconds, text] : choices) box->addItem(QString::fromUtf8(text), seconds);
  const int index = box->findData(value);
  box->setCurrentIndex(index < 0 ? 0 : index);
  return box;
}

// Each file method sets up its panel, ties the answer to `finished` through `answer_once`, and
// only then calls `open()`, which returns at once. The answer therefore arrives later from the
// event loop, and whatever it needs has to be captured by value.
class QtDialogs final : public Dialogs {
 public:
  void ask(QWidget* window, const Prompt& prompt, std::function<void(std::optional<int>)> answer) override {
    ask_in_sheet(window, prompt, std::move(answer));
  }

  void open_file(const std::optional<std::string>& message, const std::vector<ContentType>& types,
                 std::function<void(PanelAnswer)> answer) override {
    // The message serves as the window's title here; the other panels have a title of their own
    // and put the message in the body.
    auto* dialog = file_dialog(nullptr, message ? q(*message) : QString());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    apply_types(*dialog, types);
    answer_once<PanelAnswer>(dialog, std::move(answer), first_path, PanelAnswer{});
    dialog->open();
  }

  void save_file(const std::string& message, const std::vector<ContentType>& types, const std::string& folder,
                 const std::string& default_name, std::function<void(PanelAnswer)> answer) override {
    auto* dialog = file_dialog(nullptr, save_title(types), q(message));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    apply_types(*dialog, types);
    // The folder is set before the name, so that the name is selected in that folder and not in
    // the one the dialog started with.
    dialog->setDirectory(q(folder));
    dialog->selectFile(q(default_name));
    answer_once<PanelAnswer>(dialog, std::move(answer), first_path, PanelAnswer{});
    dialog->open();
  }

  void open_movies(const std::string& message, std::function<void(std::vector<std::string>)> answer) override {
    auto* dialog = file_dialog(nullptr, QStringLiteral("Add Movies"), q(message));
    // Several movies may be picked at once. Cancelling answers an empty list, which callers take
    // as nothing chosen.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    apply_types(*dialog, {ContentType{ContentType::Kind::Identifier, "public.movie"}});
    answer_once<std::vector<std::string>>(
        dialog, std::move(answer),
        [](QFileDialog& d) {
          std::vector<std::string> paths;
          for (const QString& file : d.selectedFiles()) paths.push_back(file.toStdString());
          return paths;
        },
        {});
    dialog->open();
  }

  void choose_folder(const std::string& message, std::function<void(std::optional<std::string>)> answer) override {
    auto* dialog = file_dialog(nullptr, QStringLiteral("Choose Folder"), q(message));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    answer_once<std::optional<std::string>>(
        dialog, std::move(answer),
        [](QFileDialog& d) -> std::optional<std::string> {
          const QStringList folders = d.selectedFiles();
          if (folders.isEmpty()) return std::nullopt;
          return folders.first().toStdString();
        },
        std::nullopt);
    dialog->open();
  }

  // The returned text reports only that the panel could not be put up, and then `answer` is not
  // called. Null means the panel is open and the answer, a choice or null for a cancel, comes
  // later.
  std::optional<std::string> save_movie(QWidget* window, const MovieRequest& request,
                                        std::function<void(std::optional<MovieChoice>)> answer) override {
    if (window == nullptr) return std::string("Export window unavailable");
    auto* dialog = file_dialog(window, QString());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Codecs 0 and 1 go into a .mov file, 2 and 3 into .mp4: with the default name "Clip", codec 1
    // proposes "Clip.mov" and codec 2 "Clip.mp4".
    const bool mov = request.codec < 2;
    dialog->setDefaultSuffix(mov ? "mov" : "mp4");
    dialog->selectFile(q(request.default_name) + (mov ? ".mov" : ".mp4"));

    auto* format = new QComboBox;
    // The items are added in codec order, so the box's index is the codec number itself. The
    // suffix handler and the answer below both rely on that.
    for (const char* text : kCodecTexts) format->addItem(QString::fromUtf8(text));
    format->setCurrentIndex(request.codec < 4 ? int(request.codec) : 0);
    auto* seam = seconds_box(request.loop_seam);
    auto* warm_up = seconds_box(request.warm_up);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
      int row = grid->rowCount();
      // The rows go below the dialog's own: if it has used 0 to 4, the three choices take 5, 6 and
      // 7 and `row` is left at 8 for the message.
      for (auto [label, box] : {std::pair{"Format:", format}, {"Loop seam:", seam}, {"Feedback warm-up:", warm_up}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget(box, row++, 1, 1, -1);
      }
      // What will be exported, under the choices: it wraps to the panel's
      // width rather than widen the panel.
      if (!request.message.empty()) {
        auto* message = new QLabel(q(request.message));
        message->setObjectName("session/panel/message");
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(message, row, 0, 1, -1);
      }
    }
    QObject::connect(format, &QComboBox::currentIndexChanged, dialog,
                     [dialog](int codec) { dialog->setDefaultSuffix(codec < 2 ? "mov" : "mp4"); });
    // Copied out of the request, which is a reference and may be gone by the time the panel is
    // answered.
    const double seam_value = request.loop_seam;
    const double warm_value = request.warm_up;
    answer_once<std::optional<MovieChoice>>(
        dialog, std::move(answer),
        [format, seam, warm_up, seam_value, warm_value](QFileDialog& d) -> std::optional<MovieChoice> {
          const QStringList files = d.selectedFiles();
          if (files.isEmpty()) return std::nullopt;
          // A value off the pop-up's choices stays as it was given.
          const auto seconds = [](QComboBox* box, double given) {
            // This repeats the index `seconds_box` started on. Given 0.75 it is 0: a box still on
            // 0 returns 0.75, not the 0 of "Off", while a move to index 2 returns 0.5. Given 1 it
            // is 3, and an untouched box returns 1.
            const int preset = std::max(box->findData(given), 0);
            return box->currentIndex() == preset ? given : box->currentData().toDouble();
          };
          return MovieChoice{files.first().toStdString(), std::uint32_t(format->currentIndex()),
                             seconds(seam, seam_value), seconds(warm_up, warm_value)};
        },
        std::nullopt);
    dialog->open();
    return std::nullopt;
  }
};

// Empty until `set_dialogs` fills it. A static inside the function is made on first use, so it
// does not depend on the order in which files are initialised.
std::shared_ptr<Dialogs>& installed() {
  static std::shared_ptr<Dialogs> dialogs;
  return dialogs;
}

}  // namespace

// The replacement is looked up at every call, so a change takes effect with the next question.
// Don't hold on to the reference: a replacement can be destroyed when another takes its place.
Dialogs& dialogs() {
  static QtDialogs qt;
  if (auto& replacement = installed()) return *replacement;
  return qt;
}

// An empty pointer brings Qt's dialogs back.
void set_dialogs(std::shared_ptr<Dialogs> replacement) { installed() = std::move(replacement); }

}  // namespace ov_views::shell::session_ui
