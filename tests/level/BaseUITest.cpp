/*
 * Drives the result, pause and settings panels through a running engine and checks what the player
 * would see, hear and be paid. A result panel is built by reveal(), which starts its timed
 * sequence on the UI controller; the tests then step frames and read texts, active flags, the
 * wallet and the engine's event log. Video rewards take two steps: a click asks the adapter to
 * show the video, and OnVideoComplete reports it watched. The helpers that read `panel` need a
 * reveal() first, and a finished reveal leaves time frozen, so tests that reveal repeatedly reset
 * the time scale.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "InGameTestSupport.h"
#include "level/BaseUI.h"
#include "level/GameManager.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/kits/TweenSystem.h"
#include "platform/ui/Slider.h"

namespace inlevel {
namespace {

class BaseUITest : public InLevelTest {
 protected:
  // Panels are instantiated by path, so they are registered before a test asks for one.
  BaseUITest() { registerPanels(2); }

  // Builds the panel at `path` under the canvas and starts its reveal with `status`,
  // owned by the UI controller as the level end does.
  BaseUI* reveal(const char* path, const std::string& status) {
    // The scene is built on demand and then kept for later panels. A test that needs a fresh one
    // sets `coordinator` to null.
    if (!coordinator) buildScene();
    Object* root = e.instantiate(path, canvas);
    panel = root->getComponent<BaseUI>();
    // Taken before the sequence starts, so timeline checks can subtract it and compare plain
    // offsets such as 0.5 or 2.0.
    revealStart = e.time();
    ui->startSequence(panel->GameStatusUI(status));
    return panel;
  }
  Object* element(const char* path) { return panel->object().find(path); }
  std::string rewardText() { return panel->TotalRewardText->text(); }
  // Runs `seconds` of real time, keeping each change of the reward text.
  std::vector<std::string> watchReward(double seconds) {
    // Only neighbouring repeats are merged: the texts "5", "5", "10", "5" are kept as "5", "10",
    // "5". The first entry is the text after the first frame, which may still be empty.
    std::vector<std::string> shown;
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      frames(1);
      if (shown.empty() || shown.back() != rewardText()) shown.push_back(rewardText());
    }
    return shown;
  }
  int coins() { return wallet->GetTotalCoins(); }

  // The panel built by the latest reveal(). It is not cleared when that panel is destroyed, so it
  // must not be used again until the next reveal().
  BaseUI* panel = nullptr;
  double revealStart = 0.0;
};

TEST_F(BaseUITest, TheRevealFollowsItsTimelineAndFreezesTheGameAtItsEnd) {
  for (int buttons : {0, 1, 3}) {
    const std::string path = "Result" + std::to_string(buttons);
    registerPanel(path, buttons);
    // The previous pass ended frozen, and the loop below would stop at once at a time scale of 0.
    // The log is cleared after this reset so that the only time-scale event counted is the freeze
    // at the end.
    e.setTimeScale(1.0);
    e.events().clear();
    reveal(path.c_str(), "Complete");
    // Everything starts hidden; the first time each element is seen shown:
    std::map<std::string, double> shownAt;
    std::vector<std::string> names = {"MainPanel", "MainPanel/Title", "MainPanel/KillRow",
                                      "MainPanel/RewardRow"};
    for (int i = 0; i < buttons; ++i) names.push_back("MainPanel/Button" + std::to_string(i));
    for (const std::string& n : names) EXPECT_FALSE(element(n.c_str())->activeSelf()) << n;
    // The freeze marks the end of the reveal; the 10 s limit keeps one that never freezes from
    // looping for ever.
    while (e.timeScale() > 0.0 && e.time() - revealStart < 10.0) {
      frames(1);
      for (const std::string& n : names) {
        // Only the first sighting is stored, so an element that is hidden and shown again keeps
        // its first time.
        if (!shownAt.count(n) && element(n.c_str())->activeSelf())
          shownAt[n] = e.time() - revealStart;
      }
    }
    std::map<std::string, double> expected = {{"MainPanel", 0.5},
                                              {"MainPanel/Title", 1.0},
                                              {"MainPanel/KillRow", 2.0},
                                              {"MainPanel/RewardRow", 2.5}};
    // Buttons follow one second apart and the freeze comes one second after the last: three
    // buttons appear at 3.5, 4.5 and 5.5 and time stops at 6.5. With no buttons it stops at 3.5.
    for (int i = 0; i < buttons; ++i) expected["MainPanel/Button" + std::to_string(i)] = 3.5 + i;
    for (const auto& [name, at] : expected) {
      ASSERT_TRUE(shownAt.count(name)) << name;
      EXPECT_NEAR(shownAt[name], at, 1e-9) << name << " with " << buttons << " buttons";
    }
    const std::vector<Event> freezes = e.events().ofKind("timescale");
    ASSERT_EQ(freezes.size(), 1u);
    EXPECT_EQ(freezes[0].value, 0.0);
    EXPECT_NEAR(freezes[0].time - revealStart, 3.5 + buttons, 1e-9) << buttons;
    EXPECT_EQ(interstitials(), (std::vector<std::string>{"ShowMissionCompleteAd"}));
    // Every tween has landed: the panel at its anchor, each element at scale 1.
    EXPECT_EQ(element("MainPanel")->getComponent<RectLayout>()->anchoredPosition(), (Vec2{0, 0}));
    for (const std::string& n : names) {
      EXPECT_EQ(element(n.c_str())->transform().localScale(), (Vec3{1, 1, 1})) << n;
    }
    EXPECT_EQ(TweenSystem::of(e).runningCount(), 0u);
    size_t hits = 0;
    // Each comparison adds 0 or 1. The expected total is five hits plus one for each button, so
    // eight with three buttons.
    for (const Event& ev : e.events().ofKind("sound.oneshot")) hits += ev.subject == "hit";
    EXPECT_EQ(hits, 5u + static_cast<size_t>(buttons));
    EXPECT_EQ(panel->TotalKillText->text(), "0") << "no level controller: no kills";
  }
}

TEST_F(BaseUITest, TheKillRowCountsTheLevelControllersKillsTakenWhenTheRevealStarts) {
  // The controller has to exist with its count set before reveal(), because the total is read when
  // the sequence starts and not when the kill row appears.
  auto* level = e.createObject("Level")->addComponent<GameManager>();
  level->totalTargetsKill = 7;
  reveal("PrefabUI/MissionCompleted", "Complete");
  level->totalTargetsKill = 9;  // later kills are not counted
  EXPECT_EQ(panel->totalKill, 7.0f);
  // Stops one frame short of 2.5 s, so that the single frame after it is the one that fills in the
  // text.
  frames(static_cast<int>(2.5 / kFrame) - 1);
  EXPECT_EQ(panel->TotalKillText->text(), "") << "the count-up follows the kill row's beat";
  frames(1);
  EXPECT_EQ(panel->TotalKillText->text(), "7");
  size_t ticks = 0;
  // Ticks are filtered by the path of the object that played them, which leaves out any tick on
  // another sound channel.
  for (const Event& ev : e.events().ofKind("sound.oneshot")) {
    ticks += ev.subject == "tick" &&
             ev.detail == SoundController::Instance()->typeSoundSource->object().path();
  }
  EXPECT_EQ(ticks, 1u) << "one step: the step is the total";
  seconds(1.1);
  EXPECT_TRUE(element("MainPanel/RewardRow")->activeSelf());
}

// One finished level: the selected level, the status text given to the panel, the coins it must
// pay and the advert it must show.
struct CreditCase {
  int level;
  const char* status;
  int credit;
  const char* ad;
};

TEST_F(BaseUITest, TheWalletIsCreditedOnceAtTheStartAndTheCountUpEndsOnTheTruncatedCredit) {
  const CreditCase cases[] = {
      {0, "Failed", 50, "ShowMissionFailedAd"},  // 20 % of 250
      {1, "Failed", 66, "ShowMissionFailedAd"},  // 20 % of 333 is 66.6
      {0, "Complete", 250, "ShowMissionCompleteAd"},
      {1, "failed", 333, "ShowMissionCompleteAd"},  // anything but "Failed" completes
  };
  for (const CreditCase& c : cases) {
    missions->SelectedLevel = c.level;
    // Destroying the coordinator and clearing the pointer makes reveal() build a new scene, this
    // time with the level selected above.
    if (coordinator) e.destroy(&coordinator->object());
    coordinator = nullptr;
    frames(1);
    e.setTimeScale(1.0);
    e.events().clear();
    const int before = coins();
    reveal("PrefabUI/MissionFailed", c.status);
    // Checked before watchReward runs a frame, so the coins must be in the wallet when the
    // sequence starts. The count-up that follows is display only.
    EXPECT_EQ(coins() - before, c.credit) << c.status << " " << c.level;
    const std::vector<std::string> shown = watchReward(6.0);
    EXPECT_EQ(coins() - before, c.credit) << "nothing else pays";
    ASSERT_GE(shown.size(), 3u);
    // The text must end on what was paid: for 20 % of 333 that is 66, although the unrounded value
    // is 66.6.
    EXPECT_EQ(shown.back(), std::to_string(c.credit));
    // About fifty steps of 2 %.
    EXPECT_GT(shown.size(), 40u);
    EXPECT_EQ(interstitials(), (std::vector<std::string>{c.ad}));
  }
}

TEST_F(BaseUITest, TheCountUpShowsTheRoundedValueThenTheTruncatedOne) {
  missions->SelectedLevel = 1;  // 333: a failure pays 66.6, truncated to 66
  reveal("PrefabUI/MissionFailed", "Failed");
  const std::vector<std::string> shown = watchReward(6.0);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.back(), "66");
  // The count-up reaches 66.6 and shows it rounded as 67; the last change then replaces it with
  // the 66 coins that were credited.
  EXPECT_EQ(shown[shown.size() - 2], "67");
}

// A panel, the status it is revealed with and the first credit, which the video must pay a second
// time.
struct DoubleCase {
  const char* path;
  const char* status;
  int credit;
};

TEST_F(BaseUITest, ADoubleRewardPaysTheCreditAgainAndCountsOnToTwiceIt) {
  const DoubleCase cases[] = {
      {"PrefabUI/MissionCompleted", "Complete", 250},
      {"PrefabUI/MissionFailed", "Failed", 50},
  };
  for (const DoubleCase& c : cases) {
    // Undoes the freeze that a finished reveal leaves behind.
    e.setTimeScale(1.0);
    const int before = coins();
    reveal(c.path, c.status);
    watchReward(6.0);
    ASSERT_EQ(rewardText(), std::to_string(c.credit));
    // With no video loaded the same click opens a pop-up instead, as the next test shows.
    adapter->videoLoaded = true;
    panel->WatchVideoButtonClicked("WatchVideoForDoubleReward");
    ASSERT_EQ(adapter->shown.back(), "WatchVideoForDoubleReward");
    EXPECT_TRUE(popUps().empty());
    EXPECT_EQ(coins() - before, c.credit) << "nothing is paid before the video is watched";
    ads->OnVideoComplete("WatchVideoForDoubleReward");  // the service reports it watched
    // The payment comes with the report itself, before another frame runs; the text catches up
    // later.
    EXPECT_EQ(coins() - before, 2 * c.credit) << c.status;
    EXPECT_FALSE(panel->rewardVideoButton->interactable());
    EXPECT_TRUE(log.contains("On Reward Succes is Called"));
    const std::vector<std::string> shown = watchReward(3.0);
    // Going from 250 to 500 in steps of 5 takes fifty changes. A step of 2 % of the doubled reward
    // would be 10 and give only twenty-five, which this bound rejects.
    EXPECT_GT(shown.size(), 40u) << "the step stays 2 % of the first reward";
    EXPECT_EQ(rewardText(), std::to_string(2 * c.credit));
    // The same video reported again pays nothing more.
    ads->OnVideoComplete("WatchVideoForDoubleReward");
    EXPECT_EQ(coins() - before, 2 * c.credit);
    adapter->videoLoaded = false;
    // Removes the old panel before the next reveal, which reuses the scene because the coordinator
    // is still there.
    e.destroy(&panel->object());
    frames(1);
  }
}

TEST_F(BaseUITest, WithoutAVideoAPopUpSaysSoAndNothingElseChanges) {
  reveal("PrefabUI/MissionCompleted", "Complete");
  watchReward(6.0);
  const int before = coins();
  panel->WatchVideoButtonClicked("WatchVideoForDoubleReward");
  ASSERT_EQ(popUps(), (std::vector<std::string>{"VIDEO NOT AVAILABLE"}));
  const Event opened = e.events().ofKind("popup.open").back();
  EXPECT_EQ(opened.detail,
            "VIDEO ADS ARE NOT AVAILABLE PLEASE CHECK YOUR INTERNET CONNECTION OR TRY LATER");
  auto* popUp = panel->object().getComponentInChildren<GenericPopUp>();
  ASSERT_NE(popUp, nullptr) << "the popup opens inside the panel";
  EXPECT_EQ(popUp->ButtonText->text(), "CLOSE");
  EXPECT_EQ(popUp->ButtonAction, "OK");
  EXPECT_TRUE(popUp->ExitButton->activeSelf());
  EXPECT_TRUE(panel->rewardVideoButton->interactable());
  // A listener left behind by the refused click could let a later video pay this panel.
  EXPECT_FALSE(ads->rewardedVideoListener) << "no panel is left waiting";
  // A video another screen asked for is not this panel's reward.
  adapter->videoLoaded = true;
  panel->WatchVideoButtonClicked("WatchVideoForDoubleReward");
  // This time the panel is waiting for a video, but the report carries another name, so neither
  // the wallet nor the text may move.
  ads->OnVideoComplete("Grenade");
  EXPECT_EQ(coins(), before);
  EXPECT_EQ(rewardText(), "250");
}

TEST_F(BaseUITest, UnlockingByVideoRetitlesThePanelAndPaysNothing) {
  reveal("PrefabUI/MissionFailed", "Failed");
  watchReward(6.0);
  const int before = coins();
  adapter->videoLoaded = true;
  panel->WatchVideoButtonClicked("UnlockLevelWithVideo");
  ads->OnVideoComplete("UnlockLevelWithVideo");
  EXPECT_EQ(element("MainPanel/Title")->getComponent<Text>()->text(), "MISSION COMPLETED");
  EXPECT_EQ(missions->CurrentMenu, "LevelSelection");
  EXPECT_FALSE(element("MainPanel/Offer")->activeSelf());
  EXPECT_TRUE(element("MainPanel/Unlocked")->activeSelf());
  EXPECT_FALSE(panel->rewardVideoButton->interactable());
  EXPECT_EQ(coins(), before);
  // The unlock changes the panel and the current menu, while this stored number and the selected
  // level stay at 0.
  EXPECT_EQ(e.prefs().getInt("Savanna"), 0);
  EXPECT_EQ(missions->SelectedLevel, 0);
}

// One way out of a panel: the operation wired to the button, whether a loading bar is assigned,
// and the scene and menu expected afterwards.
struct LeaveCase {
  const char* operation;
  bool loadingBar;
  const char* scene;  // "" when the panel only closes
  const char* menu;
};

TEST_F(BaseUITest, LeavingButtonsUnfreezeAndLoadTheirScene) {
  const LeaveCase cases[] = {
      {"Home", true, "MainMenuUI", "MainMenu"},
      {"Home", false, "MainMenuUI", "MainMenu"},
      {"LoadNextLevel", true, "MainMenuUI", "LevelSelection"},
      {"Replay", false, "Savanna-2", "LevelSelection"},
      {"Resume", false, "", "LevelSelection"},
  };
  for (const LeaveCase& c : cases) {
    Engine& eng = e;
    canvas = eng.createObject("Canvas");  // a scene load takes the last one
    // Starting from "LevelSelection" lets the change to "MainMenu" show for Home and catches a
    // Replay or Resume that alters the menu.
    missions->CurrentMenu = "LevelSelection";
    // Levels count from 0, so the Replay case with level 1 must load "Savanna-2".
    missions->SelectedLevel = 1;
    Object* root = eng.instantiate("PrefabUI/PausePanel", canvas);
    auto* pause = root->getComponent<BaseUI>();
    // Created inactive, so finding it active after the click proves that the button's operation
    // turned it on.
    Object* loading = eng.createObject("Loading", root, false);
    Image* bar = eng.createObject("Bar", loading)->addComponent<Image>();
    bar->setFillAmount(0.0f);
    pause->LoadingPanle = loading;
    // The bar decides how the scene loads: with one assigned the load takes time and fills it,
    // without one the scene is requested at once.
    if (c.loadingBar) pause->LoadingBar = bar;
    auto* button = eng.createObject("Leave", root)->addComponent<Button>();
    ASSERT_TRUE(pause->connectButton(*button, c.operation));
    EXPECT_EQ(button->handlerNames(),
              (std::vector<std::string>{std::string("BaseUI.") + c.operation + "()"}));
    // Frozen as in a paused game. The click itself must restore the scale, since it is checked
    // before any frame runs.
    eng.setTimeScale(0.0);
    const std::string sceneBefore = eng.activeScene();
    // The log is not cleared between cases, so loads are counted from this baseline.
    const size_t loadsBefore = eng.events().count("scene.load");
    button->click();
    EXPECT_EQ(eng.timeScale(), 1.0) << c.operation;
    EXPECT_EQ(missions->CurrentMenu, c.menu) << c.operation;
    if (std::string(c.scene).empty()) {
      frames(1);
      EXPECT_EQ(eng.activeScene(), sceneBefore);
      EXPECT_EQ(canvas->childCount(), 0u) << "the panel is gone";
      continue;
    }
    EXPECT_TRUE(loading->activeSelf());
    if (c.loadingBar) {
      // Long enough for the bar to start filling, yet too short for the scene load to be logged.
      eng.runFor(0.12);
      EXPECT_GT(bar->fillAmount(), 0.0f) << c.operation;
      EXPECT_EQ(eng.events().count("scene.load"), loadsBefore) << "an asynchronous load";
    } else {
      frames(1);
      EXPECT_EQ(eng.events().count("scene.load"), loadsBefore + 1) << c.operation << ": at once";
    }
    eng.runFor(1.0);
    // After a further second there is still exactly one load, so neither way of leaving requests
    // the scene twice.
    EXPECT_EQ(eng.events().count("scene.load"), loadsBefore + 1) << c.operation;
    EXPECT_EQ(eng.activeScene(), c.scene) << c.operation;
  }
}

TEST_F(BaseUITest, ReplayAfterACompletionStartsTheNextLevel) {
  // The selected level is left at its starting value of 0. Replay loads "Savanna-2" for level 1,
  // so reaching that scene here means completion had already moved the selection on.
  buildScene();
  auto* replay = e.createObject("ReplayButton")->addComponent<Button>();
  coordinator->MissionComplete();
  // Gives the level end time to open its result panel, which is then read from the UI controller.
  seconds(6.0);
  ASSERT_TRUE(ui->currentPanel);
  auto* result = ui->currentPanel->getComponent<BaseUI>();
  result->connectButton(*replay, "Replay");
  replay->click();
  e.runFor(1.0);
  EXPECT_EQ(e.activeScene(), "Savanna-2");
}

TEST_F(BaseUITest, TheSensitivitySliderLoadsTheStoredValueAndStoresItsChanges) {
  auto* camera = e.createObject("Main Camera")->addComponent<ThirdPersonOrbitCamBasic>();
  buildScene();
  frames(1);
  // Builds a settings panel whose slider starts at 0.9, a value that is never stored, so any other
  // reading must come from loading. Setting it without notification keeps the 0.9 from being
  // saved, and the frame lets the panel start.
  auto make = [&] {
    Object* root = e.createObject("Settings", canvas);
    auto* slider = e.createObject("Slider", root)->addComponent<Slider>();
    slider->setValueWithoutNotify(0.9f);
    root->addComponentWith<BaseUI>([&](BaseUI& b) { b.SensitivityBar = slider; });
    frames(1);
    return slider;
  };
  Slider* fresh = make();
  EXPECT_EQ(fresh->value(), 0.0f) << "nothing stored: 0.0";
  EXPECT_FALSE(e.prefs().hasKey("Sensitivity")) << "loading writes nothing";
  EXPECT_EQ(fresh->handlerNames(), (std::vector<std::string>{"BaseUI.CHANGESensitivity()"}));
  fresh->setValue(0.5f);
  EXPECT_FLOAT_EQ(e.prefs().getFloat("Sensitivity"), 0.5f);
  // At a slider value of 0.5 the speed is 0.3 * 1.5 = 0.45.
  EXPECT_FLOAT_EQ(camera->CameraAngleSpeed, 0.3f * 1.5f) << "applied at once";
  // A second panel must read 0.5 back from the preferences instead of keeping its 0.9.
  Slider* next = make();
  EXPECT_FLOAT_EQ(next->value(), 0.5f);
}

TEST_F(BaseUITest, SoundChannelsByNumberAndWiringErrors) {
  buildScene();
  Object* root = e.instantiate("PrefabUI/PausePanel", canvas);
  auto* pause = root->getComponent<BaseUI>();
  SoundController* sound = SoundController::Instance();
  // Numbers 1 to 3 choose a sound source. A null channel marks a number outside that range, for
  // which nothing may play.
  const struct {
    int num;
    AudioSource* channel;
  } cases[] = {{1, sound->typeSoundSource.get()},
               {2, sound->typeSoundSource2.get()},
               {3, sound->typeSoundSource3.get()},
               {0, nullptr},
               {4, nullptr}};
  for (const auto& c : cases) {
    e.events().clear();
    pause->PlaytypeSound(c.num);
    const std::vector<Event> ticks = e.events().ofKind("sound.oneshot");
    if (!c.channel) {
      EXPECT_TRUE(ticks.empty()) << c.num;
      continue;
    }
    ASSERT_EQ(ticks.size(), 1u) << c.num;
    EXPECT_EQ(ticks[0].detail, c.channel->object().path());
    frames(1);
  }
  auto* button = e.createObject("B")->addComponent<Button>();
  EXPECT_TRUE(pause->connectButton(*button, "WatchVideoButtonClicked", "UnlockLevelWithVideo"));
  // An unknown argument and an unknown operation are both refused, and the handler list below
  // shows that neither left a handler on the button.
  EXPECT_FALSE(pause->connectButton(*button, "WatchVideoButtonClicked", "Double"));
  EXPECT_FALSE(pause->connectButton(*button, "Quit"));
  EXPECT_EQ(button->handlerNames(),
            (std::vector<std::string>{"BaseUI.WatchVideoButtonClicked(\"UnlockLevelWithVideo\")"}));
}

}  // namespace
}  // namespace inlevel
