/*
 * Plays out the end of a level and checks which result panel appears, which menu comes next and
 * how far the stored progress moves, then how the stored sensitivity scales the camera. The ending
 * tests create the coordinator and the UI controller with buildScene, end the level through the
 * coordinator and step frames until the delayed panel is due. Templates add their path to
 * panelsBuilt when built, so that list shows which panels appeared and when.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InGameTestSupport.h"
#include "level/InGameController.h"
#include "level/InGameUIController.h"
#include "level/ThirdPersonOrbitCamBasic.h"

namespace inlevel {
namespace {

class InGameControllerTest : public InLevelTest {};

TEST_F(InGameControllerTest, CreationRecordsTheLevelAndBothSidesFindEachOther) {
  missions->SelectedLevel = 2;
  buildScene();
  EXPECT_EQ(InGameController::Instance(), coordinator);
  EXPECT_EQ(coordinator->levelNo, 2);
  EXPECT_EQ(coordinator->SelectedMission, "Savanna");
  EXPECT_EQ(coordinator->ref_InGameUIController.get(), ui);

  // A second coordinator stays, unregistered; the UI controller registers with the first.
  auto* second = e.createObject("InGame2")->addComponent<InGameController>();
  // Emptied so that the check after the frame proves the UI controller fills it in again.
  coordinator->ref_InGameUIController.reset();
  frames(1);
  EXPECT_FALSE(second->isDoomed());
  EXPECT_EQ(InGameController::Instance(), coordinator);
  EXPECT_EQ(coordinator->ref_InGameUIController.get(), ui);
  EXPECT_EQ(subjects("sound.play"), (std::vector<std::string>{"menu", "level", "level"}));
}

struct EndCase {
  const char* name;
  std::vector<bool> calls;  // true: MissionComplete, false: LevelFailed
  const char* panel;
};

TEST_F(InGameControllerTest, TheFirstLevelEndWinsAndEveryLaterCallIsIgnored) {
  const EndCase cases[] = {
      {"complete then fail", {true, false}, "PrefabUI/MissionCompleted"},
      {"fail then complete", {false, true}, "PrefabUI/MissionFailed"},
      {"complete twice", {true, true}, "PrefabUI/MissionCompleted"},
      {"fail twice, a second apart", {false, false}, "PrefabUI/MissionFailed"},
  };
  registerPanels(0);
  for (const EndCase& c : cases) {
    panelsBuilt.clear();
    buildScene();
    for (bool complete : c.calls) {
      complete ? coordinator->MissionComplete() : coordinator->LevelFailed();
      // The second call comes 1 s after the first, while the first panel is still waiting (2 s
      // after a completion, 1.5 s after a failure). The 3 s after the loop would let a wait
      // started by the second call run out too, so its panel would show up in panelsBuilt.
      seconds(1.0);
    }
    seconds(3.0);
    EXPECT_EQ(panelsBuilt, (std::vector<std::string>{c.panel})) << c.name;
    EXPECT_EQ(coordinator->isMissionComplete, c.calls[0]) << c.name;
    EXPECT_EQ(coordinator->isGameOver, !c.calls[0]) << c.name;
    // The waits run in game time, so a game left frozen by a panel's reveal would stall the next
    // case.
    e.setTimeScale(1.0);
    // The first coordinator keeps the Instance() slot while it lives, so it has to go before the
    // next buildScene.
    e.destroy(&coordinator->object());
    e.destroy(&ui->object());
    frames(1);
  }
}

struct MenuCase {
  const char* name;
  int firstMissionUnlocked;  // before the completion
  const char* playing;       // the mission being played
  int level;
  const char* menu;
};

// The menu follows the first mission's progress as it was before the completion. In the first case
// "Savanna" goes from 0 to 1, and a decision made after that would give "LevelSelection". In the
// last case "Desert" is played, but "Savanna" at 0 still leads to "MissionSelection".
TEST_F(InGameControllerTest, TheNextMenuIsDecidedFromTheFirstMissionBeforeTheProgressAdvances) {
  const MenuCase cases[] = {
      {"fresh profile, first level", 0, "Savanna", 0, "MissionSelection"},
      {"first mission opened", 1, "Savanna", 1, "LevelSelection"},
      {"another mission", 2, "Desert", 0, "LevelSelection"},
      {"another mission, first untouched", 0, "Desert", 0, "MissionSelection"},
  };
  registerPanels(0);
  for (const MenuCase& c : cases) {
    e.prefs().setInt("Savanna", c.firstMissionUnlocked);
    e.prefs().setInt("Desert", 0);
    missions->SetSelectedMission(c.playing);
    missions->SelectedLevel = c.level;
    missions->CurrentMenu = "MainMenu";
    buildScene();
    coordinator->MissionComplete();
    // Rounds to 122 frames of 1/64 s, about 1.91 s; the 13 frames added below make about 2.11 s,
    // so the two checks sit on either side of the 2 s wait.
    seconds(1.9);
    EXPECT_EQ(missions->CurrentMenu, "MainMenu") << c.name << ": 2 s of game time first";
    EXPECT_TRUE(panelsBuilt.empty());
    seconds(0.2);
    EXPECT_EQ(missions->CurrentMenu, c.menu) << c.name;
    ASSERT_EQ(panelsBuilt.size(), 1u);
    EXPECT_EQ(ui->currentPanel->parent(), canvas);
    panelsBuilt.clear();
    e.destroy(&coordinator->object());
    e.destroy(&ui->object());
    frames(1);
  }
  // The first case advanced the progress of the first mission from 0 to 1.
  e.prefs().setInt("Savanna", 0);
  missions->SetSelectedMission("Savanna");
  buildScene();
  coordinator->MissionComplete();
  seconds(2.1);
  EXPECT_EQ(e.prefs().getInt("Savanna"), 1);
  EXPECT_EQ(missions->SelectedLevel, 1);
}

TEST_F(InGameControllerTest, AFailureChangesNeitherProgressNorMenuAndWaitsOutAPause) {
  registerPanels(0);
  missions->CurrentMenu = "MainMenu";
  buildScene();
  e.setTimeScale(0.0);
  coordinator->LevelFailed();
  seconds(5.0);
  EXPECT_TRUE(panelsBuilt.empty()) << "the 1.5 s wait runs in game time";
  e.setTimeScale(1.0);
  // None of the paused 5 s counted: 90 frames (about 1.41 s) are still too few, and 13 more pass
  // 1.5 s.
  seconds(1.4);
  EXPECT_TRUE(panelsBuilt.empty());
  seconds(0.2);
  EXPECT_EQ(panelsBuilt, (std::vector<std::string>{"PrefabUI/MissionFailed"}));
  EXPECT_EQ(missions->CurrentMenu, "MainMenu");
  EXPECT_EQ(e.prefs().getInt("Savanna"), 0);
  EXPECT_EQ(missions->SelectedLevel, 0);
}

TEST_F(InGameControllerTest, AMissingTemplateClearsTheCurrentPanelAndStartsNoReveal) {
  registerPanel(std::string(InGameUIController::kPausePanelPath), 0);
  buildScene();
  // Puts a real panel in currentPanel first, so finding it empty later shows it was cleared and
  // not merely never set.
  ui->PauseMenu();
  ASSERT_TRUE(ui->currentPanel);
  e.setTimeScale(1.0);
  coordinator->MissionComplete();
  seconds(3.0);
  EXPECT_FALSE(ui->currentPanel);
  EXPECT_TRUE(log.contains("PrefabUI/MissionCompleted"));
  EXPECT_EQ(e.prefs().getInt("Savanna"), 1) << "the progress still advanced";
  EXPECT_EQ(e.timeScale(), 1.0) << "no reveal froze the game";
}

// The factor is 1 plus the stored value held to 0..1, so -3 gives 1 and 7 gives 2. One camera
// serves all cases, which shows that factors don't build up: after 0.5, a stored 1.0 gives 0.3 * 2
// = 0.6, not 0.45 * 2.
TEST_F(InGameControllerTest, TheStoredSensitivityScalesTheCameraFromItsAuthoredSpeeds) {
  auto* camera = e.createObject("Main Camera")->addComponent<ThirdPersonOrbitCamBasic>();
  const struct {
    float stored;
    float factor;
  } cases[] = {{0.0f, 1.0f}, {0.5f, 1.5f}, {1.0f, 2.0f}, {-3.0f, 1.0f}, {7.0f, 2.0f}};
  buildScene();
  frames(1);
  EXPECT_FLOAT_EQ(camera->CameraAngleSpeed, 0.3f) << "no stored value: authored speeds";
  for (const auto& c : cases) {
    e.prefs().setFloat("Sensitivity", c.stored);
    coordinator->ApplySensitivity();
    EXPECT_FLOAT_EQ(camera->CameraAngleSpeed, 0.3f * c.factor) << c.stored;
    EXPECT_FLOAT_EQ(camera->horizontalAimingSpeed, 6.0f * c.factor) << c.stored;
    EXPECT_FLOAT_EQ(camera->verticalAimingSpeed, 6.0f * c.factor) << c.stored;
  }
}

}  // namespace
}  // namespace inlevel
