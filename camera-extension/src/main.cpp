// orvelune-camera: the virtual camera. Takes the application's pictures from
// the sink stream and shows the newest (or, without one, the closed card) on
// a loopback video device when there is one, else on its own source stream.
// Runs until it is told to end (SIGTERM, SIGINT, SIGHUP), or, started by the
// application for itself, until that program is gone.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "camera_sources.h"
#include "loopback_source.h"
#include "shared_memory_sink.h"
#include "shared_memory_source.h"

namespace {

constexpr char kUsage[] =
    "usage: orvelune-camera [--output=auto|shared|DEVICE] [--parent=PID]\n"
    "  auto    a loopback video device when there is one, else the shared source stream (default)\n"
    "  shared  the shared source stream in the user's camera folder\n"
    "  DEVICE  that loopback video device, e.g. /dev/video10\n"
    "  PID     the program that started the camera, which ends with it\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace orvelune::camera;
  std::string output = "auto";
  pid_t parent = 0;
  const std::string parentOption = orvelune::camera_stream::kParentOption;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--output=", 0) == 0) {
      output = argument.substr(9);
    } else if (argument.rfind(parentOption, 0) == 0) {
      const char* first = argument.c_str() + parentOption.size();
      const char* last = argument.c_str() + argument.size();
      const auto [end, error] = std::from_chars(first, last, parent);
      if (error != std::errc() || end != last || parent <= 0) {
        std::fprintf(stderr, "orvelune: camera: %s names no process\n%s", argument.c_str(), kUsage);
        return 2;
      }
    } else if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "orvelune: camera: unknown argument %s\n%s", argument.c_str(), kUsage);
      return 2;
    }
  }

  // Started for a program that is gone already, or for one another camera
  // serves: nothing to do.
  if (parent != 0 && ::getppid() != parent) return 0;
  if (parent != 0 && orvelune::camera_stream::cameraServes()) return orvelune::camera_stream::kExitServedElsewhere;

  // Every thread made from here on leaves these signals to the wait below.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  CameraEnvironment environment;
  environment.clock = std::make_shared<MonotonicClock>();
  environment.makeQueue = [clock = environment.clock](const std::string& label) {
    return makeWorkerQueue(label, clock);
  };
  environment.transports.input = std::make_shared<SharedMemorySink>();
  if (output == "auto") {
    // A loopback device that cannot be used leaves the camera on its own
    // source stream rather than not running at all.
    if (const auto device = findLoopbackDevice()) {
      auto loopback = std::make_shared<LoopbackSource>(*device);
      if (const auto failure = loopback->open()) {
        std::fprintf(stderr, "orvelune: camera: %s\n", failure->description.c_str());
      } else {
        std::fprintf(stderr, "orvelune: camera: showing on %s\n", device->c_str());
        environment.transports.output = std::move(loopback);
      }
    }
  } else if (output != "shared") {
    environment.transports.output = std::make_shared<LoopbackSource>(output);
  }
  if (environment.transports.output == nullptr) {
    environment.transports.output = std::make_shared<SharedMemorySource>();
  }

  Made<ProviderSource> provider = ProviderSource::create(std::move(environment));
  if (provider.value == nullptr) {
    // Another camera came first after all.
    if (parent != 0 && orvelune::camera_stream::cameraServes()) return orvelune::camera_stream::kExitServedElsewhere;
    std::fprintf(stderr, "%s\n", provider.failure.c_str());
    return 1;
  }
  startServiceWithProvider(provider.value->provider());

  // A parent that goes leaves this process to another: it was killed, or it
  // would have ended the camera itself.
  const timespec second{1, 0};
  for (;;) {
    if (sigtimedwait(&ending, nullptr, parent != 0 ? &second : nullptr) > 0) break;
    if (parent != 0 && ::getppid() != parent) break;
  }
  stopServiceWithProvider(provider.value->provider());
  provider.value->deviceSource()->device()->close();
  return 0;
}
