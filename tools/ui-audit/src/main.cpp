// orvelune-ui-audit-check WIDGETS.json SCREEN.png: the audit's checks over
// one capture of the test hook. Prints one line a finding; exits 1 when
// there is any, 2 when the capture cannot be read.
#include <QImage>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "ui_audit/checks.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvelune-ui-audit-check WIDGETS.json SCREEN.png\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  const auto dump = ui_audit::Json::parse(in, nullptr, false);
  if (dump.is_discarded() || !dump.is_object()) {
    std::fprintf(stderr, "orvelune-ui-audit-check: %s is not a widget capture\n", argv[1]);
    return 2;
  }
  const QImage screen(QString::fromLocal8Bit(argv[2]));
  if (screen.isNull()) {
    std::fprintf(stderr, "orvelune-ui-audit-check: cannot read %s\n", argv[2]);
    return 2;
  }
  const auto findings = ui_audit::audit(dump, screen);
  for (const auto& finding : findings) std::cout << ui_audit::format(finding) << "\n";
  return findings.empty() ? 0 : 1;
}
