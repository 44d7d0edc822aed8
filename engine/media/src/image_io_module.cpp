/*
 * Opens the image library at run time and hands out its functions. module() runs the search once
 * per process: candidatePaths() derives two places from the binary's own location, load() tries
 * them in order, and the outcome, functions or a sentence saying why not, is kept for later
 * callers. A failure is kept too, so a library installed afterwards isn't noticed until the
 * program restarts.
 */
#include "image_io_module.h"

#include <dlfcn.h>
#include <link.h>

#include <mutex>

#include "orvelune/log.h"

namespace orvelune::media::image_io {
namespace {

template <class Function>
bool resolve(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  return out != nullptr;
}

// dlerror() clears its message when read, so this is called once for each failure.
std::string lastLoaderError() {
  const char* error = dlerror();
  return error ? error : "unknown error";
}

// The file of the binary that holds this code, its links resolved.
std::filesystem::path thisBinary() {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&candidatePaths), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      !map) {
    return {};
  }
  std::error_code error;
  // The program itself has no name in the loader's list (dladdr would give
  // argv[0], which a start through PATH leaves without a folder).
  if (map->l_name[0] == '\0') return std::filesystem::read_symlink("/proc/self/exe", error);
  // canonical() fails when the file has been moved or deleted since it was loaded; the unresolved
  // path then still gives a folder to search.
  std::filesystem::path file = std::filesystem::canonical(map->l_name, error);
  return error ? std::filesystem::absolute(map->l_name, error) : file;
}

}  // namespace

Module load(const std::vector<std::filesystem::path>& candidates) {
  Module module;
  std::string reasons;
  for (const std::filesystem::path& path : candidates) {
    // Never closed: OpenImageIO keeps threads and state of its own.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::string reason;
    if (library) {
      Functions functions;
      // All three functions or none: a library lacking one of them is closed and the next
      // candidate tried.
      if (resolve(library, "orvelune_image_io_read_still", functions.readStill) &&
          resolve(library, "orvelune_image_io_write_png16", functions.writePng16) &&
          resolve(library, "orvelune_image_io_free", functions.release)) {
        module.functions = functions;
        return module;
      }
      // Read before dlclose(), which could replace the loader's message.
      reason = lastLoaderError();
      dlclose(library);
    } else {
      reason = lastLoaderError();
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
  }
  if (reasons.empty()) reasons = "there is no place to look for it";
  module.problem = "The image module ";
  module.problem.append(kModuleName).append(" could not be loaded: ").append(reasons);
  return module;
}

std::vector<std::filesystem::path> candidatePaths() {
  const std::filesystem::path binary = thisBinary();
  if (binary.empty()) return {};
  const std::filesystem::path folder = binary.parent_path();
  // A binary at /opt/app/bin/tool gives /opt/app/lib first, then /opt/app/bin.
  return {folder.parent_path() / "lib" / kModuleName, folder / kModuleName};
}

const Module& module() {
  static std::once_flag once;
  static Module loaded;
  std::call_once(once, [] {
    loaded = load(candidatePaths());
    if (!loaded.functions) log::write(log::Level::Error, "media", "%s", loaded.problem.c_str());
  });
  return loaded;
}

}  // namespace orvelune::media::image_io
