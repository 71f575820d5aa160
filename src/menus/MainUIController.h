// The main menu's navigator: shows one of three full screens at a time with a
// back history, opens the settings and quit panels, the store and privacy
// pages, shows the cash balance, offers the free-cash video, toggles the
// music and sound settings, and starts the gameplay scene behind a loading
// bar. It lends the other menu screens its popup templates and its object as
// the popups' parent.
//
// Screens by index: 0 main menu, 1 level selection and weapon store, 2 cash
// store. Menu ids: "MainMenu", "LevelSelection", "WeaponStore", "CashStore",
// "Settings", "ExitSettings", "QuitGamePanel", "StartGame", "RateUs",
// "MoreGames"; the history may also hold "MissionSelection".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/MainMenuHost.h"
#include "platform/core/AsyncSceneLoad.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace savanna {

class AnimalUIController;
class MissionSelectionUI;

class MainUIController : public MainMenuHost {
 public:
  static constexpr std::string_view kMainMenu = "MainMenu";
  static constexpr std::string_view kLevelSelection = "LevelSelection";
  static constexpr std::string_view kWeaponStore = "WeaponStore";
  static constexpr std::string_view kCashStore = "CashStore";
  static constexpr std::string_view kSettings = "Settings";
  static constexpr std::string_view kExitSettings = "ExitSettings";
  static constexpr std::string_view kQuitGamePanel = "QuitGamePanel";
  static constexpr std::string_view kStartGame = "StartGame";
  static constexpr std::string_view kRateUs = "RateUs";
  static constexpr std::string_view kMoreGames = "MoreGames";
  static constexpr std::string_view kMissionSelection = "MissionSelection";
  // The scene the start button loads.
  static constexpr std::string_view kGameplayScene = "GamePlay-Light";
  // Preference keys of the last music and sound toggle presses.
  static constexpr std::string_view kMusicKey = "Music";
  static constexpr std::string_view kSoundKey = "Sound";
  // Seconds of real time between the start request and the scene load.
  static constexpr double kStartDelay = 0.5;
  // Seconds of real time between two loading-bar updates.
  static constexpr double kBarInterval = 0.1;

  std::string PopUp;                                       // popup template for offers
  std::string PopUp2;                                      // popup template for congratulations
  engine::Ref<engine::Object> ExitPanel;                   // quit confirmation panel
  engine::Ref<engine::Object> SoundSettingPanel;           // settings panel
  engine::Ref<engine::Image> Music;                        // music toggle icon; nothing changes it
  engine::Ref<engine::Image> Sound;                        // sound toggle icon; nothing changes it
  engine::Ref<engine::Text> MusicState;                    // "ON" / "OFF" on the music toggle
  engine::Ref<engine::Text> SoundState;                    // "ON" / "OFF" on the sound toggle
  engine::Ref<engine::Text> TotalCoins;                    // the cash balance
  std::vector<engine::Ref<engine::Object>> MenuScreens;    // the three full screens
  engine::Ref<AnimalUIController> ref_AnimalUIController;  // the weapon carousel
  engine::Ref<engine::Object> LoadingPanle;                // shown while the gameplay scene loads
  engine::Ref<engine::Image> LoadingBar;                   // load progress, 0 to 1
  engine::Ref<MissionSelectionUI> ref_SelectionUI;         // the level grid
  engine::Ref<engine::Object> disableWhenNoAds;            // hidden once the no-ads flag is set
  std::vector<std::string> LastVisitScreens;               // history, oldest first
  engine::Ref<engine::Object> backBtnReference;            // not used
  std::string LastMenu;                                    // last full screen opened by OpenMenu
  bool isStartLoading = false;                             // the game start has begun

  // Opens a screen or panel by id; the id of the screen already open is ignored.
  void OpenMenu(const std::string& Menu);
  // Steps back through the history; with fewer than two entries opens the quit panel.
  void BackButtonPressed();
  // The click sound.
  void ButtonClickMusic();
  // The coin label, and the cash store's, show the wallet's balance.
  void updateTotalCoinsText() override;
  // Hides the no-ads object once the flag is set, then refreshes the coin label.
  void UpdateRefIfPurchased();
  // The free-cash offer popup.
  void ShowRewardVideos();
  // Quit panel: yes quits, no hides the panel.
  void YesBtnPressed();
  void NoBtnPressed();
  // Opens the privacy-policy page.
  void PrivacyPolicyURL();
  // The music and sound toggles.
  void MusicClicked();
  void SoundClicked();
  // The toggles' labels from the stored presses: "OFF" once a press found the
  // setting on (and, for the music, stopped it), "ON" otherwise.
  void ShowSoundSettings();
  // Selects the catalogue's first (basic) or second (advanced) mission and opens level selection.
  void SelectAndLoadBasicMission();
  void SelectAndLoadAdvancedMission();
  // Hides every full screen.
  void DisablAllScreens();
  // No effect.
  void DisableM2ForTutorialCompletion() {}
  void IsOnScreenBackBtn(bool /*isOn*/) {}
  void UpdateXPText() {}
  void DisableAllBadge() {}

  [[nodiscard]] std::string popUpTemplate() const override { return PopUp; }
  // The gameplay scene's load, once the loading sequence has started it.
  [[nodiscard]] std::shared_ptr<engine::AsyncSceneLoad> gameLoad() const { return gameLoad_; }

 protected:
  // Time scale back to 1; the level grid and the carousel found when unset.
  void onCreate() override;
  // Menu music, the screen named by the catalogue's CurrentMenu, the coin label,
  // the no-ads refresh and the grid's after-level popup.
  void onFirstFrame() override;

 private:
  void showScreen(size_t index);
  void refreshLevelSelection();
  void refreshCarousel();
  void selectMissionAndOpen(size_t index);
  engine::Sequence loadGame();

  std::shared_ptr<engine::AsyncSceneLoad> gameLoad_;
};

}  // namespace savanna
