/*
 * Turns an AudioTray and a Route into widgets: each entry function asks an ElementScope for
 * children by id and hands them fresh values through set(). Apart from the knobs' ids, the ids
 * start with route.base, so two routes with different bases stay apart. Values flow down through
 * set(), while the user's changes go back to the DrawerState through callbacks. Those that capture
 * a weak_ptr do nothing once the drawer is gone. A Box has its children asked for between begin()
 * and end() on its scope, and an inner box is closed before the one that holds it.
 */
#include "audio_tray_view.h"

#include <QBoxLayout>
#include <QPainter>

#include "ov_views/shell/modulation/box.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/picture_view.h"
#include "ov_views/shell/modulation/small_knob.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation::tray_view {
namespace {

using ov_ui::deck::DeckText;
using ov_ui::deck::glyph::GlyphKind;

// Passes the length along with the pointer, because a string_view need not end in a zero byte. The
// QString owns its own characters, so it may outlive the view.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

const QColor kQuietWhite = QColor::fromHslF(0, 0, 1, 0.75);
// The same cyan serves twice: at 0.9 alpha for the response legend and the default status tone, at
// 0.8 for the notice over the picture.
const QColor kTempoCyan = QColor::fromHslF(0.4877, 0.871, 0.69, 0.9);
const QColor kNoticeCyan = QColor::fromHslF(0.4877, 0.871, 0.69, 0.8);

QColor tone_color(StatusLine::Tone tone) {
  switch (tone) {
    case StatusLine::Tone::Warning: return QColor::fromHslF(0.0079, 1.0, 0.58, 1.0);
    case StatusLine::Tone::Quiet: return kQuietWhite;
    // A tone without a case of its own is shown in the cyan of the response legend.
    default: return kTempoCyan;
  }
}

// Lays the knobs in one left-aligned row. A knob's id is made from the slot, the global flag and
// its label, not from the row's id, so the label is what tells knobs of one route apart.
void knob_row(ov_ui::ElementScope& scope, const Route& route, const std::string& id,
              const std::vector<SmallKnob>& knobs) {
  auto& row = scope.child<Box>(id, QBoxLayout::LeftToRight, 8);
  row.layout().setAlignment(Qt::AlignLeft);
  row.scope().begin();
  for (const SmallKnob& knob : knobs)
    row.scope()
        .child<SmallKnobView>(small_knob_id(route.slot, route.global, knob.label))
        .set(route.drawer, route.slot, route.global, knob, route.edit_group);
  row.scope().end();
}

// A drop-down over a setting's options under its caption, its tip on the
// container.
class ChoiceView final : public QWidget {
 public:
  // The caption and the picker are created without a parent; adding them to the column, which is
  // already installed on this widget, makes this widget their owner.
  explicit ChoiceView(QWidget* parent = nullptr)
      : QWidget(parent), caption_(new DeckText), choice_(new ov_ui::rack::RackChoice) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption_);
    column->addWidget(choice_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  void set(const Route& route, const SettingChoice& setting) {
    ov_ui::rack::RackChoice::Props props;
    // The index travels with the option as its last field: three options carry 0, 1 and 2.
    for (std::uint32_t i = 0; i < setting.options.size(); ++i)
      props.options.push_back({QString::fromStdString(setting.options[i]), {}, {}, i});
    props.id = route.base + "/" + std::string(setting.field) + "/choice";
    props.label = qt(setting.label);
    props.selected = setting.selected;
    // The callback outlives this call, so it captures copies: the field name as its own string,
    // the slot and the flag by value. A shared_ptr here would let a widget keep the drawer alive;
    // the weak one makes a late change a no-op.
    props.on_change = [weak = std::weak_ptr<DrawerState>(route.drawer), slot = route.slot, global = route.global,
                       field = std::string(setting.field)](std::uint32_t value) {
      if (const auto drawer = weak.lock()) drawer->set_setting(global, slot, field, value);
    };
    choice_->set(std::move(props));
    // Only the printed caption is upper-cased; the label given to the picker above keeps its own
    // case.
    caption_->set(style::printed(qt(setting.label).toUpper(), 9, 0.8f, style::ink(ov_ui::deck::Theme::current())));
    ov_ui::deck::set_tooltip(*this, QString::fromStdString(setting.tip));
  }

 private:
  DeckText* caption_;
  ov_ui::rack::RackChoice* choice_;
};

// The container's id is the base plus the field, and the picker inside adds "/choice". With base
// "modulation/look/2" and a field F they are "modulation/look/2/F" and
// "modulation/look/2/F/choice".
void choice(ov_ui::ElementScope& scope, const Route& route, const SettingChoice& setting) {
  scope.child<ChoiceView>(route.base + "/" + std::string(setting.field)).set(route, setting);
}

// The note that a MIDI clock drives the route.
class MidiNote final : public QWidget {
 public:
  explicit MidiNote(QWidget* parent = nullptr) : QWidget(parent), legend_(new DeckText), text_(new DeckText) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(legend_);
    column->addWidget(text_);
  }
  // The wording is fixed, so the id is the sole argument. The finish is read from the theme on
  // each call, so a changed theme reaches the inks with the next set().
  void set(const std::string& id) {
    const auto finish = ov_ui::deck::Theme::current();
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = "MIDI source";
    node.description = "Follows the first MIDI clock source";
    node.apply(*this, id);
    legend_->set(style::printed("MIDI SOURCE", 7.5f, 1, ov_ui::deck::deck_soft_ink(finish)));
    text_->set(style::body(QStringLiteral("Automatic \u00b7 follows the first MIDI clock source"), 11,
                           style::ink(finish)));
  }

 private:
  DeckText* legend_;
  DeckText* text_;
};

// The glass with what the route hears and how it answers, its legend and
// status, and the reason it is quiet laid over the picture.
class ScopeBlock final : public QWidget {
 public:
  // The glass is a direct child outside the column, so the layout never sizes it and resizeEvent()
  // has to. The notice is a child of the canvas, which places it in the canvas's coordinates and
  // lets it lie over the picture without taking room in the column.
  explicit ScopeBlock(QWidget* parent = nullptr)
      : QWidget(parent),
        glass_(new ov_ui::deck::surfaces::SmokedGlass({3, false}, this)),
        canvas_(new PictureView),
        notice_(new DeckText(canvas_)),
        sound_(new DeckText),
        response_(new DeckText),
        status_(new DeckText) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 5);
    column->setSpacing(4);
    canvas_->setFixedHeight(48);
    column->addWidget(canvas_);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(8);
    legend->addWidget(sound_);
    legend->addWidget(response_);
    legend->addStretch(1);
    legend->addWidget(status_);
    column->addLayout(legend);
    // Mouse events over the notice go to what lies under it, so the text does not block the
    // picture.
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Takes both curves by value so that they can be moved into the drawing closure without another
  // copy. When the tray gives a reason for being quiet, that reason replaces the general
  // description for accessibility and is also shown as the notice.
  void set(const std::string& id, const AudioTray& tray, std::vector<double> response, std::vector<double> sound) {
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Group;
    node.label = "Sound and response";
    node.description =
        tray.quiet ? std::string(*tray.quiet) : "White: the sound. Cyan: how the modulator answers. Last three seconds.";
    node.apply(*this, id);
    const auto quiet = tray.quiet;
    // The closure owns the curves and its copy of the reason, because it is handed to the canvas
    // and must not refer back to this call's arguments.
    canvas_->set([response = std::move(response), sound = std::move(sound), quiet](graphics::Bounds b) {
      return graphics::audio_scope(b, response, sound, quiet, quiet.has_value());
    });
    sound_->set(style::printed("SOUND", 6.5f, 1, kQuietWhite));
    response_->set(style::printed("RESPONSE", 6.5f, 1, kTempoCyan));
    // An empty status is hidden, so it takes no room at the right end of the legend.
    status_->setVisible(!tray.status.text.empty());
    status_->set(style::printed(QString::fromStdString(tray.status.text), 6.5f, 0, tone_color(tray.status.tone)));
    notice_->setVisible(quiet.has_value());
    if (quiet) notice_->set(style::printed(qt(*quiet), 7, 1, kNoticeCyan));
    // New text can change the notice's size without any resize of this widget, so it has to be
    // centred again here as well as in resizeEvent().
    place_notice();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Stretches the glass over the whole widget, margins included, and puts it beneath its
    // siblings so that it does not cover the picture or the legend.
    glass_->setGeometry(rect());
    glass_->lower();
    place_notice();
  }

 private:
  // Sizes the notice to its text first, since the centring needs its final size. On a canvas 200
  // by 48 a notice of 60 by 10 lands at (70, 19). A notice wider than the canvas gets a negative x
  // and overhangs both sides alike.
  void place_notice() {
    notice_->adjustSize();
    notice_->move((canvas_->width() - notice_->width()) / 2, (canvas_->height() - notice_->height()) / 2);
  }

  ov_ui::deck::surfaces::SmokedGlass* glass_;
  PictureView* canvas_;
  // Must stay declared after canvas_: members are initialised in the order of declaration, and the
  // notice takes the canvas as its parent.
  DeckText* notice_;
  DeckText* sound_;
  DeckText* response_;
  DeckText* status_;
};

// A key of the fine-tune section: a cap, an optional lamp, a glyph and a
// printed legend.
class TuneKey final : public ov_ui::deck::keys::KeyShell {
 public:
  struct Props {
    std::string id;
    ov_ui::a11y::A11yNode node;
    QString legend;
    float legend_size = 8;
    GlyphKind glyph = GlyphKind::Check;
    bool glyph_shown = true;
    std::optional<bool> lamp;  // none: no lamp
    bool down = false;
    std::function<void()> on_click;
  };

  explicit TuneKey(QWidget* parent = nullptr)
      : KeyShell(parent),
        cap_(new ov_ui::deck::keys::KeyCap),
        lamp_(new ov_ui::deck::lights::Led),
        glyph_(new ov_ui::deck::glyph::GlyphIcon({})),
        legend_(new DeckText) {
    set_cap(cap_);
    // The row goes into the shell's body rather than onto the key itself; the stretches at both
    // ends keep lamp, glyph and legend together in the middle.
    auto* row = new QHBoxLayout(&body());
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(lamp_);
    row->addWidget(glyph_);
    row->addWidget(legend_);
    row->addStretch(1);
    // The hidden glyph keeps its place.
    auto policy = glyph_->sizePolicy();
    // Without this, a tab's legend would shift sideways whenever its check mark came or went. The
    // lamp has no such policy, so the contents are centred anew when it appears.
    policy.setRetainSizeWhenHidden(true);
    glyph_->setSizePolicy(policy);
  }
  // The node and the click handler are moved into the shell, so they must not be read from props
  // afterwards; the id is copied and the remaining fields are still read below. Without a width
  // the caller leaves that side to fit().
  void set(Props props, std::optional<int> width, int height) {
    const auto finish = ov_ui::deck::Theme::current();
    Shell shell;
    shell.node = std::move(props.node);
    shell.id = props.id;
    shell.radius = 3;
    shell.sinks = true;
    shell.on_click = std::move(props.on_click);
    render_shell(std::move(shell));
    setCursor(Qt::PointingHandCursor);
    cap_->set({std::nullopt, 3, 0.06f, props.down});
    // An absent lamp and one that is false look the same: both are hidden, so a visible lamp is a
    // lit one.
    lamp_->setVisible(props.lamp.value_or(false));
    lamp_->set({style::lamp_green(), 1.0f, 4.0f, props.lamp.value_or(false)});
    glyph_->set({style::ink(finish), 8, 800, props.glyph});
    glyph_->setVisible(props.glyph_shown);
    legend_->set(style::printed(props.legend, props.legend_size, 1, style::ink(finish)));
    fit(width, height);
  }

 private:
  ov_ui::deck::keys::KeyCap* cap_;
  ov_ui::deck::lights::Led* lamp_;
  ov_ui::deck::glyph::GlyphIcon* glyph_;
  DeckText* legend_;
};

// The two pages' tabs, each an equal share of the strip.
class TabStrip final : public QWidget {
 public:
  explicit TabStrip(QWidget* parent = nullptr) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The loop variable is a reference to the pointer, so the assignment fills tabs_ itself. Equal
    // stretch factors of 1 divide the strip evenly.
    for (auto*& tab : tabs_) {
      tab = new TuneKey;
      row->addWidget(tab, 1);
    }
  }
  // One index ties everything together: 0 is Response and 1 is Input in both name tables, in the
  // id, in tabs_ and in the value a click sends. The chosen tab differs from the other by its
  // check mark, its pressed cap and its spoken value.
  void set(const Route& route, std::uint32_t chosen) {
    static constexpr const char* kLegends[] = {"RESPONSE", "INPUT"};
    static constexpr const char* kNames[] = {"Response", "Input"};
    for (std::uint32_t i = 0; i < 2; ++i) {
      TuneKey::Props props;
      props.id = route.base + "/tuning/" + std::to_string(i);
      props.node.role = ov_ui::a11y::Role::Tab;
      props.node.label = kNames[i];
      props.node.value = i == chosen ? "Selected" : "Not selected";
      props.legend = kLegends[i];
      props.legend_size = 8.5f;
      props.glyph = GlyphKind::Check;
      props.glyph_shown = i == chosen;
      props.down = i == chosen;
      props.on_click = [weak = std::weak_ptr<DrawerState>(route.drawer), slot = route.slot, global = route.global, i] {
        if (const auto drawer = weak.lock()) choose_tuning_tab(*drawer, slot, global, i);
      };
      tabs_[i]->set(std::move(props), std::nullopt, 30);
      // These limits come after set(), because set() calls fit() and its width must not win here.
      // With the size hint ignored, the longer legend claims no extra room: a strip 406 wide, less
      // the gap of 6, gives each tab 200.
      tabs_[i]->setMinimumWidth(0);
      tabs_[i]->setMaximumWidth(QWIDGETSIZE_MAX);
      tabs_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
  }

 private:
  TuneKey* tabs_[2];
};

// The Auto switch with its tip.
class AutoSwitch final : public QWidget {
 public:
  // The tip never changes, so it is set once here on the container and not in set().
  explicit AutoSwitch(QWidget* parent = nullptr) : QWidget(parent), key_(new ov_ui::deck::keys::CheckKey) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(key_);
    ov_ui::deck::set_tooltip(*this, QStringLiteral(
                                        "Adapt analysis sensitivity to the signal. Does not change playback volume."));
  }
  void set(const Route& route, bool on) {
    ov_ui::deck::keys::CheckKey::Props props;
    props.id = route.base + "/auto";
    props.label = QStringLiteral("Auto sensitivity");
    props.checked = on;
    props.on_change = [weak = std::weak_ptr<DrawerState>(route.drawer), slot = route.slot,
                       global = route.global](bool checked) {
      // The switch is stored through the same numeric setter as the choices, as 1 for on and 0 for
      // off.
      if (const auto drawer = weak.lock()) drawer->set_setting(global, slot, "Auto", checked ? 1 : 0);
    };
    key_->set(std::move(props));
  }

 private:
  ov_ui::deck::keys::CheckKey* key_;
};

// Each control appears only if the tray holds a value for it. An Auto value of false still shows
// the switch, unchecked, since the test is for presence and not for the value.
void channel_controls(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray) {
  if (tray.channel) choice(scope, route, *tray.channel);
  if (tray.auto_sensitivity)
    scope.child<AutoSwitch>(route.base + "/auto-help").set(route, *tray.auto_sensitivity);
}

}  // namespace

// Stacks the knobs above the clock block. The clock's choices come first in it, then a Tap key or
// the MIDI note by kind; another kind shows the choices alone, and None leaves the whole block
// out.
void response_controls(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray) {
  auto& column = scope.child<Box>(route.base + "/response", QBoxLayout::TopToBottom, 8);
  column.scope().begin();
  knob_row(column.scope(), route, route.base + "/response/knobs", tray.response);
  if (tray.clock_block != AudioTray::ClockBlock::None) {
    auto& clock = column.scope().child<Box>(route.base + "/clock", QBoxLayout::TopToBottom, 6);
    clock.scope().begin();
    auto& choices = clock.scope().child<Box>(route.base + "/clock/choices", QBoxLayout::LeftToRight, 8);
    choices.layout().setAlignment(Qt::AlignLeft);
    choices.scope().begin();
    for (const auto& setting : tray.clock_choices) choice(choices.scope(), route, setting);
    choices.scope().end();
    if (tray.clock_block == AudioTray::ClockBlock::Tap) {
      style::DrawerKey::Props key;
      key.id = route.base + "/tap";
      key.legend = "Tap";
      key.tooltip = QStringLiteral("Tap the beat to set tempo and phase");
      key.on_press = press(route.drawer, [slot = route.slot, global = route.global](DrawerState& drawer) {
        // The time is read inside the handler, at the moment of the press. Read while the key is
        // being built, it would give every tap on that key the same time.
        tap_tempo(drawer, slot, global, drawer.seconds_since_epoch(DrawerState::Clock::now()));
      });
      // child(key.id) is evaluated before the argument of set(), so the id is read before the
      // key's contents are moved away. The same order holds for the fine-tune key below.
      clock.scope().child<style::DrawerKey>(key.id).set(std::move(key));
    } else if (tray.clock_block == AudioTray::ClockBlock::Midi) {
      clock.scope().child<MidiNote>(route.base + "/midi-source").set(route.base + "/midi-source");
    }
    clock.scope().end();
  }
  column.scope().end();
}

// The id is used twice: to find the child in the scope and, inside the block, to name its
// accessibility node. The curves are moved on and not copied.
void scope_block(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray, std::vector<double> response,
                 std::vector<double> sound) {
  const std::string id = route.base + "/audio-scope";
  scope.child<ScopeBlock>(id).set(id, tray, std::move(response), std::move(sound));
}

// The key shows the open state it is given and does not flip it itself: a click asks the drawer to
// toggle, and the look follows with the next call. The lamp follows tray.changed whether the
// section is open or closed.
void fine_tune_key(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray, bool open) {
  TuneKey::Props props;
  props.id = route.base + "/fine-tune";
  props.node.role = ov_ui::a11y::Role::Button;
  props.node.label = "Fine tune";
  props.node.value = open ? "Expanded" : "Collapsed";
  props.node.expanded = open;
  props.legend = "FINE TUNE";
  props.glyph = open ? GlyphKind::ChevronUp : GlyphKind::ChevronDown;
  props.lamp = tray.changed;
  props.down = open;
  props.on_click = [weak = std::weak_ptr<DrawerState>(route.drawer), slot = route.slot, global = route.global] {
    if (const auto drawer = weak.lock()) toggle_fine_tune(*drawer, slot, global);
  };
  scope.child<TuneKey>(props.id).set(std::move(props), std::nullopt, 24);
}

// Shows one page at a time, the response knobs or the input controls.
void fine_tune_section(ov_ui::ElementScope& scope, const Route& route, const AudioTray& tray, std::uint32_t tab) {
  auto& section = scope.child<Box>(route.base + "/tuning", QBoxLayout::TopToBottom, 8);
  section.setMaximumWidth(420);
  section.scope().begin();
  // The tab number counts only when the tray has tabs: without them a remembered 1 still shows the
  // response page.
  const bool input = tray.tabs && tab == 1;
  // The strip is given the page really shown and not the raw number, so a tab of 5 marks Response,
  // in step with the branch below.
  if (tray.tabs) section.scope().child<TabStrip>(route.base + "/tuning/tabs").set(route, input ? 1 : 0);
  if (!input) {
    knob_row(section.scope(), route, route.base + "/tuning/response", tray.tune_response);
  } else {
    auto& first = section.scope().child<Box>(route.base + "/tuning/input", QBoxLayout::LeftToRight, 8);
    first.layout().setAlignment(Qt::AlignLeft | Qt::AlignTop);
    first.scope().begin();
    if (tray.analysis) {
      // The box around this single choice exists to carry a second tip: the choice view already
      // sets the setting's own tip on itself.
      auto& analysis = first.scope().child<Box>(route.base + "/analysis", QBoxLayout::TopToBottom, 0);
      ov_ui::deck::set_tooltip(analysis, QStringLiteral("Live is the newer analysis, with its own gain, channel and "
                                                        "sensitivity controls. Classic keeps older looks moving as "
                                                        "they were made."));
      analysis.scope().begin();
      choice(analysis.scope(), route, *tray.analysis);
      analysis.scope().end();
    }
    // The knobs are added straight to this row, not through knob_row(), which would wrap them in a
    // box of their own beside the analysis choice.
    for (const SmallKnob& knob : tray.tune_input)
      first.scope()
          .child<SmallKnobView>(small_knob_id(route.slot, route.global, knob.label))
          .set(route.drawer, route.slot, route.global, knob, route.edit_group);
    // Hits listen on a channel alone: no analysis choice before it.
    if (!tray.analysis) channel_controls(first.scope(), route, tray);
    first.scope().end();
    // With an analysis choice the channel controls move to a row of their own. That row depends on
    // the channel: an Auto value without one does not open it.
    if (tray.analysis && tray.channel) {
      auto& second = section.scope().child<Box>(route.base + "/tuning/channel", QBoxLayout::LeftToRight, 8);
      second.layout().setAlignment(Qt::AlignLeft);
      second.scope().begin();
      channel_controls(second.scope(), route, tray);
      second.scope().end();
    }
  }
  section.scope().end();
}

}  // namespace ov_views::shell::modulation::tray_view
