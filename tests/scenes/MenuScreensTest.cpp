// The menus and the store as a player meets them in the built scenes: the
// music and the clicks, purchases seen on every screen, the offers and the
// popups that the screens open on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "menus/AnimalUIController.h"
#include "platform/core/EventRecord.h"
#include "platform/core/Services.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace scenestest {
namespace {

using savanna::AnimalsStoreController;
using savanna::StoreManager;

std::vector<engine::Event> sounds(Game& g, std::string_view kind, std::string_view clip) {
  std::vector<engine::Event> out;
  for (const engine::Event& ev : g.e.events().ofKind(kind)) {
    if (ev.subject == clip) out.push_back(ev);
  }
  return out;
}

TEST(MenuSound, MenuMusicThenLevelMusicAndAClickOnEveryPress) {
  Game g;
  toMainMenu(g);
  std::vector<engine::Event> menu = sounds(g, "sound.play", "menuMusic");
  ASSERT_FALSE(menu.empty()) << "no menu music";
  EXPECT_FLOAT_EQ(static_cast<float>(menu.back().value), 0.7f);

  g.e.events().clear();
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/SettingsButton"));
  std::vector<engine::Event> clicks = sounds(g, "sound.oneshot", "click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(clicks[0].value), 0.7f) << "heard at the menu's music volume";
  ASSERT_TRUE(g.tap("MenuCanvas/SettingsPanel/CloseButton"));

  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  g.e.events().clear();
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
  g.frames(2);
  std::vector<engine::Event> level = sounds(g, "sound.play", "levelMusic");
  ASSERT_FALSE(level.empty()) << "no level music";
  EXPECT_FLOAT_EQ(static_cast<float>(level.back().value), 0.25f);
  g.e.events().clear();
  ASSERT_TRUE(g.tap("HUD/Controls/PauseButton"));
  clicks = sounds(g, "sound.oneshot", "click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(clicks[0].value), 0.25f);
  EXPECT_EQ(g.errors(), "");
}

void setBalance(int coins) {
  StoreManager* wallet = StoreManager::Instance();
  wallet->addCoins(coins - wallet->GetTotalCoins());
}

constexpr const char* kCarousel = "MenuCanvas/LevelSelection/Carousel";
constexpr const char* kRowsPath = "MenuCanvas/CashStore/Rows";

// The first gun is the player's before any screen is opened: the list store,
// reached straight from the main menu, offers it to equip, not to buy.
TEST(MenuStore, TheFirstGunIsGivenWhenTheMenuIsBuilt) {
  Game g;
  toMainMenu(g);
  EXPECT_EQ(AnimalsStoreController::Instance()->GetWeaponStatus("Lion"), "Purchase");
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/CashStoreButton"));
  EXPECT_FALSE(g.find(std::string(kRowsPath) + "/Lion/BuyButton"));
  EXPECT_TRUE(g.find(std::string(kRowsPath) + "/Lion/EquipButton"));
}

// A gun bought in the list is owned on the carousel too, and every coin label
// shows the balance after the purchase.
TEST(MenuStore, AListPurchaseIsSeenByTheCarouselAndEveryCoinLabel) {
  Game g;
  toMainMenu(g);
  setBalance(1000);
  const int price = AnimalsStoreController::Instance()->GetWeaponPrice("Tiger");
  // The carousel is left showing Tiger for sale.
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap(std::string(kCarousel) + "/NextButton"));
  ASSERT_TRUE(g.find(std::string(kCarousel) + "/BuyButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/BackButton"));

  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/CashStoreButton"));
  ASSERT_TRUE(g.tap(std::string(kRowsPath) + "/Tiger/BuyButton"));
  const std::string left = std::to_string(1000 - price);
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), 1000 - price);
  EXPECT_EQ(g.text("MenuCanvas/CashStore/Coins/Amount"), left);
  const int grenadePrice = AnimalsStoreController::Instance()->GrenadePrice;
  ASSERT_TRUE(g.tap("MenuCanvas/CashStore/Grenades/BuyButton"));
  const std::string afterGrenades = std::to_string(1000 - price - grenadePrice);
  EXPECT_EQ(g.text("MenuCanvas/CashStore/Coins/Amount"), afterGrenades);
  ASSERT_TRUE(g.tap("MenuCanvas/CashStore/BackButton"));
  EXPECT_EQ(g.text("MenuCanvas/MainMenu/Coins/Amount"), afterGrenades);

  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  auto* carousel = g.find(kCarousel)->getComponent<savanna::AnimalUIController>();
  ASSERT_EQ(carousel->currentWeaponName(), "Tiger");
  EXPECT_FALSE(g.find(std::string(kCarousel) + "/BuyButton"));
  EXPECT_FALSE(g.find(std::string(kCarousel) + "/Price"));
  EXPECT_TRUE(g.find(std::string(kCarousel) + "/StartButton"));
  // Asked to buy it all the same, the carousel charges nothing.
  g.e.events().clear();
  carousel->PurchaseWeapon();
  g.frames(1);
  EXPECT_EQ(StoreManager::Instance()->GetTotalCoins(), 1000 - price - grenadePrice);
  EXPECT_EQ(g.e.events().count("popup.open"), 0u);
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

// The mission panel of the level-selection scene asks for a rating the first
// time the sixth level is shown, and the popup opens over that scene.
TEST(MenuPopUps, TheRateUsRequestOpensInTheLevelSelectionScene) {
  Game g;
  toMainMenu(g);
  g.e.prefs().setInt("Savanna Trail", 5);
  g.e.loadScene("LevelSelection");
  g.frames(2);
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/Missions/Savanna Trail"));
  EXPECT_EQ(g.text("LevelSelectionCanvas/MissionPanel/Level"), "6/12");
  EXPECT_TRUE(g.e.prefs().hasKey("Level5_RateUs"));
  ASSERT_TRUE(g.find("LevelSelectionCanvas/PopUp/Dialog"));
  EXPECT_EQ(g.text("LevelSelectionCanvas/PopUp/Dialog/Title"), "RATE US");
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/PopUp/Dialog/ExitButton"));
  g.frames(90);  // its closing animation
  EXPECT_FALSE(g.find("LevelSelectionCanvas/PopUp"));
  // Shown again, the level asks nothing more.
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/MissionPanel/PreviousButton"));
  ASSERT_TRUE(g.tap("LevelSelectionCanvas/MissionPanel/NextButton"));
  EXPECT_FALSE(g.find("LevelSelectionCanvas/PopUp"));
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

// The calendar greets a player who starts the menu online, and stays out of
// sight offline until the daily-bonus button explains why it cannot open.
TEST(MenuPopUps, TheDailyBonusShowsAtMenuStartOnlyOnline) {
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    Game g;
    g.e.services().setReachability(online ? engine::Reachability::ViaLocalArea
                                          : engine::Reachability::NotReachable);
    toMainMenu(g);
    g.frames(2);
    EXPECT_EQ(g.find("DailyBonusCanvas/Window") != nullptr, online);
    EXPECT_EQ(g.find("DailyBonusCanvas") != nullptr, online);
    if (online) {
      ASSERT_TRUE(g.tap("DailyBonusCanvas/Window/CloseButton"));
      EXPECT_FALSE(g.find("DailyBonusCanvas"));
      ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/DailyBonusButton"));
      EXPECT_TRUE(g.find("DailyBonusCanvas/Window"));
    } else {
      ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/DailyBonusButton"));
      EXPECT_FALSE(g.find("DailyBonusCanvas"));
      EXPECT_EQ(g.text("MenuCanvas/PopUp/Dialog/Title"), "INTERNET NOT FOUND");
    }
    EXPECT_EQ(g.errors(), "");
  }
}

}  // namespace
}  // namespace scenestest

namespace scenestest {
namespace {

// The settings' toggles show the choice each stored, across menu loads.
TEST(MenuSettings, MusicAndSoundShowTheStoredChoice) {
  Game g;
  toMainMenu(g);
  const std::string music = "MenuCanvas/SettingsPanel/MusicButton/State";
  const std::string sound = "MenuCanvas/SettingsPanel/SoundButton/State";
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/SettingsButton"));
  EXPECT_EQ(g.text(music), "ON");
  EXPECT_EQ(g.text(sound), "ON");
  ASSERT_TRUE(g.tap("MenuCanvas/SettingsPanel/MusicButton"));
  EXPECT_EQ(g.text(music), "OFF");
  EXPECT_EQ(g.text(sound), "ON");
  ASSERT_TRUE(g.tap("MenuCanvas/SettingsPanel/SoundButton"));
  EXPECT_EQ(g.text(sound), "OFF");

  g.e.prefs().setInt("Sound", 0);  // as a press that found the sound off leaves it
  g.e.loadScene("MainMenuUI");
  g.frames(3);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/SettingsButton"));
  EXPECT_EQ(g.text(music), "OFF");
  EXPECT_EQ(g.text(sound), "ON");
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest
