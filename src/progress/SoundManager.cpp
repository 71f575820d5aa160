/*
 * Answers both sound queries with a constant and writes the two settings straight to the current
 * engine's preferences, without needing an instance.
 */
#include "progress/SoundManager.h"

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"

namespace savanna {

bool SoundManager::isSoundOn() {
  return true;
}

bool SoundManager::isMusicOn() {
  return true;
}

void SoundManager::setMusic(int val) {
  engine::Engine::current().prefs().setInt(kMusicKey, val);
}

void SoundManager::setSound(int val) {
  engine::Engine::current().prefs().setInt(kSoundKey, val);
}

}  // namespace savanna
