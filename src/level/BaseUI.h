// The script at the root of every panel the in-level UI controller builds from
// a template: the completion and failure panels, whose reveal pays the level's
// reward at once, shows the panel piece by piece with sounds and tweens, counts
// the reward up, asks for the end-of-level ad and freezes the game; and the
// pause panel, which only uses the leaving buttons and the sensitivity slider.
// It also offers a rewarded video that doubles the reward or, on the failure
// panel, turns the panel into a completion.
//
// Waits are in game time except the reward count-up's first wait and the
// loading bar's, which are in real time (the count-up runs on after the game
// is frozen).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ads/RewardedVideoListener.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace savanna {

class BaseUI : public RewardedVideoListener {
 public:
  // Preference key of the sensitivity slider's value (float; 0.0 when missing).
  static constexpr std::string_view kSensitivityKey = "Sensitivity";
  // The status that selects the failure behaviour; any other selects the completion.
  static constexpr std::string_view kFailed = "Failed";
  // Watch-video types.
  static constexpr std::string_view kDoubleReward = "WatchVideoForDoubleReward";
  static constexpr std::string_view kUnlockLevel = "UnlockLevelWithVideo";
  // The share of the level's reward a failure pays.
  static constexpr float kFailureShare = 0.2f;
  // The reward count-up's step, as a share of the reward.
  static constexpr float kCountUpShare = 0.02f;

  // ---- Template data ---------------------------------------------------------------------
  // Optional: stored under "Sensitivity"; its change is wired to CHANGESensitivity at creation.
  engine::Ref<engine::Slider> SensitivityBar;
  engine::Ref<engine::Object> Go_MainPanel;            // the body; slides to its anchor
  engine::Ref<engine::Object> GO_Title;                // the title (an object with a text label)
  engine::Ref<engine::Object> GO_TotalKill;            // the kill row
  engine::Ref<engine::Object> Go_TotalReward;          // the reward row
  std::vector<engine::Ref<engine::Object>> uiButtons;  // revealed one by one, in order
  engine::Ref<engine::Text> TotalKillText;             // the kill count shown
  engine::Ref<engine::Text> TotalRewardText;           // the reward shown
  engine::Ref<engine::Object> PanelRoot;               // the pause panel's root
  engine::Ref<engine::Object> LoadingPanle;            // optional loading screen
  engine::Ref<engine::Button> rewardVideoButton;       // optional; one reward per panel
  // Optional, on the failure panel: entry 0 the unlock-by-video offer, entry 1 what
  // replaces it once the video was watched.
  std::vector<engine::Ref<engine::Object>> watchVideoOnLevelFailed;
  // Resource path of the popup template for "video not available".
  std::string PopUp;

  // ---- Run-time state ----------------------------------------------------------------------
  float totalKill = 0.0f;                 // the kill total counted up (the level's kills so far)
  float totalReward = 0.0f;               // this result's reward in cash
  float tempNum = 0.0f;                   // the running value shared by both count-ups
  float tempReward = 0.0f;                // the reward count-up's step
  std::string curVideotype;               // the type of the last watch request
  engine::Ref<engine::Image> LoadingBar;  // optional scene-load progress

  // ---- Operations ---------------------------------------------------------------------------
  // Stores the slider's value under "Sensitivity" and applies it to the camera.
  void CHANGESensitivity();
  // The reveal: "Failed" or anything else (a completion).
  engine::Sequence GameStatusUI(std::string MissionStatus);
  // The reward count-up, from the running value to totalReward.
  engine::Sequence TotalRewardToPlayer();
  // Asks for a rewarded video of `watchVideoType`; without one, a popup says so.
  void WatchVideoButtonClicked(const std::string& watchVideoType);
  // Grants the reward of the last requested video.
  void OnRewardVideoSecuess();
  // The leaving buttons. Each ends the reveal where it stands, so its last
  // steps (the end-of-level ad, the freeze) never reach the scene being loaded.
  void Home();
  void Replay();
  void LoadNextLevel();
  void Resume();
  // Loads `SceneName`, behind the loading bar when one is set.
  engine::Sequence LoadScene(std::string SceneName);
  // Sounds, each only while sound is on and the audio controller exists.
  void PlayHitSound();
  void PlaytypeSound();
  void PlaytypeSound(int num);

  // Wires `button` to "Home", "Replay", "LoadNextLevel", "Resume", or
  // "WatchVideoButtonClicked" with `argument` (kDoubleReward or kUnlockLevel). The
  // handler is named "BaseUI.<operation>()" or "BaseUI.WatchVideoButtonClicked(\"<argument>\")".
  bool connectButton(engine::Button& button, std::string_view operation,
                     std::string_view argument = {});

  // The ad placement manager's report of a watched video this panel asked for.
  void onRewardedVideoWatched(const std::string& reward) override;

 protected:
  // Wires the slider's change to CHANGESensitivity ("BaseUI.CHANGESensitivity()").
  void onCreate() override;
  // Loads the stored sensitivity into the slider, when there is one.
  void onFirstFrame() override;

 private:
  // Scale 2, shown, then a 0.5 s ease-out-back tween to scale 1.
  void reveal(engine::Object& element);
  // An error naming the missing template field; the reveal stops there.
  void missing(const char* field);

  bool leaving_ = false;  // a leaving button was pressed: the reveal goes no further
};

}  // namespace savanna
