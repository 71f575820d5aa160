// The button click of every screen, menus and levels alike: heard only while
// sound is on and the audio controller exists.
#pragma once

#include "progress/SoundController.h"
#include "progress/SoundManager.h"

namespace savanna {

inline void playButtonClick() {
  if (!SoundManager::isSoundOn()) return;
  if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

}  // namespace savanna
