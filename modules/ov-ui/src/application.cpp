#include "ov_ui/application.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "ov_ui/update.h"

namespace ov_ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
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
