/*
 * Builds the source strip and the status strip, each as several complete Row arrangements of the
 * same content, from roomy to tight. A HorizontalFit shows one of them for the width at hand, so a
 * set call first fills all the rows and then calls refit, which would otherwise choose by old
 * text. The status strip's lamps and readouts exist once and are shared: a Slot stands for them in
 * the rows that have room, and the on_chosen callback moves them into the chosen row. Readouts
 * that change width by themselves bring about a further refit.
 */
#include "strips.h"

#include <QHBoxLayout>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"
#include "ov_views/shell/monitor/fitted_labels.h"
#include "ov_views/shell/monitor/info_strip.h"

namespace ov_views::shell {
namespace {

using monitor::fitting::FittedText;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::keys::Key;
using ov_ui::deck::lights::VfdText;
using ov_ui::deck::paint::hsla;

// A command's first key binding as the menus print it, in brackets.
QString keys_of(const ov_ui::Action& command) {
  // A command without a binding gives an empty string, so the result can be added to any help text
  // without a test.
  const auto keys = menus::shortcut_label(command);
  return keys ? QStringLiteral(" (%1)").arg(QString::fromStdString(*keys)) : QString();
}

const DeckFont kLabelFont{7.5f, 650, 115, false};

// The room a long status message asks of the strip: its first letters; it
// takes whatever more the strip has.
constexpr int kMessageMostAsked = 48;
// A message up to this wide asks for all of it: a short sentence is read
// whole, the lamps and then the readouts giving way while it stands.
constexpr int kShortMessage = 240;

QColor label_ink(bool dark) { return dark ? QColor(0xAB, 0xAA, 0xA6) : QColor(0x45, 0x42, 0x40); }

DeckText::Props label(const QString& text, bool dark) {
  return DeckText::Props{text, kLabelFont, label_ink(dark), 0, 1, std::nullopt};
}

// A label with a tip hears the pointer, which deck text lets through.
void set_tip(QWidget& widget, const std::optional<QString>& tip) {
  widget.setAttribute(Qt::WA_TransparentForMouseEvents, !tip);
  ov_ui::deck::set_tooltip(widget, tip);
}

// Without help this also takes away the widget's tip and makes it let the pointer through. A
// caller that wants a tip but no accessible description must therefore call set_tip afterwards.
void name_text(QWidget& widget, const char* id, const QString& name, std::optional<QString> help = std::nullopt) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::StaticText;
  node.label = name.toStdString();
  if (help) node.description = help->toStdString();
  node.apply(widget, id);
  set_tip(widget, help);
}

// The common base for the strips' keys. The feedback handler is not set here; each row adds it
// before handing the properties to its key.
Key::Props key(const char* id, QString text, QString help, std::function<void()> press) {
  Key::Props props;
  props.id = id;
  props.label = std::move(text);
  props.help = std::move(help);
  props.on_click = std::move(press);
  props.compact = true;
  return props;
}

Key::Props toggle(const char* id, QString text, QString help, bool on, std::function<void()> press) {
  Key::Props props = key(id, std::move(text), std::move(help), std::move(press));
  props.has_lamp = true;
  props.lit = on;
  return props;
}

}  // namespace

// ---- The source strip ----

class SourceStrip::Row : public QWidget {
 public:
  Row(bool wide, QWidget* parent) : QWidget(parent), wide_(wide) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    looks_ = new Key(this);
    row->addWidget(looks_, 0, Qt::AlignVCenter);
    // The wide row uses plain deck text for the name, while the narrow one can cut it in the
    // middle, keeping its beginning and end. This choice must match the test on wide_ in set,
    // which casts name_ accordingly.
    if (wide) {
      name_ = new DeckText(this);
    } else {
      name_ = new FittedText(FittedText::Cut::Middle, this);
    }
    name_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(name_, 1, Qt::AlignVCenter);
    live_ = new QWidget(this);
    auto* live_row = new QHBoxLayout(live_);
    live_row->setContentsMargins(0, 0, 0, 0);
    live_row->setSpacing(5);
    auto* lamp = new ov_ui::deck::lights::Led({QColor(0xFF, 0x33, 0x29), 1, 5, true}, live_);
    lamp->setFixedSize(5, 5);
    live_row->addWidget(lamp, 0, Qt::AlignVCenter);
    live_name_ = new FittedText(FittedText::Cut::Middle, live_);
    live_row->addWidget(live_name_, 1, Qt::AlignVCenter);
    row->addWidget(live_, 0, Qt::AlignVCenter);
    latency_ = new DeckText(this);
    row->addWidget(latency_, 0, Qt::AlignVCenter);
    flip_ = new Key(this);
    row->addWidget(flip_, 0, Qt::AlignVCenter);
    mirror_ = new Key(this);
    row->addWidget(mirror_, 0, Qt::AlignVCenter);
    // Takes up the spare width while a live source is shown, because the stretching name is hidden
    // then. Without it the A/B and Hold B keys would not stay at the right.
    spacer_ = new QWidget(this);
    spacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(spacer_, 1);
    split_ = new Key(this);
    row->addWidget(split_, 0, Qt::AlignVCenter);
    hold_ = new Key(this);
    row->addWidget(hold_, 0, Qt::AlignVCenter);
    size_ = new DeckText(this);
    row->addWidget(size_, 0, Qt::AlignVCenter);
  }

  void set(const SourceStripProps& p) {
    // Has to be stored before the first put below, which hands it to the key.
    feedback_ = p.feedback;
    put(looks_, toggle("monitor/looks", QStringLiteral("Looks"),
                       QStringLiteral("Show or hide the looks sidebar: Library and Session Looks") +
                           keys_of(menus::ToggleLibrary()),
                       p.looks_shown, p.toggle_looks));
    // A live name switches the row: the file's name gives way to the lamp and live name, and the
    // Flip and Mirror keys appear along with the spacer.
    const bool live = p.live_name.has_value();
    name_->setVisible(!live);
    if (!live) {
      if (wide_) {
        // name_ is declared as the base type, so the narrow row casts it back to reach set_text,
        // the call that hands the fitted label its full text.
        name_->set(label(p.source_name, p.dark));
      } else {
        static_cast<FittedText*>(name_)->set_text(label(p.source_name, p.dark));
      }
      name_text(*name_, "monitor/source-name", p.source_name);
    }
    live_->setVisible(live);
    // Latencies under 1 ms are left out, as is the readout for a source that isn't live.
    const bool latency = live && p.latency_ms >= 1;
    latency_->setVisible(latency);
    flip_->setVisible(live);
    mirror_->setVisible(live);
    spacer_->setVisible(live);
    if (live) {
      const QString shown = QStringLiteral("LIVE · %1").arg(*p.live_name);
      // The capitals are for the eye; the accessible name keeps the source's own spelling.
      live_name_->set_text(label(shown.toUpper(), p.dark));
      name_text(*live_, "monitor/live-source-name", shown);
      if (latency) {
        const QString ms = QStringLiteral("%1 MS").arg(p.latency_ms);
        latency_->set(label(ms, p.dark));
        name_text(*latency_, "monitor/live-latency", ms, p.latency_help);
      }
      put(flip_, toggle("monitor/live-flip", QStringLiteral("Flip"),
                        QStringLiteral("Turn the live picture upside down. Some programs publish their frame-sharing "
                                       "stream bottom-up. Remembered for this source."),
                        p.flip, p.flip_live));
      put(mirror_, toggle("monitor/live-mirror", QStringLiteral("Mirror"),
                          QStringLiteral("Mirror the live picture left to right (webcams); remembered for this source."),
                          p.mirror, p.mirror_live));
    }
    put(split_, toggle("monitor/split", QStringLiteral("A/B"),
                       QStringLiteral("Split-screen compare: your look on the left, B on the right. Drag the divider "
                                      "(\\). Hold O to preview the original."),
                       p.split, p.toggle_split));
    put(hold_, toggle("monitor/hold-b", p.b_held ? QStringLiteral("B Held") : QStringLiteral("Hold B"),
                      QStringLiteral("Hold the current look as B, to compare against as you keep changing A") +
                          keys_of(menus::HoldB()) +
                          QStringLiteral(". Press again to compare with the original instead."),
                      p.b_held, p.hold_b));
    // The picture's size is the part that the narrow row gives up altogether. A width of zero
    // means there is no size to show, so the wide row hides it too.
    const bool sized = wide_ && p.width != 0;
    size_->setVisible(sized);
    if (sized) {
      const QString text = QStringLiteral("%1 × %2").arg(p.width).arg(p.height);
      size_->set(label(text, p.dark));
      name_text(*size_, "monitor/source-size", text);
    }
    // Texts and visible parts have changed, so the row's earlier size hint no longer holds and the
    // layout above has to ask again.
    updateGeometry();
  }

 private:
  void put(Key* key, Key::Props props) {
    props.on_feedback = feedback_;
    key->set(std::move(props));
  }

  ov_ui::deck::keys::FeedbackHandler feedback_;
  bool wide_;
  Key* looks_;
  DeckText* name_;
  QWidget* live_;
  FittedText* live_name_;
  DeckText* latency_;
  Key* flip_;
  Key* mirror_;
  QWidget* spacer_;
  Key* split_;
  Key* hold_;
  DeckText* size_;
};

SourceStrip::SourceStrip(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fit_ = new monitor::fitting::HorizontalFit(this);
  layout->addWidget(fit_);
  rows_[0] = new Row(true, this);
  // The same content with a name that can be cut and no picture size, for when the first row is
  // too wide.
  rows_[1] = new Row(false, this);
  fit_->set_alternatives({rows_[0], rows_[1]});
}

void SourceStrip::set(const SourceStripProps& props) {
  // The row not on show is filled as well, since the choice between them rests on what each would
  // need with the present text.
  for (Row* row : rows_) row->set(props);
  fit_->refit();
}

// ---- The status strip ----

// The place of a view that the deck makes once (the status lamps, the
// output lamps, the engine readouts) in each arrangement that shows it. It
// measures as the view even while another arrangement holds it, so each
// arrangement fits as it will show.
class StatusStrip::Slot : public QWidget {
 public:
  explicit Slot(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    setVisible(false);
  }
  // This records the view without moving it: several slots hold the same pointer, and the view
  // stays with its present parent until one of them calls take. A null view hides the slot, so it
  // leaves no gap in the row.
  void set_view(QWidget* view) {
    view_ = view;
    setVisible(view != nullptr);
    updateGeometry();
  }
  void take() {
    if (!view_) return;
    // Adding the view to this layout makes the slot its parent, which takes it out of the slot
    // that had it before.
    if (view_->parentWidget() != this) layout()->addWidget(view_);
    // The view may have been hidden while an arrangement without a place for it was on show.
    if (view_->isHidden()) view_->show();
  }
  QWidget* view() const { return view_; }
  // A view destroyed elsewhere turns the QPointer null, and the slot then measures nothing.
  QSize sizeHint() const override { return view_ ? view_->sizeHint() : QSize(0, 0); }
  // The minimum equals the full hint, so the layout doesn't squeeze lamps or figures; a tighter
  // arrangement is chosen instead.
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  QPointer<QWidget> view_;
};

class StatusStrip::Row : public QWidget {
 public:
  // The three flags say what this arrangement has room for. Parts left out are never made and
  // their pointers stay null, so users of original_ and fit_ test picture_keys_, and users of the
  // slots test the pointer.
  Row(model_host::ModelHost& model_host, bool picture_keys, bool lamps, bool readouts, QWidget* parent)
      : QWidget(parent), picture_keys_(picture_keys) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (picture_keys) {
      original_ = new monitor::info_strip::OriginalKey(model_host, this);
      row->addWidget(original_, 0, Qt::AlignVCenter);
      fit_ = new Key(this);
      row->addWidget(fit_, 0, Qt::AlignVCenter);
    }
    auto* glass = new ov_ui::deck::surfaces::SmokedGlass({3, false}, this);
    const int lip = ov_ui::deck::surfaces::SmokedGlass::kLipMargin;
    auto* inside = new QHBoxLayout(glass);
    // The glass has a lip around its edge; its margin is added on all sides so that the contents
    // stay clear of it.
    inside->setContentsMargins(lip + 8, lip, lip + 8, lip);
    inside->setSpacing(10);
    row->addWidget(glass, 1);
    preview_ = new VfdText({}, glass);
    inside->addWidget(preview_, 0, Qt::AlignVCenter);
    zoom_ = new VfdText({}, glass);
    inside->addWidget(zoom_, 0, Qt::AlignVCenter);
    message_ = new FittedText(FittedText::Cut::Tail, glass);
    message_->set_most_asked(kMessageMostAsked);
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    inside->addWidget(message_, 1, Qt::AlignVCenter);
    // Message and spacer have the same stretch and are never shown together, so the lamps and
    // readouts keep to the right whether or not there is a message.
    spacer_ = new QWidget(glass);
    inside->addWidget(spacer_, 1);
    if (lamps) {
      lamps_ = new Slot(glass);
      inside->addWidget(lamps_, 0, Qt::AlignVCenter);
      output_lamps_ = new Slot(glass);
      inside->addWidget(output_lamps_, 0, Qt::AlignVCenter);
    }
    if (readouts) {
      readouts_ = new Slot(glass);
      inside->addWidget(readouts_, 0, Qt::AlignVCenter);
    }
  }

  void set(const StatusStripProps& p) {
    const auto& feedback = p.feedback;
    if (picture_keys_) {
      original_->set(!p.has_picture);
      Key::Props fit = key("monitor/fit", QStringLiteral("Fit"),
                           QStringLiteral("Back to the whole picture (Z or Ctrl+0). Scroll or pinch on the picture to "
                                          "zoom in."),
                           p.fit);
      // At a zoom of 1 or less the whole picture is already in view, so there is nothing to go
      // back to.
      fit.disabled = !p.has_picture || p.zoom <= 1.0;
      fit.on_feedback = feedback;
      fit_->set(std::move(fit));
    }
    preview_->set({p.mode_word, 11, 1, 600, true, false});
    name_text(*preview_, "monitor/preview-status", p.mode_word);
    // The zoom figure goes with the picture keys, so the tightest arrangement drops it too.
    const bool zoom = picture_keys_ && p.has_picture;
    zoom_->setVisible(zoom);
    if (zoom) {
      // Rounded to a whole percent: a zoom of 1.254 reads "125%".
      const QString percent = QStringLiteral("%1%").arg(std::llround(p.zoom * 100));
      zoom_->set({percent, 11, 1, 600, p.zoom > 1.0, true});
      name_text(*zoom_, "monitor/zoom", QStringLiteral("Zoom ") + percent);
    }
    const bool message = !p.message.isEmpty();
    message_->setVisible(message);
    if (message) {
      // Measured as drawn: a text let past its box is cut mid-letter.
      if (p.problem) {
        message_->set_text(
            DeckText::Props{p.message, DeckFont{10, 500, 100, false}, QColor(0xF2, 0x4D, 0x40), 0, 1, std::nullopt});
      } else {
        message_->set_text(VfdText::deck_text({p.message.toUpper(), 10, 1, 500, true, false}));
      }
      // The limit is lifted first so that sizeHint gives the width of the whole text. A message of
      // 180 px then asks for 180, while one of 400 px asks for 48 and is cut to the room it gets.
      // With the old limit still set, the measured width could be the limit itself.
      message_->set_most_asked(QWIDGETSIZE_MAX);
      const int whole = message_->sizeHint().width();
      message_->set_most_asked(whole <= kShortMessage ? whole : kMessageMostAsked);
      // This call clears the tip, so the one that sets it has to come after.
      name_text(*message_, "monitor/status-message", p.message);
      // A message cut short can still be read whole.
      set_tip(*message_, p.message);
    }
    spacer_->setVisible(!message);
    updateGeometry();
  }

  // These return null in arrangements made without the part, so callers test the result.
  Slot* lamps() const { return lamps_; }
  Slot* output_lamps() const { return output_lamps_; }
  Slot* readouts() const { return readouts_; }

 private:
  bool picture_keys_;
  monitor::info_strip::OriginalKey* original_ = nullptr;
  Key* fit_ = nullptr;
  VfdText* preview_;
  VfdText* zoom_;
  FittedText* message_;
  QWidget* spacer_;
  Slot* lamps_ = nullptr;
  Slot* output_lamps_ = nullptr;
  Slot* readouts_ = nullptr;
};

StatusStrip::StatusStrip(model_host::ModelHost& model_host, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fit_ = new monitor::fitting::HorizontalFit(this);
  layout->addWidget(fit_);
  // The arrangement is the one the strip would show without the message, as
  // long as the message keeps room for its first letters: the lamps and
  // readouts stay, and a long message is cut with "…" to the room they leave.
  rows_[0] = new Row(model_host, true, true, true, this);
  // The tighter rows give up the readouts first, then the lamps in their place, then both, and
  // last the picture keys with the zoom figure.
  rows_[1] = new Row(model_host, true, true, false, this);
  rows_[2] = new Row(model_host, true, false, true, this);
  rows_[3] = new Row(model_host, true, false, false, this);
  rows_[4] = new Row(model_host, false, false, false, this);
  fit_->set_alternatives({rows_[0], rows_[1], rows_[2], rows_[3], rows_[4]});
  fit_->on_chosen([this](QWidget* chosen) {
    // The cast holds because the alternatives given to fit_ are all Rows.
    const auto* row = static_cast<Row*>(chosen);
    // The views the chosen row shows are noted here. The second loop needs the list because the
    // other rows' slots point to the same views and would otherwise hide what was just placed.
    std::vector<QWidget*> placed;
    for (Slot* slot : {row->lamps(), row->output_lamps(), row->readouts()})
      if (slot) {
        slot->take();
        placed.push_back(slot->view());
      }
    // A view the chosen arrangement has no place for is hidden, not left
    // where it was made: over the deck's header.
    for (const Row* other : rows_)
      for (Slot* slot : {other->lamps(), other->output_lamps(), other->readouts()})
        if (slot && slot->view() && std::find(placed.begin(), placed.end(), slot->view()) == placed.end())
          slot->view()->hide();
  });
  // The readouts widen and narrow with their numbers (a frame of seconds
  // while the kernels compile): the arrangement chosen for other numbers
  // would cut them, or leave them out once they fit again. Hidden, they
  // tell no layout of it, so the strip looks after each new figure, once
  // the readouts have drawn it.
  subscription_ = model_host.subscribe([this](const model_host::ModelEvent& event) {
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    // MEDIA and FRAME_STATISTICS are the changes taken to alter the readouts. The queued call runs
    // after the other listeners have handled the event, and because it is bound to this strip, Qt
    // drops it if the strip is destroyed first.
    if (changed && (changed->bit & (ov_model::changes::MEDIA | ov_model::changes::FRAME_STATISTICS)))
      QMetaObject::invokeMethod(this, [this] { fit_readouts(); }, Qt::QueuedConnection);
  });
}

void StatusStrip::fit_readouts() {
  if (!readouts_) return;
  const int width = readouts_->sizeHint().width();
  // Frame statistics arrive often but seldom change the width, so most figures end here without a
  // new layout.
  if (width == readouts_width_) return;
  readouts_width_ = width;
  // Each row's layouts keep what they measured with the old width, up from
  // the slot.
  for (Row* row : rows_) {
    // Climbs from the slot through the glass and stops below the row, telling each widget's layout
    // that the hint has changed. Rows without a readouts slot have nothing to climb from.
    if (Slot* slot = row->readouts())
      for (QWidget* w = slot; w && w != row; w = w->parentWidget()) w->updateGeometry();
    // Covers the layouts inside hidden parts as well, so that each drops its stored measurement
    // before refit asks for a new one.
    for (QLayout* layout : row->findChildren<QLayout*>()) layout->invalidate();
  }
  fit_->refit();
}

void StatusStrip::set_views(QWidget* lamps, QWidget* output_lamps, QWidget* readouts) {
  // Each row that has the slot gets the same view, so all of them measure with its real size. The
  // refit at the end lets the chosen row take the views in.
  for (Row* row : rows_) {
    if (Slot* slot = row->lamps()) slot->set_view(lamps);
    if (Slot* slot = row->output_lamps()) slot->set_view(output_lamps);
    if (Slot* slot = row->readouts()) slot->set_view(readouts);
  }
  readouts_ = readouts;
  // Remembering the width now means that the next statistics change does not lead to a refit
  // unless the figures really have become wider or narrower. Without readouts, -1 stands for no
  // width.
  readouts_width_ = readouts ? readouts->sizeHint().width() : -1;
  fit_->refit();
}

void StatusStrip::set(const StatusStripProps& props) {
  // The rows must all have the new text before refit compares them; the message decides how much
  // room each one asks for.
  for (Row* row : rows_) row->set(props);
  fit_->refit();
}

}  // namespace ov_views::shell
