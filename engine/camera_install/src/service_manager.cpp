/*
 * Drives systemd's user instance over D-Bus to install and remove a service. Each public function
 * opens its own connection, which closes on return. Installing and removing run in a fixed order;
 * apart from stopping the unit, a failed step ends the sequence and leaves the earlier steps in
 * place. Two helpers send the calls, one for plain arguments and one for unit lists, and both turn
 * a negative result into text.
 */
#include "service_manager.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <memory>
#include <system_error>

#include "ov_fs/atomic_write.h"

namespace orvelune::camera_install {

namespace {

constexpr const char* kDestination = "org.freedesktop.systemd1";
constexpr const char* kPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";

struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

Bus openUserBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  return Bus(bus);
}

std::string describe(const char* what, int result, const sd_bus_error& error) {
  std::string text = std::string("the service manager could not ") + what + ": ";
  // The bus error's own text is preferred; without it the result is a negative errno, so -2
  // becomes the system's message for 2.
  if (error.message != nullptr) return text + error.message;
  return text + std::generic_category().message(-result);
}

// A method of the manager without a reply worth reading.
std::optional<std::string> call(sd_bus* bus, const char* what, const char* method, const char* types, auto... arguments) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // The types string must match the arguments one for one: "ss" takes two C strings, an empty
  // string takes none.
  const int result = sd_bus_call_method(bus, kDestination, kPath, kManager, method, &error, &reply, types, arguments...);
  std::optional<std::string> failure;
  if (result < 0) failure = describe(what, result, error);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return failure;
}

// Enable and Disable take a list of unit files, which varargs cannot carry.
std::optional<std::string> callWithUnitList(sd_bus* bus, const char* what, const char* method,
                                            const std::string& unitName, bool withForce) {
  sd_bus_message* message = nullptr;
  int result = sd_bus_message_new_method_call(bus, &message, kDestination, kPath, kManager, method);
  const char* names[] = {unitName.c_str(), nullptr};
  // Each step runs only if those before it succeeded, so the first failing code is the one
  // described, and the releases below run on every path.
  if (result >= 0) result = sd_bus_message_append_strv(message, const_cast<char**>(names));
  if (result >= 0) result = sd_bus_message_append(message, "b", 0);  // not only for this boot
  // EnableUnitFiles takes a second flag that lets it replace links in the way; DisableUnitFiles
  // has no such argument, and sending it would break the call's signature.
  if (result >= 0 && withForce) result = sd_bus_message_append(message, "b", 1);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  if (result >= 0) result = sd_bus_call(bus, message, 0, &error, &reply);
  std::optional<std::string> failure;
  if (result < 0) failure = describe(what, result, error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(message);
  sd_bus_error_free(&error);
  return failure;
}

}  // namespace

bool userServiceManagerRuns() {
  const Bus bus = openUserBus();
  if (!bus) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  char* version = nullptr;
  // An open bus does not prove that systemd is on it, so a property is read; only success counts
  // and the value is dropped.
  const int result = sd_bus_get_property_string(bus.get(), kDestination, kPath, kManager, "Version", &error, &version);
  std::free(version);
  sd_bus_error_free(&error);
  return result >= 0;
}

std::optional<std::string> installUserService(const std::string& unitName, const std::filesystem::path& unitFolder,
                                              const std::string& unitText) {
  const Bus bus = openUserBus();
  if (!bus) return "the user's service bus cannot be reached";
  std::error_code made;
  std::filesystem::create_directories(unitFolder, made);
  if (made) return "the service folder cannot be made: " + made.message();
  const auto written = ov_fs::atomic_write(unitFolder / unitName, unitText);
  if (!written) return "the service file cannot be written: " + written.error().text;
  // The reload comes after the write and before the start, so that the manager runs the new file's
  // text.
  if (auto failure = call(bus.get(), "reload its units", "Reload", "")) return failure;
  if (auto failure = callWithUnitList(bus.get(), "enable the camera", "EnableUnitFiles", unitName, true)) return failure;
  // RestartUnit also starts a stopped unit. The reply comes once the job is queued, so no failure
  // here does not yet mean that the camera is up.
  return call(bus.get(), "start the camera", "RestartUnit", "ss", unitName.c_str(), "replace");
}

std::optional<std::string> removeUserService(const std::string& unitName, const std::filesystem::path& unitFolder) {
  const Bus bus = openUserBus();
  if (!bus) return "the user's service bus cannot be reached";
  // A unit that is not loaded is already stopped.
  call(bus.get(), "stop the camera", "StopUnit", "ss", unitName.c_str(), "replace");
  if (auto failure = callWithUnitList(bus.get(), "disable the camera", "DisableUnitFiles", unitName, false)) {
    return failure;
  }
  std::error_code removed;
  // A file that is already gone sets no error, so it does not fail the removal.
  std::filesystem::remove(unitFolder / unitName, removed);
  if (removed) return "the service file cannot be removed: " + removed.message();
  return call(bus.get(), "reload its units", "Reload", "");
}

}  // namespace orvelune::camera_install
