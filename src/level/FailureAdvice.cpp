/*
 * Runs when an end dialog is enabled. A win clears the run of losses and stops there; a loss adds
 * to it, then fills in the reason and perhaps an offer. The run is kept outside the script, so it
 * outlives the dialog that counted it.
 */
#include "level/FailureAdvice.h"

#include <algorithm>
#include <cctype>

#include "level/GameManager.h"
#include "level/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/ProcessStatic.h"
#include "platform/store/PrefStore.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"

namespace savanna {

namespace {

struct Run {
  std::string level;
  int losses = 0;
};
engine::ProcessStatic<Run> run_{{}};

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

void FailureAdvice::levelEnded(const std::string& level, bool won) {
  Run& r = run_.get();
  // Only one level is remembered: after losing A, A, B and then A again, the run for A is 1.
  if (r.level != level) r = {level, 0};
  r.losses = won ? 0 : r.losses + 1;
}

int FailureAdvice::lossesInARow(const std::string& level) {
  const Run& r = run_.get();
  return r.level == level ? r.losses : 0;
}

std::string FailureAdvice::currentLevel() {
  engine::Engine& e = engine::Engine::current();
  const std::string mission = e.prefs().getString(MissionManager::kCurrentUnLockedMissionKey);
  const MissionManager* missions = MissionManager::Instance();
  return mission + "/" + std::to_string(missions ? missions->SelectedLevel : 0);
}

void FailureAdvice::onEnable() {
  if (won) {
    levelEnded(currentLevel(), true);
    return;
  }
  GameManager* game = GameManager::Instance();
  engine::Object* player = game ? game->PlayerObject.get() : nullptr;
  const auto* health = player ? player->getComponent<PlayerHealth>() : nullptr;
  // Without a player known to be dead, the reason given is the time.
  const bool killed = health && health->isDead;
  if (engine::Text* t = reason.get()) t->setText(killed ? kKilled : kTimeUp);

  const std::string level = currentLevel();
  // Counted before the test below, so the third loss in a row already brings the advice.
  levelEnded(level, false);
  std::string line;
  if (lossesInARow(level) >= kLossesBeforeAdvice) {
    engine::PrefStore& prefs = engine().prefs();
    for (const Offer& o : store) {
      // The first offer not yet bought wins, so the order of store decides what is suggested.
      if (prefs.getString(o.name) == AnimalsStoreController::kPurchased) continue;
      line = "TRY THE " + upper(o.name) + " FROM THE STORE (" + std::to_string(o.price) +
             "): STRONGER AND TOUGHER";
      break;
    }
  }
  if (engine::Text* t = advice.get()) {
    t->setText(line);
    // An empty line also hides the advice, so text from an earlier showing does not stay up.
    t->object().setActive(!line.empty());
  }
}

}  // namespace savanna
