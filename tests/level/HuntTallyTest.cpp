// The hunt tally and the level controller together: objective panels, the
// remaining-total label, completion and failure, the clock, the dialogs.
#include <gtest/gtest.h>

#include "HuntScene.h"
#include "ads/AdsMediationScript.h"
#include "ads/UltimatePluginManager.h"
#include "platform/core/Log.h"

using namespace hunttest;

namespace {

// Three kills over two kinds: the deer takes panel 0 and the pig panel 1, in list order, which
// leaves the third default panel unused.
HuntSetup deerAndPig() {
  HuntSetup s;
  s.hunt = {need(AnimalType::deerStag, 2), need(AnimalType::pig, 1)};
  return s;
}

}  // namespace

TEST(HuntTally, DeerTwoPigOneWithACowCountsEachDeathAsTheLabelsShow) {
  HuntScene h(deerAndPig());
  // The first frame fills the panels and the total label; the expectations on their text need it.
  h.frames(1);
  ASSERT_NE(h.level(), nullptr);
  EXPECT_EQ(h.panelText(0), "Deer  0/2");
  EXPECT_EQ(h.panelText(1), "Pig  0/1");
  EXPECT_TRUE(h.panels[0]->activeSelf());
  EXPECT_TRUE(h.panels[1]->activeSelf());
  EXPECT_FALSE(h.panels[2]->activeSelf());
  EXPECT_EQ(h.totalLabel->text(), "3/3");
  // The last icon entry of a kind wins.
  EXPECT_EQ(h.panels[0]->child(0)->getComponent<Image>()->spriteId(), "icon-deer");

  // No spawn points exist here, so the on-screen counts are set by hand to give the deaths
  // something to lower: one other animal, the cow, and three required ones.
  h.level()->totalSpawnedOnScreenOthers = 1;
  h.level()->totalSpawnedOnScreenForLevels = 3;
  struct Step {
    AnimalType kind;
    std::string deerPanel, pigPanel, total;
    // Expected state after the step: required kills so far, then the two on-screen counts.
    int kills, others, onScreen;
  };
  // The cow's death leaves the labels alone but shows up later in the second number of the total.
  // After the first deer there are 2 kills left and 2 deaths so far, giving "2 / 4"; after the
  // pig, 1 left and 3 deaths give "1 / 4".
  const Step steps[] = {
      {AnimalType::cow, "Deer  0/2", "Pig  0/1", "3/3", 0, 0, 3},
      {AnimalType::deerStag, "Deer  1/2", "Pig  0/1", "2 / 4", 1, 0, 2},
      {AnimalType::pig, "Deer  1/2", "Pig  1/1", "1 / 4", 2, 0, 1},
      // The last required kill: completion; the total label and on-screen count stay.
      {AnimalType::deerStag, "Deer  2/2", "Pig  1/1", "1 / 4", 3, 0, 1},
  };
  int deaths = 0;
  // The steps build on one another within one scene, so their order cannot be changed without
  // working out the expected values again.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(killPanelLabel(step.kind)));
    h.level()->AnimalHunted(step.kind);
    ++deaths;
    // This tally rises with every reported death, the cow's included, while `totalTargetsKill`
    // counts only kills that the hunt list asked for.
    EXPECT_EQ(h.level()->totalTargetHunt, deaths);
    EXPECT_EQ(h.panelText(0), step.deerPanel);
    EXPECT_EQ(h.panelText(1), step.pigPanel);
    EXPECT_EQ(h.totalLabel->text(), step.total);
    EXPECT_EQ(h.game->totalTargetsKill, step.kills);
    EXPECT_EQ(h.level()->totalSpawnedOnScreenOthers, step.others);
    EXPECT_EQ(h.level()->totalSpawnedOnScreenForLevels, step.onScreen);
  }
  EXPECT_TRUE(h.game->isMissionComplete);
  // Controls and panels disappear at the moment of the last kill; the dialog follows only after a
  // delay.
  EXPECT_FALSE(h.controls->activeSelf());
  EXPECT_FALSE(h.panels[0]->activeSelf());
}

TEST(HuntTally, AKillBeyondAKindsQuotaCountsForNothing) {
  HuntScene h(deerAndPig());
  h.frames(1);
  h.level()->AnimalHunted(AnimalType::deerStag);
  h.level()->AnimalHunted(AnimalType::deerStag);
  // Taken after the second deer, when the quota of two is full. The third death must leave this
  // text as it is, although the tally of all deaths still goes up to 3.
  const std::string label = h.totalLabel->text();
  h.level()->AnimalHunted(AnimalType::deerStag);
  EXPECT_EQ(h.panelText(0), "Deer  2/2");
  EXPECT_EQ(h.totalLabel->text(), label);
  EXPECT_EQ(h.game->totalTargetsKill, 2);
  // Three were required and two deer counted, so only the pig is left; the surplus deer does not
  // stand in for it.
  EXPECT_EQ(h.level()->remainingTotal(), 1);
  EXPECT_EQ(h.level()->totalTargetHunt, 3);
  EXPECT_FALSE(h.game->isMissionComplete);
}

TEST(HuntTally, EveryLabelKeepsItsTwoSpacesAndTheGazelleItsTwoSpellings) {
  struct Case {
    AnimalType type;
    const char* initial;
    const char* kill;
  };
  // The starting text ends in "0/" so that the quota can be appended, while the kill text stops
  // after the spaces because the new count follows. `All` has empty texts in both.
  const Case cases[] = {
      {AnimalType::cow, "COW  0/", "COW  "},
      {AnimalType::zebra, "ZEBRA  0/", "ZEBRA  "},
      {AnimalType::gazelle, "Gazalle  0/", "Gazelle  "},
      {AnimalType::deerStag, "Deer  0/", "Deer  "},
      {AnimalType::rhinoceros, "Rhino  0/", "Rhino  "},
      {AnimalType::elephant, "Elephant  0/", "Elephant  "},
      {AnimalType::All, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initialPanelLabel(c.type), c.initial);
    EXPECT_EQ(killPanelLabel(c.type), c.kill);
  }
}

TEST(HuntTally, AnAllEntryAddsToTheTotalButGetsNoPanelAndCannotBeCompletedByKills) {
  HuntSetup s;
  // The total is 2 + 1 = 3, but `All` takes no panel, so the zebra moves up to panel 0 although it
  // is second in the list.
  s.hunt = {need(AnimalType::All, 2), need(AnimalType::zebra, 1)};
  HuntScene h(s);
  h.frames(1);
  EXPECT_EQ(h.totalLabel->text(), "3/3");
  EXPECT_EQ(h.panelText(0), "ZEBRA  0/1");
  EXPECT_FALSE(h.panels[1]->activeSelf());
  h.level()->AnimalHunted(AnimalType::zebra);
  // No death is matched to an `All` entry, not even one reported as `All`, so its two kills stay
  // open and the mission cannot complete.
  h.level()->AnimalHunted(AnimalType::All);
  EXPECT_FALSE(h.game->isMissionComplete);
}

TEST(HuntTally, MoreRequiredKindsThanPanelsLeavesTheExtraKindsWithoutAPanel) {
  HuntSetup s;
  s.panels = 1;
  s.hunt = {need(AnimalType::zebra, 1), need(AnimalType::bear, 1)};
  HuntScene h(s);
  h.frames(1);
  EXPECT_EQ(h.game->uiAnimalKillStatsPanels.size(), 1u);
  // The index moved past the only panel and stopped there; the bear, second in the list, found
  // none left.
  EXPECT_EQ(h.game->uiPanelIndex, 1);
  h.level()->AnimalHunted(AnimalType::bear);  // no panel: the count still goes on
  EXPECT_EQ(h.totalLabel->text(), "1 / 2");
  // Completion depends on the counts of the hunt list, not on the panels, so a kind without a
  // panel still has to be hunted and still counts.
  h.level()->AnimalHunted(AnimalType::zebra);
  EXPECT_TRUE(h.game->isMissionComplete);
}

TEST(HuntTally, ACreatureKilledTwiceThroughItsDamageRoutineIsCountedOnce) {
  HuntScene h(deerAndPig());
  h.frames(1);
  Creature* deer = h.animal(AnimalType::deerStag, {5, 0, 5});
  HuntScene::kill(deer);
  HuntScene::kill(deer);  // the damage routine has no guard: a second report comes
  // A third report, this time straight to the animal's own record. That record lets only the first
  // one through, so the tally stays at 1.
  deer->getComponent<animalScript>()->IMDEAD();
  EXPECT_EQ(h.level()->totalTargetHunt, 1);
  EXPECT_EQ(h.panelText(0), "Deer  1/2");
  EXPECT_EQ(h.game->totalTargetsKill, 1);
}

TEST(LevelController, CompletionPaysTheLevelsRewardAdvancesProgressAndFreezesTime) {
  HuntSetup s;
  s.unlockedLevel = 2;
  s.hunt = {need(AnimalType::pig, 1)};
  HuntScene h(s);
  // Checked before any frame has run: the saved level is picked up while the scene is being built.
  ASSERT_EQ(h.game->levelNo, 2);
  h.frames(1);
  // The starting balance is not set by the scene, so the payment is checked as a difference.
  const int before = h.wallet->GetTotalCoins();
  Creature* pig = h.animal(AnimalType::pig, {3, 0, 3});
  HuntScene::kill(pig);
  EXPECT_TRUE(h.game->isMissionComplete);
  EXPECT_FALSE(h.completeDialog->activeSelf());
  // 2.9 s and then 0.2 s more straddle the delay of about 3 s between the last kill and the
  // dialog.
  h.seconds(2.9);
  EXPECT_FALSE(h.completeDialog->activeSelf());
  // Written just before the dialog opens, to show that it copies whatever text the clock label
  // holds at that moment.
  h.clockLabel->setText("01:02");
  h.seconds(0.2);
  EXPECT_TRUE(h.completeDialog->activeSelf());
  // This panel was created active and has been hidden again by the time the dialog is up.
  EXPECT_FALSE(h.completePanel->activeSelf());
  EXPECT_EQ(h.completeDialog->find("Reward")->getComponent<Text>()->text(), "300");
  EXPECT_EQ(h.wallet->GetTotalCoins(), before + 300);
  EXPECT_EQ(HuntScene::dialogKills(h.completeDialog), "1");
  EXPECT_EQ(HuntScene::dialogTime(h.completeDialog), "01:02");
  EXPECT_EQ(h.missions->SelectedLevel, 3);
  EXPECT_TRUE(h.level()->timeStopped());
  EXPECT_EQ(h.e.timeScale(), 0.0);
  // Frames go on at time scale 0, so these 250 frames would reveal a second payment or a restarted
  // clock.
  h.seconds(5);
  EXPECT_EQ(h.e.timeScale(), 0.0);
  EXPECT_EQ(h.wallet->GetTotalCoins(), before + 300);  // paid once
}

TEST(LevelController, TheFirstEndOfLevelReportWinsAndTheOtherDialogNeverOpens) {
  // The player's death reports the failure 4 s after the fatal hit; the last
  // kill reports the completion at once. Each case puts the two reports
  // within the same second, in one order or the other.
  struct Case {
    const char* name;
    double killAfterDeath;
    bool completes;
  };
  // With the failure due at 4 s, a kill at 3.5 s comes half a second before it and one at 4.5 s
  // half a second after it.
  const Case cases[] = {{"kill reported first", 3.5, true}, {"failure reported first", 4.5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuntSetup s;
    s.hunt = {need(AnimalType::pig, 1)};
    HuntScene h(s);
    h.frames(1);
    Creature* pig = h.animal(AnimalType::pig, {3, 0, 3});
    const int before = h.wallet->GetTotalCoins();
    h.health()->DamagePlayer(200);
    h.seconds(c.killAfterDeath);
    HuntScene::kill(pig);
    // Long enough for either dialog to open, and for the later report to do harm if it were not
    // ignored.
    h.seconds(8);
    EXPECT_EQ(h.completeDialog->activeSelf(), c.completes);
    EXPECT_EQ(h.failDialog->activeSelf(), !c.completes);
    EXPECT_EQ(h.game->isMissionComplete, c.completes);
    EXPECT_EQ(h.game->isGameOver, !c.completes);
    // Level 0 pays 100 on completion; a failed level pays nothing and does not move the selection
    // on.
    EXPECT_EQ(h.wallet->GetTotalCoins(), before + (c.completes ? 100 : 0));
    EXPECT_EQ(h.missions->SelectedLevel, c.completes ? 1 : 0);
  }
}

TEST(LevelController, ATimedLevelShowsItsClockAndFailsOnceWhenTimeIsUp) {
  HuntSetup s;
  s.hunt = {need(AnimalType::pig, 1)};
  s.timed = true;
  s.missionTime = 75.5f;
  HuntScene h(s);
  h.frames(1);  // first frame: the scaled step is 0
  // 26 frames take 0.52 s, so 75.5 becomes 74.98 and shows 01:14. After 25 frames the value would
  // sit right at 75, where float rounding decides the text. The next waits leave 60.48 and 59.98
  // in the same way.
  h.frames(26);
  EXPECT_EQ(h.clockLabel->text(), "01:14");
  h.seconds(14.5);
  EXPECT_EQ(h.clockLabel->text(), "01:00");
  h.seconds(0.5);
  EXPECT_EQ(h.clockLabel->text(), "00:59");  // seconds rounded down: never "00:60"
  // Capturing starts before the time runs out, so every "Game Over" line of this level is in the
  // log.
  engine::Log::Capture log;
  // 59.98 s were left, so the clock reaches zero just before the end of this wait.
  h.seconds(60);
  EXPECT_EQ(h.clockLabel->text(), "00:00");
  EXPECT_TRUE(h.game->isGameOver);
  EXPECT_FALSE(h.level()->isTimeRequired);
  h.seconds(1.6);
  EXPECT_TRUE(h.failDialog->activeSelf());
  EXPECT_EQ(HuntScene::dialogTime(h.failDialog), "00:00");
  EXPECT_EQ(h.e.timeScale(), 0.0);
  // Time is set running again to prove that an expired clock neither goes below zero nor reports
  // the failure twice.
  h.e.setTimeScale(1.0);
  h.seconds(2);
  EXPECT_EQ(h.clockLabel->text(), "00:00");
  size_t overs = 0;
  for (const auto& line : log.lines()) overs += line.text == "Game Over";
  EXPECT_EQ(overs, 1u);
}

// Either dialog stops the clock for good: with time running again behind it
// (a dialog button sets the time scale back to 1 before it leaves), the clock
// neither counts nor redraws.
TEST(LevelController, EitherDialogStopsTheClockEvenWithTimeRunningAgain) {
  for (bool completes : {true, false}) {
    SCOPED_TRACE(completes ? "completion" : "failure");
    HuntSetup s;
    s.hunt = {need(AnimalType::pig, 1)};
    s.timed = true;
    s.missionTime = 100.0f;
    HuntScene h(s);
    h.frames(1);
    if (completes) {
      HuntScene::kill(h.animal(AnimalType::pig, {3, 0, 3}));
    } else {
      h.health()->DamagePlayer(200);
    }
    // Completion opens its dialog about 3 s after the kill. Failure needs longer: 4 s from the
    // fatal hit to the report, then about 1.5 s until the dialog.
    h.seconds(completes ? 3.1 : 5.6);
    ASSERT_TRUE((completes ? h.completeDialog : h.failDialog)->activeSelf());
    ASSERT_EQ(h.e.timeScale(), 0.0);
    h.e.setTimeScale(1.0);
    const float left = h.level()->TotalMissionTime;
    // Any redraw would overwrite this marker, even one that showed an unchanged time.
    h.clockLabel->setText("kept");
    h.seconds(5);
    EXPECT_EQ(h.level()->TotalMissionTime, left);
    EXPECT_EQ(h.clockLabel->text(), "kept");
  }
}

TEST(LevelController, AnUntimedLevelLeavesItsClockLabelAlone) {
  HuntScene h(deerAndPig());
  h.seconds(3);
  EXPECT_EQ(h.clockLabel->text(), "scene");
}

TEST(LevelController, TheSelectedLevelIsClampedAndTheEquippedCharacterIsPlacedAtTheStart) {
  struct Case {
    int unlocked;
    std::string equipped;
    int levelNo;
    const char* character;
  };
  const Case cases[] = {
      {7, "Tiger", 2, "Tiger"},  // beyond the level objects: the last one
      {1, "", 1, "Lion"},        // nothing equipped: the first character
      {0, "Zebra", 0, "Lion"},   // no character of that name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    HuntSetup s;
    s.unlockedLevel = c.unlocked;
    s.equipped = c.equipped;
    HuntScene h(s);
    EXPECT_EQ(h.game->levelNo, c.levelNo);
    for (size_t i = 0; i < h.levelObjects.size(); ++i) {
      // Exactly one level object may be active, the selected one.
      EXPECT_EQ(h.levelObjects[i]->activeSelf(), static_cast<int>(i) == c.levelNo);
    }
    ASSERT_NE(h.player(), nullptr);
    EXPECT_EQ(h.player()->name(), c.character);
    EXPECT_TRUE(h.player()->activeSelf());
    // Read from the active level, whose start differs from the others in place and heading, so
    // this also proves that the right level's start was used.
    Transform& start = h.level()->PlayerPos->transform();
    EXPECT_LT(distance(h.player()->transform().position(), start.position()), 1e-4f);
    EXPECT_LT(angleBetween(h.player()->transform().rotation(), start.rotation()), 0.01f);
    EXPECT_EQ(h.minimap->target(), h.player());
  }
}

TEST(LevelController, MinutesAndSecondsAndLeadingZeros) {
  HuntScene h;
  // Minutes carry no leading zero and seconds are cut, not rounded: 125.7 is 2 minutes and 5.7
  // seconds, shown as 05.
  EXPECT_EQ(h.game->toMinuteSeconds(125.7f), "2 : 05");
  EXPECT_EQ(h.game->toMinuteSeconds(59.9f), "0 : 59");
  EXPECT_EQ(h.game->toMinuteSeconds(600.0f), "10 : 00");
  EXPECT_EQ(LevelManager::leadingToZero(5), "05");
  EXPECT_EQ(LevelManager::leadingToZero(12), "12");
  // Only numbers below 10 get a zero in front; longer ones pass through uncut.
  EXPECT_EQ(LevelManager::leadingToZero(100), "100");
}

TEST(LevelController, TheDialogButtonsLoadTheirScenesWithTimeRunning) {
  struct Case {
    void (GameManager::*button)();
    const char* scene;
  };
  const Case cases[] = {{&GameManager::NextButtonClicked, "GamePlay-Light"},
                        {&GameManager::HomeButtonClicked, "MainMenuUI"},
                        {&GameManager::restartButtonClicked, "GamePlay-Light"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    HuntScene h;
    bool built = false;
    // The target scene must be registered under the name the button loads; its builder only notes
    // that it ran.
    h.e.registerScene(c.scene, [&](Engine&) { built = true; });
    // Starts frozen, as an open dialog leaves it, so the expected 1.0 can only come from the
    // button.
    h.e.setTimeScale(0.0);
    (h.game->*c.button)();
    EXPECT_EQ(h.e.timeScale(), 1.0);
    EXPECT_TRUE(h.game->LoadingPanle.empty() || h.game->LoadingPanle->activeSelf());
    h.frames(10);
    EXPECT_TRUE(built);
    EXPECT_EQ(h.e.activeScene(), c.scene);
    // The controller went away with the old scene, so `h.game` must not be used from here on.
    EXPECT_EQ(GameManager::Instance(), nullptr);
  }
}

TEST(LevelController, OneEndOfLevelAdIsRequestedPerLevel) {
  HuntSetup s;
  s.hunt = {need(AnimalType::pig, 1)};
  s.extra = [](Engine& e) {
    e.createObject("Ads")->addComponent<UltimatePluginManager>();
    e.createObject("Adapter")->addComponent<AdsMediationScript>();
  };
  HuntScene h(s);
  h.frames(1);
  Creature* pig = h.animal(AnimalType::pig, {3, 0, 3});
  HuntScene::kill(pig);
  h.seconds(3.1);
  // Called directly because the level is already complete and would not fail by itself.
  h.game->MissionFailed();  // a dialog opened a second time asks for no second ad
  std::vector<std::string> requests;
  for (const Event& ev : h.e.events().ofKind("ad.request")) requests.push_back(ev.subject);
  // Comparing the whole list checks both the number of requests and that the one made was for
  // completion, not failure.
  EXPECT_EQ(requests, std::vector<std::string>{"ShowMissionCompleteAd"});
  EXPECT_TRUE(h.game->pauseAd);
  EXPECT_TRUE(h.game->stopAdWithDelay);
}
