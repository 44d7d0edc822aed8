// liborvelune_image_io.so, which holds the picture readers and writers, is
// opened on first use: OpenImageIO brings a couple of hundred libraries that
// would otherwise be mapped at every start of every program.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image_io_abi.h"

namespace orvelune::media::image_io {

inline constexpr char kModuleName[] = "liborvelune_image_io.so";

struct Functions {
  decltype(&orvelune_image_io_read_still) readStill = nullptr;
  decltype(&orvelune_image_io_write_png16) writePng16 = nullptr;
  decltype(&orvelune_image_io_free) release = nullptr;
};

struct Module {
  std::optional<Functions> functions;  // none when no candidate loaded
  std::string problem;                 // then why, as a sentence for the user
};

// The first of `candidates` that loads and has every function.
Module load(const std::vector<std::filesystem::path>& candidates);

// Beside the binary that holds this code: its folder's ../lib, then the folder.
std::vector<std::filesystem::path> candidatePaths();

// The module of this process, opened by the first call.
const Module& module();

// Memory the module handed out, given back to it.
struct Release {
  decltype(&orvelune_image_io_free) release;
  void operator()(void* memory) const { release(memory); }
};
template <class T>
using Owned = std::unique_ptr<T, Release>;

}  // namespace orvelune::media::image_io
