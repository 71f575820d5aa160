// The selection screens as a player meets them: the mission panel's clock and
// counter for the two special missions, and the level grid after a step back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameFixture.h"
#include "menus/MainUIController.h"
#include "progress/MissionManager.h"

namespace scenestest {
namespace {

using savanna::MissionManager;

// The game on content of the test's own (a changed copy of the shipped one).
struct GameOn {
  explicit GameOn(const ContentCopy& copy) {
    std::string error;
    auto loaded = savanna::content::loadContent(copy.dir(), error);
    if (!loaded) {
      ADD_FAILURE() << error;
      return;
    }
    content = std::make_unique<savanna::content::Content>(std::move(*loaded));
    savanna::scenes::registerGame(e, *content);
    e.loadScene(savanna::scenes::kFirstScene);
    frames(2);
  }

  std::unique_ptr<savanna::content::Content> content;  // outlives the scenes built from it
  engine::Engine e;
  engine::Log::Capture log{true};

  void frames(int n) { e.run(n, 1.0 / 60.0); }
  bool tap(std::string_view path) {
    engine::Object* o = e.findObject(path);
    auto* b = o ? o->getComponent<engine::Button>() : nullptr;
    if (!b || !b->click()) {
      ADD_FAILURE() << "cannot tap " << path;
      return false;
    }
    frames(1);
    return true;
  }
  [[nodiscard]] std::string text(std::string_view path) const {
    engine::Object* o = e.findObject(path);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text() : "<missing " + std::string(path) + ">";
  }
};

// A survival level of 70 s: the clock's seconds field is two digits at 10 s.
// The bonus mission's counter reads 1/1 even when the stored level index
// points past its only level.
TEST(MenuFlow, TheMissionPanelShowsTheSurvivalClockAndTheBonusCounter) {
  ContentCopy copy;
  nlohmann::json missions = copy.read("missions.json");
  nlohmann::json levels = copy.read("levels.json");
  for (auto& m : missions["missions"]) {
    if (m["name"] == "Survival Mission") m["levels"][0]["timeOrKill"] = 70;
  }
  for (auto& m : levels["missions"]) {
    if (m["mission"] == "Survival Mission") m["levels"][0]["timeLimit"] = 70;
  }
  copy.write("missions.json", missions);
  copy.write("levels.json", levels);
  GameOn g(copy);
  ASSERT_TRUE(g.content);
  ASSERT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
  for (int i = 0; i < 600 && g.e.activeScene() != "MainMenuUI"; ++i) g.frames(1);
  g.e.prefs().setInt("Bonus Mission", 2);
  g.e.loadScene("LevelSelection");
  g.frames(2);

  ASSERT_TRUE(g.tap("LevelSelectionCanvas/Missions/Survival Mission"));
  g.frames(5 * 60);  // typed out
  std::string objective;
  for (const auto& m : g.content->missions) {
    if (m.name == "Survival Mission") objective = m.levels[0].message;
  }
  EXPECT_EQ(g.text("LevelSelectionCanvas/MissionPanel/Objective"), "SURVIVE 1:10 MIN " + objective);

  ASSERT_TRUE(g.tap("LevelSelectionCanvas/Missions/Bonus Mission"));
  EXPECT_EQ(MissionManager::Instance()->SelectedLevel, 2);
  EXPECT_EQ(g.text("LevelSelectionCanvas/MissionPanel/Level"), "1/1");
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/MissionPanel/PreviousButton"));
  EXPECT_EQ(MissionManager::Instance()->SelectedLevel, 2);  // no stepping in the bonus mission
  EXPECT_EQ(g.text("LevelSelectionCanvas/MissionPanel/Level"), "1/1");
}

// A step back to the level grid redraws it from the catalogue: a mission
// selected (and levels opened) while another screen was up show at once.
TEST(MenuFlow, BackToTheLevelGridRedrawsItForTheSelectedMission) {
  Game g;
  toMainMenu(g);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  auto level = [&](int n) {
    return g.find("MenuCanvas/LevelSelection/Grid/Level" + std::to_string(n))
        ->getComponent<engine::Button>();
  };
  ASSERT_TRUE(level(1)->interactable());
  ASSERT_FALSE(level(3)->interactable());
  EXPECT_EQ(g.text("MenuCanvas/LevelSelection/Grid/Reward/Amount"), "100");

  auto* nav = g.e.findObjectsOfType<savanna::MainUIController>().front();
  nav->OpenMenu(std::string(savanna::MainUIController::kCashStore));
  g.frames(1);
  ASSERT_FALSE(g.find("MenuCanvas/LevelSelection"));
  g.e.prefs().setInt("Predator Ridge", 2);
  MissionManager::Instance()->SetSelectedMission("Predator Ridge");
  nav->BackButtonPressed();
  g.frames(1);
  ASSERT_TRUE(g.find("MenuCanvas/LevelSelection"));
  EXPECT_TRUE(level(3)->interactable());
  EXPECT_FALSE(level(4)->interactable());
  EXPECT_EQ(g.text("MenuCanvas/LevelSelection/Grid/Reward/Amount"),
            std::to_string(shippedContent().missions[1].levels[2].reward));
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest
