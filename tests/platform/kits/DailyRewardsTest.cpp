/*
 * Checks a reward calendar that pays one table entry per local day, and the window that shows it.
 * The fixture gives the calendar a three-day table and a clock that returns its today field, so a
 * test moves time by assigning a number. A claim handler records the day paid and the last claimed
 * day at that moment. Tests claim directly or by pressing a day button, then compare those records
 * with the calendar, the labels and the button states.
 */
#include "platform/kits/DailyRewards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kits/DailyRewardsListener.h"
#include "platform/kits/DailyRewardsWindow.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

class DailyRewardsTest : public ::testing::Test {
 protected:
  DailyRewardsTest() : calendar(DailyRewards::of(e)) {
    calendar.setRewards({{"CASH", 100}, {"GRENADE", 2}, {"CASH", 500}});
    // The clock reads the field whenever it is called, so changing today takes effect without
    // setting the clock again.
    calendar.setClock([this] { return today; });
    subscription = DailyRewards::subscribeClaim([this](int day) {
      claims.push_back(day);
      claimedBeforeRecorded.push_back(calendar.lastClaimedDay());
    });
  }
  // Subscriptions are static and not tied to the engine, while the handler captures this fixture;
  // left in place, it would be called for a later test with a dangling pointer.
  ~DailyRewardsTest() override { DailyRewards::unsubscribeClaim(subscription); }

  // Must be declared before calendar: members are initialised in declaration order, and the
  // reference is obtained from this engine.
  Engine e;
  DailyRewards& calendar;
  int64_t today = 20000;
  uint64_t subscription = 0;
  std::vector<int> claims;
  std::vector<int> claimedBeforeRecorded;  // lastClaimedDay() seen inside the event
};

TEST_F(DailyRewardsTest, RewardsByDayFromOneAndNoneOutsideTheTable) {
  ASSERT_TRUE(calendar.GetReward(1).has_value());
  EXPECT_EQ(calendar.GetReward(1)->unit, "CASH");
  EXPECT_EQ(calendar.GetReward(3)->reward, 500);
  for (int day : {0, -1, 4, 1000}) EXPECT_FALSE(calendar.GetReward(day).has_value()) << day;
  calendar.setRewards({});
  EXPECT_FALSE(calendar.canClaim());
  EXPECT_FALSE(calendar.ClaimPrize());
  EXPECT_TRUE(claims.empty());
}

TEST_F(DailyRewardsTest, OneClaimPerLocalDayAndTheClockSetBackGrantsNothing) {
  struct Step {
    int64_t today;
    bool claims;
    int day;  // paid when it claims
  };
  // The steps share one calendar, so each builds on the claims before it; reordering them changes
  // the expected days. After day 2 is paid on 20001, the gap up to 20005 still yields day 3, not
  // day 5.
  const Step steps[] = {
      {20000, true, 1},  {20000, false, 0},  // the same day twice
      {20001, true, 2},                      // the next day
      {20000, false, 0}, {20001, false, 0},  // clock set back, then to the claimed day again
      {20005, true, 3},                      // days missed: the table goes on where it stopped
      {20006, true, 1},                      // after the last day a new cycle starts
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.today);
    today = s.today;
    const size_t before = claims.size();
    EXPECT_EQ(calendar.ClaimPrize(), s.claims);
    if (s.claims) {
      ASSERT_EQ(claims.size(), before + 1);
      EXPECT_EQ(claims.back(), s.day);
      EXPECT_EQ(calendar.lastClaimedDay(), s.day);
    } else {
      EXPECT_EQ(claims.size(), before);
    }
  }
  // The four claims pay days 1, 2, 3 and 1, and each handler call sees the day paid before: 0 for
  // none yet, then 1, 2 and 3.
  EXPECT_EQ(claimedBeforeRecorded, (std::vector<int>{0, 1, 2, 3}))
      << "the event is raised before the claim is recorded";
  for (const PrefStore::Entry& entry : e.prefs().entries()) {
    // rfind with position 0 can match only at the start, so this is a prefix test on every key
    // stored.
    EXPECT_EQ(entry.key.rfind("DailyReward.", 0), 0u) << entry.key;
  }
}

TEST_F(DailyRewardsTest, UnsubscribedHandlersHearNothing) {
  // The fixture's destructor unsubscribes the same id again, so a second removal has to be
  // harmless.
  DailyRewards::unsubscribeClaim(subscription);
  EXPECT_TRUE(calendar.ClaimPrize());
  EXPECT_TRUE(claims.empty());
}

class Listener : public DailyRewardsListener {
 public:
  int clicks = 0;
  int starts = 0;
  void onDailyRewardsClick() override { ++clicks; }
  void onDailyRewardsWindowStarted() override { ++starts; }
};

TEST_F(DailyRewardsTest, WindowClaimsRefreshesClicksAndDisablesTheDayButton) {
  auto* listener = e.createObject("Integration")->addComponent<Listener>();
  Object* canvas = e.createObject("Canvas");
  std::vector<Ref<Button>> buttons;
  std::vector<Ref<Text>> labels;
  for (int i = 0; i < 3; ++i) {
    Object* day = e.createObject("Day" + std::to_string(i + 1), canvas);
    buttons.emplace_back(day->addComponent<Button>());
    labels.emplace_back(e.createObject("Label", day)->addComponent<Text>());
  }
  Button* close = e.createObject("Close", canvas)->addComponent<Button>();
  Scrollbar* bar = e.createObject("Scroll", canvas)->addComponent<Scrollbar>();
  // The references are handed over before the first step, after which the handlers and labels are
  // checked.
  auto* window = canvas->addComponentWith<DailyRewardsWindow>([&](DailyRewardsWindow& w) {
    w.dayButtons = buttons;
    w.dayLabels = labels;
    w.closeButton = close;
    w.canvas = canvas;
    w.scrollbar = bar;
  });
  ASSERT_NE(window, nullptr);
  e.step(kFrame);
  EXPECT_EQ(bar->value(), 1.0f);
  EXPECT_EQ(listener->starts, 1);
  EXPECT_EQ(buttons[1]->handlerNames(),
            (std::vector<std::string>{"DailyRewardsWindow.ClaimPrize(2)"}));
  EXPECT_EQ(close->handlerNames(), (std::vector<std::string>{"DailyRewardsWindow.Close()"}));
  EXPECT_TRUE(buttons[0]->interactable());
  EXPECT_FALSE(buttons[1]->interactable());
  EXPECT_EQ(labels[1]->text(), "2 GRENADE");

  EXPECT_TRUE(buttons[0]->click());
  EXPECT_EQ(claims, (std::vector<int>{1}));
  EXPECT_EQ(listener->clicks, 1);
  EXPECT_FALSE(buttons[0]->interactable());
  EXPECT_FALSE(buttons[1]->interactable()) << "day 2 opens tomorrow";
  EXPECT_EQ(labels[0]->text(), DailyRewardsWindow::kClaimedLabel);
  EXPECT_FALSE(buttons[0]->click()) << "a claimed day cannot be pressed again";

  today += 1;
  // No frame runs here: refresh() by itself reads the new day and opens the second button.
  window->refresh();
  EXPECT_TRUE(buttons[1]->interactable());

  EXPECT_TRUE(close->click());
  // Closing counts as a click too, so the one from the claim becomes two.
  EXPECT_EQ(listener->clicks, 2);
  EXPECT_FALSE(canvas->activeSelf());
}

}  // namespace
