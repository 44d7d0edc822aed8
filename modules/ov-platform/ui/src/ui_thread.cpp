/*
 * Aborts with a message on stderr unless called on the application object's thread; having no
 * application object aborts too.
 */
#include "ui_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace ov_platform {

void require_ui_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() == app->thread()) return;
  std::fputs("orvelune: ov-platform runs on the UI thread\n", stderr);
  std::abort();
}

}  // namespace ov_platform
