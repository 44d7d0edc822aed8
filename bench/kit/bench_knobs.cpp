// 200 knobs of the inspector's size on one page, drawn into a picture the
// size of the page: first with their faces not yet cached, then redrawn
// with new values and modulation (a redraw while a look plays), then with
// every knob's kept face made again (a resize: the caps come from the
// pictures kept per size, the scales are painted afresh). Prints
// milliseconds per redraw and the share of a 60 Hz frame it takes.
//
//   bench-kit [--redraws N]
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ov_ui/application.h"
#include "ov_ui/deck/knob.h"

namespace {

using Clock = std::chrono::steady_clock;
using ov_ui::deck::Knob;

constexpr int kKnobs = 200;
constexpr int kColumns = 20;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void report(const char* what, double ms) {
  std::printf("%-34s %7.3f ms  (%5.1f %% of a 60 Hz frame)\n", what, ms, ms / (1000.0 / 60) * 100);
}

}  // namespace

int main(int argc, char** argv) {
  int redraws = 50;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--redraws" && i + 1 < argc) {
      const std::string_view text = argv[++i];
      if (std::from_chars(text.data(), text.data() + text.size(), redraws).ec != std::errc{} || redraws < 1) {
        std::fprintf(stderr, "usage: bench-kit [--redraws N]\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: bench-kit [--redraws N]\n");
      return 2;
    }
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ov_ui::Application app(argc, argv);

  QWidget page;
  auto* grid = new QGridLayout(&page);
  grid->setSpacing(4);
  std::vector<Knob*> knobs;
  std::vector<Knob::Props> props(kKnobs);
  for (int i = 0; i < kKnobs; ++i) {
    auto& p = props[i];
    p.id = "bench/knob-" + std::to_string(i);
    p.value = (i % 21) / 20.0;
    p.default_value = 0.5;
    if (i % 7 == 0) {
      p.steps = 5;
      p.max = 4;
      p.value = i % 5;
    }
    if (i % 5 == 0) p.modulation = ov_ui::deck::KnobModulation{0.2, 0.8, 0.5};
    auto* knob = new Knob(&page);
    knob->set(p);
    grid->addWidget(knob, i / kColumns, i % kColumns);
    knobs.push_back(knob);
  }
  page.show();
  page.resize(page.sizeHint());
  QImage picture(page.size(), QImage::Format_ARGB32_Premultiplied);
  const auto draw = [&] {
    QPainter painter(&picture);
    page.render(&painter);
  };
  std::printf("%d knobs of %.0f px on %d x %d px\n", kKnobs, double(props[0].size), page.width(), page.height());

  // Each knob's first paint fills its cache.
  const auto first = Clock::now();
  draw();
  report("first draw (layout, faces painted)", milliseconds(Clock::now() - first));

  Clock::duration turning{};
  for (int r = 0; r < redraws; ++r) {
    for (int i = 0; i < kKnobs; ++i) {
      auto& p = props[i];
      if (!p.steps) p.value = ((i + r) % 21) / 20.0;
      if (p.modulation) p.modulation->live = ((i + 3 * r) % 11) / 10.0;
      knobs[i]->set(p);
    }
    const auto start = Clock::now();
    draw();
    turning += Clock::now() - start;
  }
  report("redraw, every value new", milliseconds(turning) / redraws);

  // Every knob's kept face misses on each redraw.
  Clock::duration uncached{};
  for (int r = 0; r < redraws; ++r) {
    for (int i = 0; i < kKnobs; ++i) {
      auto p = props[i];
      p.size = float(40 + (r % 2));
      knobs[i]->set(p);
    }
    const auto start = Clock::now();
    draw();
    uncached += Clock::now() - start;
  }
  report("redraw, every kept face made again", milliseconds(uncached) / redraws);
  return 0;
}
