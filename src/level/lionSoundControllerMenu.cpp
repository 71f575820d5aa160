/*
 * Plays the assigned source on request; without one nothing happens.
 */
#include "level/lionSoundControllerMenu.h"

#include "platform/audio/AudioSource.h"

namespace savanna {

void lionSoundControllerMenu::playLionRoar() {
  if (lionRoar) lionRoar->play();
}

}  // namespace savanna
