// Plays the lion's roar in the menus, when the menu scene's animation events or
// controls ask for it.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace savanna {

class lionSoundControllerMenu : public engine::Script {
 public:
  // The source that plays it (editor data).
  engine::Ref<engine::AudioSource> lionRoar;

  // Plays the source from the beginning (restarting it if it is playing).
  void playLionRoar();
};

}  // namespace savanna
