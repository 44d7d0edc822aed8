/*
 * Supplies the shared look of the setup pages: text colours for the light and dark finishes, a
 * page heading with its blurb, and a titled box that pages fill. Both widgets build their children
 * once in the constructor, and set() then pushes new props into them, so a redraw reuses the same
 * widgets. A page writes its own rows into the box through the stack held inside it.
 */
#include "ov_views/shell/setup/kit.h"

#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"

namespace ov_views::shell::setup::kit {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

namespace {

// QColor takes the hue as a fraction of a turn, so 48 degrees becomes 48 / 360 = 0.133; saturation
// and lightness are already 0 to 1.
QColor hsl(double degrees, double saturation, double lightness) {
  return QColor::fromHslF(float(degrees / 360.0), float(saturation), float(lightness));
}

}  // namespace

QColor tone(Tone which, bool dark) {
  switch (which) {
    case Tone::Title: return dark ? hsl(48, 0.1020, 0.8775) : hsl(30, 0.0400, 0.1250);
    case Tone::Muted: return dark ? hsl(45, 0.0294, 0.6600) : hsl(30, 0.0385, 0.2600);
    case Tone::Caption: return dark ? hsl(60, 0.0123, 0.5950) : hsl(36, 0.0505, 0.2475);
  }
  // Reached just for a value outside the enumerators; the result is an invalid QColor.
  return {};
}

PageHeader::PageHeader(QWidget* parent) : QWidget(parent), title_(new DeckText), blurb_(new Paragraph) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(title_, 0, Qt::AlignLeft);
  column->addWidget(blurb_);
  column->addStretch(1);
}

void PageHeader::set(const Props& props) {
  title_->set({props.title.toUpper(), DeckFont{12, 650, 115, false}, tone(Tone::Title, props.dark), 2.2f, 1,
               std::nullopt});
  blurb_->set({props.blurb, DeckFont{11.5f, 400, 100, false}, tone(Tone::Muted, props.dark), props.line_height, 480,
               {}});
}

std::string page_header_id(const QString& title) { return "page-header/" + title.toStdString(); }

SettingsBox::SettingsBox(QWidget* parent)
    : QWidget(parent), box_(new ov_ui::deck::surfaces::PrintedBox({})), content_(new Stack) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box_);
  auto* inner = new QVBoxLayout(box_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(content_);
}

void SettingsBox::set(const Props& props) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = props.title.toStdString();
  // The accessible id is the object name at this moment, so the name must be in place before set()
  // runs.
  node.apply(*this, objectName().toStdString());
  box_->set({props.title, props.note});
  content_->set({false, props.gap, {}, {}});
}

}  // namespace ov_views::shell::setup::kit
