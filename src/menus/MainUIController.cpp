/*
 * Drives the main menu by screen id. OpenMenu hides the full screens, shows the wanted one and
 * records its id in two places: LastVisitScreens, for going back, and LastMenu, for ignoring a
 * repeated request. Panels such as settings and quit leave both records alone. BackButtonPressed
 * drops the newest history entry and shows the one below it itself, without going through
 * OpenMenu. A start request hands over to the loadGame sequence, which runs the ad, the delay, the
 * scene load and the loading bar in that order.
 */
#include "menus/MainUIController.h"

#include <exception>

#include "ads/UltimatePluginManager.h"
#include "menus/AnimalUIController.h"
#include "menus/GenericPopUp.h"
#include "menus/MenuButtons.h"
#include "menus/MissionSelectionUI.h"
#include "menus/StoreController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/LoadingProgress.h"
#include "platform/ui/Shown.h"
#include "progress/GameLinks.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"
#include "progress/SoundManager.h"
#include "progress/StoreManager.h"

namespace savanna {

void MainUIController::onCreate() {
  // The scale governs waits in game time; at a leftover scale of 0 they would not end.
  engine().setTimeScale(1.0);
  // The carousel, which gives the first gun, is created only when its hidden
  // screen first shows; given here, the gun is the player's on every screen.
  AnimalUIController::GiveFirstGun(engine());
  if (!ref_SelectionUI) ref_SelectionUI = engine().findObjectOfType<MissionSelectionUI>();
  // The carousel sits on a screen that may start hidden, so hidden ones count.
  if (!ref_AnimalUIController) {
    ref_AnimalUIController = object().getComponentInChildren<AnimalUIController>(true);
  }
}

void MainUIController::onFirstFrame() {
  if (SoundManager::isSoundOn()) {
    if (SoundController* sound = SoundController::Instance()) sound->PlayMainMenuMusic();
  }
  MissionManager* missions = MissionManager::Instance();
  // LastMenu starts out empty, so this first request is not mistaken for a repeat. Without a
  // catalogue the main menu opens.
  OpenMenu(missions ? missions->CurrentMenu : std::string(kMainMenu));
  updateTotalCoinsText();
  UpdateRefIfPurchased();
  ShowSoundSettings();
  if (MissionSelectionUI* grid = ref_SelectionUI.get()) grid->ShowPopUpAfterLevelUp();
}

void MainUIController::OpenMenu(const std::string& Menu) {
  // A repeat returns before the click sound, so it is silent. Panel ids are not stored in LastMenu
  // below, so a panel can be opened again after it was closed.
  if (Menu == LastMenu) return;
  ButtonClickMusic();
  if (Menu == kMainMenu) {
    DisablAllScreens();
    showScreen(0);
    // The main menu is the root of the history. Cut down to this one entry, it makes the next back
    // press ask about quitting.
    LastVisitScreens.clear();
    LastVisitScreens.push_back(Menu);
    LastMenu = Menu;
  } else if (Menu == kLevelSelection) {
    DisablAllScreens();
    refreshLevelSelection();
    showScreen(1);
    if (LastVisitScreens.empty()) {
      LastVisitScreens.emplace_back(kMainMenu);
      LastVisitScreens.emplace_back(kMissionSelection);
    }
    LastVisitScreens.push_back(Menu);
    LastMenu = Menu;
  } else if (Menu == kWeaponStore) {
    DisablAllScreens();
    showScreen(1);
    // The carousel is refreshed after its screen is shown, since that first showing may be what
    // creates it. The level grid above needs no such order and is refreshed first.
    refreshCarousel();
    LastVisitScreens.push_back(Menu);
    LastMenu = Menu;
  } else if (Menu == kCashStore) {
    DisablAllScreens();
    showScreen(2);
    LastVisitScreens.push_back(Menu);
    LastMenu = Menu;
  } else if (Menu == kSettings) {
    setShown(SoundSettingPanel, true);
  } else if (Menu == kExitSettings) {
    if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->ShowSettingMenuAd();
    setShown(SoundSettingPanel, false);
  } else if (Menu == kQuitGamePanel) {
    if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->QuitPauseMenuAd();
    setShown(ExitPanel, true);
  } else if (Menu == kStartGame) {
    // Nothing here or in loadGame clears the flag, so further presses cannot start a second load.
    if (isStartLoading) return;
    isStartLoading = true;
    setShown(LoadingPanle, true);
    // Must come before startSequence, or it would also stop the load just started.
    stopAllSequences();
    startSequence(loadGame());
  } else if (Menu == kRateUs) {
    engine().services().openURL(GameLinks::current().appDetailsUrl(engine().services()));
  } else if (Menu == kMoreGames) {
    // The more-games entry has no address: the platform is asked to open an empty one.
    engine().services().openURL("");
  }
}

void MainUIController::BackButtonPressed() {
  if (LastVisitScreens.size() < 2) {
    OpenMenu(std::string(kQuitGamePanel));
    return;
  }
  // The entry below the newest is the screen to return to. With MainMenu, WeaponStore, CashStore
  // the target is WeaponStore, and the history is left as MainMenu, WeaponStore.
  const std::string target = LastVisitScreens[LastVisitScreens.size() - 2];
  LastVisitScreens.pop_back();
  // With its id still in LastMenu, the screen just left could not be opened again, because
  // OpenMenu would take the request for a repeat.
  LastMenu.clear();
  DisablAllScreens();
  ButtonClickMusic();
  if (target == kMainMenu) {
    showScreen(0);
  } else if (target == kLevelSelection) {
    refreshLevelSelection();
    showScreen(1);
  } else if (target == kCashStore) {
    showScreen(2);
  } else if (target == kWeaponStore) {
    showScreen(1);
    refreshCarousel();
  }
}

void MainUIController::ButtonClickMusic() {
  playButtonClick();
}

void MainUIController::updateTotalCoinsText() {
  // A missing wallet is shown as 0 instead of leaving the old text on the label.
  StoreManager* wallet = StoreManager::Instance();
  if (engine::Text* label = TotalCoins.get())
    label->setText(std::to_string(wallet ? wallet->GetTotalCoins() : 0));
  // The cash store shows the balance too; a hidden one redraws when it shows.
  for (StoreController* store : engine().findObjectsOfType<StoreController>()) {
    store->updateTotalCoinsText();
  }
}

void MainUIController::UpdateRefIfPurchased() {
  const bool noAds = engine().prefs().getString(UltimatePluginManager::kRemoveAdsKey) ==
                     UltimatePluginManager::kRemoveAdsOn;
  // Works one way only: with the flag unset the object is left as it is, not shown.
  if (noAds) setShown(disableWhenNoAds, false);
  updateTotalCoinsText();
}

void MainUIController::ShowRewardVideos() {
  ButtonClickMusic();
  engine::Object* root = engine().instantiate(PopUp, &object());
  if (!root) return;
  if (auto* popUp = root->getComponent<GenericPopUp>()) {
    popUp->SetPopUp("Free Cash", "WATCH VIDEO AD TO GET 200 FREE CASH", "WATCH AD", "WatchVideo",
                    true);
  }
}

void MainUIController::YesBtnPressed() {
  ButtonClickMusic();
  engine().services().quit();
}

void MainUIController::NoBtnPressed() {
  ButtonClickMusic();
  setShown(ExitPanel, false);
  engine().releaseUnusedAssets();
}

void MainUIController::PrivacyPolicyURL() {
  ButtonClickMusic();
  engine().services().openURL(GameLinks::current().privacyPolicyUrl);
}

void MainUIController::MusicClicked() {
  SoundController* sound = SoundController::Instance();
  // The stored number marks "off": a press that finds the music on stores 1 and stops it, and one
  // that finds it off stores 0 and starts the menu music. ShowSoundSettings reads the same key, so
  // the store must come before that call.
  if (SoundManager::isMusicOn()) {
    engine().prefs().setInt(kMusicKey, 1);
    SoundManager::setMusic(1);
    if (sound) sound->StopMusic();
  } else {
    engine().prefs().setInt(kMusicKey, 0);
    SoundManager::setMusic(0);
    if (sound) sound->PlayMainMenuMusic();
  }
  ShowSoundSettings();
}

void MainUIController::SoundClicked() {
  // Uses the same numbers as the music toggle: 1 when the press finds the sound on, 0 when it
  // finds it off.
  if (SoundManager::isSoundOn()) {
    engine().prefs().setInt(kSoundKey, 1);
    SoundManager::setSound(1);
  } else {
    engine().prefs().setInt(kSoundKey, 0);
    SoundManager::setSound(0);
  }
  ShowSoundSettings();
}

void MainUIController::ShowSoundSettings() {
  engine::PrefStore& prefs = engine().prefs();
  auto show = [&](const engine::Ref<engine::Text>& label, std::string_view key) {
    // A key that was never stored reads as 0, so a fresh installation shows "ON".
    if (engine::Text* t = label.get()) t->setText(prefs.getInt(key, 0) == 1 ? "OFF" : "ON");
  };
  show(MusicState, kMusicKey);
  show(SoundState, kSoundKey);
}

void MainUIController::SelectAndLoadBasicMission() {
  selectMissionAndOpen(0);
}

void MainUIController::SelectAndLoadAdvancedMission() {
  selectMissionAndOpen(1);
}

void MainUIController::DisablAllScreens() {
  for (const auto& screen : MenuScreens) setShown(screen, false);
}

void MainUIController::showScreen(size_t index) {
  // Callers have already hidden every screen, so a missing one leaves none showing; the log entry
  // is the only sign of it.
  if (index >= MenuScreens.size() || !MenuScreens[index]) {
    engine::Log::error("MainUIController: menu screen " + std::to_string(index) +
                       " is not set; the menu needs three screens (main menu, level selection "
                       "and weapon store, cash store)");
    return;
  }
  MenuScreens[index]->setActive(true);
}

void MainUIController::refreshLevelSelection() {
  MissionSelectionUI* grid = ref_SelectionUI.get();
  MissionManager* missions = MissionManager::Instance();
  if (grid && missions) grid->UpdateCurrentMissionUI(missions->GetSelectedMission());
}

void MainUIController::refreshCarousel() {
  if (AnimalUIController* carousel = ref_AnimalUIController.get()) carousel->WeaponsScreen();
}

void MainUIController::selectMissionAndOpen(size_t index) {
  MissionManager* missions = MissionManager::Instance();
  // A missing catalogue or one that is too short ends here, with the selection and the screen
  // unchanged.
  if (!missions || index >= missions->TotalMissions.size()) {
    engine::Log::error("MainUIController: the mission catalogue has no mission " +
                       std::to_string(index));
    return;
  }
  // The selection comes first because opening level selection refreshes the grid from the
  // catalogue's selected mission.
  missions->SetSelectedMission(missions->TotalMissions[index].MissionName);
  OpenMenu(std::string(kLevelSelection));
}

engine::Sequence MainUIController::loadGame() {
  if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) {
    // The interstitial is a courtesy; nothing it raises may stop the game from loading.
    try {
      ads->LevelLoadingAd();
    } catch (const std::exception& e) {
      engine::Log::warning(std::string("level-loading ad failed: ") + e.what());
    } catch (...) {
      engine::Log::warning("level-loading ad failed");
    }
  }
  // Counted in real time, so the wait does not depend on the time scale.
  co_await engine::waitRealSeconds(kStartDelay);
  // Kept in a member so that gameLoad() can hand it out; until this line has run, that returns
  // null.
  gameLoad_ = engine().loadSceneAsync(kGameplayScene);
  co_await showLoadProgress(gameLoad_, LoadingBar, kBarInterval);
  engine().releaseUnusedAssets();
}

}  // namespace savanna
