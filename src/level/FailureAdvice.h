// The failure dialog's reason and advice: what ended the level ("YOU WERE
// KILLED" or "THE TIME RAN OUT"), and after the same level is lost three times
// in a row, the next character in the store that the player does not own yet.
// The run of losses is counted for this run of the game only (it never touches
// the save); a win or another level starts it again.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Text.h"

namespace savanna {

class FailureAdvice : public engine::Script {
 public:
  static constexpr const char* kKilled = "YOU WERE KILLED";
  static constexpr const char* kTimeUp = "THE TIME RAN OUT";
  static constexpr int kLossesBeforeAdvice = 3;

  struct Offer {
    std::string name;  // the store's name and ownership key ("Tiger")
    int price = 0;
  };

  bool won = false;  // on the completion dialog: a win ends the run of losses
  engine::Ref<engine::Text> reason;
  engine::Ref<engine::Text> advice;
  std::vector<Offer> store;  // in the store's order, the free first one included

  // Called when a level's end is decided: counts the run of losses.
  static void levelEnded(const std::string& level, bool won);
  // Losses in a row of `level` in this run of the game.
  [[nodiscard]] static int lossesInARow(const std::string& level);
  // "Savanna Trail/9": the level being played.
  [[nodiscard]] static std::string currentLevel();

 protected:
  void onEnable() override;
};

}  // namespace savanna
