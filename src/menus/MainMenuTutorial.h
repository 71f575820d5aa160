// The main menu's tutorial overlay, shown while the stored equipped weapon id
// reads "NON": its steps one at a time. It also offers a one-step grant: the
// no-ads flag, 10000 coins, every weapon and the unlock-all flag.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace savanna {

class MainMenuTutorial : public engine::Script {
 public:
  // The equipped id that shows the tutorial.
  static constexpr std::string_view kShowFor = "NON";
  // Coins added by the grant.
  static constexpr int kGrantCoins = 10000;
  // Seconds of game time between hiding the steps and showing the current one.
  static constexpr double kStepDelay = 0.2;

  engine::Ref<engine::Object> TutorialPanel;            // the overlay
  std::vector<engine::Ref<engine::Object>> AllButtons;  // the steps, in order
  int index = 0;                                        // the current step

  // The next step (the last one stays shown).
  void ShowNextStep();
  // Hides every step.
  void DisableAll();
  // The grant: no ads, 10000 coins, every weapon, the unlock-all flag; the menu refreshed.
  void ForVideoUnlockAll();

 protected:
  // Shows the tutorial for "NON", otherwise hides it.
  void onFirstFrame() override;

 private:
  engine::Sequence ShowTutorial();
};

}  // namespace savanna
