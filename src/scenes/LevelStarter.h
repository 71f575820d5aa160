// Starts the selected level of the selected mission in the scene the catalogue
// names for it ("GamePlay-Light", or "ArabicScene" for the survival mission),
// behind a loading bar.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Image.h"

namespace savanna::scenes {

class LevelStarter : public engine::Script {
 public:
  engine::Ref<engine::Object> LoadingPanle;
  engine::Ref<engine::Image> LoadingBar;

  // Once: click, the level-loading ad request, then the level's scene.
  void StartSelectedLevel();

 private:
  engine::Sequence load(std::string scene);
  bool started_ = false;
};

}  // namespace savanna::scenes
