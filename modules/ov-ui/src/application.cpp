#include "ov_ui/application.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "ov_ui/update.h"

namespace ov_ui {

namespace {

// Scroll bars take the deck's look everywhere (lists, popovers, Setup): a
// thin translucent handle on no track, which suits either finish, where
// Qt's own bars glare against the deck.
constexpr const char* kDeckScrollBars =
    "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
    "QScrollBar:horizontal { height: 8px; background: transparent; margin: 0; }"
    "QScrollBar::handle { background: rgba(128, 128, 128, 140); border-radius: 3px; margin: 1px; }"
    "QScrollBar::handle:vertical { min-height: 24px; }"
    "QScrollBar::handle:horizontal { min-width: 24px; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: rgba(128, 128, 128, 200); }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setStyleSheet(kDeckScrollBars);
  // An event loop nested in an update (a modal dialog's) would hold the
  // update's effects until it returns; they run when it goes idle instead.
  if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { updates().drain(); });
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event) {
  if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  return update([&] { return QApplication::notify(receiver, event); });
}

}  // namespace ov_ui
