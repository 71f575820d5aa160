/*
 * Checks the level grid, the mission panel and the mode chooser. Grid and panel both work on
 * MissionManager's selected mission and SelectedLevel, and both are bounded by a preference stored
 * under the mission's name. Tests write that preference first, select a mission, and then compare
 * button states, texts and popups. The mode chooser needs none of this and is tested by the scenes
 * it loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "menus/MissionManagerUI.h"
#include "menus/MissionSelection.h"
#include "menus/MissionSelectionUI.h"
#include "platform/ui/Slider.h"

namespace savanna {
namespace {

using test::kFrame;

class MissionSelectionTest : public test::MenuTest {
 protected:
  // Managers with `unlocked` levels per mission, the menu and its first frame.
  void start(int basicUnlocked, int advancedUnlocked = 0) {
    makeManagers();
    // The stored number is the index of the highest open level, not a count: 3 opens levels 0 to
    // 3, which is four buttons.
    prefs().setInt("Basic Mission", basicUnlocked);
    prefs().setInt("Advanced Mission", advancedUnlocked);
    makeMenu();
    engine().step(kFrame);
  }

  // The mission panel on its own object, after its first frame.
  MissionManagerUI* makePanel() {
    // The panel fills its texts on its first frame, which is run below. A test must therefore
    // select its mission and store its flags before calling this.
    engine::Object* o = engine().createObject("Panel");
    auto text = [&](const char* name) {
      return engine().createObject(name, o)->addComponent<engine::Text>();
    };
    // The labels are fixture members so that tests can read them directly; a second panel would
    // replace them.
    name = text("Name");
    msg = text("Msg");
    counter = text("Counter");
    cash = text("Cash");
    xp = text("XP");
    auto* panel = o->addComponentWith<MissionManagerUI>([&](MissionManagerUI& p) {
      p.MissionNameText = name;
      p.MSG = msg;
      p.LevelNoText = counter;
      p.CashText = cash;
      p.XPText = xp;
      p.Typesound = engine::AudioClip::make("type", 0.05);
    });
    engine().step(kFrame);
    return panel;
  }

  // Which grid buttons can be pressed, as "1110...".
  std::string openButtons() const {
    std::string out;
    for (size_t i = 0; i < selection->SelectionButtons.size(); ++i) {
      const bool open = selection->SelectionButtons[i]->interactable();
      // Beyond building the string, this checks that each button's parts agree: an open level
      // shows its number and hides both locks, a closed one does the reverse.
      EXPECT_EQ(selection->lockIMG[i]->activeSelf(), !open) << i;
      EXPECT_EQ(selection->levelText[i]->activeSelf(), open) << i;
      EXPECT_EQ(selection->levelLock[i]->activeSelf(), !open) << i;
      out += open ? '1' : '0';
    }
    return out;
  }
  size_t rateUsPopUps() {
    size_t n = 0;
    for (const engine::Event& e : popUps()) n += e.subject == "RATE US" ? 1 : 0;
    return n;
  }

  engine::Text* name = nullptr;
  engine::Text* msg = nullptr;
  engine::Text* counter = nullptr;
  engine::Text* cash = nullptr;
  engine::Text* xp = nullptr;
};

TEST_F(MissionSelectionTest, GridLocksAboveTheSelectedMissionsUnlockedLevel) {
  start(3, 0);
  selection->SelectedMission("Basic Mission");
  EXPECT_EQ(missions()->SelectedLevel, 3);
  EXPECT_EQ(openButtons(), "111100000000");
  // Selecting a mission jumps to its highest open level, here index 3, whose reward is 100 * (3 +
  // 1) = 400.
  EXPECT_EQ(selection->CashText->text(), "400");
  EXPECT_EQ(selection->ObjectiveString, "Objective 4");

  // Shows Advanced without selecting it: the level count becomes 5, but the locks still follow
  // Basic, the selected mission.
  selection->UpdateCurrentMissionUI("Advanced Mission");
  EXPECT_EQ(openButtons(), "111100000000") << "the selected mission decides, not the shown one";
  EXPECT_EQ(selection->TotalLevels, 5);

  selection->SelectedMission("Advanced Mission");
  EXPECT_EQ(missions()->SelectedLevel, 0);
  EXPECT_EQ(openButtons(), "100000000000");

  const size_t before = clicks();
  selection->LevelSelectionPressed(0);
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_EQ(selection->CashText->text(), "100");

  selection->SelectedMission("Basic Mission");
  menu->OpenMenu("LevelSelection");
  selection->connectLevelButtons();
  // The list must hold exactly this one entry, so a button bound twice would fail here.
  EXPECT_EQ(selection->SelectionButtons[2]->handlerNames(),
            (std::vector<std::string>{"MissionSelectionUI.LevelSelectionPressed(2)"}));
  EXPECT_TRUE(selection->SelectionButtons[2]->click());
  EXPECT_EQ(missions()->SelectedLevel, 2);
  // Only indexes 0 to 3 are open, so the click on index 4 is refused and SelectedLevel keeps the 2
  // from the click before.
  EXPECT_FALSE(selection->SelectionButtons[4]->click()) << "a locked level cannot be pressed";
  EXPECT_EQ(missions()->SelectedLevel, 2);
}

TEST_F(MissionSelectionTest, GridRateUsPopUpIsSpacedWithLater) {
  start(0);
  selection->RateUsPop();
  GenericPopUp* p = lastPopUp();
  ASSERT_NE(p, nullptr);
  // The grid's wording, with its double spaces and "LATER", differs from the mission panel's,
  // which ends in "THANKS..." and offers "EXIT".
  EXPECT_EQ(p->MsgText->text(), "IF  YOU  LIKE  OUR  GAME  PLEASE  RATE  US  FIVE  STARS  THANKS.");
  EXPECT_EQ(p->ExitButtonText->text(), "LATER");
  EXPECT_EQ(p->ButtonAction, "RATEUS");
}

TEST_F(MissionSelectionTest, SteppingStaysWithinTheUnlockedLevels) {
  start(2);
  missions()->SetSelectedMission("Basic Mission");
  MissionManagerUI* panel = makePanel();
  // Levels are shown counting from one: index 2 of 12 reads "3/12", with XP 10 * 3 and cash 100 *
  // 3.
  EXPECT_EQ(counter->text(), "3/12");
  EXPECT_EQ(name->text(), "Basic Mission");
  EXPECT_EQ(xp->text(), "30");
  EXPECT_EQ(cash->text(), "300");

  size_t before = clicks();
  panel->SelectNextLevel();
  EXPECT_EQ(missions()->SelectedLevel, 2) << "the bound is the highest unlocked level";
  EXPECT_EQ(clicks(), before);
  panel->SelectPreLevel();
  panel->SelectPreLevel();
  EXPECT_EQ(counter->text(), "1/12");
  before = clicks();
  // Already at index 0, so the step is refused, and a refused step plays no click.
  panel->SelectPreLevel();
  EXPECT_EQ(missions()->SelectedLevel, 0);
  EXPECT_EQ(clicks(), before);
  panel->SelectNextLevel();
  EXPECT_EQ(counter->text(), "2/12");

  // With a single level both bounds are index 0, so neither direction moves or clicks.
  panel->SelectedMission("Bonus Mission");
  EXPECT_EQ(counter->text(), "1/1");
  before = clicks();
  panel->SelectNextLevel();
  panel->SelectPreLevel();
  EXPECT_EQ(clicks(), before);
  EXPECT_EQ(counter->text(), "1/1");
}

TEST_F(MissionSelectionTest, SurvivalObjectiveBeginsWithItsClock) {
  struct Case {
    int level;
    const char* objective;
  };
  // The figures 600, 59, 65 and 90 are split into minutes and seconds, for example 65 = 1 * 60 +
  // 5. Seconds are padded to two digits, hence "1:05", and minutes are not.
  const Case cases[] = {{0, "SURVIVE 10:00 MIN Objective 1"},
                        {1, "SURVIVE 0:59 MIN Objective 2"},
                        {2, "SURVIVE 1:05 MIN Objective 3"},
                        {3, "SURVIVE 1:30 MIN Objective 4"}};
  start(0);
  prefs().setInt("Survival Mission", 3);
  missions()->SetSelectedMission("Survival Mission");
  MissionManagerUI* panel = makePanel();
  for (const Case& c : cases) {
    // Set directly, past the panel's stepping methods, so the panel has to be told to redraw.
    missions()->SelectedLevel = c.level;
    panel->UpdateCurrentMissionUI("Survival Mission");
    EXPECT_EQ(panel->ObjectiveString, c.objective);
  }
}

TEST_F(MissionSelectionTest, ObjectiveIsTypedOnGameTimeAndRestartsOnASwitch) {
  start(1);
  missions()->SetSelectedMission("Basic Mission");
  MissionManagerUI* panel = makePanel();
  // Set after the panel's first frame, so the objective is shown again below to type it from the
  // start at the new pace.
  panel->letterPause = 0.1f;
  panel->UpdateCurrentMissionUI("Basic Mission");  // "Objective 2"
  EXPECT_EQ(msg->text(), "");
  engine().runFor(0.15);
  EXPECT_EQ(msg->text(), "O");
  // 0.35 s in total gives letters at 0.1, 0.2 and 0.3 s. Checking midway between two letters keeps
  // a frame's rounding from changing the result.
  engine().runFor(0.2);
  EXPECT_EQ(msg->text(), "Obj");

  engine().setTimeScale(0.0);
  engine().runFor(0.5);
  EXPECT_EQ(msg->text(), "Obj") << "typing waits in game time";
  engine().setTimeScale(1.0);

  panel->SelectedMission("Advanced Mission");  // "Objective 1"
  EXPECT_EQ(msg->text(), "");
  engine().runFor(0.15);
  EXPECT_EQ(msg->text(), "O");
  // Eleven characters at 0.1 s each need about 1.1 s, so 2 s is ample for the whole text.
  engine().runFor(2.0);
  EXPECT_EQ(msg->text(), "Objective 1");
  // A lower bound, because the log also holds menu clicks and the letters typed before the switch.
  EXPECT_GE(engine().events().count("sound.oneshot"), 11u);
}

TEST_F(MissionSelectionTest, RateUsOncePerInstallationAndLevelTwoOnlyUnderTheNoAdsFlag) {
  start(9);
  missions()->SetSelectedMission("Basic Mission");
  MissionManagerUI* panel = makePanel();  // shows level index 9
  EXPECT_EQ(rateUsPopUps(), 0u);

  struct Case {
    int level;
    bool noAdsFlag;
    size_t popUpsAfter;
  };
  // The cases share one installation and their order matters, since each visit stores a key that
  // later cases run into. popUpsAfter is the running total, not the number opened by that case.
  const Case cases[] = {
      {5, false, 1}, {5, false, 1},  // once
      {2, false, 1},                 // stored without a popup...
      {2, true, 1},                  // ...so the flag set later opens nothing either
      {8, false, 2}, {8, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    prefs().setString("remove_ads", c.noAdsFlag ? "true" : "");
    missions()->SelectedLevel = c.level;
    panel->UpdateCurrentMissionUI("Basic Mission");
    // The key is written on every one of these visits, popup or not. That is why level 2, first
    // seen without the flag, never asks later.
    EXPECT_TRUE(prefs().hasKey("Level" + std::to_string(c.level) + "_RateUs"));
    EXPECT_EQ(rateUsPopUps(), c.popUpsAfter);
  }
  GenericPopUp* p = lastPopUp();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->MsgText->text(), "IF YOU LIKE OUR GAME PLEASE RATE US 5 STAR THANKS...");
  EXPECT_EQ(p->ExitButtonText->text(), "EXIT");
  EXPECT_EQ(&p->object().parent()->root(), &menu->object());
}

TEST_F(MissionSelectionTest, LevelTwoWithTheNoAdsFlagAsksToRate) {
  start(2);
  // The flag is stored before makePanel(), because the first frame shows level index 2 and decides
  // there whether to ask.
  prefs().setString("remove_ads", "true");
  missions()->SetSelectedMission("Basic Mission");
  makePanel();
  EXPECT_EQ(rateUsPopUps(), 1u);
}

TEST_F(MissionSelectionTest, ModeChoiceLoadsItsScenes) {
  std::vector<std::string> built;
  for (const char* scene : {"ArabicScene", "LevelSelection", "MainMenuUI"}) {
    // The scene name is captured by value because the loop variable moves on, while the list is
    // shared by reference. With the three empty callbacks the bar is still partway after two
    // frames.
    engine().registerScene(scene, [&built, scene](engine::Engine&) { built.emplace_back(scene); },
                           {[] {}, [] {}, [] {}});
  }
  // Each call makes a new chooser with its own hidden panel and bar, so no state carries over from
  // one load to the next.
  auto make = [&] {
    engine::Object* o = engine().createObject("Modes");
    engine::Object* panel = engine().createObject("Loading", o, false);
    auto* slider = engine().createObject("Bar", o)->addComponent<engine::Slider>();
    return o->addComponentWith<MissionSelection>([&](MissionSelection& m) {
      m.loadingPanel = panel;
      m.LoadingBar = slider;
    });
  };
  MissionSelection* modes = make();
  modes->LoadSurvivalMode();
  EXPECT_TRUE(modes->loadingPanel->activeSelf());
  engine().step(kFrame);
  engine().step(kFrame);
  EXPECT_GT(modes->LoadingBar->value(), 0.0f);
  EXPECT_LT(modes->LoadingBar->value(), 1.0f);
  engine().run(5, kFrame);
  EXPECT_EQ(built, (std::vector<std::string>{"ArabicScene"}));

  // These two loads need only one frame each, unlike the survival scene, which is followed over
  // several frames to watch its bar.
  make()->LoadLevelMode();
  engine().step(kFrame);
  make()->BackClicked();
  engine().step(kFrame);
  EXPECT_EQ(built, (std::vector<std::string>{"ArabicScene", "LevelSelection", "MainMenuUI"}));
}

}  // namespace
}  // namespace savanna
