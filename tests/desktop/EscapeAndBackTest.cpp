// Escape, the gamepad's Start and its B in the game's own scenes: they press
// the control a player would reach for, and never one hidden under a dialog.
#include <gtest/gtest.h>

#include "../scenes/GameFixture.h"
#include "app/desktop/DesktopHost.h"

namespace savanna::desktop {
namespace {

using scenestest::Game;
using scenestest::toFirstLevel;
using scenestest::toMainMenu;

bool escape(Game& g) {
  bool pressed = pressEscape(g.e);
  g.frames(1);
  return pressed;
}

bool back(Game& g) {
  bool pressed = pressBack(g.e);
  g.frames(1);
  return pressed;
}

TEST(EscapeAndBack, InTheMenusTheyCloseWhatCoversThenStepBack) {
  Game g;
  toMainMenu(g);
  ASSERT_TRUE(g.find("DailyBonusCanvas/Window"));
  EXPECT_TRUE(escape(g));
  EXPECT_FALSE(g.find("DailyBonusCanvas")) << "the calendar closes first";

  // The main menu's back asks whether to quit; the question closes again.
  EXPECT_TRUE(escape(g));
  ASSERT_TRUE(g.find("MenuCanvas/ExitPanel"));
  EXPECT_TRUE(back(g));
  EXPECT_FALSE(g.find("MenuCanvas/ExitPanel"));
  EXPECT_TRUE(g.find("MenuCanvas/MainMenu"));

  struct Case {
    const char* open;   // the button that opens a screen from the main menu
    const char* shown;  // what it shows
  };
  const Case cases[] = {
      {"MenuCanvas/MainMenu/CashStoreButton", "MenuCanvas/CashStore"},
      {"MenuCanvas/MainMenu/StoreButton", "MenuCanvas/LevelSelection"},
      {"MenuCanvas/MainMenu/BasicMissionButton", "MenuCanvas/LevelSelection"},
      {"MenuCanvas/MainMenu/ModesButton", "MenuCanvas/MissionSelectionLayer"},
      {"MenuCanvas/MainMenu/SettingsButton", "MenuCanvas/SettingsPanel"},
  };
  for (const Case& c : cases) {
    for (bool useEscape : {true, false}) {
      SCOPED_TRACE(std::string(c.open) + (useEscape ? " then Escape" : " then B"));
      ASSERT_TRUE(g.tap(c.open));
      g.frames(1);
      ASSERT_TRUE(g.find(c.shown));
      EXPECT_TRUE(useEscape ? escape(g) : back(g));
      g.frames(1);
      EXPECT_FALSE(g.find(c.shown));
      EXPECT_TRUE(g.find("MenuCanvas/MainMenu"));
      EXPECT_FALSE(g.find("MenuCanvas/ExitPanel"));
    }
  }

  // A popup with an exit closes before anything beneath it is touched.
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/FreeCashButton"));
  ASSERT_TRUE(g.find("MainUIController/PopUp/Dialog/ExitButton"));
  EXPECT_TRUE(escape(g));
  EXPECT_FALSE(g.find("MenuCanvas/ExitPanel"));
  g.frames(90);  // its closing animation
  EXPECT_FALSE(g.find("MainUIController/PopUp"));

  // The level-selection scene's back returns to the main menu.
  g.e.loadScene("LevelSelection");
  g.frames(2);
  EXPECT_TRUE(back(g));
  EXPECT_TRUE(g.runUntilScene("MainMenuUI"));
  EXPECT_EQ(g.errors(), "");
}

TEST(EscapeAndBack, InALevelEscapePausesButNeverUnderAnOffer) {
  Game g;
  toFirstLevel(g);
  g.frames(2);
  EXPECT_FALSE(back(g)) << "B does nothing in a level";

  EXPECT_TRUE(escape(g));
  EXPECT_EQ(g.e.timeScale(), 0.0);
  EXPECT_TRUE(g.find("HUD/PausePanel"));
  EXPECT_TRUE(escape(g));
  EXPECT_EQ(g.e.timeScale(), 1.0);
  EXPECT_FALSE(g.find("HUD/PausePanel"));

  // The scene's own pause menu resumes the same way.
  ASSERT_TRUE(g.tap("HUD/Controls/MenuButton"));
  EXPECT_EQ(g.e.timeScale(), 0.0);
  EXPECT_TRUE(escape(g));
  EXPECT_EQ(g.e.timeScale(), 1.0);
  EXPECT_FALSE(g.find("HUD/PauseMenu"));

  // With no video the offer leaves the level frozen under its panel.
  ASSERT_TRUE(g.tap("HUD/Controls/GrenadeOfferButton"));
  ASSERT_TRUE(g.tap("HUD/GrenadeVideo/OfferRoot/Offer/Panel/WatchButton"));
  ASSERT_TRUE(g.find("HUD/GrenadeVideo/NotAvailable"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(escape(g));
    EXPECT_EQ(g.e.timeScale(), 0.0);
  }
  EXPECT_FALSE(g.find("HUD/PausePanel"));
  ASSERT_TRUE(g.tap("HUD/GrenadeVideo/NotAvailable/Panel/OkButton"));
  EXPECT_EQ(g.e.timeScale(), 1.0);
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace savanna::desktop
