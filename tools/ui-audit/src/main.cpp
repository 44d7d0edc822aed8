// orvelune-ui-audit-check WIDGETS.json SCREEN.png: the audit's checks over
// one capture of the test hook. orvelune-ui-audit-check --round ROUND.json:
// the focus rules over one Tab round the crawl recorded, its crops beside
// it. Prints one line a finding; exits 1 when there is any, 2 when the
// capture cannot be read.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "ui_audit/checks.h"
#include "ui_audit/focus_rules.h"

namespace {

ui_audit::Json read_json(const char* path, const char* what) {
  std::ifstream in(path);
  auto json = ui_audit::Json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    std::fprintf(stderr, "orvelune-ui-audit-check: %s is not %s\n", path, what);
    std::exit(2);
  }
  return json;
}

int judge_round(const char* path) {
  const auto round = read_json(path, "a round of the focus crawl");
  const auto findings = ui_audit::judge_round(round, std::filesystem::path(path).parent_path());
  for (const auto& finding : findings) std::cout << ui_audit::format_stop(round, finding) << "\n";
  return findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--round") return judge_round(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvelune-ui-audit-check WIDGETS.json SCREEN.png | --round ROUND.json\n");
    return 2;
  }
  const auto dump = read_json(argv[1], "a widget capture");
  const QImage screen(QString::fromLocal8Bit(argv[2]));
  if (screen.isNull()) {
    std::fprintf(stderr, "orvelune-ui-audit-check: cannot read %s\n", argv[2]);
    return 2;
  }
  const auto findings = ui_audit::audit(dump, screen);
  for (const auto& finding : findings) std::cout << ui_audit::format(finding) << "\n";
  return findings.empty() ? 0 : 1;
}
