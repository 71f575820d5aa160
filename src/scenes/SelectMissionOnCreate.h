// Selects a mission in the catalogue when the scene is built, before the
// level's scripts read the selection: a scene that always plays one mission
// (the survival scene) pays that mission's rewards and advances its progress.
#pragma once

#include <string>

#include "platform/core/Script.h"

namespace savanna::scenes {

class SelectMissionOnCreate : public engine::Script {
 public:
  std::string mission;

 protected:
  void onCreate() override;
};

}  // namespace savanna::scenes
