// The application object of every windowed binary and view test: each event
// the UI thread delivers is an update, so whatever a handler emits or defers
// runs once the event has been handled, never in the middle of a handler.
#pragma once

#include <QApplication>

namespace ov_ui {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ov_ui
