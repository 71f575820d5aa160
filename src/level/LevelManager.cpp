/*
 * Keeps a level's hunting goals and its optional countdown. The first frame sums the goals into
 * totalTarget_ and stores one remaining count per kind; AnimalHunted then lowers both for a
 * required kill, and the last one completes the level through GameManager. Separately, onFrame
 * runs the clock down and reports failure at zero. GameManager may be absent: counting goes on and
 * just its display and level-end calls are skipped.
 */
#include "level/LevelManager.h"

#include <cmath>

#include "level/GameManager.h"
#include "platform/core/Engine.h"

namespace savanna {

void LevelManager::onCreate() {
  for (TotalHunt& entry : totalHunt) entry.onScreenSpawnCount = 0;
}

void LevelManager::onFirstFrame() {
  SetInitialReferences();
}

void LevelManager::SetInitialReferences() {
  GameManager* game = GameManager::Instance();
  for (const TotalHunt& entry : totalHunt) {
    // Added to and not reset, so this method must run once; a second call would double the total.
    totalTarget_ += entry.totalHuntCount;
    if (!isSpecificKind(entry.type)) continue;
    remaining_[static_cast<size_t>(entry.type)] = entry.totalHuntCount;
    if (game) {
      game->RequiredAnimalsToKill(entry.type, std::string(initialPanelLabel(entry.type)),
                                  entry.totalHuntCount);
    }
  }
  if (!game) return;
  if (game->totalTargetTokill) {
    game->totalTargetTokill->setText(std::to_string(totalTarget_) + "/" +
                                     std::to_string(totalTarget_));
  }
  game->TotalAnimalUIPanelsToDisplay();
}

void LevelManager::stopTimer() {
  isTimeStop_ = true;
}

int LevelManager::remainingOf(AnimalType type) const {
  return isSpecificKind(type) ? remaining_[static_cast<size_t>(type)] : 0;
}

void LevelManager::AnimalHunted(AnimalType type) {
  ++totalTargetHunt;
  if (isSpecificKind(type)) {
    int& left = remaining_[static_cast<size_t>(type)];
    for (const TotalHunt& entry : totalHunt) {
      // A kill beyond the goal stops here: with a goal of 2 for a kind, the third kill raises
      // totalTargetHunt but leaves the remaining counts alone.
      if (entry.type != type || left <= 0) continue;
      --left;
      if (GameManager* game = GameManager::Instance()) {
        game->UpdateTextOnKill(type, std::string(killPanelLabel(type)));
      }
      TotalTargetCountDown();
    }
  }
  IfAnimalKilledNotRequiredInLevel(type);
}

void LevelManager::TotalTargetCountDown() {
  GameManager* game = GameManager::Instance();
  // With one target left this kill is the last: the level completes and the method returns without
  // rewriting the count text.
  if (totalTarget_ < 2) {
    totalTarget_ = 0;
    if (game) {
      ++game->totalTargetsKill;
      game->showComplete();
    }
    return;
  }
  --totalTarget_;
  --totalSpawnedOnScreenForLevels;
  if (!game) return;
  if (game->totalTargetTokill) {
    // The kill was already added to totalTargetHunt. With a goal of 5 and a required first kill,
    // this reads "4 / 5".
    game->totalTargetTokill->setText(std::to_string(totalTarget_) + " / " +
                                     std::to_string(totalTarget_ + totalTargetHunt));
  }
  ++game->totalTargetsKill;
}

void LevelManager::IfAnimalKilledNotRequiredInLevel(AnimalType type) {
  for (const TotalHunt& entry : totalHunt) {
    // A listed kind returns even when its goal is already met, so just unlisted kinds lower the
    // count of others.
    if (entry.type == type) return;
  }
  --totalSpawnedOnScreenOthers;
}

std::string LevelManager::leadingToZero(float n) {
  // The cast drops the fraction: 7.9 gives "07", while 125 keeps its three digits.
  std::string digits = std::to_string(static_cast<long long>(n));
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return digits;
}

void LevelManager::onFrame() {
  if (!isTimeRequired || isTimeStop_) return;
  // TotalMissionTime is both the limit and the running clock. At 125.7 s left, minutes are 2 and
  // seconds 5, shown as "02:05".
  float t = TotalMissionTime - static_cast<float>(engine().deltaTime());
  TotalMissionTime = t;
  minutes_ = std::floor(t / 60.0f);
  // Rounded down, so the field stays within 00 to 59.
  seconds_ = std::floor(std::fmod(t, 60.0f));
  if (t <= 0.0f) {
    // Clearing the flag ends the countdown, so failure is reported once. The fields are zeroed
    // because a slightly negative time would round down to -1 minutes; the text below then shows
    // "00:00".
    isTimeRequired = false;
    minutes_ = 0.0f;
    seconds_ = 0.0f;
    if (GameManager* game = GameManager::Instance()) game->showFail(0.0f);
  }
  if (timeTxt) timeTxt->setText(leadingToZero(minutes_) + ":" + leadingToZero(seconds_));
}

}  // namespace savanna
