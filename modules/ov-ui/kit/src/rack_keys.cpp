#include "ov_ui/deck/rack_keys.h"

#include <QHBoxLayout>
#include <QPainter>

#include "key_parts.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck::keys {

using glyph::GlyphKind;

RackSectionKey::RackSectionKey(QWidget* parent)
    : KeyShell(parent),
      cap_(new KeyCap),
      lamp_(new lights::Lamp({6, false, false})),
      title_(new DeckText),
      active_group_(new QWidget),
      readout_(new lights::TextReadout({27.0f, {}, true, true})),
      action_(new DeckText),
      chevron_(new glyph::GlyphIcon({})) {
  set_cap(cap_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* group = parts::body_row(*active_group_, {}, 4);
  auto* word = new DeckText;
  word->setObjectName("active-word");
  group->addWidget(word);
  group->addWidget(readout_);
  // The readout's glass lip reaches past its 17 px, so the 9 px padding
  // above and below gives way by its width.
  constexpr int lip = surfaces::SmokedGlass::kLipMargin;
  auto* row = parts::body_row(body(), {10, 9 - lip, 10, 9 - lip}, 8);
  row->addWidget(lamp_);
  row->addWidget(title_);
  row->addItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  row->addWidget(active_group_);
  row->addWidget(action_);
  row->addWidget(chevron_);
}

void RackSectionKey::set(Props props) {
  props_ = std::move(props);
  const Finish finish = Theme::current();
  Shell shell;
  shell.node.role = a11y::Role::Button;
  shell.node.label = props_.label.toStdString();
  shell.node.value = rack_section_value(props_.expanded, props_.active).toStdString();
  shell.node.description = rack_section_description(props_.expanded, props_.label, props_.active).toStdString();
  shell.node.expanded = props_.expanded;
  shell.id = props_.id;
  shell.sinks = true;
  shell.on_click = [this] { parts::press_with(props_.on_feedback, KeyFeedback::Press, props_.on_toggle); };
  render_shell(std::move(shell));

  const QColor detail = deck_soft_ink(finish);
  cap_->set({std::nullopt, 3, 0.06f, props_.expanded});
  lamp_->set({6, props_.active > 0, props_.green});
  title_->set(parts::legend(uppercase(props_.label), 9, 650, 115, 0.5f, deck_ink(finish)));
  active_group_->setVisible(props_.active > 0);
  active_group_->findChild<DeckText*>("active-word")->set(parts::legend("ACTIVE", 6, 650, 115, 0, detail));
  readout_->set({27.0f, active_readout(props_.active), true, true});
  action_->setVisible(props_.show_action);
  action_->set(parts::legend(props_.expanded ? "HIDE" : "SHOW", 7, 650, 115, 0, detail));
  chevron_->set({detail, 8, 700, props_.expanded ? GlyphKind::ChevronUp : GlyphKind::ChevronDown});
  setMinimumWidth(body().layout()->minimumSize().width());
  setFixedHeight(36);
}

// The hairline after a family's title.
class FamilyKey::Rule final : public QWidget {
 public:
  Rule() {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QColor color;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color); }
};

FamilyKey::FamilyKey(QWidget* parent)
    : KeyShell(parent),
      chevron_(new glyph::GlyphIcon({})),
      title_box_(new QWidget),
      title_(new DeckText),
      rule_(new Rule),
      summary_(new DeckText),
      lamp_(new lights::Lamp({5.5f, true, false})) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* chevron_box = new QWidget;
  chevron_box->setFixedWidth(8);
  parts::body_row(*chevron_box, {}, 0)->addWidget(chevron_, 0, Qt::AlignCenter);
  parts::body_row(*title_box_, {}, 0)->addWidget(title_);
  title_box_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = parts::body_row(body(), {4, 8, 4, 2}, 5);
  row->addWidget(chevron_box);
  row->addWidget(title_box_);
  row->addWidget(rule_, 1);
  row->addWidget(summary_);
  row->addWidget(lamp_);
}

void FamilyKey::set(Props props) {
  props_ = std::move(props);
  const Finish finish = Theme::current();
  Shell shell;
  shell.node.role = a11y::Role::Button;
  shell.node.label = props_.label.toStdString();
  shell.node.value = family_value(props_.collapsed, props_.in_use, props_.total).toStdString();
  shell.node.expanded = !props_.collapsed;
  if (props_.help) shell.node.description = props_.help->toStdString();
  shell.id = props_.id;
  shell.on_click = [this] { parts::press_with(props_.on_feedback, KeyFeedback::Step, props_.on_click); };
  render_shell(std::move(shell));

  const QColor detail = deck_soft_ink(finish);
  chevron_->set({detail, 6.5f, 700, props_.collapsed ? GlyphKind::ChevronRight : GlyphKind::ChevronDown});
  if (custom_title_ != props_.title) {
    if (custom_title_) custom_title_->deleteLater();
    custom_title_ = props_.title;
    if (custom_title_) {
      title_box_->layout()->addWidget(custom_title_);
      custom_title_->show();
    }
  }
  title_->setVisible(!custom_title_);
  const QString title = uppercase(props_.label) + (props_.marked ? QStringLiteral(" \u2022") : QString());
  title_->set(parts::legend(title, props_.large ? 8 : 7, 650, 115, 0.9f, deck_title_ink(finish)));
  rule_->color = deck_title_ink(finish, 0.35);
  rule_->update();
  const bool summary = props_.collapsed && !props_.stages.isEmpty();
  summary_->setVisible(summary);
  if (summary) summary_->set(parts::legend(family_summary(props_.stages), 6.5f, 650, 115, 0, detail));
  lamp_->setVisible(props_.collapsed && props_.in_use > 0);
  lamp_->set({5.5f, true, props_.green});
  body().layout()->activate();
  setMinimumWidth(body().layout()->minimumSize().width());
  setFixedHeight(body().layout()->sizeHint().height());
}

DeckKey::DeckKey(QWidget* parent)
    : KeyShell(parent), cap_(new KeyCap), glyph_(new glyph::GlyphIcon({})), lamp_(new lights::Led(&body())) {
  set_cap(cap_);
  parts::body_row(body(), {}, 0)->addWidget(glyph_, 0, Qt::AlignCenter);
}

void DeckKey::set(Props props) {
  props_ = std::move(props);
  Shell shell = parts::button_shell(props_.id, props_.label, props_.disabled);
  if (props_.help) shell.node.description = props_.help->toStdString();
  shell.on_click = [this] { parts::press_with(props_.on_feedback, KeyFeedback::Press, props_.on_click); };
  render_shell(std::move(shell));
  cap_->set({std::nullopt, 3, 0.08f, props_.active});
  glyph_->set({deck_ink(Theme::current()), 10, 700, props_.glyph});
  lamp_->setVisible(props_.active);
  lamp_->set({key_lamp_green(), 1, 4, true});
  lamp_->raise();
  fit(props_.wide ? 44 : 32, 26);
  place_lamp();
}

void DeckKey::place_lamp() {
  // Centred across the key, 3 px below its top edge.
  lamp_->move((width() - lamp_->width()) / 2, 3);
}

void DeckKey::resizeEvent(QResizeEvent* event) {
  KeyShell::resizeEvent(event);
  place_lamp();
}

}  // namespace ov_ui::deck::keys
