/*
 * Checks how long the widgets and state kept by an ElementScope live. A render runs from begin to
 * end, and what it does not name is let go at its end. Widgets are then hidden at once but deleted
 * only when deferred deletes are delivered, so tests hold them in a QPointer and call
 * collect_released before expecting null.
 */
#include "ov_ui/element_scope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

namespace ov_ui {
namespace {

using Ids = std::vector<std::string>;

// Counts its living instances in an int owned by the test, which must outlive every Counter.
struct Counter {
  explicit Counter(int& alive) : alive(alive) { ++alive; }
  ~Counter() { --alive; }
  int& alive;
  int value = 0;
};

class Scope : public ::testing::Test {
 protected:
  // One render naming `ids`, each a QLabel.
  void render(const Ids& ids) {
    scope.begin();
    for (const auto& id : ids) scope.child<QLabel>(id);
    scope.end();
  }
  static void collect_released() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QWidget parent;
  QHBoxLayout* layout = new QHBoxLayout(&parent);
  // Declared last, so the scope is destroyed while its parent and layout still exist.
  ElementScope scope{&parent, layout};
};

TEST_F(Scope, ChildrenLiveExactlyWhileTheirIdIsRendered) {
  render({"a", "b"});
  QPointer<QWidget> a = scope.find("a");
  QPointer<QWidget> b = scope.find("b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->objectName(), "a");
  EXPECT_EQ(a->parentWidget(), &parent);
  EXPECT_FALSE(a->isHidden());

  render({"b", "c"});
  // Named in both renders, so it is the same widget and not a rebuilt one.
  EXPECT_EQ(scope.find("b"), b.data());
  EXPECT_EQ(scope.find("a"), nullptr);
  EXPECT_TRUE(a->isHidden());
  collect_released();
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(scope.ids(), (Ids{"b", "c"}));

  // The id comes back: a new child, nothing of the old one.
  render({"a"});
  EXPECT_NE(scope.find("a"), nullptr);
  collect_released();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(scope.ids(), Ids{"a"});
}

TEST_F(Scope, KeyedStateIsReleasedInTheFirstRenderThatDoesNotNameIt) {
  int alive = 0;
  auto make = [&] { return std::make_shared<Counter>(alive); };
  scope.begin();
  // The factory runs only when the id has no state yet; alive staying at 1 over the later frames
  // shows that nothing is rebuilt.
  scope.state<Counter>("knob", make)->value = 5;
  scope.end();
  for (int frame = 0; frame < 3; ++frame) {
    scope.begin();
    EXPECT_EQ(scope.state<Counter>("knob", make)->value, 5);
    EXPECT_EQ(alive, 1);
    scope.end();
  }
  scope.begin();
  EXPECT_EQ(alive, 1);  // not before that render's end
  scope.end();
  EXPECT_EQ(alive, 0);
  scope.begin();
  // A fresh Counter: the earlier 5 went with the released one.
  EXPECT_EQ(scope.state<Counter>("knob", make)->value, 0);
  scope.end();
}

TEST_F(Scope, AnIdRenderedAsAnotherTypeMakesANewChild) {
  render({"x"});
  QPointer<QWidget> label = scope.find("x");
  scope.begin();
  // A QLabel is also a QWidget, yet it is not reused, since the exact type has to match.
  auto& plain = scope.child<QWidget>("x");
  scope.end();
  EXPECT_NE(&plain, label.data());
  EXPECT_TRUE(label->isHidden());
}

TEST_F(Scope, ChildrenKeepRenderOrderInTheLayout) {
  render({"x", "y", "z"});
  // Drops y and swaps the others. The count of 2 shows that y has left the layout without waiting
  // for its deletion.
  render({"z", "x"});
  ASSERT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(0)->widget()->objectName(), "z");
  EXPECT_EQ(layout->itemAt(1)->widget()->objectName(), "x");
}

TEST_F(Scope, ChildrenGoWithTheScope) {
  QPointer<QWidget> child;
  {
    // The parent outlives this scope, so the child can only go because the scope did.
    ElementScope inner(&parent);
    inner.begin();
    child = &inner.child<QLabel>("inner");
    inner.end();
  }
  collect_released();
  EXPECT_TRUE(child.isNull());
}

}  // namespace
}  // namespace ov_ui
