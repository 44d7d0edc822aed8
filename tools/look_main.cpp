// orvelune-look: prints looks and the parameter table for developers.
//   (no argument)   the default look as look JSON
//   --preset NAME   the full look of a built-in preset as look JSON
//   --list          the built-in presets, one "name<TAB>category" per line
//   --table         one tab-separated row per parameter (id, key, type,
//                   default, minimum, maximum, group, label)
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "orvelune/look_json.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"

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
  std::fputs("usage: orvelune-look [--table | --list | --preset NAME]\n", out);
  return out == stdout ? 0 : 2;
}

void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string number(double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  return std::string(buffer, result.ptr);
}

int printTable() {
  for (const orvelune::ParamDescriptor& row : orvelune::parameterDescriptors()) {
    std::string line = std::to_string(orvelune::index(row.id));
    line += '\t';
    line += row.key;
    line += '\t';
    line += typeName(row.type);
    for (double value : {row.defaultValue, row.minimum, row.maximum}) {
      line += '\t';
      line += number(value);
    }
    line += '\t';
    line += row.group;
    line += '\t';
    line += row.label;
    line += '\n';
    print(line);
  }
  return 0;
}

int printList() {
  for (const orvelune::DisplayPreset& preset : orvelune::displayPresets()) {
    print(preset.name);
    print("\t");
    print(preset.category);
    print("\n");
  }
  return 0;
}

int printPreset(std::string_view name) {
  const orvelune::DisplayPreset* preset = orvelune::findPreset(name);
  if (preset == nullptr) {
    std::fprintf(stderr, "orvelune-look: no preset named \"%.*s\"\n",
                 static_cast<int>(name.size()), name.data());
    return 2;
  }
  print(orvelune::toJson(orvelune::parametersFor(*preset)));
  print("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 1) {
    print(orvelune::toJson(orvelune::CRTParameters{}));
    print("\n");
    return 0;
  }
  if (first == "--help" || first == "-h") return usage(stdout);
  if (argc == 2 && first == "--table") return printTable();
  if (argc == 2 && first == "--list") return printList();
  if (argc == 3 && first == "--preset") return printPreset(argv[2]);
  return usage(stderr);
}
