/*
 * Plays the growl on request, or nothing when no source is set.
 */
#include "level/BearSoundControllerMenu.h"

#include "platform/audio/AudioSource.h"

namespace savanna {

void BearSoundControllerMenu::playBearGrowl() {
  if (BearGrowl) BearGrowl->play();
}

}  // namespace savanna
