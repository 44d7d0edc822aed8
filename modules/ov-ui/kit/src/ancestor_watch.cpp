/*
 * Calls a widget's callback when a container above it, short of the top-level window, moves,
 * resizes, shows, hides, restacks or changes parent. Containers are watched through one shared hub
 * each, a child object and event filter found in a static map; hubs and watches list each other.
 * An event passes from the hub to its watches, which on a parent change rebuild their chain before
 * their callback runs. Nothing is heard until watch(true).
 */
#include "ov_ui/deck/ancestor_watch.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <unordered_map>

namespace ov_ui::deck {

// The one filter on a container, telling every watch under it.
class AncestorWatchHub final : public QObject {
 public:
  static AncestorWatchHub& of(QWidget& container) {
    auto [at, made] = hubs().try_emplace(&container, nullptr);
    if (made) at->second = new AncestorWatchHub(container);
    return *at->second;
  }

  ~AncestorWatchHub() override {
    // Keyed by address: a stale entry would hand a later widget at the same address a deleted hub.
    hubs().erase(container_);
    // The container is going, and with it the widgets under it.
    for (AncestorWatch* watch : watches_)
      if (watch) std::erase(watch->hubs_, this);
  }

  void join(AncestorWatch& watch) { watches_.push_back(&watch); }
  void leave(AncestorWatch& watch) {
    auto at = std::find(watches_.begin(), watches_.end(), &watch);
    if (at == watches_.end()) return;
    // A callback under way may leave: the slot empties and is dropped after.
    if (telling_) *at = nullptr;
    else watches_.erase(at);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ZOrderChange:
      case QEvent::ParentChange:
        tell(event->type() == QEvent::ParentChange);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  explicit AncestorWatchHub(QWidget& container) : QObject(&container), container_(&container) {
    container.installEventFilter(this);
  }

  static std::unordered_map<const QWidget*, AncestorWatchHub*>& hubs() {
    // Never destroyed: widgets may outlive the statics at exit.
    static auto* made = new std::unordered_map<const QWidget*, AncestorWatchHub*>;
    return *made;
  }

  void tell(bool reparented) {
    // Watches that join while the others are told hear the next change.
    const QPointer<AncestorWatchHub> self(this);
    // A callback may cause another event on this container; the nested call leaves the flag and
    // emptied slots alone, so the outer loop's indexes stay valid.
    const bool outer = !telling_;
    telling_ = true;
    const std::size_t count = watches_.size();
    for (std::size_t i = 0; i < count && self; ++i) {
      AncestorWatch* watch = watches_[i];
      if (watch == nullptr) continue;
      // A changed chain empties this slot and, if the container is still above, joins again at the
      // end: a lone watch goes from slot 0 to slot 1, past `count` 1, so it is told once.
      if (reparented) watch->watch(true);
      watch->changed_();
    }
    // A callback may have deleted the container and this hub with it, so no member is touched
    // then.
    if (!self || !outer) return;
    telling_ = false;
    std::erase(watches_, nullptr);
  }

  const QWidget* container_;
  std::vector<AncestorWatch*> watches_;
  bool telling_ = false;
};

AncestorWatch::AncestorWatch(QWidget& widget, std::function<void()> changed)
    : widget_(widget), changed_(std::move(changed)) {}

AncestorWatch::~AncestorWatch() { leave_all(); }

void AncestorWatch::watch(bool on) {
  std::vector<QWidget*> chain;
  if (on)
    for (QWidget* at = widget_.parentWidget(); at && !at->isWindow(); at = at->parentWidget()) chain.push_back(at);
  const bool same = std::equal(chain.begin(), chain.end(), hubs_.begin(), hubs_.end(),
                               [](QWidget* container, const QPointer<AncestorWatchHub>& hub) {
                                 return hub && hub->parent() == container;
                               });
  if (same) return;
  // Without leaving first, hubs common to both chains would hold the watch twice.
  leave_all();
  for (QWidget* container : chain) {
    AncestorWatchHub& hub = AncestorWatchHub::of(*container);
    hub.join(*this);
    hubs_.emplace_back(&hub);
  }
}

void AncestorWatch::leave_all() {
  for (const auto& hub : hubs_)
    if (hub) hub->leave(*this);
  hubs_.clear();
}

}  // namespace ov_ui::deck
