/*
 * Runs the window that shows a reference picture beside the footage and offers looks that come
 * near it. A chosen file is read and measured in a background job, then posted back into the
 * suggestions state. A refresh asks the host to render the candidate looks, and the posted reply
 * is handed to that state for ranking. Handlers change state and request a render, and render()
 * rewrites the widgets from the state. Work that comes back later tests a shared alive flag before
 * it touches the window.
 */
#include "ov_views/guides/reference_guide.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cmath>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_ui/tasks.h"
#include "ov_model/model/model.h"
#include "ov_views/guides/plate.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"
#include "ov_views/shell/setup/appearance.h"

namespace ov_views::shell::guides::reference {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::paint::hsla;

QColor body(bool dark) { return dark ? hsla(0.125, 0.029412, 0.66) : hsla(0.083333, 0.038462, 0.26); }
QColor strong(bool dark) { return dark ? hsla(0.133333, 0.102041, 0.8775) : hsla(0.083333, 0.04, 0.125); }

// A string_view need not end in a zero byte, so the length is passed along.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QLabel* deck_label(DeckFont font, bool wrap = true) {
  auto* label = new QLabel;
  label->setFont(font.font());
  label->setWordWrap(wrap);
  return label;
}

void colour(QLabel& label, const QColor& c) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, c);
  label.setPalette(palette);
}

// A null image and bytes that do not decode both give a null QImage, which PictureBox shows as its
// placeholder.
QImage decoded(const Image& image) {
  if (!image) return {};
  return QImage::fromData(image->png.data(), int(image->png.size()), "PNG");
}

}  // namespace

// The dark box a picture sits in, letterboxed, or its placeholder.
class PictureBox : public QWidget {
 public:
  PictureBox() {
    setFixedHeight(180);
    // The width hint is ignored, so the layout's stretch factors alone share out the row and both
    // pictures stay equally wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  void set(const Image& image, const QString& placeholder) {
    // This compares the shared handles and not the PNG bytes. Renders that pass the same image
    // again skip the decoding, and only the placeholder is updated.
    if (image != image_) {
      image_ = image;
      picture_ = decoded(image);
    }
    placeholder_ = placeholder;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), hsla(0.633333, 0.090909, 0.0825));
    if (!picture_.isNull()) {
      // A 640x480 picture in a 320x180 box is fitted to 240x180. The left edge is then (320 - 240)
      // / 2 = 40, which leaves a dark bar of 40 pixels on either side.
      const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
      const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, picture_);
      return;
    }
    painter.setFont(DeckFont{12, 400, 100, false}.font());
    painter.setPen(hsla(0.6, 0.070423, 0.645));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
  }

 private:
  Image image_;
  QImage picture_;
  QString placeholder_;
};

// A labelled picture; two in a row share its width.
class PictureFrame : public QWidget {
 public:
  // Both children are made without a parent; adding them to the column below makes this frame
  // their owner.
  PictureFrame() : label_(new ov_ui::deck::DeckText), box_(new PictureBox) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(label_);
    column->addWidget(box_);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  void set(const Image& image, const QString& label, const QString& placeholder, bool dark) {
    label_->set({label, DeckFont{10, 650, 115, false}, strong(dark), 0, 1, std::nullopt});
    box_->set(image, placeholder);
  }

 private:
  ov_ui::deck::DeckText* label_;
  PictureBox* box_;
};

// One suggestion: the mark, the look's name and its summary.
class SuggestionRow : public QWidget {
 public:
  explicit SuggestionRow(std::function<void(const std::string&)> on_select) : on_select_(std::move(on_select)) {
    // The row takes focus from the Tab key and not from a click.
    setFocusPolicy(Qt::TabFocus);
    new ov_ui::deck::FocusRing(*this, 4);
    setCursor(Qt::PointingHandCursor);
    // Hover makes Qt repaint the row when the pointer enters or leaves. Without it the edge drawn
    // for underMouse() could appear late or linger.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);
    mark_ = deck_label(DeckFont{13, 400, 100, false}, false);
    row->addWidget(mark_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    name_ = deck_label(DeckFont{13, 400, 100, false});
    summary_ = deck_label(DeckFont{11, 400, 100, false});
    column->addWidget(name_);
    column->addWidget(summary_);
    row->addLayout(column, 1);
  }
  void set(const Candidate& candidate, bool selected, bool dark) {
    // Rows are reused for other looks, so the id is replaced on every call. It has to be set
    // before node.apply() below, which builds the accessibility path from it.
    id_ = candidate.look.id;
    selected_ = selected;
    dark_ = dark;
    mark_->setText(selected ? "◉" : "○");
    name_->setText(QString::fromStdString(candidate.look.name));
    summary_->setText(QString::fromStdString(candidate.look.summary));
    summary_->setVisible(!candidate.look.summary.empty());
    colour(*mark_, strong(dark));
    colour(*name_, strong(dark));
    colour(*summary_, body(dark));
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::ListBoxOption;
    node.label = candidate.look.name;
    if (!candidate.look.summary.empty()) node.description = candidate.look.summary;
    node.apply(*this, "reference/candidate/" + id_);
    ov_ui::a11y::set_selected(*this, selected);
    setProperty("selected", selected);
    update();
  }
  bool selected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor fill = strong(dark_);
    fill.setAlphaF(selected_ ? 0.09f : 0.025f);
    painter.fillRect(rect(), fill);
    if (underMouse()) {
      QColor edge = strong(dark_);
      edge.setAlphaF(0.45f);
      painter.setPen(QPen(edge, 1));
      // The half pixel inset puts the one pixel pen on pixel centres and keeps the right and
      // bottom edges inside the widget.
      painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the row and released outside it selects nothing.
    if (rect().contains(event->position().toPoint())) on_select_(id_);
  }
 private:
  std::function<void(const std::string&)> on_select_;
  // Pressed as a deck key: Return and Space select it, and Space goes no
  // further (the deck's play key, forwarded from here, does not take it).
  ov_ui::Subscription keys_ = ov_ui::deck::keys::discrete_key_input(*this, false);
  ov_ui::Subscription click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { on_select_(id_); });
  std::string id_;
  QLabel* mark_;
  QLabel* name_;
  QLabel* summary_;
  bool selected_ = false;
  bool dark_ = false;
};

ReferenceGuideWindow::ReferenceGuideWindow(model_host::ModelHost& host, OpenFile open_file,
                                           std::weak_ptr<secondary_menus::DeckWindows> windows, Background background,
                                           QWidget* parent)
    : QWidget(parent),
      host_(host),
      open_file_(std::move(open_file)),
      background_(std::move(background)),
      render_([this] { render(); }),
      face_(new QWidget),
      header_(new ov_ui::deck::surfaces::SectionHeader({QString("starting points"), "Reference guide"})),
      intro_(deck_label(DeckFont{12, 400, 100, false})),
      choose_(new ov_ui::deck::keys::Key),
      focus_(new ov_ui::rack::RackChoice),
      refresh_(new ov_ui::deck::keys::Key),
      reference_frame_(new PictureFrame),
      look_frame_(new PictureFrame),
      changes_(deck_label(DeckFont{11, 400, 100, false})),
      message_(deck_label(DeckFont{12, 400, 100, false})),
      rows_(new QWidget),
      rows_layout_(new QVBoxLayout(rows_)),
      original_(new ov_ui::deck::keys::Key),
      frozen_note_(deck_label(DeckFont{10, 400, 100, false}, false)),
      apply_(new ov_ui::deck::keys::Key),
      footer_(deck_label(DeckFont{10, 400, 100, false})) {
  // A caller can supply its own job runner; an empty one is replaced by Qt's global thread pool.
  if (!background_) {
    background_ = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
  }
  ov_ui::a11y::A11yNode page;
  page.role = ov_ui::a11y::Role::Group;
  page.label = "Reference guide";
  page.apply(*face_, "reference-guide");
  plate::faceplate(*face_, false);
  auto* column = new QVBoxLayout(face_);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  column->addWidget(header_);
  intro_->setText(
      "Choose a reference image to rank existing looks on a frozen frame of your footage. Previews stay in this "
      "window; only Apply look changes your output.");
  column->addWidget(intro_);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(12);
  controls->addWidget(choose_, 0, Qt::AlignVCenter);
  controls->addWidget(focus_, 0, Qt::AlignVCenter);
  controls->addWidget(refresh_, 0, Qt::AlignVCenter);
  controls->addStretch(1);
  column->addLayout(controls);

  auto* pictures = new QHBoxLayout;
  pictures->setSpacing(16);
  pictures->addWidget(reference_frame_, 1, Qt::AlignTop);
  pictures->addWidget(look_frame_, 1, Qt::AlignTop);
  column->addLayout(pictures);
  column->addWidget(changes_);
  column->addWidget(message_);

  rows_->setObjectName("reference/candidates");
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(8);
  // This stretch stays the last item. render() inserts rows ahead of it, so a short list sits at
  // the top instead of spreading over the whole height.
  rows_layout_->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The rows take the viewport's width, so long names and summaries wrap. This goes with the
  // horizontal scroll bar being off.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab then moves between the rows and keys without stopping on the scroll area itself.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setStyleSheet("QScrollArea { background: transparent; }");
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(rows_);
  rows_->setAutoFillBackground(false);  // setWidget turned it on
  column->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  bottom->addWidget(original_, 0, Qt::AlignVCenter);
  frozen_note_->setText("Frozen frame · motion and feedback need playback.");
  bottom->addWidget(frozen_note_, 0, Qt::AlignVCenter);
  bottom->addStretch(1);
  bottom->addWidget(apply_, 0, Qt::AlignVCenter);
  column->addLayout(bottom);
  footer_->setText(
      "References stay on this computer. This suggests existing looks; it does not identify hardware or reconstruct "
      "a reference exactly.");
  column->addWidget(footer_);

  subscriptions_.push_back(host_.subscribe([this](const model_host::ModelEvent& event) {
    if (std::holds_alternative<model_host::event::FinishChanged>(event)) {
      // A new finish changes colours only, so the previews are kept.
      render_.request();
    } else if (const auto* changed = std::get_if<model_host::event::Changed>(&event);
               changed && (changed->bit & ov_model::changes::MEDIA)) {
      // Previews were rendered from the earlier footage, so a media change starts a new pass. If a
      // pass is already running, refresh() only queues another and asks for no redraw. The request
      // that follows is therefore needed to update the texts and keys that depend on whether
      // footage is loaded.
      refresh();
      render_.request();
    }
  }));
  subscriptions_.push_back(setup::appearance::AppearanceSettings::observe([this] { render_.request(); }));

  binding_ = std::make_unique<secondary_menus::SecondaryMenuBinding>(
      this, "Reference guide", [this] { render_.request(); },
      [this](std::function<void()> changed) {
        return host_.subscribe([changed = std::move(changed)](const model_host::ModelEvent&) { changed(); });
      },
      std::move(windows));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(binding_->root());
  // The first render must come after binding_ is set, because render() returns at once without it.
  render();
}

// Late callbacks lock a weak pointer to this flag and also read its value. The value matters when
// some other holder keeps the flag's storage alive after the window has gone.
ReferenceGuideWindow::~ReferenceGuideWindow() { *alive_ = false; }

void ReferenceGuideWindow::choose_reference() {
  if (!open_file_) return;
  // The answer may come after the window has closed, so the alive test comes before any use of a
  // member. An answer that is neither a message nor a path, such as one for a cancelled panel,
  // changes nothing.
  open_file_(kChooseMessage, [this, alive = std::weak_ptr<bool>(alive_)](PanelAnswer answer) {
    const auto live = alive.lock();
    if (!live || !*live) return;
    if (auto* failure = std::get_if<std::string>(&answer)) {
      suggestions_.message = *failure;
      render_.request();
    } else if (auto* path = std::get_if<std::filesystem::path>(&answer)) {
      read(std::move(*path));
    }
  });
}

void ReferenceGuideWindow::read(std::filesystem::path path) {
  // Decoding, scaling and measuring happen inside the job. The job carries this along but must not
  // use it there; members are touched only in the posted part, once the alive test has passed.
  background_([this, alive = std::weak_ptr<bool>(alive_), path = std::move(path)] {
    // The shared pointer keeps the posted closure copyable and lets the result cross over without
    // copying the picture.
    auto result = std::make_shared<ov_core::Result<ReadReference, std::string>>(read_reference(path));
    ov_ui::post([this, alive, result] {
      const auto live = alive.lock();
      if (!live || !*live) return;  // the window closed
      ov_ui::update([&] {
        if (!*result) {
          // A failed read shows the fixed message and not the reader's own error text. The earlier
          // reference picture and its measurement stay as they were.
          suggestions_.message = std::string(kUnreadable);
          render_.request();
          return;
        }
        // The picture and the texture come from the same read and are replaced together, so the
        // picture on show is the one the looks are ranked against.
        reference_image_ = (*result)->picture;
        suggestions_.reference = (*result)->texture;
        refresh();
      });
    });
  });
}

void ReferenceGuideWindow::refresh() {
  // This clears the earlier results unless a pass is running. Without a render request there is
  // nothing to ask the host for: a pass is in progress, or there is no reference or no footage.
  Suggestions::Begun begun = suggestions_.begin_refresh(host_.model());
  if (!begun.render) {
    if (begun.redraw) render_.request();
    return;
  }
  // The pass travels with the reply. finish_pass can then tell which request is being answered and
  // score the frames against the looks and reference it was made with, even if the focus has
  // changed since.
  const Pass pass = begun.render->pass;
  // The reply comes on the engine's thread, once; a reply channel that goes
  // unanswered still ends the pass.
  struct Reply {
    std::function<void(std::optional<ov_host::HostResult<ov_host::RenderedImages>>)> deliver;
    bool answered = false;
    // This runs when the last copy of the callback is destroyed. If a dropped request were not
    // reported, the state would stay marked as rendering, with the choose and refresh keys
    // disabled.
    ~Reply() {
      if (!answered) deliver(std::nullopt);
    }
  };
  // All copies of the host's callback share this one object, so they agree on whether an answer
  // has been given and the destructor runs once.
  auto reply = std::make_shared<Reply>();
  reply->deliver = [this, alive = std::weak_ptr<bool>(alive_), pass](auto answer) {
    // The destructor or the host may call this from another thread, so nothing but the post
    // happens there.
    ov_ui::post([this, alive, pass, answer = std::move(answer)]() mutable {
      const auto live = alive.lock();
      if (!live || !*live) return;
      ov_ui::update([&] { finish_pass(pass, std::move(answer)); });
    });
  };
  auto asked = host_.render_current_frame(begun.render->sets, begun.render->size.width, begun.render->size.height,
                                          [reply](ov_host::HostResult<ov_host::RenderedImages> images) {
                                            // The flag is set before delivery so that the
                                            // destructor does not report the same pass a second
                                            // time as unanswered.
                                            reply->answered = true;
                                            reply->deliver(std::move(images));
                                          });
  if (!asked) {
    // A refusal is handled here, so the destructor must stay quiet. Otherwise complete() would
    // later replace the host's error with the text for a dropped reply. The local reply still
    // holds the object at this point, so its destructor cannot have run yet.
    reply->answered = true;
    suggestions_.refused(asked.error().message);
  } else {
    // The pass counts as started only once the host has accepted it; after a refusal the refresh
    // key stays usable.
    suggestions_.started();
  }
  render_.request();
}

void ReferenceGuideWindow::finish_pass(const Pass& pass,
                                       std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply) {
  switch (suggestions_.complete(pass, std::move(reply))) {
    case Suggestions::Completed::Dropped: return;
    // The reply has been discarded in favour of a newer request. refresh() begins that pass and
    // asks for the redraw itself.
    case Suggestions::Completed::RefreshAgain: refresh(); return;
    case Suggestions::Completed::Applied: render_.request(); return;
  }
}

void ReferenceGuideWindow::set_focus(ReferenceFocus focus) {
  // The focus is stored even if a pass is running. The queued refresh reads it when it begins, so
  // the latest choice is the one that counts.
  suggestions_.focus = focus;
  refresh();
}

void ReferenceGuideWindow::select(const std::string& look_id) {
  suggestions_.selected = look_id;
  // Picking a row leaves the original view, so the large picture shows the chosen look. Its
  // preview was already rendered in the pass, and no new request is needed.
  show_original_ = false;
  render_.request();
}

void ReferenceGuideWindow::toggle_original() {
  // The flag outlasts a refresh. Until the new original frame arrives, the large picture shows its
  // placeholder.
  show_original_ = !show_original_;
  render_.request();
}

void ReferenceGuideWindow::apply_look() {
  // The key is disabled without a selection, but only this test also holds the look back while a
  // modal is up.
  if (!suggestions_.selected || host_.modal_up()) return;
  host_.dispatch_system(ov_model::intent::General{ov_model::intent::general::ApplyLookById{*suggestions_.selected}});
}

// Names the groups in which a look differs from the neutral values. Each group appears once, in
// the order its first changed parameter is met: changes in groups A, B and A again give A, B. Both
// value arrays are indexed by parameter index.
QString ReferenceGuideWindow::changes_line(const Candidate& candidate) const {
  const ov_host::core::Core& core = host_.core();
  ov_host::core::InactiveFlags inactive{};
  // The flags are worked out for this look's values. A parameter that has no effect under them is
  // left out even if its value differs.
  core.inactive_flags(candidate.look.values, nullptr, inactive);
  const auto& neutral = host_.model().neutral_values;
  std::vector<std::string> stages;
  for (std::size_t i = 0; i < ov_schema::kParamCount; ++i) {
    const ov_host::core::ParamDesc& desc = core.descriptor(*ov_schema::ParamId::from_index(i));
    if (desc.kind == ov_host::core::ParamKind::TriggerTime || inactive[i]) continue;
    // The tolerance hides rounding noise: a difference of 0.0000005 is ignored, while 0.00001
    // counts as a change.
    if (std::abs(candidate.look.values[i] - neutral[i]) <= 0.000001) continue;
    if (std::ranges::find(stages, desc.group) == stages.end()) stages.push_back(desc.group);
  }
  QStringList names;
  for (const std::string& stage : stages) names << QString::fromStdString(stage);
  return "Changes: " + (names.isEmpty() ? QString("neutral settings") : names.join(", "));
}

void ReferenceGuideWindow::render() {
  // A requested render may run before the constructor has set binding_; the constructor's last
  // line renders once it exists.
  if (!binding_) return;
  const bool dark = setup::appearance::AppearanceSettings::current(host_).dark();
  // The finish belongs to the whole kit, not to this window. It is set before the faceplate and
  // the other kit widgets are refreshed, since they paint in it.
  ov_ui::deck::Theme::set_finish(dark ? ov_ui::deck::Finish::Black : ov_ui::deck::Finish::Silver);
  plate::faceplate(*face_, dark);
  header_->set({QString("starting points"), "Reference guide"});

  const Suggestions& s = suggestions_;
  const bool footage = host_.model().media.kind != ov_host::MediaKind::None;
  const QString empty = footage ? "Choose a reference to begin" : "Load your footage first";
  // This stays null when nothing is selected or when the selected id is not among the candidates.
  // The changes line is then hidden.
  const Candidate* chosen = nullptr;
  for (const Candidate& c : s.candidates)
    if (s.selected && c.look.id == *s.selected) {
      chosen = &c;
      break;
    }
  // The original frame takes precedence, then the chosen look's preview. A null image makes the
  // frame show its placeholder.
  const Image& large = show_original_ ? s.original_image : (chosen ? chosen->preview : Image{});

  colour(*intro_, body(dark));
  auto choose = plate::key("reference/choose", reference_image_ ? "Replace reference…" : "Choose reference…",
                           [this] { choose_reference(); }, host_);
  choose.compact = false;
  choose.disabled = s.rendering;
  choose_->set(std::move(choose));

  std::vector<ov_ui::rack::ChoiceOption> options;
  for (ReferenceFocus focus : kFocuses) options.push_back({text(focus_label(focus)), {}, {}, std::uint32_t(focus)});
  // Each option carries the enum's number, and the callback uses that number as an index into
  // kFocuses. The array must therefore list the focuses in enum order. A value past the end, such
  // as 7, is cut to 2.
  focus_->set({std::move(options), std::nullopt, "reference/focus", "Focus",
               [this](std::uint32_t value) { set_focus(kFocuses.at(std::min<std::size_t>(value, 2))); },
               std::uint32_t(s.focus), s.rendering});

  // The local variable hides the method of the same name, which is why the lambda calls
  // this->refresh().
  auto refresh = plate::key("reference/refresh", s.rendering ? "Rendering…" : "Refresh previews",
                            [this] { this->refresh(); }, host_);
  refresh.help = "Capture the current source frame and refresh suggestions without changing the on-air look.";
  // A refresh needs footage, a measured reference and no pass in progress.
  refresh.disabled = !footage || s.rendering || !s.reference;
  refresh_->set(std::move(refresh));

  reference_frame_->set(reference_image_, "REFERENCE", empty, dark);
  look_frame_->set(large, show_original_ ? "ORIGINAL FRAME" : "SUGGESTED LOOK",
                   s.rendering ? "Rendering frozen-frame previews…" : empty, dark);

  changes_->setVisible(chosen != nullptr);
  if (chosen) changes_->setText(changes_line(*chosen));
  colour(*changes_, body(dark));
  message_->setVisible(s.message.has_value());
  if (s.message) message_->setText(QString::fromStdString(*s.message));
  colour(*message_, strong(dark));

  // One row per candidate; rows are kept and refilled, so that a render
  // doesn't make the list anew.
  while (rows_list_.size() > s.candidates.size()) {
    SuggestionRow* row = rows_list_.back();
    rows_list_.pop_back();
    rows_layout_->removeWidget(row);
    // The row vanishes at once, but its deletion waits for the event loop. A row whose own handler
    // is still running is thus not destroyed under it.
    row->hide();
    row->deleteLater();
  }
  while (rows_list_.size() < s.candidates.size()) {
    auto* row = new SuggestionRow([this](const std::string& id) { select(id); });
    // The index is the current row count, which is the place of the trailing stretch. With two
    // rows, the third goes in at 2 and the stretch moves to 3.
    rows_layout_->insertWidget(int(rows_list_.size()), row);
    rows_list_.push_back(row);
  }
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    const Candidate& candidate = s.candidates[i];
    // Rows match candidates by position, not by look. After a new ranking the same widget may
    // stand for another look, so everything on it is rewritten.
    rows_list_[i]->set(candidate, s.selected && *s.selected == candidate.look.id, dark);
  }

  auto original = plate::key("reference/original", show_original_ ? "Show look" : "Show original",
                             [this] { toggle_original(); }, host_);
  // Without an original frame there is nothing to switch to, so the key is off until a pass has
  // delivered one.
  original.disabled = !s.original_image;
  original_->set(std::move(original));
  colour(*frozen_note_, body(dark));
  auto apply = plate::key("reference/apply", "Apply look", [this] { apply_look(); }, host_);
  apply.compact = false;
  apply.disabled = !s.selected;
  apply_->set(std::move(apply));
  colour(*footer_, body(dark));
  binding_->bind(face_);
}

}  // namespace ov_views::shell::guides::reference
