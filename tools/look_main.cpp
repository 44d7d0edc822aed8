// orvelune-look: prints the parameter table, one tab-separated row per
// parameter (id, key, type, default, minimum, maximum, group, label).
#include <cstdio>
#include <cstring>

#include "orvelune/parameters.h"

namespace {

const char* typeName(orvelune::ParamType type) {
  switch (type) {
    case orvelune::ParamType::Toggle: return "toggle";
    case orvelune::ParamType::Number: return "number";
    case orvelune::ParamType::Choice: return "choice";
    case orvelune::ParamType::TriggerTime: return "trigger";
  }
  return "?";
}

int usage(FILE* out) {
  std::fputs("usage: orvelune-look [--table]\n", out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return usage(stdout);
  }
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--table") != 0)) return usage(stderr);
  for (const orvelune::ParamDescriptor& row : orvelune::parameterDescriptors()) {
    std::printf("%u\t%.*s\t%s\t%.9g\t%.9g\t%.9g\t%.*s\t%.*s\n", orvelune::index(row.id),
                static_cast<int>(row.key.size()), row.key.data(), typeName(row.type),
                row.defaultValue, row.minimum, row.maximum, static_cast<int>(row.group.size()),
                row.group.data(), static_cast<int>(row.label.size()), row.label.data());
  }
  return 0;
}
