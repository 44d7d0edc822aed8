#include "qt_main_queue.h"

#include <QCoreApplication>
#include <QThread>

namespace ov_app {

void QtMainQueue::async(orvelune::exec::Task task) {
  // Once the application object is gone nothing would ever run the task.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool QtMainQueue::isCurrent() const {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace ov_app
