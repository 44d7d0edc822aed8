/*
 * Finds the NDI library at run time and binds the functions the output needs, so the program can
 * start without it installed. api() runs the search on its first call and keeps the answer for the
 * life of the process. load() walks the candidate paths in order, passes over those that are
 * absent, refused, unloadable or incomplete, and stops at the first complete library, whether or
 * not that one then initializes.
 */
#include "orvelune/live/ndi_runtime.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "orvelune/log.h"

namespace orvelune::live::ndi {
namespace {

constexpr char kCategory[] = "output";

template <class Function>
bool bind(void* library, const char* name, Function*& out) {
  out = reinterpret_cast<Function*>(dlsym(library, name));
  return out != nullptr;
}

// Whether the library at `realPath` may be loaded: a regular file that only
// root or this user could have put there or changed.
bool trusted(const std::string& realPath, std::string* why) {
  struct stat info {};
  if (stat(realPath.c_str(), &info) != 0) {
    *why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    *why = "not a regular file";
  } else if (info.st_uid != 0 && info.st_uid != getuid()) {
    *why = "owned by another user";
  } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    *why = "writable by others";
  } else {
    return true;
  }
  return false;
}

}  // namespace

// Order is preference: the two environment variables come first, then the fixed folders, with the
// versioned name ahead of the plain one in each folder. An empty variable counts as unset;
// otherwise the second would yield "/libndi.so.6".
std::vector<std::string> candidatePaths() {
  std::vector<std::string> paths;
  if (const char* library = std::getenv("ORVELUNE_NDI_LIBRARY"); library != nullptr && *library != '\0') {
    paths.emplace_back(library);
  }
  if (const char* folder = std::getenv("NDI_RUNTIME_DIR_V6"); folder != nullptr && *folder != '\0') {
    paths.push_back(std::string(folder) + "/libndi.so.6");
  }
  std::vector<std::string> folders = {"/usr/local/lib"};
#ifdef ORVELUNE_LIBRARY_ARCHITECTURE
  folders.push_back(std::string("/usr/lib/") + ORVELUNE_LIBRARY_ARCHITECTURE);
#endif
  folders.push_back("/usr/lib");
  for (const std::string& folder : folders) {
    paths.push_back(folder + "/libndi.so.6");
    paths.push_back(folder + "/libndi.so");
  }
  return paths;
}

std::optional<Api> load(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    if (access(path.c_str(), F_OK) != 0) continue;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
      log::write(log::Level::Error, kCategory, "NDI: couldn't load %s: %s", path.c_str(), std::strerror(errno));
      continue;
    }
    std::string why;
    // The check and dlopen() both get the resolved path, so a symbolic link is judged by the file
    // it leads to.
    if (!trusted(resolved, &why)) {
      log::write(log::Level::Error, kCategory, "NDI: couldn't load %s: %s", resolved, why.c_str());
      continue;
    }
    // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols out of other libraries' lookups.
    void* library = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = dlerror();
      log::write(log::Level::Error, kCategory, "NDI: couldn't load %s: %s", resolved, error != nullptr ? error : "");
      continue;
    }
    Api api;
    // Stops at the first missing name. A partly bound Api is not returned, so callers need not
    // test single pointers.
    const bool complete = bind(library, "NDIlib_initialize", api.initialize) &&
                          bind(library, "NDIlib_send_create", api.send_create) &&
                          bind(library, "NDIlib_send_destroy", api.send_destroy) &&
                          bind(library, "NDIlib_send_send_video_async_v2", api.send_send_video_async_v2) &&
                          bind(library, "NDIlib_send_get_no_connections", api.send_get_no_connections) &&
                          bind(library, "NDIlib_send_get_tally", api.send_get_tally);
    if (!complete) {
      log::write(log::Level::Error, kCategory, "NDI: %s is missing functions", resolved);
      dlclose(library);
      continue;
    }
    if (!api.initialize()) {
      log::write(log::Level::Error, kCategory, "NDI: initialize failed (unsupported CPU?)");
      return std::nullopt;
    }
    api.libraryPath = resolved;
    log::write(log::Level::Info, kCategory, "NDI: loaded %s", resolved);
    // The library stays open, since the function pointers in api lead into it.
    return api;
  }
  return std::nullopt;
}

// A failed search is remembered too, so a runtime installed later is found after a restart. The
// pointer leads into a static and can be kept.
const Api* api() {
  static std::once_flag once;
  static std::optional<Api> loaded;
  std::call_once(once, [] { loaded = load(candidatePaths()); });
  return loaded ? &*loaded : nullptr;
}

}  // namespace orvelune::live::ndi
