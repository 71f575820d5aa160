// The level controller of the gameplay scene: activates the selected level
// object and takes its tally, puts the equipped character at the level's start
// point, fills and updates the objective panels, decides the end of the level
// (completion or failure, whichever comes first), opens the matching dialog,
// pays the reward and advances the progress on completion, and leaves the level
// from the dialog buttons behind a loading bar. Scene-local: `Instance` is set
// when the controller is created and reads empty once its scene is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/AnimalType.h"
#include "platform/core/Object.h"
#include "platform/core/ProcessStatic.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class Button;
class Engine;
class Minimap;
}  // namespace engine

namespace savanna {

class LevelManager;
class ThirdPersonOrbitCamBasic;

class GameManager : public engine::Script {
 public:
  // One objective panel in use.
  struct UIAnimalKillStatsPanel {
    AnimalType type = AnimalType::All;  // the kind the panel counts
    int totalKill = 0;                  // how many of that kind to kill
    int currentKillCount = 0;           // kills of that kind counted so far
    engine::Ref<engine::Image> icon;    // the panel's icon image, when an icon was found
    engine::Ref<engine::Object> gameObjectUIPanelAnimalsToKill;  // the panel itself
  };
  // The icon of one kind (editor data); with several entries of one kind the last wins.
  struct AnimalIcon {
    AnimalType animalType = AnimalType::All;
    std::string icon;  // sprite id
  };

  // Seconds of game time from the completion decision to its dialog.
  static constexpr double kCompleteDialogDelay = 3.0;
  // Seconds of game time from the failure decision to its dialog.
  static constexpr double kFailDialogDelay = 1.5;
  // The scene every level is played in, and the main menu's.
  static constexpr const char* kGamePlayScene = "GamePlay-Light";
  static constexpr const char* kMainMenuScene = "MainMenuUI";

  // ---- Editor data and run-time state, in declaration order ------------------------------
  engine::Ref<engine::Object> loadingAdScreen;  // not used
  std::string fontGlobal;                       // font id of the off-screen indicators' labels
  uint32_t layerMaskForPlayerAttack = 0;        // layers the player's attack may hit
  std::vector<AnimalIcon> animal_Icons;
  // The objective panels in use, in request order; empty when the level starts.
  std::vector<UIAnimalKillStatsPanel> uiAnimalKillStatsPanels;
  int uiPanelIndex = 0;                         // next free panel of animalToKillPanels
  engine::Ref<engine::Text> totalTargetTokill;  // remaining-total label (the tally writes it)
  int totalTargetsKill = 0;                     // required kills counted so far
  // The objective panels available: first child carries the icon image, and a
  // text label lies somewhere below the panel.
  std::vector<engine::Ref<engine::Object>> animalToKillPanels;
  std::vector<engine::Ref<engine::Object>> gameBtns;  // in-level controls
  // The player characters, one per gun, each named exactly as its gun.
  std::vector<engine::Ref<engine::Object>> Player;
  bool isGameStarted = false;
  bool isThisLevel = false;            // not used
  int levelNo = 0;                     // index into levels of the level being played
  engine::Ref<engine::Text> timeText;  // the clock label copied into the dialogs
  static inline engine::ProcessStatic<bool> timeUp{false};  // not used
  float levelTime = 0.0f;                                   // not used
  engine::Ref<engine::Object> LoadingPanle;
  engine::Ref<engine::Object> completePanel;
  engine::Ref<engine::Object> completeDialog;
  engine::Ref<engine::Text> rewardtxt;
  engine::Ref<engine::Object> failPanel;
  engine::Ref<engine::Object> failDialog;
  engine::Ref<engine::Image> LoadingBar;
  // One object per level, each carrying a LevelManager.
  std::vector<engine::Ref<engine::Object>> levels;
  engine::Ref<LevelManager> levelManager;     // the tally of the active level
  engine::Ref<ThirdPersonOrbitCamBasic> obj;  // the orbit camera
  int index = 0;                              // index into Player of the chosen character
  engine::Ref<engine::Minimap> objMiniMap;
  engine::Ref<engine::Object> PlayerObject;  // the chosen character
  bool stopAdWithDelay = false;              // the level ended: stops the timed loop
  bool pauseAd = false;                      // an end-of-level ad was requested
  bool isMissionComplete = false;
  bool isGameOver = false;

  // The controller of the running level (empty outside a gameplay scene).
  [[nodiscard]] static GameManager* Instance();

  // ---- Objective panels -------------------------------------------------------------------
  // Fills the next free panel for `type`: icon, "nameOfAnimal" + count; stays hidden.
  void RequiredAnimalsToKill(AnimalType type, const std::string& nameOfAnimal, int animalCount);
  // Shows every panel in use.
  void TotalAnimalUIPanelsToDisplay();
  // Hides every panel, used or not.
  void DisableAnimalToKillPanels();
  // The label inside the first panel in use counting `type`, or null.
  [[nodiscard]] engine::Text* GetAnimalToKillUiText(AnimalType type);
  // Counts one kill on the first panel of `type` and returns "kills/total"; none without a panel.
  std::optional<std::string> GetAnimalToKillCount(AnimalType type);
  // Sets the panel's label to `nameOfAnimalAndCountLeft` + the advanced "kills/total".
  void UpdateTextOnKill(AnimalType type, const std::string& nameOfAnimalAndCountLeft);

  // ---- Controls and the level object ----------------------------------------------------
  // Hides the in-level controls, then every objective panel.
  void hideGameBtns();
  // Shows the in-level controls, then the panels in use.
  void showGameBtns();
  // Hides every level object, shows the one at levelNo and takes its tally.
  void LoadCurrentLevel();
  // Shows the level object at levelNo.
  void StartMission();

  // ---- End of the level -----------------------------------------------------------------------
  // Hides the controls; the first decision schedules its dialog, later ones do nothing more.
  void showComplete();
  // As showComplete, for failure; `delay` is accepted and not used.
  void showFail(float delay);
  // The completion dialog: reward paid, progress advanced, ad, time scale 0.
  void MissionComplete();
  // The failure dialog: ad, time scale 0.
  void MissionFailed();
  // "m : ss" of `time` truncated to whole seconds (125.7 gives "2 : 05").
  [[nodiscard]] std::string toMinuteSeconds(float time) const;

  // ---- Dialog buttons ---------------------------------------------------------------------------
  void NextButtonClicked();
  void HomeButtonClicked();
  void restartButtonClicked();
  // Wires the dialogs' buttons to the three handlers above (any may be null).
  void connectButtons(engine::Button* next, engine::Button* home, engine::Button* restart);

 protected:
  // Set-up: Instance, panels hidden, the level shown, the character chosen and placed.
  void onCreate() override;
  // Level music, analytics, and the two loops.
  void onFirstFrame() override;

 private:
  // Every 0.1 s: clears pauseAd 10 s after finding it set.
  engine::Sequence adPauseLoop();
  // Waits 70 to 120 s again and again until stopAdWithDelay.
  engine::Sequence timedLoop();
  // Loads `scene` behind the loading bar (real-time waits), then releases
  // unreferenced assets and sets the time scale to 1.
  static engine::Sequence LoadingLevel(engine::Engine& e, std::string scene,
                                       engine::Ref<engine::Image> bar);
  // Stops both loops, shows the loading screen and starts loading `scene`.
  void leaveTo(const char* scene);
  // Fills the dialog's second child's two labels with the kills and the clock.
  void fillDialogStats(engine::Object* dialog);
  // The first panel in use counting `type`, or null.
  [[nodiscard]] UIAnimalKillStatsPanel* panelOf(AnimalType type);

  static inline engine::ProcessStatic<engine::Ref<GameManager>> instance_{{}};
  engine::SequenceId adPauseLoop_ = 0;
  engine::SequenceId timedLoop_ = 0;
};

}  // namespace savanna
