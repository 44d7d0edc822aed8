// orvelune-kit-gallery --png FILE [--dump FILE]: draws every control of the
// kit in both finishes into one picture, and writes the UI dump of it.
#include <QSaveFile>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gallery.h"
#include "ov_ui/application.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/dump.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: orvelune-kit-gallery --png FILE [--dump FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string png;
  std::string dump;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if ((option == "--png" || option == "--dump") && i + 1 < argc) (option == "--png" ? png : dump) = argv[++i];
    else return usage();
  }
  if (png.empty()) return usage();

  // The gallery draws without a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ov_ui::Application app(argc, argv);
  if (auto fonts = ov_ui::deck::register_fonts(); !fonts)
    std::fprintf(stderr, "orvelune: deck fonts: %s\n", fonts.error().c_str());
  ov_gallery::Gallery gallery;
  ov_gallery::add_controls(gallery);
  auto page = gallery.build();
  page->show();
  // adjustSize() would keep a window within two thirds of the screen.
  page->resize(page->sizeHint());

  QSaveFile file(QString::fromStdString(png));
  if (!file.open(QIODevice::WriteOnly) || !page->grab().save(&file, "PNG") || !file.commit()) {
    std::fprintf(stderr, "orvelune: kit gallery: cannot write %s: %s\n", png.c_str(),
                 file.errorString().toStdString().c_str());
    return 2;
  }
  if (!dump.empty()) {
    if (auto written = ov_ui::write_ui_dump(dump); !written) {
      std::fprintf(stderr, "orvelune: kit gallery: %s\n", written.error().c_str());
      return 2;
    }
  }
  return 0;
}
