/*
 * Turns pointer, wheel, key and menu input on a horizontal row of steps into intents for the
 * model, and works out where each card is drawn. The step list is read from the model's document
 * at each use, while the object keeps only view state: scroll, a drag, a hover position, the
 * menu's step and the eased card positions. A drag or hover therefore changes only the picture
 * until a release or drop dispatches an intent. tick() advances edge scrolling and easing, and
 * layout() reads the result without changing it, so the cards glide only as long as tick() is
 * called. Pointer conversion relies on set_bounds() holding the current position.
 */
#include "ov_views/perform/sequence_canvas.h"

#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_model/model/timeline.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/perform.h"

namespace ov_views::shell::perform::sequence {

namespace pi = ov_model::perform_controller::intent;
using ov_model::model::Workspace;

SequenceCanvas::SequenceCanvas(model_host::ModelHost& host, Services services)
    : host_(host), services_(std::move(services)) {}

void SequenceCanvas::set_bounds(float left, float top, float width) {
  left_ = left;
  top_ = top;
  width_ = width;
}

std::vector<Id> SequenceCanvas::ids() const {
  std::vector<Id> ids;
  if (const auto& document = host_.model().state.session.perform_document)
    for (const auto& step : document->steps) ids.push_back(step.id);
  return ids;
}

// Slots count the gaps between steps: 0 lies before the first and ids().size() after the last. The
// 0 returned without a drag looks like a real slot, so callers test drag_ first.
std::size_t SequenceCanvas::insertion() const {
  return drag_ ? insertion_slot(drag_->pointer_x, scroll_, ids().size()) : 0;
}

bool SequenceCanvas::can_edit() const { return host_.model().can_edit_perform(); }

// An armed performance blocks launching only while media plays; pad editing and a running export
// block it by themselves.
bool SequenceCanvas::pads_may_launch() const {
  const auto& model = host_.model();
  return !model.perform.pad_edit && !model.services.export_running &&
         !(model.performance_armed && model.media_plays());
}

// The selected id can outlive its step in the document, so an id that is not found counts as no
// selection.
std::optional<std::size_t> SequenceCanvas::selected_index(const std::vector<Id>& ids) const {
  const auto& selected = host_.model().perform.selected_step;
  if (!selected) return std::nullopt;
  const auto found = std::find(ids.begin(), ids.end(), *selected);
  if (found == ids.end()) return std::nullopt;
  return std::size_t(found - ids.begin());
}

std::vector<Id> SequenceCanvas::display_order() const {
  auto order = ids();
  // Past the drag threshold the row shows the order a release at this pointer would give; the
  // model's own order stays untouched.
  if (drag_ && drag_->moved) return ov_model::timeline::reorder_sequence(std::move(order), drag_->step, insertion());
  return order;
}

std::size_t SequenceCanvas::hover_slot() const {
  return hover_x_ ? insertion_slot(*hover_x_, scroll_, ids().size()) : 0;
}

float SequenceCanvas::largest_scroll() const { return max_scroll(ids().size(), hovering(), width_); }

void SequenceCanvas::send_move(const Id& step, std::size_t slot) {
  dispatch(host_, pi::MoveSteps{{step}, slot});
}

// A press in a gap or past the last card clears the selection. A press on a card selects it and,
// if editing is allowed, arms a drag that stays invisible until the pointer has travelled far
// enough.
bool SequenceCanvas::press(float canvas_x, int click_count) {
  const auto steps = ids();
  const auto hit = hit_step(canvas_x, scroll_, steps.size());
  if (!hit) {
    dispatch(host_, pi::SelectStep{std::nullopt});
    return true;
  }
  dispatch(host_, pi::SelectStep{steps[hit->index]});
  if (click_count == 2) {
    // The first press of a double click may have armed a drag, which must not outlive the second.
    // show_selected_step() reads the selection from the model, so the select above has to be
    // dispatched first.
    drag_.reset();
    show_selected_step();
  } else if (can_edit()) {
    // The press position is kept in window coordinates and the pointer in canvas coordinates,
    // hence the added left_. The grab offset keeps the card from jumping under the pointer.
    drag_ = StepDrag{steps, steps[hit->index], canvas_x + left_, canvas_x, hit->grab, false};
  }
  return true;
}

bool SequenceCanvas::pointer_moved(float window_x) {
  if (!drag_) return false;
  drag_->pointer_x = window_x - left_;
  // The flag latches: returning to the press position does not turn a drag back into a click.
  if (std::abs(window_x - drag_->press_x) >= kDragThreshold) drag_->moved = true;
  return true;
}

bool SequenceCanvas::release(float window_x, float window_y) {
  if (!drag_) return true;  // a second release listener: the drag is already over
  drag_->pointer_x = window_x - left_;
  // insertion() reads pointer_x, so the line above must store the release position first. Editing
  // is tested again because it may have been locked during the drag, and a release outside the
  // vertical band abandons the move.
  if (drag_->moved && can_edit() && release_in_band(window_y, top_)) send_move(drag_->step, insertion());
  drag_.reset();
  return true;
}

bool SequenceCanvas::wheel(float dx, float dy, bool in_lines) {
  // A positive delta scrolls towards the start. When the content fits, the upper limit is 0 and
  // the row stays put.
  scroll_ = std::clamp(scroll_ - wheel_pixels(dx, dy, in_lines), 0.0f, largest_scroll());
  return true;
}

bool SequenceCanvas::look_hover(float canvas_x, bool inside) {
  // The position is forgotten while editing is locked, so no gap opens for a look that drop()
  // would refuse.
  if (inside && can_edit()) hover_x_ = canvas_x;
  else hover_x_.reset();
  return true;
}

void SequenceCanvas::drop(float canvas_x, const std::string& key) {
  // Cleared before the edit test, so the gap closes even when the drop is refused.
  hover_x_.reset();
  if (!can_edit()) return;
  dispatch(host_, pi::DropLookInSequence{key, insertion_slot(canvas_x, scroll_, ids().size())});
}

// The selection names a step, but what is shown is the look behind it, so the step's cue_id goes
// into the intent. A selected id that is no longer in the document shows nothing.
void SequenceCanvas::show_selected_step() {
  const auto& model = host_.model();
  const auto& document = model.state.session.perform_document;
  if (!pads_may_launch() || !document || document->steps.empty() || !model.perform.selected_step) return;
  for (const auto& step : document->steps)
    if (step.id == *model.perform.selected_step) {
      dispatch(host_, pi::ShowSessionLook{step.cue_id});
      return;
    }
}

// Returns whether the key was consumed. The ids and the selected index are taken once, before
// dispatching, so they describe the row as it was when the key arrived.
bool SequenceCanvas::key(const KeyPress& press) {
  const KeyAction action = key_action(press);
  const auto steps = ids();
  const auto selected = selected_index(steps);
  switch (action) {
    case KeyAction::Unhandled: return false;
    case KeyAction::CancelDrag: drag_.reset(); return true;
    case KeyAction::ShowNow: show_selected_step(); return true;
    case KeyAction::SelectPrevious:
    case KeyAction::SelectNext: {
      const auto to = neighbour(steps.size(), selected, action == KeyAction::SelectNext);
      if (to) {
        dispatch(host_, pi::SelectStep{steps[*to]});
        // At either end the neighbour is the selected step itself, so the key still brings that
        // step into view.
        scroll_ = scroll_into_view(*to, scroll_, width_);
      }
      return true;
    }
    case KeyAction::MoveEarlier:
    case KeyAction::MoveLater:
    case KeyAction::Remove:
      // A locked sequence consumes the key and beeps, even with nothing selected.
      if (!can_edit()) {
        if (services_.beep) services_.beep();
        return true;
      }
      if (!selected) return true;
      if (action == KeyAction::Remove) {
        dispatch(host_, pi::RemoveStep{steps[*selected]});
        return true;
      }
      {
        const bool later = action == KeyAction::MoveLater;
        send_move(steps[*selected], move_slot(*selected, later));
        // The slot sent and the index the step ends at differ: moving step 1 of 4 later sends slot
        // 3, yet the step lands at index 2, which is what must be scrolled into view.
        const std::size_t expected = later ? std::min(*selected + 1, steps.size() - 1)
                                           : (*selected == 0 ? 0 : *selected - 1);
        scroll_ = scroll_into_view(expected, scroll_, width_);
      }
      return true;
  }
  return false;
}

// The result tells the caller whether there was a drag to cancel.
bool SequenceCanvas::cancel_drag() {
  if (!drag_) return false;
  drag_.reset();
  return true;
}

void SequenceCanvas::open_menu(const Id& step) {
  dispatch(host_, pi::SelectStep{step});
  // An id is kept rather than an index, because the sequence may change while the menu is open.
  menu_ = step;
}

bool SequenceCanvas::menu_item_enabled(MenuItem item) const {
  return item == MenuItem::Show ? pads_may_launch() : can_edit();
}

void SequenceCanvas::choose(std::optional<MenuItem> item) {
  // Taking the step out of menu_ first closes the menu on every path, including a dismissal
  // without an item.
  const auto step = std::exchange(menu_, std::nullopt);
  if (!item || !step) return;
  const auto& document = host_.model().state.session.perform_document;
  if (!document) return;
  const auto found = std::find_if(document->steps.begin(), document->steps.end(),
                                  [&](const auto& s) { return s.id == *step; });
  if (found == document->steps.end()) return;
  const auto index = std::size_t(found - document->steps.begin());
  switch (*item) {
    case MenuItem::Show: dispatch(host_, pi::ShowSessionLook{found->cue_id}); break;
    case MenuItem::Earlier: send_move(*step, move_slot(index, false)); break;
    case MenuItem::Later: send_move(*step, move_slot(index, true)); break;
    case MenuItem::Remove: dispatch(host_, pi::RemoveStep{*step}); break;
  }
}

// Returns true when something moved and the row needs drawing again.
bool SequenceCanvas::tick() {
  bool redraw = false;
  if (drag_ && !can_edit()) {
    drag_.reset();
    redraw = true;
  }
  // A drag past its threshold steers the edge scrolling; otherwise a hovering look does, if there
  // is one.
  const std::optional<float> edge_x = drag_ && drag_->moved ? std::optional(drag_->pointer_x) : hover_x_;
  if (edge_x) {
    if (const float speed = edge_scroll(*edge_x, width_); speed != 0) {
      scroll_ = std::clamp(scroll_ + speed, 0.0f, largest_scroll());
      redraw = true;
    }
  }
  // Order and gap depend on scroll_, so they are worked out after the edge scroll above.
  const auto order = display_order();
  const auto gap = hover_slot();
  // Rebuilding the map drops the positions of steps that have left the document.
  std::map<Id, float> next;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // With the gap at slot 1, steps 0, 1 and 2 aim for slots 0, 2 and 3, which leaves room for the
    // hovering look.
    const float target = kSlot * float(k + (hover_x_ && k >= gap ? 1 : 0));
    const auto was = step_x_.find(order[k]);
    // A step without a position starts at its target instead of sliding in from the left edge.
    const float at = was == step_x_.end() ? target : was->second;
    const float moved = ease(at, target, services_.reduced_motion);
    if (moved != at) redraw = true;
    next[order[k]] = moved;
  }
  step_x_ = std::move(next);
  return redraw;
}

Layout SequenceCanvas::layout() const {
  const auto& model = host_.model();
  const auto& session = model.state.session;
  Layout out;
  const auto* document = session.perform_document ? &*session.perform_document : nullptr;
  const std::size_t n = document ? document->steps.size() : 0;
  // The hint of an empty sequence makes way for the look a drag holds over it.
  out.empty = n == 0 && !hover_x_;
  const auto& perform = model.perform;
  const bool live = model.workspace() == Workspace::Live;

  // The current step: on air, or else the first showing the active look.
  std::optional<std::size_t> current;
  const auto on_screen = model.on_screen_cue();
  for (std::size_t i = 0; i < n && !current; ++i)
    if (perform.current_step == document->steps[i].id) current = i;
  for (std::size_t i = 0; i < n && !current && on_screen; ++i)
    if (document->steps[i].cue_id == on_screen->id) current = i;
  // next_step() gives nothing for a random order, so no card is then marked as next.
  const auto next = live ? next_step(n, current, perform.order, perform.ping_pong_direction) : std::nullopt;

  for (std::size_t i = 0; i < n; ++i) {
    const auto& step = document->steps[i];
    Card card;
    card.step = step.id;
    card.look = step.cue_id;
    card.number = i + 1;
    const auto* look = model.find_cue(step.cue_id);
    card.name = look ? look->name : "Missing look";
    // On air outranks queued, and queued outranks next. Queued compares looks, not steps, so
    // several cards sharing the pending look are marked together.
    if (live && perform.current_step == step.id && !perform.pad_edit) card.status = Status::OnAir;
    else if (perform.pending_launch && perform.pending_launch->cue == step.cue_id) card.status = Status::Queued;
    else if (next == i) card.status = Status::Next;
    card.selected = perform.selected_step == step.id;
    const auto x = step_x_.find(step.id);
    // A step that tick() has not placed yet stands at its index.
    card.left = kInset + (x == step_x_.end() ? kSlot * float(i) : x->second) - scroll_;
    if (drag_ && drag_->moved && drag_->step == step.id) card.left = drag_->pointer_x - drag_->grab;
    out.cards.push_back(std::move(card));
  }
  if (drag_ && drag_->moved) {
    const auto order = display_order();
    // The marker uses the step's place in the previewed order, since the raw insertion slot still
    // counts the dragged step itself.
    const auto slot = std::size_t(std::find(order.begin(), order.end(), drag_->step) - order.begin());
    out.marker = kInset + kSlot * float(slot) - scroll_ - 3;
  }
  if (hover_x_) {
    const auto slot = hover_slot();
    out.marker = kInset + kSlot * float(slot) - scroll_ - 3;
    out.ghost = kInset + kSlot * float(slot) - scroll_ + 2;
  }
  out.thumb = scroll_thumb(width_, scroll_, largest_scroll());
  return out;
}

}  // namespace ov_views::shell::perform::sequence
