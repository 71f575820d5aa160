/*
 * Runs the end-of-level panel: it credits the reward, reveals the rows and buttons in timed steps,
 * shows an ad and freezes the game. The steps are coroutines that share the counters totalKill,
 * totalReward, tempNum and tempReward, while the button handlers may run between any two of them.
 * The handlers that leave the level set leaving_ and restore the time scale before they load a
 * scene, and the reveal checks that flag so as not to show the ad or freeze time afterwards. The
 * same class stores the sensitivity slider and pays for rewarded videos.
 */
#include "level/BaseUI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ads/UltimatePluginManager.h"
#include "level/GameManager.h"
#include "level/InGameController.h"
#include "menus/GenericPopUp.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/kits/TweenSystem.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/ButtonWiring.h"
#include "platform/ui/LoadingProgress.h"
#include "platform/ui/RectLayout.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"
#include "progress/SoundManager.h"
#include "progress/StoreManager.h"

namespace savanna {

namespace {

constexpr double kStep = 0.5;  // the reveal's beat, in game time
constexpr float kRevealScale = 2.0f;

// Within the int64 range (a NaN reads as 0), so the conversions below are defined.
int64_t toInt64(double whole) {
  // Clamping does not remove a NaN, and converting one to an integer is undefined.
  if (std::isnan(whole)) return 0;
  // The bound lies just inside the int64 limit of about 9.22e18, which a double cannot hold
  // exactly.
  return static_cast<int64_t>(std::clamp(whole, -9.0e18, 9.0e18));
}

// Rounded to the nearest whole number, halves to even, without decimals.
std::string roundedText(float value) {
  return std::to_string(toInt64(std::nearbyint(static_cast<double>(value))));
}

// Truncated toward zero to an int (saturating), as the wallet takes it.
int truncated(float value) {
  return engine::saturateToInt(toInt64(std::trunc(static_cast<double>(value))));
}

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) t->setText(text);
}

// Null both when sound is off and when there is no controller, so callers need only one test.
SoundController* audibleSound() {
  return SoundManager::isSoundOn() ? SoundController::Instance() : nullptr;
}

// The level's count of required kills so far, or 0 without a level controller.
float levelKills() {
  GameManager* level = GameManager::Instance();
  return level ? static_cast<float>(level->totalTargetsKill) : 0.0f;
}

}  // namespace

void BaseUI::onCreate() {
  if (!SensitivityBar) return;
  engine::Ref<BaseUI> self(this);
  // The callback holds a Ref and checks it on each change instead of capturing a bare `this`.
  SensitivityBar->addOnValueChanged("BaseUI.CHANGESensitivity()", [self](float) {
    if (BaseUI* ui = self.get()) ui->CHANGESensitivity();
  });
}

void BaseUI::onFirstFrame() {
  if (SensitivityBar) {
    // Set without notifying, because a normal change would call CHANGESensitivity and write the
    // loaded value straight back.
    SensitivityBar->setValueWithoutNotify(engine().prefs().getFloat(kSensitivityKey, 0.0f));
  }
}

void BaseUI::CHANGESensitivity() {
  if (!SensitivityBar) return;
  engine().prefs().setFloat(kSensitivityKey, SensitivityBar->value());
  if (InGameController* coordinator = InGameController::Instance()) coordinator->ApplySensitivity();
}

void BaseUI::missing(const char* field) {
  engine::Log::error("BaseUI on \"" + object().path() + "\": " + field +
                     " is not set; the reveal stops here");
}

void BaseUI::reveal(engine::Object& element) {
  // Scaled up before it is activated, so the element first appears at double size and then shrinks
  // to normal.
  element.transform().setLocalScale({kRevealScale, kRevealScale, kRevealScale});
  element.setActive(true);
  engine::TweenSystem::of(engine()).scale(element, {1, 1, 1}, kStep,
                                          {.ease = engine::TweenEase::EaseOutBack});
}

// Takes the status by value, since the coroutine outlives the caller's argument. References are
// tested again after the waits because the objects may be gone by then.
engine::Sequence BaseUI::GameStatusUI(std::string MissionStatus) {
  const bool failed = MissionStatus == kFailed;

  // 0. Set-up, and the one credit of this reveal.
  if (SoundController* sound = audibleSound()) sound->StopMusic();
  if (!TotalKillText || !TotalRewardText) {
    missing("TotalKillText or TotalRewardText");
    co_return;
  }
  TotalKillText->setText("");
  TotalRewardText->setText("");
  InGameController* coordinator = InGameController::Instance();
  MissionManager* missions = MissionManager::Instance();
  if (!coordinator || !missions) {
    engine::Log::error(
        "BaseUI: the reveal needs the in-level coordinator and the mission catalogue");
    co_return;
  }
  const int level = coordinator->levelNo;
  const std::string mission = missions->GetSelectedMission();
  totalReward = static_cast<float>(missions->GetReward(mission, level));
  if (failed) totalReward = totalReward * kFailureShare;
  totalKill = levelKills();
  if (!Go_MainPanel || !GO_Title || !GO_TotalKill || !Go_TotalReward) {
    missing("Go_MainPanel, GO_Title, GO_TotalKill or Go_TotalReward");
    co_return;
  }
  Go_MainPanel->setActive(false);
  GO_Title->setActive(false);
  GO_TotalKill->setActive(false);
  Go_TotalReward->setActive(false);
  for (const auto& button : uiButtons) {
    if (button) button->setActive(false);
  }
  // Paid before the first wait, so a player who leaves during the reveal still has the coins. The
  // early returns above happen before this point and pay nothing.
  if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(truncated(totalReward));
  co_await engine::waitSeconds(kStep);

  // 1. The body slides to its anchor.
  if (!Go_MainPanel) co_return;
  Go_MainPanel->setActive(true);
  if (auto* layout = Go_MainPanel->getComponent<engine::RectLayout>()) {
    engine::TweenSystem::of(engine()).moveAnchored(*layout, {0, 0}, kStep,
                                                   {.ease = engine::TweenEase::EaseOutBack});
  }
  co_await engine::waitSeconds(kStep);

  // 2-4. The title, a beat, the kill row.
  PlayHitSound();
  if (!GO_Title) co_return;
  reveal(*GO_Title);
  co_await engine::waitSeconds(kStep);
  PlayHitSound();
  co_await engine::waitSeconds(kStep);
  PlayHitSound();
  if (!GO_TotalKill) co_return;
  reveal(*GO_TotalKill);
  PlayHitSound();
  co_await engine::waitSeconds(kStep);

  // 5. The kill count-up: its step is the total, so it takes one frame.
  tempNum = 0.0f;
  // With 7 kills, one pass takes tempNum from 0 to 7 and ends the loop. With none, the loop is
  // skipped and the line after it writes the 0.
  while (tempNum < totalKill) {
    tempNum = tempNum + totalKill;
    setText(TotalKillText, roundedText(tempNum));
    PlaytypeSound();
    co_await engine::nextFrame();
  }

  // 6. The reward row.
  setText(TotalKillText, roundedText(totalKill));
  if (!Go_TotalReward) co_return;
  reveal(*Go_TotalReward);
  PlayHitSound();
  co_await engine::waitSeconds(kStep);

  // 7. The reward count-up runs beside the buttons, one every second.
  tempReward = totalReward * kCountUpShare;
  // Started, not awaited, so the buttons appear while the figure is still counting.
  startSequence(TotalRewardToPlayer());
  for (size_t i = 0; i < uiButtons.size(); ++i) {
    co_await engine::waitSeconds(kStep);
    // Home, Replay or LoadNextLevel may have been pressed during the wait.
    if (leaving_) co_return;
    if (engine::Object* button = uiButtons[i].get()) reveal(*button);
    PlayHitSound();
    co_await engine::waitSeconds(kStep);
  }
  if (leaving_) co_return;

  // 8. The end-of-level ad.
  if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) {
    if (failed) {
      ads->ShowMissionFailedAd(level);
    } else {
      ads->ShowMissionCompleteAd(level);
    }
  }
  co_await engine::waitSeconds(kStep);

  // 9. The game freezes behind the panel.
  if (leaving_) co_return;
  // Comes last because the beats above wait in game time, which stops here. Without the check
  // before it, a scene change under way would be frozen again.
  engine().setTimeScale(0.0);
}

engine::Sequence BaseUI::TotalRewardToPlayer() {
  // Waits in real time, so the count also runs when a video is rewarded after the game has been
  // frozen.
  co_await engine::waitRealSeconds(0.5);
  // tempNum is not reset, so after a doubled reward the count goes on from where it stopped. A
  // zero reward skips the loop, which matters because its step is then zero too.
  while (tempNum < totalReward) {
    tempNum = tempNum + tempReward;
    setText(TotalRewardText, roundedText(tempNum));
    PlaytypeSound(3);
    co_await engine::nextFrame();
  }
  // The last step can overshoot the total, so the text ends on the same truncated figure that the
  // wallet was given.
  setText(TotalRewardText, std::to_string(truncated(totalReward)));
}

void BaseUI::WatchVideoButtonClicked(const std::string& watchVideoType) {
  curVideotype = watchVideoType;
  UltimatePluginManager* ads = UltimatePluginManager::Instance();
  if (ads) {
    // Set before asking: a video may complete within the request.
    ads->rewardedVideoListener = this;
    // A true answer leaves this panel registered as listener, and payment arrives through
    // onRewardedVideoWatched. Otherwise the registration is withdrawn and the player gets a
    // pop-up.
    if (ads->isAnyRewardedVideoAvailable(curVideotype)) return;
    // Cleared only if it is still this panel, so a listener set by someone else during the request
    // is kept.
    if (ads->rewardedVideoListener == this) ads->rewardedVideoListener.reset();
  }
  if (PopUp.empty()) return;
  engine::Object* root = engine().instantiate(PopUp, &object());
  GenericPopUp* popUp = root ? root->getComponentInChildren<GenericPopUp>(true) : nullptr;
  if (!popUp) return;
  popUp->SetPopUp("VIDEO NOT AVAILABLE",
                  "VIDEO ADS ARE NOT AVAILABLE PLEASE CHECK YOUR INTERNET CONNECTION OR TRY LATER",
                  "CLOSE", std::string(GenericPopUp::kOk), true);
}

void BaseUI::onRewardedVideoWatched(const std::string& reward) {
  // A video some other screen asked for is not this panel's to pay.
  if (reward == curVideotype) OnRewardVideoSecuess();
}

void BaseUI::OnRewardVideoSecuess() {
  engine::Log::debug("On Reward Succes is Called");
  if (rewardVideoButton) rewardVideoButton->setInteractable(false);
  // Unlocking a level pays no coins: it retitles the panel, sets the menu to open next and swaps
  // the first two watchVideoOnLevelFailed objects.
  if (curVideotype == kUnlockLevel) {
    if (GO_Title) {
      if (auto* title = GO_Title->getComponentInChildren<engine::Text>(true)) {
        title->setText("MISSION COMPLETED");
      }
    }
    if (MissionManager* missions = MissionManager::Instance())
      missions->CurrentMenu = "LevelSelection";
    if (!watchVideoOnLevelFailed.empty()) {
      if (watchVideoOnLevelFailed[0]) watchVideoOnLevelFailed[0]->setActive(false);
      if (watchVideoOnLevelFailed.size() > 1 && watchVideoOnLevelFailed[1]) {
        watchVideoOnLevelFailed[1]->setActive(true);
      }
    }
    return;
  }
  // The reveal has already paid the reward once, so one more payment makes it double. The credit
  // must precede the doubling: with 500, the wallet gets 500 + 500 and the text counts up to 1000;
  // the other way round would pay 1500.
  if (StoreManager* wallet = StoreManager::Instance()) wallet->addCoins(truncated(totalReward));
  totalReward = totalReward * 2.0f;
  startSequence(TotalRewardToPlayer());
}

void BaseUI::Home() {
  leaving_ = true;
  engine().setTimeScale(1.0);
  if (MissionManager* missions = MissionManager::Instance()) missions->CurrentMenu = "MainMenu";
  startSequence(LoadScene("MainMenuUI"));
}

void BaseUI::Replay() {
  // Set before the mission lookup, so the reveal stops even if there is no catalogue and no scene
  // is loaded.
  leaving_ = true;
  engine().setTimeScale(1.0);
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  startSequence(LoadScene(missions->GetSceneName()));
}

void BaseUI::LoadNextLevel() {
  leaving_ = true;
  engine().setTimeScale(1.0);
  startSequence(LoadScene("MainMenuUI"));
}

// Does not set leaving_, since no scene is loaded; the panel itself is destroyed.
void BaseUI::Resume() {
  engine().setTimeScale(1.0);
  engine().destroy(&object());
}

// The name is taken by value because it is still needed after the calling handler has returned.
engine::Sequence BaseUI::LoadScene(std::string SceneName) {
  if (LoadingPanle) LoadingPanle->setActive(true);
  // With no bar to fill, the scene is loaded by the plain call; otherwise the asynchronous load
  // drives the bar. Both paths release unused assets only afterwards.
  if (!LoadingBar) {
    engine().loadScene(SceneName);
    co_await engine::waitRealSeconds(0.1);
    engine().releaseUnusedAssets();
    co_return;
  }
  co_await showLoadProgress(engine().loadSceneAsync(SceneName), LoadingBar);
  engine().releaseUnusedAssets();
}

void BaseUI::PlayHitSound() {
  if (SoundController* sound = audibleSound()) sound->PlayHitSound();
}

void BaseUI::PlaytypeSound() {
  if (SoundController* sound = audibleSound()) sound->PlaytypeSound();
}

void BaseUI::PlaytypeSound(int num) {
  SoundController* sound = audibleSound();
  if (!sound) return;
  switch (num) {
    case 1:
      sound->PlaytypeSound();
      break;
    case 2:
      sound->PlaytypeSound2();
      break;
    case 3:
      sound->PlaytypeSound3();
      break;
    default:
      break;
  }
}

// Returns whether the button was wired. The video operation is handled apart because it needs an
// argument, while the table holds methods that take none.
bool BaseUI::connectButton(engine::Button& button, std::string_view operation,
                           std::string_view argument) {
  if (operation == "WatchVideoButtonClicked") {
    // Refused at wiring time, because a mistyped reward name would otherwise be treated as a
    // double reward once paid: OnRewardVideoSecuess singles out only kUnlockLevel.
    if (argument != kDoubleReward && argument != kUnlockLevel) {
      engine::Log::error("BaseUI.WatchVideoButtonClicked takes \"" + std::string(kDoubleReward) +
                         "\" or \"" + std::string(kUnlockLevel) + "\", not \"" +
                         std::string(argument) + "\"; the button \"" + button.object().path() +
                         "\" was not wired");
      return false;
    }
    // The argument is copied into a string, as the view may not outlive this call while the click
    // handler does.
    bindClick(&button, this, "BaseUI.WatchVideoButtonClicked(\"" + std::string(argument) + "\")",
              [type = std::string(argument)](BaseUI& ui) { ui.WatchVideoButtonClicked(type); });
    return true;
  }
  static constexpr engine::ButtonOperation<BaseUI> kOperations[] = {
      {"Home", &BaseUI::Home},
      {"Replay", &BaseUI::Replay},
      {"LoadNextLevel", &BaseUI::LoadNextLevel},
      {"Resume", &BaseUI::Resume},
  };
  return connectOperation(*this, "BaseUI", button, operation, kOperations);
}

}  // namespace savanna
