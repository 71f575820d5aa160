/*
 * Runs a driving level from its first frame to the scene change. The first frame resets the shared
 * flags and instantiates the layout; after that each frame drains the level clock and, while its
 * panel is showing, the continue countdown, and either one can end in showFail. Ending a level
 * takes two steps: the controls go at once, and a dialog scheduled in game time follows. The first
 * dialog to open sets its flag, which turns a later one into a no-op, and stops time until
 * leaveFor restores it.
 */
#include "level/GamePlayScript.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/ButtonWiring.h"
#include "platform/ui/LoadingProgress.h"

namespace savanna {

namespace {

void setActiveAll(const std::vector<engine::Ref<engine::Object>>& objects, bool on) {
  for (const auto& o : objects) {
    if (o) o->setActive(on);
  }
}

}  // namespace

void GamePlayScript::onFirstFrame() {
  // An end-of-level dialog sets the time scale to 0, and the static flags outlive the scene, so
  // both are put back here. A timeUp left true would keep the clock from ever failing this run.
  engine().setTimeScale(1.0);
  isGameStarted = true;
  timeUp = false;
  isResetButtonActive = true;
  if (timeText) timeText->setText("");

  nitro = false;
  if (gameBtns.size() > kChargeControl && gameBtns[kChargeControl]) {
    engine::Object& charge = *gameBtns[kChargeControl];
    if (auto* fill = charge.getComponent<engine::Image>()) fill->setFillAmount(0.0f);
    if (auto* button = charge.getComponent<engine::Button>()) button->setInteractable(false);
  } else {
    engine::Log::error("GamePlayScript on \"" + object().path() +
                       "\": gameBtns needs the charge control at element 11; it was not reset");
  }

  // Clamping before the name is built keeps it within the existing layouts: a levelNo of 20
  // becomes 15 and loads "Level16".
  levelNo = std::clamp(levelNo, 0, kLastLevel);
  // An unknown layout creates nothing (the engine says so); the level then has no layout.
  engine().instantiate(std::string(kLevelPrefix) + std::to_string(levelNo + 1));
}

void GamePlayScript::onFrame() {
  const float dt = static_cast<float>(engine().deltaTime());

  // The clock. Exactly 0 neither counts nor fails.
  if (*isGameStarted && levelTime > 0.0f) {
    levelTime -= dt;
    if (timeText) timeText->setText(toMinuteSeconds(levelTime));
  }
  // The step that crosses zero triggers this, for example 0.01 s left minus a 0.02 s frame. timeUp
  // limits the clock to one showFail, since levelTime stays negative afterwards.
  if (levelTime < 0.0f && !*timeUp) {
    showFail(1.0f);
    timeUp = true;
  }

  // The continue countdown.
  if (!startSlider || !watchVideoPanel || !watchVideoPanel->activeInHierarchy()) return;
  engine::Image* bar = continueBarImage();
  if (currentAmount >= 0.2f) {
    currentAmount -= speed * dt;
    if (bar) bar->setFillAmount(currentAmount / 100.0f);
  }
  // A fill of 0.01 is a currentAmount of 1, so from 100 at speed 10 this takes about 9.9 s. Hiding
  // the panel makes the early return above stop the countdown, so the failure is requested once.
  if (bar && bar->fillAmount() <= 0.01f) {
    watchVideoPanel->setActive(false);
    showFail(0.1f);
  }
}

engine::Image* GamePlayScript::continueBarImage() const {
  return loadingBar ? loadingBar->getComponent<engine::Image>() : nullptr;
}

void GamePlayScript::freezeVehicle() {
  engine::Object* vehicle =
      index >= 0 && static_cast<size_t>(index) < players.size() ? players[index].get() : nullptr;
  engine::Rigidbody* body = vehicle ? vehicle->getComponent<engine::Rigidbody>() : nullptr;
  if (!body) {
    engine::Log::error("GamePlayScript on \"" + object().path() + "\": players[" +
                       std::to_string(index) + "] is not a vehicle with a physics body");
    return;
  }
  body->setKinematic(true);
}

// The vehicle freezes at once here, whereas on failure it keeps moving until the dialog opens.
void GamePlayScript::showComplete() {
  freezeVehicle();
  hideGameBtns();
  invoke(&GamePlayScript::showCompleteDialog, 1.0);
}

void GamePlayScript::showFail(float delay) {
  hideGameBtns();
  invoke(&GamePlayScript::showfailDialog, delay);
}

void GamePlayScript::showCompleteDialog() {
  // Completion and failure can both be pending; whichever runs first wins, and the other leaves
  // here.
  if (isMissionComplete || isGameOver) return;
  isMissionComplete = true;
  engine::Log::debug("Mission Completed Called");
  if (completeDialog) completeDialog->setActive(true);
  engine().setTimeScale(0.0);
}

void GamePlayScript::showfailDialog() {
  if (isMissionComplete || isGameOver) return;
  isGameOver = true;
  if (failDialog) failDialog->setActive(true);
  freezeVehicle();
  engine::Log::debug("Mission Failed Called");
  engine().setTimeScale(0.0);
}

void GamePlayScript::callBackFromWatchVideoContinue() {
  if (watchVideoPanel) watchVideoPanel->setActive(false);
  showGameBtns();
}

void GamePlayScript::showGameBtns() {
  setActiveAll(gameBtns, true);
}

void GamePlayScript::hideGameBtns() {
  setActiveAll(gameBtns, false);
}

void GamePlayScript::hideAllCars() {
  setActiveAll(players, false);
}

void GamePlayScript::NextButtonClicked() {
  leaveFor(kGamePlayScene);
}

void GamePlayScript::restartButtonClicked() {
  leaveFor(kGamePlayScene);
}

void GamePlayScript::HomeButtonClicked() {
  leaveFor(kMainMenuScene);
}

// The old sequences must be stopped before the loader starts, or the loader would be stopped with
// them.
void GamePlayScript::leaveFor(std::string_view scene) {
  engine().setTimeScale(1.0);
  stopAllSequences();
  if (LoadingPanle) LoadingPanle->setActive(true);
  startSequence(LoadingLevel(std::string(scene)));
}

// The name is taken by value so that the coroutine owns it across its suspensions.
engine::Sequence GamePlayScript::LoadingLevel(std::string name) {
  co_await showLoadProgress(engine().loadSceneAsync(name), LoadingBar);
  engine().releaseUnusedAssets();
  engine().setTimeScale(1.0);
}

std::string GamePlayScript::toMinuteSeconds(float time) {
  // Toward zero, and kept within the int range (a NaN reads as 0).
  const double whole = std::isnan(time) ? 0.0 : std::trunc(static_cast<double>(time));
  // The bounds lie inside the int64_t range, so the cast is defined even for an infinite time.
  const int seconds =
      engine::saturateToInt(static_cast<int64_t>(std::clamp(whole, -9.0e18, 9.0e18)));
  const int rest = seconds % 60;
  return std::to_string(seconds / 60) + (rest < 10 ? " : 0" : " : ") + std::to_string(rest);
}

bool GamePlayScript::connectButton(engine::Button& button, std::string_view operation) {
  // A button reaches only the handlers listed here, so a new one needs its own row.
  static constexpr engine::ButtonOperation<GamePlayScript> kOperations[] = {
      {"NextButtonClicked", &GamePlayScript::NextButtonClicked},
      {"restartButtonClicked", &GamePlayScript::restartButtonClicked},
      {"HomeButtonClicked", &GamePlayScript::HomeButtonClicked},
      {"callBackFromWatchVideoContinue", &GamePlayScript::callBackFromWatchVideoContinue},
      {"showComplete", &GamePlayScript::showComplete},
  };
  return connectOperation(*this, "GamePlayScript", button, operation, kOperations);
}

}  // namespace savanna
