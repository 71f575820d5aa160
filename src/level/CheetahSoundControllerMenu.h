// Plays the cheetah's growl in the menus, when the menu scene's animation events or
// controls ask for it.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace savanna {

class CheetahSoundControllerMenu : public engine::Script {
 public:
  // The source that plays it (editor data).
  engine::Ref<engine::AudioSource> cheetahSounds;

  // Plays the source from the beginning (restarting it if it is playing).
  void playCheetahGrowl();
};

}  // namespace savanna
