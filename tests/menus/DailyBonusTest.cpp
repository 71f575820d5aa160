/*
 * Runs the daily calendar, its window and the bonus integration together, with a day counter the
 * tests move by hand. A press on a day button claims the prize from the calendar, and the
 * integration turns that claim into cash or grenades, a menu refresh and a congratulation pop-up.
 * Each test calls start() first and then steps one frame before it looks at anything. Connection
 * state and game time are set through the engine.
 */
#include "menus/DailyBonusIntegration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "platform/core/Log.h"
#include "platform/kits/DailyRewards.h"
#include "platform/kits/DailyRewardsWindow.h"
#include "platform/ui/Scrollbar.h"

namespace savanna {
namespace {

using test::kFrame;

class DailyBonusTest : public test::MenuTest {
 protected:
  // The menu, the calendar (CASH 500, GRENADE 2, "cash" 100) and the integration
  // with the calendar window, built while the device is `online`.
  void start(bool online = true) {
    // Set before the integration exists, because its start-up already depends on the connection:
    // offline, the window is hidden after the first frame.
    engine().services().setReachability(online ? engine::Reachability::ViaLocalArea
                                               : engine::Reachability::NotReachable);
    makeManagers(1000);
    makeMenu();
    auto& calendar = engine::DailyRewards::of(engine());
    // Day 1 is the first entry. "CASH" and "cash" differ in case alone, which lets the claims test
    // show that units are matched exactly.
    calendar.setRewards({{"CASH", 500}, {"GRENADE", 2}, {"cash", 100}});
    // The clock reads the fixture's field at each call, so adding 1 to today moves the calendar on
    // by a day without a new clock.
    calendar.setClock([this] { return today; });

    // The batch lasts until start() returns, so it spans the canvases, the window and both
    // components.
    engine::Engine::CreationBatch batch(engine());
    mainCanvas = engine().createObject("MainCanvas");
    calendarCanvas = engine().createObject("CalendarCanvas");
    window = engine().createObject("Window", calendarCanvas);
    std::vector<engine::Ref<engine::Button>> buttons;
    for (int i = 0; i < 3; ++i) {
      buttons.emplace_back(engine().createObject("Day", window)->addComponent<engine::Button>());
    }
    bar = engine().createObject("Scroll", window)->addComponent<engine::Scrollbar>();
    calendarWindow =
        window->addComponentWith<engine::DailyRewardsWindow>([&](engine::DailyRewardsWindow& w) {
          w.dayButtons = buttons;
          w.canvas = calendarCanvas;
          w.scrollbar = bar;
        });
    integration = engine()
                      .createObject("DailyBonus")
                      ->addComponentWith<DailyBonusIntegration>([&](DailyBonusIntegration& d) {
                        d.MainCanvas = mainCanvas;
                        d.canvas = calendarCanvas;
                        d.custmPopUp = test::kCongratsPopUp;
                        d.DailyBonusWindow = window;
                        d.scrollbarGObj = bar;
                      });
  }
  // Days count from 1 and the vector from 0, so day 1 is dayButtons[0]. Passing 0 would read
  // before the start.
  engine::Button* dayButton(int day) { return calendarWindow->dayButtons[day - 1].get(); }

  int64_t today = 20000;
  engine::Object* mainCanvas = nullptr;
  engine::Object* calendarCanvas = nullptr;
  engine::Object* window = nullptr;
  engine::Scrollbar* bar = nullptr;
  engine::DailyRewardsWindow* calendarWindow = nullptr;
  DailyBonusIntegration* integration = nullptr;
};

TEST_F(DailyBonusTest, ClaimsPayByExactUnitAndAlwaysCongratulate) {
  start();
  engine().step(kFrame);
  struct Case {
    int coins;
    int grenades;
    const char* message;
  };
  // Totals run on from case to case: 1000 + 500 = 1500 cash, then 2 + 2 = 4 grenades, then no
  // change for "cash", although its message still announces 100.
  const Case cases[] = {{1500, 2, "You got 500 CASH!"},
                        {1500, 4, "You got 2 GRENADE!"},
                        {1500, 4, "You got 100 cash!"}};  // another case pays nothing
  int day = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(day);
    engine::Log::Capture log;
    EXPECT_TRUE(dayButton(day)->click());
    EXPECT_EQ(balance(), c.coins);
    EXPECT_EQ(arsenal()->GetGrenadeCount(), c.grenades);
    EXPECT_EQ(coins->text(), std::to_string(c.coins));
    GenericPopUp* p = lastPopUp();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->popUpTitleText->text(), "CONGRATULATIONS");
    EXPECT_EQ(p->MsgText->text(), c.message);
    EXPECT_FALSE(p->ExitButton->activeSelf());
    // Claim pop-ups hang under the calendar's canvas, whereas the offline message goes under the
    // main one.
    EXPECT_EQ(p->object().parent(), calendarCanvas);
    const std::string unit = engine::DailyRewards::of(engine()).GetReward(day)->unit;
    EXPECT_TRUE(log.contains(unit));
    ++day;
    today += 1;
    // The window does not follow the clock here by itself. The refresh after the day change makes
    // the next button claimable.
    calendarWindow->refresh();
  }
}

TEST_F(DailyBonusTest, OneClaimPerDayThroughTheWindow) {
  start();
  engine().step(kFrame);
  EXPECT_TRUE(dayButton(1)->click());
  EXPECT_FALSE(dayButton(1)->interactable());
  EXPECT_FALSE(dayButton(2)->click()) << "tomorrow's day cannot be claimed today";
  // Asking the calendar directly is refused too, so the limit does not rest on the disabled button
  // alone. The refusals add no cash and no pop-up.
  EXPECT_FALSE(engine::DailyRewards::of(engine()).ClaimPrize());
  EXPECT_EQ(balance(), 1500);
  EXPECT_EQ(popUps().size(), 1u);

  today += 1;
  calendarWindow->refresh();
  EXPECT_TRUE(dayButton(2)->click());
  EXPECT_EQ(arsenal()->GetGrenadeCount(), 4);
  EXPECT_EQ(popUps().size(), 2u);
}

TEST_F(DailyBonusTest, OfflinePressesEachShowThePopUpAndGoingOnlineWaitsForAPress) {
  start(false);
  engine().step(kFrame);
  EXPECT_FALSE(window->activeSelf());
  integration->OpenDailyBonusWindow();
  integration->OpenDailyBonusWindow();
  size_t offline = 0;
  // The subject of a pop-up event is its title, so this counts the offline messages and leaves out
  // others.
  for (const engine::Event& e : popUps()) offline += e.subject == "INTERNET NOT FOUND" ? 1 : 0;
  EXPECT_EQ(offline, 2u);
  GenericPopUp* p = lastPopUp();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->MsgText->text(), "APP MUST HAVE INTERNET ACCESS FOR DAILY REWARD TO WORK PROPERPLY");
  EXPECT_EQ(p->object().parent(), mainCanvas);
  EXPECT_FALSE(calendarCanvas->activeSelf());

  engine().services().setReachability(engine::Reachability::ViaCarrierData);
  // Three frames with a connection change nothing: the integration checks it when the button is
  // pressed.
  engine().run(3, kFrame);
  EXPECT_FALSE(window->activeSelf());
  integration->OpenDailyBonusWindow();
  EXPECT_TRUE(window->activeSelf());
  EXPECT_TRUE(calendarCanvas->activeSelf());
}

TEST_F(DailyBonusTest, ADisabledIntegrationPaysNothing) {
  start();
  engine().step(kFrame);
  integration->object().setActive(false);
  // The claim itself succeeds and uses up the day, since the calendar works without the
  // integration. Just the payment and the pop-up are lost.
  EXPECT_TRUE(engine::DailyRewards::of(engine()).ClaimPrize());
  EXPECT_EQ(balance(), 1000);
  EXPECT_TRUE(popUps().empty());
}

TEST_F(DailyBonusTest, ScrollBarIsSetAtTheStartAndAgainTwoSecondsOfGameTimeLater) {
  start();
  engine().step(kFrame);
  EXPECT_EQ(bar->value(), 1.0f);
  // Moved away from 1 so that the second setting can be seen.
  bar->setValue(0.25f);
  engine().setTimeScale(0.0);
  // Three seconds at time scale zero exceed the delay in real time, yet must not count towards it.
  engine().runFor(3.0);
  EXPECT_EQ(bar->value(), 0.25f);
  engine().setTimeScale(1.0);
  // The first frame plus 1.9 s stays just short of two seconds of game time. The next 0.2 s passes
  // the mark.
  engine().runFor(1.9);
  EXPECT_EQ(bar->value(), 0.25f);
  engine().runFor(0.2);
  EXPECT_EQ(bar->value(), 1.0f);
}

}  // namespace
}  // namespace savanna
