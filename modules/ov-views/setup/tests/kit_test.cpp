// The page kit's pieces as laid out: the header's wrapping and the box's
// accessibility.
#include <QAccessible>
#include <QVBoxLayout>

#include "ov_ui/deck/deck_text.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

// Builds page kit pieces as children of a kit::Stack, between its begin() and end(), then reads
// back their geometry, names and accessible text. The header test shows its window and settles
// first, because sizes are measured there; the box test reads the name without showing anything.
class PageKitTest : public SetupTest {};

TEST_F(PageKitTest, TheBlurbWrapsAt480AndTheTitleNever) {
  QWidget window;
  window.resize(700, 400);
  auto* column = new kit::Stack(&window);
  column->setGeometry(0, 0, 700, 400);
  const QString long_title = "A title far longer than the blurb could ever be, running on";
  // Twelve repeats, 228 characters, are too long for one line of 480 px, so the blurb has to wrap.
  const QString blurb = QString("The deck's finish. ").repeated(12);
  column->begin();
  auto& header = column->child<kit::PageHeader>(kit::page_header_id(long_title));
  header.set({false, long_title, blurb});
  column->end();
  window.show();
  settle();

  EXPECT_EQ(header.objectName().toStdString(), "page-header/" + long_title.toStdString());
  auto* text = find_type<kit::Paragraph>(&header);
  ASSERT_NE(text, nullptr);
  EXPECT_LE(text->width(), 480);
  // 15.8 px lines: several of them.
  EXPECT_GE(text->height(), 3 * 15);
  auto* title = find_type<ov_ui::deck::DeckText>(&header);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->props().text, long_title.toUpper());
  // Wider than the blurb's limit yet at most 20 px high: the title stayed on one line and the 480
  // px cap didn't reach it.
  EXPECT_GT(title->width(), 480);
  EXPECT_LE(title->height(), 20);
}

TEST_F(PageKitTest, ABoxIsAGroupNamedByItsTitle) {
  QWidget window;
  auto* column = new kit::Stack(&window);
  column->begin();
  auto& box = column->child<kit::SettingsBox>("setup/appearance/finish");
  box.set({"Finish", std::nullopt});
  column->end();
  auto* access = QAccessible::queryAccessibleInterface(&box);
  EXPECT_EQ(access->text(QAccessible::Name), "Finish");
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
