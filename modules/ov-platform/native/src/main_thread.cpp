/*
 * Ends the process with a line on stderr unless the caller runs on the thread that owns the
 * application object; having no application object ends it too.
 */
#include "main_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace ov_platform::native {

void require_main_thread(const char* message) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && QThread::currentThread() == app->thread()) return;
  std::fprintf(stderr, "orvelune: %s\n", message);
  std::abort();
}

}  // namespace ov_platform::native
