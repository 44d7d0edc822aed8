/*
 * Checks how an EditGroup asks its participants to settle: in what order, what their answers add
 * up to, and what happens when one is released or joins midway. Each callback writes its
 * participant's name into the fixture's order and returns that participant's answer, so the tests
 * see both who ran and what settle() made of it.
 */
#include "ov_ui/deck/edit_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov_ui::deck {
namespace {

struct Participant {
  std::string name;
  bool answer = true;
};

class Settling : public ::testing::Test {
 protected:
  std::function<bool(Participant&)> settle_fn() {
    // The callback writes to the fixture through this, so it may run only while the fixture lives.
    return [this](Participant& p) {
      order.push_back(p.name);
      return p.answer;
    };
  }
  EditGroup group;
  std::vector<std::string> order;
};

TEST_F(Settling, EntriesSettleInOrderThenHoldsAndEveryoneRunsAfterAFalse) {
  auto knob = std::make_shared<Participant>(Participant{"knob"});
  auto entry = std::make_shared<Participant>(Participant{"entry", false});
  auto panel = std::make_shared<Participant>(Participant{"panel"});
  // The panel registers first but settles last: Holds wait for Entries whatever the order of
  // registration.
  group.register_entry(panel, settle_fn(), EditGroup::List::Holds);
  group.register_entry(knob, settle_fn());
  group.register_entry(entry, settle_fn());
  group.register_entry(knob, settle_fn());  // rendered again
  // The second registration of knob adds nothing and keeps its place ahead of entry; the panel is
  // counted in its own list.
  EXPECT_EQ(group.count(EditGroup::List::Entries), 2u);
  EXPECT_FALSE(group.settle());
  EXPECT_EQ(order, (std::vector<std::string>{"knob", "entry", "panel"}));
  entry->answer = true;
  EXPECT_TRUE(EditGroup(group).settle()) << "a copy shares the list, and settled participants stay";
}

TEST_F(Settling, AReleasedParticipantCountsAsSettledAndGoesAtTheNextRegistration) {
  auto knob = std::make_shared<Participant>(Participant{"knob", false});
  auto other = std::make_shared<Participant>(Participant{"other"});
  group.register_entry(knob, settle_fn());
  // This drops the test's only reference. Were the group to keep knob alive, its false answer
  // would make settle() fail below.
  knob.reset();
  EXPECT_TRUE(group.settle());
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(group.count(EditGroup::List::Entries), 1u);
  group.register_entry(other, settle_fn());
  // Registering other swept out the released knob; otherwise the count would be 2.
  EXPECT_EQ(group.count(EditGroup::List::Entries), 1u);
  EXPECT_TRUE(EditGroup().settle()) << "an empty group";
}

TEST_F(Settling, AParticipantMayRegisterWhileTheGroupSettles) {
  auto late = std::make_shared<Participant>(Participant{"late"});
  auto first = std::make_shared<Participant>(Participant{"first"});
  group.register_entry<Participant>(first, [&](Participant& p) {
    order.push_back(p.name);
    // This changes the list while settle() is going through it, so settle() must not depend on the
    // list standing still.
    group.register_entry(late, settle_fn());
    return true;
  });
  EXPECT_TRUE(group.settle());
  EXPECT_EQ(order, std::vector<std::string>{"first"}) << "the late one joins the next settle";
  order.clear();
  // first registers late once more during this round, yet late runs just once.
  EXPECT_TRUE(group.settle());
  EXPECT_EQ(order, (std::vector<std::string>{"first", "late"}));
}

}  // namespace
}  // namespace ov_ui::deck
