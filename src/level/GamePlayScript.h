// The driving mode's level controller: it loads the numbered layout of the
// level ("Level1" to "Level16", templates the content provides), runs an
// optional countdown clock, offers a "continue" panel with a draining bar,
// shows the completion or failure dialog and stops game time, and leaves for
// "GamePlay" (next, restart) or "MainMenuUI" (home) behind a loading bar. It
// shares nothing with the hunting level's controller.
//
// Dialog delays run in game time; the loading bar's waits in real time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/ProcessStatic.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace savanna {

class GamePlayScript : public engine::Script {
 public:
  // The index in gameBtns of the charge control (its fill and button are reset at the start).
  static constexpr size_t kChargeControl = 11;
  // Layouts are "Level1" .. "Level16": levelNo is clamped to 0 .. kLastLevel.
  static constexpr int kLastLevel = 15;
  // The resource path prefix of a level's layout; the level number follows it.
  static constexpr std::string_view kLevelPrefix = "Level";
  static constexpr std::string_view kGamePlayScene = "GamePlay";
  static constexpr std::string_view kMainMenuScene = "MainMenuUI";

  // ---- Editor data and state, in declaration order ----------------------------------------
  // The on-screen driving controls; element 11 is the charge control.
  std::vector<engine::Ref<engine::Object>> gameBtns;
  // The vehicles.
  std::vector<engine::Ref<engine::Object>> players;
  // Which element of players is the player's vehicle.
  int index = 0;
  // Set on the first frame; nothing else consults it.
  static inline engine::ProcessStatic<bool> isResetButtonActive{false};
  // Set on the first frame; the clock runs only while it is true.
  static inline engine::ProcessStatic<bool> isGameStarted{false};
  // Cleared on the first frame; set once the clock has run out.
  static inline engine::ProcessStatic<bool> timeUp{false};
  // The clock display.
  engine::Ref<engine::Text> timeText;
  // Remaining seconds; 0 or less at the start means the level has no clock.
  float levelTime = 0.0f;
  // Not consulted.
  engine::Ref<engine::Object> pausePanel;
  // Shown on completion.
  engine::Ref<engine::Object> completeDialog;
  // Not consulted.
  engine::Ref<engine::Text> rewardtxt;
  // Shown on failure.
  engine::Ref<engine::Object> failDialog;
  // Not consulted.
  bool LoadThisLevel = false;
  // The level index, clamped on the first frame.
  int levelNo = 0;
  // Cleared on the first frame; nothing else consults it.
  bool nitro = false;
  // The loading screen.
  engine::Ref<engine::Object> LoadingPanle;
  // The loading bar, filled 0 to 1.
  engine::Ref<engine::Image> LoadingBar;
  // The continue bar's object; an image on it shows the countdown.
  engine::Ref<engine::Object> loadingBar;
  // The continue countdown, 0 to 100.
  float currentAmount = 0.0f;
  // Countdown units drained per second of game time.
  float speed = 0.0f;
  // The continue panel.
  engine::Ref<engine::Object> watchVideoPanel;
  // Not consulted.
  engine::Ref<engine::Text> watchVideoTxt;
  // Enables the continue countdown.
  bool startSlider = false;
  // The completion dialog has been shown.
  bool isMissionComplete = false;
  // The failure dialog has been shown.
  bool isGameOver = false;

  // ---- Operations ---------------------------------------------------------------------------
  // Freezes the player's vehicle, hides the controls, and 1 s of game time later
  // shows the completion dialog.
  void showComplete();
  // Hides the controls and `delay` seconds of game time later shows the failure dialog.
  void showFail(float delay);
  // The completion dialog, unless a dialog was shown already; stops game time.
  void showCompleteDialog();
  // The failure dialog, unless a dialog was shown already; stops game time.
  void showfailDialog();
  // Hides the continue panel and shows the controls again (a scheduled failure still follows).
  void callBackFromWatchVideoContinue();
  void showGameBtns();
  void hideGameBtns();
  void hideAllCars();
  // Leave for "GamePlay" (next, restart) or "MainMenuUI" (home) behind the loading bar.
  void NextButtonClicked();
  void restartButtonClicked();
  void HomeButtonClicked();
  // Whole seconds as "m : ss" (75.9 gives "1 : 15", 65 gives "1 : 05").
  [[nodiscard]] static std::string toMinuteSeconds(float time);

  // Wires `button` to the operation named `operation` ("NextButtonClicked",
  // "restartButtonClicked", "HomeButtonClicked", "callBackFromWatchVideoContinue",
  // "showComplete"); the handler carries the name "GamePlayScript.<operation>()". An
  // unknown name is an error and wires nothing.
  bool connectButton(engine::Button& button, std::string_view operation);

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  // Loads `name` asynchronously, filling LoadingBar every 0.1 s of real time.
  engine::Sequence LoadingLevel(std::string name);
  void leaveFor(std::string_view scene);
  // Makes the player's vehicle kinematic (an error when it is missing or has no body).
  void freezeVehicle();
  [[nodiscard]] engine::Image* continueBarImage() const;
};

}  // namespace savanna
