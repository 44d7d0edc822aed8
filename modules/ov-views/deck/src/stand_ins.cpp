/*
 * Draws a named placeholder with a caption, either straight on the deck or inside a pressed-in
 * panel. The constructor settles which, and inset_ stays null without a panel. The caption is kept
 * as it was given, so that restyle can draw it again in the current finish.
 */
#include "stand_ins.h"

#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"

namespace ov_views::shell {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

StandIn::StandIn(std::string id, QString name, bool inset, QWidget* parent) : QWidget(parent) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = name.toStdString();
  node.apply(*this, id);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* face = this;
  if (inset) {
    face = inset_ = new ov_ui::deck::surfaces::InsetPanel(this);
    layout->addWidget(face);
  }
  // A widget can have just one layout, so without a panel the caption goes into the outer one; the
  // panel gets its own with margins.
  auto* inner = inset ? new QVBoxLayout(face) : layout;
  if (inset) inner->setContentsMargins(14, 12, 14, 12);
  caption_ = new DeckText(face);
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  inner->addWidget(caption_, 0, Qt::AlignLeft | (inset ? Qt::AlignTop : Qt::AlignVCenter));
  if (inset) inner->addStretch(1);
  set_caption(name);
}

void StandIn::set_caption(const QString& caption) {
  // Kept before the capitals are applied, since restyle passes it back in here.
  caption_text_ = caption;
  const auto finish = ov_ui::deck::Theme::current();
  caption_->set(DeckText::Props{caption.toUpper(), DeckFont{8, 650, 115, false}, ov_ui::deck::deck_soft_ink(finish),
                                0.8f, 1, std::nullopt});
}

void StandIn::restyle() {
  if (inset_) inset_->set(ov_ui::deck::surfaces::InsetPanel::Props{});
  set_caption(caption_text_);
}

}  // namespace ov_views::shell
