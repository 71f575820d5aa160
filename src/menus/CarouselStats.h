// The carousel's caption: the name of the character on show and its four
// ratings from the catalogue (damage, accuracy, clip, fire rate) as bars that
// grow to their new length when the carousel steps.
#pragma once

#include <array>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace savanna {

class AnimalUIController;

class CarouselStats : public engine::Script {
 public:
  engine::Ref<AnimalUIController> carousel;
  engine::Ref<engine::Text> nameText;
  // The bars' fills, in the catalogue's order: damage, accuracy, clip, fire rate.
  std::array<engine::Ref<engine::Image>, 4> bars;
  float growPerSecond = 2.5f;  // share of a full bar

 protected:
  void onEnable() override;
  void onFrame() override;

 private:
  // Reads the shown character's ratings; false when the catalogue has none for it.
  bool read();

  std::string shown_;
  std::array<float, 4> target_{};
};

}  // namespace savanna
