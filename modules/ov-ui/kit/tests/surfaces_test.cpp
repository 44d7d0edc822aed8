/*
 * Checks the deck's surfaces in two ways: painted ones are rendered to an image and probed at
 * single pixels, while those holding text are judged by their child widgets and the widths the
 * layout gives them. A surface takes the Theme's finish when it is built or set, not when it
 * paints, so a test that depends on the finish sets it before constructing the widget. The last
 * test watches paint events in a shown window, to tell a set() that changes something from one
 * that does not.
 */
#include "ov_ui/deck/surfaces.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/paints.h"

namespace ov_ui::deck::surfaces {
namespace {

using SurfacesTest = testing::KitTest;
using paint::rgba;
using testing::pixel;
using testing::render;

// Leaves out texts that are hidden, as a header's note is when it has none. isVisibleTo() asks
// whether a text would show if root did, so root itself need not be on screen. The order is that
// of the child lists, parents before their children, and the tests index into it.
std::vector<DeckText*> texts_in(const QWidget& root) {
  std::vector<DeckText*> texts;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (auto* text = dynamic_cast<DeckText*>(widget); text && text->isVisibleTo(&root)) texts.push_back(text);
  }
  return texts;
}

std::vector<QString> shown_texts(const QWidget& root) {
  std::vector<QString> shown;
  for (const DeckText* text : texts_in(root)) shown.push_back(text->props().text);
  return shown;
}

// Colours compared to within one step of eight bits.
void expect_colour(const QColor& actual, const QColor& expected, const char* what) {
  // A step is 1/255, and the half step on top absorbs rounding in the eight-bit image.
  EXPECT_NEAR(actual.redF(), expected.redF(), 1.5 / 255) << what;
  EXPECT_NEAR(actual.greenF(), expected.greenF(), 1.5 / 255) << what;
  EXPECT_NEAR(actual.blueF(), expected.blueF(), 1.5 / 255) << what;
  EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 1.5 / 255) << what;
}

TEST_F(SurfacesTest, PrintedBoxShowsItsTitleInCapitalsOverItsChildren) {
  Theme::set_finish(Finish::Silver);
  // The sharp s has no single capital in this conversion and becomes SS, so the shown title can be
  // longer than the one given.
  PrintedBox box({"Straße path", std::nullopt});
  EXPECT_EQ(shown_texts(box), std::vector<QString>{"STRASSE PATH"});
  box.set({"Signal path", QString("3 stages")});
  auto* layout = new QVBoxLayout(&box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new DeckText({"Content", DeckFont{}, Qt::black, 0, 1, std::nullopt}));
  // The content was added after the box was built and yet is listed first: the plate with the
  // title and note has moved to the end of the child list. The note keeps its own case.
  EXPECT_EQ(shown_texts(box), (std::vector<QString>{"Content", "SIGNAL PATH", "3 stages"}));
  // The plate holding the title is the topmost child, straddling the
  // outline, and the box asks to be wide enough for it.
  const DeckText* title_text = texts_in(box)[1];
  QWidget* plate = title_text->parentWidget();
  // Qt stacks siblings in the order of the child list, the last one on top.
  EXPECT_EQ(box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).back(), plate);
  EXPECT_EQ(plate->pos(), QPoint(10, 0));
  // The plate starts 10 px in, and the 20 leaves as much on its other side.
  EXPECT_GE(box.sizeHint().width(), plate->width() + 20);
  const DeckText::Props& title = title_text->props();
  EXPECT_EQ(title.font, (DeckFont{8.5f, 650, 115, false}));
  EXPECT_EQ(title.tracking, 1.8f);
  EXPECT_EQ(title.min_scale, 1);
}

TEST_F(SurfacesTest, SectionHeaderKeepsItsTitleWholeAndLetsTheRuleGo) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* header = new SectionHeader({QString("note"), "Section", false, true});
  layout->addWidget(header);
  row.resize(300, 20);
  // Showing the row makes its layout run; the widths below mean nothing before that.
  row.show();
  const auto texts = texts_in(*header);
  ASSERT_EQ(texts.size(), 2u);
  QWidget* rule = nullptr;
  // The rule is found as the one child that is not a text.
  for (QWidget* child : header->findChildren<QWidget*>()) {
    if (!dynamic_cast<DeckText*>(child)) rule = child;
  }
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->height(), 1);
  // The rule takes whatever the two texts and the gaps of 8 px beside it leave of the 300.
  EXPECT_EQ(texts[0]->width() + 8 + rule->width() + 8 + texts[1]->width(), 300);

  // The same child widgets are reused by set(), so the pointers taken above still hold: texts[0]
  // is the title, texts[1] the note, now hidden.
  header->set({std::nullopt, "A section title far longer than its row", false, true});
  row.resize(100, 20);
  EXPECT_FALSE(texts[1]->isVisibleTo(header));
  EXPECT_EQ(texts[0]->width(), texts[0]->sizeHint().width());
  EXPECT_EQ(rule->width(), 0);
}

// On the faceplate the colours follow the finish. On glass the title follows the light, while rule
// and note are the same in both rows.
TEST(SectionHeaderColors, ByPlaceFinishAndLight) {
  struct Case {
    const char* what;
    bool on_faceplate;
    bool lit;
    Finish finish;
    QColor title;
    QColor rule;
    QColor note;
  };
  const Case cases[] = {
      {"faceplate, black", true, false, Finish::Black, rgba(0.89, 0.885, 0.865), rgba(0.67, 0.665, 0.65, 0.4),
       rgba(0.60, 0.60, 0.59)},
      {"faceplate, silver", true, true, Finish::Silver, rgba(0.13, 0.125, 0.12), rgba(0.27, 0.26, 0.25, 0.4),
       rgba(0.26, 0.25, 0.235)},
      {"glass, lit", false, true, Finish::Silver, rgba(0.42, 0.96, 0.92), rgba(1, 1, 1, 0.08), rgba(0.52, 0.54, 0.57)},
      {"glass, unlit", false, false, Finish::Black, rgba(0.62, 0.64, 0.67), rgba(1, 1, 1, 0.08),
       rgba(0.52, 0.54, 0.57)},
  };
  for (const auto& c : cases) {
    // The props take lit before on_faceplate, the reverse of their order in Case. The finish is an
    // argument, so the Theme is not touched.
    const auto colors = SectionHeader::colors({std::nullopt, "T", c.lit, c.on_faceplate}, c.finish);
    EXPECT_EQ(colors.title, c.title) << c.what;
    EXPECT_EQ(colors.rule, c.rule) << c.what;
    EXPECT_EQ(colors.note, c.note) << c.what;
  }
}

TEST_F(SurfacesTest, FrameOnlyGlassLeavesTheGlassUntouched) {
  SmokedGlass frame({4, true});
  frame.resize(60, 30);
  const QImage framed = render(frame);
  const QRectF glass = frame.glass_rect();
  // With the frame alone, each pixel within the glass must stay fully transparent, so that
  // whatever lies beneath shows through.
  for (int y = int(glass.top()); y < int(glass.bottom()); ++y) {
    for (int x = int(glass.left()); x < int(glass.right()); ++x)
      ASSERT_EQ(qAlpha(framed.pixel(x, y)), 0) << x << "," << y;
  }
  EXPECT_GT(qAlpha(framed.pixel(30, 1)), 0) << "the lip above the glass";
  EXPECT_GT(qAlpha(framed.pixel(30, 28)), 0) << "the lip below it";

  SmokedGlass full({4, false});
  full.resize(60, 30);
  const QImage glass_image = render(full);
  const QColor centre = pixel(glass_image, 30, 22);  // below the reflection
  EXPECT_EQ(centre.alpha(), 255);
  EXPECT_LT(centre.valueF(), 0.1);
}

TEST_F(SurfacesTest, GlassWithAHugeRadiusIsACapsule) {
  // A radius of 99 is far more than half the height of 24, so it has to be limited. The corner is
  // then cut away, while the middles of the top and left edges are still glass.
  SmokedGlass glass({99, false});
  glass.resize(80, 24);
  const QImage image = render(glass);
  const QRectF body = glass.glass_rect();
  EXPECT_EQ(qAlpha(image.pixel(int(body.left()) + 1, int(body.top()) + 1)), 0) << "rounded corner";
  EXPECT_EQ(qAlpha(image.pixel(int(body.center().x()), int(body.top()) + 1)), 255);
  EXPECT_EQ(qAlpha(image.pixel(int(body.left()) + 1, int(body.center().y()))), 255);
}

TEST_F(SurfacesTest, ThinInsetPanelShowsItsFillWithoutARim) {
  Theme::set_finish(Finish::Silver);
  // One pixel of height has no room for a dark line above and a light one below, so the fill must
  // win; at 20 px both rims are there.
  InsetPanel thin({5});
  thin.resize(40, 1);
  expect_colour(pixel(render(thin), 20, 0), rgba(0.80, 0.79, 0.77), "fill of a 1 px panel");
  InsetPanel panel({5});
  panel.resize(40, 20);
  const QImage image = render(panel);
  expect_colour(pixel(image, 20, 10), rgba(0.80, 0.79, 0.77), "fill");
  EXPECT_LT(pixel(image, 20, 0).lightnessF(), pixel(image, 20, 19).lightnessF()) << "dark rim above, light below";
}

TEST_F(SurfacesTest, SurfacesTakeTheFinishWhenTheyRender) {
  Theme::set_finish(Finish::Black);
  InsetPanel panel({5});
  panel.resize(40, 20);
  const QColor black_fill = pixel(render(panel), 20, 10);
  expect_colour(black_fill, rgba(0.035, 0.036, 0.042, 0.6), "black fill");
  Theme::set_finish(Finish::Silver);
  // Compared exactly, since the panel must still paint with the finish it took when built.
  EXPECT_EQ(pixel(render(panel), 20, 10), black_fill) << "until the next render";
  // The props are the same as before, so it is the finish alone that makes this set() count as a
  // change.
  panel.set({5});
  expect_colour(pixel(render(panel), 20, 10), rgba(0.80, 0.79, 0.77), "silver fill");
}

TEST_F(SurfacesTest, GrooveIsDarkThenLight) {
  struct Case {
    Finish finish;
    bool vertical;
    double dark;
    double light;
  };
  const Case cases[] = {{Finish::Black, false, 0.55, 0.09},
                        {Finish::Silver, false, 0.18, 0.44},
                        {Finish::Black, true, 0.55, 0.09},
                        {Finish::Silver, true, 0.18, 0.44}};
  for (const auto& c : cases) {
    Theme::set_finish(c.finish);
    Groove groove({c.vertical});
    // Two pixels across, one for each line; a vertical groove has them side by side and is probed
    // along x instead of y.
    EXPECT_EQ(c.vertical ? groove.minimumWidth() : groove.minimumHeight(), 2);
    groove.resize(c.vertical ? QSize(2, 30) : QSize(30, 2));
    const QImage image = render(groove);
    const QColor first = c.vertical ? pixel(image, 0, 15) : pixel(image, 15, 0);
    const QColor second = c.vertical ? pixel(image, 1, 15) : pixel(image, 15, 1);
    expect_colour(first, rgba(0, 0, 0, c.dark), "first line");
    expect_colour(second, rgba(1, 1, 1, c.light), "second line");
  }
}

// Views set their surfaces on every render: one set again as it was must not
// be drawn again, or each render of a view redraws every surface in it.
TEST_F(SurfacesTest, ASurfaceSetAgainAsItWasIsNotDrawnAgain) {
  Theme::set_finish(Finish::Silver);
  QWidget window;
  window.resize(300, 120);
  auto* layout = new QHBoxLayout(&window);
  auto* panel = new InsetPanel({5});
  auto* glass = new SmokedGlass({3, false});
  auto* groove = new Groove({true});
  auto* glyph = new glyph::GlyphIcon({std::nullopt, 16, 500, glyph::GlyphKind::Plus});
  auto* plain = new QWidget;
  // These three get a minimum size so that the layout cannot squeeze them to nothing, which would
  // leave no area to paint.
  for (QWidget* widget : {static_cast<QWidget*>(panel), static_cast<QWidget*>(glass), plain})
    widget->setMinimumSize(16, 16);
  for (QWidget* widget : {static_cast<QWidget*>(panel), static_cast<QWidget*>(glass), static_cast<QWidget*>(groove),
                          static_cast<QWidget*>(glyph), plain})
    layout->addWidget(widget);
  ov_ui_testing::show_active(&window);
  ov_ui_testing::PaintWatch paints(plain);
  for (QObject* widget : window.children())
    if (widget != plain) paints.watch(widget);
  const auto drawn_after = [&](QWidget* surface, const std::function<void()>& act) {
    return paints.drawn_after(surface, act);
  };
  struct Case {
    const char* name;
    QWidget* surface;
    std::function<void()> same, changed;
  } cases[] = {
      {"inset panel", panel, [&] { panel->set({5}); }, [&] { panel->set({7}); }},
      {"smoked glass", glass, [&] { glass->set({3, false}); }, [&] { glass->set({3, true}); }},
      {"groove", groove, [&] { groove->set({true}); }, [&] {
         // A groove's only property is its direction, so the change tried here is one of finish.
         // Silver is put back at once, for the cases that follow.
         Theme::set_finish(Finish::Black);
         groove->set({true});
         Theme::set_finish(Finish::Silver);
       }},
      {"glyph", glyph, [&] { glyph->set({std::nullopt, 16, 500, glyph::GlyphKind::Plus}); },
       [&] { glyph->set({QColor(Qt::red), 16, 500, glyph::GlyphKind::Plus}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unchanged set() has to come first: after the changed one, the same props would differ
    // from the current ones and rightly cause a paint.
    EXPECT_FALSE(drawn_after(c.surface, c.same));
    EXPECT_TRUE(drawn_after(c.surface, c.changed));
  }
}

}  // namespace
}  // namespace ov_ui::deck::surfaces
