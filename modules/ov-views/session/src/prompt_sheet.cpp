/*
 * Shows a question as a sheet over the window and passes back the chosen button's index, or
 * nothing if the sheet is dismissed. ask_in_sheet builds the plate, rests the menu bars and sets
 * the focus; the buttons, the dismissal and a withdrawal all end in Pending::finish, which undoes
 * this and runs the answer once. The state is shared by the closures inside the sheet, so it lives
 * as long as they do.
 */
#include "prompt_sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/question.h"
#include "ov_ui/tasks.h"
#include "ov_views/shell/sheet/sheet.h"
#include "ov_views/shell/sheet/sheet_focus.h"

namespace ov_views::shell::session_ui {
namespace {

using ov_ui::deck::DeckFont;

constexpr int kWidth = 440;
constexpr int kTop = 96;

bool dark() { return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()); }
// The shortcut sheet's inks.
QColor title_color() {
  return dark() ? QColor::fromHslF(0.1333, 0.102, 0.8775) : QColor::fromHslF(0.0833, 0.04, 0.125);
}
QColor message_color() {
  return dark() ? QColor::fromHslF(0.125, 0.0294, 0.66) : QColor::fromHslF(0.0833, 0.0385, 0.26);
}

// The answer runs once; the sheet then goes, the menu bar wakes and the
// focus goes back where it was.
struct Pending {
  std::function<void(std::optional<int>)> answer;
  QPointer<QWidget> container;
  QPointer<QWidget> focused;
  std::vector<QPointer<QMenuBar>> rested;
  ov_ui::Question question;

  void finish(std::optional<int> chosen) {
    // Taking the answer out first makes any later call return at once, such as a withdrawal after
    // a click or a dismissal set off by hiding the sheet.
    auto run = std::exchange(answer, nullptr);
    if (!run) return;
    question.answered();
    for (const auto& bar : rested)
      if (bar) bar->setEnabled(true);
    if (container) {
      container->hide();
      // Deferred, because finish may be running from a click on a key inside this container.
      container->deleteLater();
    }
    if (focused) focused->setFocus(Qt::OtherFocusReason);
    // Last, so that an answer that asks another question finds the menu bars enabled and the focus
    // restored; the new sheet records both.
    run(chosen);
  }
};

}  // namespace

void ask_in_sheet(QWidget* window, const Prompt& prompt, std::function<void(std::optional<int>)> answer) {
  // The answer is dropped uncalled when there is no window.
  if (window == nullptr) return;
  auto pending = std::make_shared<Pending>();
  pending->answer = std::move(answer);
  // Read before the sheet exists, or the focus given back later could be one of the sheet's own
  // widgets.
  pending->focused = QApplication::focusWidget();
  auto* container =
      new sheet::SheetContainer(window, [](QWidget* inside) { return sheet::focus_listeners(inside); });
  pending->container = container;

  auto* plate = new QWidget;
  plate->setObjectName("session/prompt");
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = prompt.title;
  node.apply(*plate, "session/prompt");
  auto* face = new ov_ui::deck::surfaces::Faceplate(plate);
  face->lower();
  auto* column = new QVBoxLayout(plate);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(12);

  auto* title = new ov_ui::deck::DeckText(
      {QString::fromStdString(prompt.title), DeckFont{14, 650, 100, false}, title_color(), 0, 0.8f, std::nullopt});
  title->setObjectName("session/prompt/title");
  column->addWidget(title);
  // Deck text keeps to one line; the message wraps in the deck's face.
  auto* message = new QLabel(QString::fromStdString(prompt.message));
  message->setObjectName("session/prompt/message");
  message->setWordWrap(true);
  message->setFont(DeckFont{11.5f, 400, 100, false}.font());
  QPalette palette = message->palette();
  palette.setColor(QPalette::WindowText, message_color());
  message->setPalette(palette);
  column->addWidget(message);

  auto* keys = new QHBoxLayout;
  keys->setSpacing(8);
  keys->addStretch(1);
  std::vector<ov_ui::deck::keys::Key*> made;
  for (std::size_t i = 0; i < prompt.buttons.size(); ++i) {
    auto* key = new ov_ui::deck::keys::Key;
    ov_ui::deck::keys::Key::Props props;
    props.id = "session/prompt/" + std::to_string(i);
    props.label = QString::fromStdString(prompt.buttons[i]);
    props.on_click = [pending, i] { pending->finish(int(i)); };
    key->set(std::move(props));
    keys->addWidget(key);
    made.push_back(key);
  }
  column->addSpacing(6);
  column->addLayout(keys);

  plate->setFixedWidth(kWidth);
  // The height comes from the finished layout, so this follows the last widget, and the face takes
  // the plate's size only afterwards.
  plate->setFixedHeight(plate->sizeHint().height());
  face->setGeometry(plate->rect());
  face->set();

  // Only bars that were enabled are remembered, so finish does not wake one that something else
  // had disabled.
  for (QMenuBar* bar : window->findChildren<QMenuBar*>())
    if (bar->isEnabled()) {
      bar->setEnabled(false);
      pending->rested.emplace_back(bar);
    }
  container->render("session/prompt-sheet", plate, kTop, [pending] { pending->finish(std::nullopt); });
  if (prompt.withdrawal) {
    // Held weakly: a withdrawal kept by the asker does not keep the sheet's state alive, and
    // calling it after that state has gone does nothing.
    prompt.withdrawal->answer_now = [weak = std::weak_ptr<Pending>(pending)](int chosen) {
      if (auto live = weak.lock()) live->finish(chosen);
    };
  }
  pending->question = ov_ui::Question(window);
  // At once, for a key already on its way, and again once the window has
  // settled what showing the sheet did to the focus.
  QPointer<QWidget> first = made.empty() ? static_cast<QWidget*>(container) : made.front();
  // Return gives the first answer: its key shows the focus ring from the
  // start, whatever opened the question.
  ov_ui::show_focus(window);
  first->setFocus(Qt::OtherFocusReason);
  // The pointer is guarded because the question may be answered before the posted call runs.
  ov_ui::post([first] {
    if (first) first->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace ov_views::shell::session_ui
