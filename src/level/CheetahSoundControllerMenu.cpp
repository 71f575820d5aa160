/*
 * Plays the growl source when one is set and otherwise does nothing.
 */
#include "level/CheetahSoundControllerMenu.h"

#include "platform/audio/AudioSource.h"

namespace savanna {

void CheetahSoundControllerMenu::playCheetahGrowl() {
  if (cheetahSounds) cheetahSounds->play();
}

}  // namespace savanna
