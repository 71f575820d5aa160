/*
 * Ties a level's start and end together. On creation it copies the mission selection; on the first
 * frame it starts the music and scales the camera speeds. MissionComplete and LevelFailed share
 * two flags that let just one ending through, and that ending is a sequence written in the UI
 * controller but run by this object.
 */
#include "level/InGameController.h"

#include <algorithm>
#include <cmath>

#include "level/BaseUI.h"
#include "level/InGameUIController.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"

namespace savanna {

InGameController* InGameController::Instance() {
  return slot_.instance();
}

void InGameController::onCreate() {
  slot_.registerIfEmpty(this);
  if (!ref_InGameUIController) {
    ref_InGameUIController = engine().findObjectOfType<InGameUIController>();
  }
  SetInitialReference();
}

void InGameController::SetInitialReference() {
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  levelNo = missions->SelectedLevel;
  SelectedMission = missions->GetSelectedMission();
}

void InGameController::onFirstFrame() {
  if (SoundController* sound = SoundController::Instance()) sound->PlayInGameMusic();
  ApplySensitivity();
}

void InGameController::MissionComplete() {
  if (isGameOver || isMissionComplete) return;
  // Set before the UI is looked up, so a scene without one still counts as ended and a later
  // LevelFailed does nothing.
  isMissionComplete = true;
  // Both stops must come before the start below: the ending runs as this object's own sequence,
  // and stopping afterwards would cancel it.
  stopAllSequences();
  InGameUIController* ui = ref_InGameUIController.get();
  if (!ui) return;
  ui->stopAllSequences();
  startSequence(ui->MissionCompleted());
}

void InGameController::LevelFailed() {
  if (isMissionComplete || isGameOver) return;
  isGameOver = true;
  stopAllSequences();
  InGameUIController* ui = ref_InGameUIController.get();
  if (!ui) return;
  ui->stopAllSequences();
  startSequence(ui->LevelFailed());
}

float InGameController::sensitivityFactor(float stored) {
  // A NaN would pass through the clamp unchanged and spoil all three camera speeds.
  if (std::isnan(stored)) return 1.0f;
  return 1.0f + std::clamp(stored, 0.0f, 1.0f);
}

void InGameController::ApplySensitivity() {
  if (!camera_) {
    ThirdPersonOrbitCamBasic* cam = engine().findObjectOfType<ThirdPersonOrbitCamBasic>();
    if (!cam) return;
    // The speeds are read just once per camera, before any scaling. With a stored 0.5 the factor
    // is 1.5, so an authored speed of 4 becomes 6 however often this runs.
    camera_ = cam;
    baseDragSpeed_ = cam->CameraAngleSpeed;
    baseHorizontalSpeed_ = cam->horizontalAimingSpeed;
    baseVerticalSpeed_ = cam->verticalAimingSpeed;
  }
  const float factor = sensitivityFactor(engine().prefs().getFloat(BaseUI::kSensitivityKey));
  camera_->CameraAngleSpeed = baseDragSpeed_ * factor;
  camera_->horizontalAimingSpeed = baseHorizontalSpeed_ * factor;
  camera_->verticalAimingSpeed = baseVerticalSpeed_ * factor;
}

}  // namespace savanna
