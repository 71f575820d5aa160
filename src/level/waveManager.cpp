/*
 * Spawns animals one run at a time, within the level's on-screen limits and hunt counts. A run
 * waits out its delay, polls until there is room, makes one attempt and ends. The first frame
 * starts a run, and a reported death starts another unless isSingleInstance is set; restart
 * cancels the earlier run, so two never wait together.
 */
#include "level/waveManager.h"

#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/OffScreenObject.h"
#include "level/animalScript.h"
#include "platform/core/Engine.h"
#include "platform/kits/ObjectPool.h"

namespace savanna {

LevelManager* waveManager::tally() {
  GameManager* game = GameManager::Instance();
  return game ? game->levelManager.get() : nullptr;
}

void waveManager::onFirstFrame() {
  index_ = 0;
  restart(delayTimeOnStart);
}

void waveManager::restart(float delay) {
  stopAllSequences();
  startSequence(SpawnAnimalOnScreen(delay));
}

void waveManager::spawnAfterDeathDelay() {
  if (isSingleInstance) return;
  restart(delayTimeAfterDead);
}

std::optional<AnimalType> waveManager::templateKind() {
  if (kindKnown_) return kind_;
  // Set before the lookup, so a bad index or a template without a record is remembered too and not
  // probed again.
  kindKnown_ = true;
  if (static_cast<size_t>(index_) >= animals.size()) return kind_;
  // The template is built under an inactive holder, so none of its scripts
  // is created; its animal record is read and the copy thrown away.
  engine::Engine& e = engine();
  engine::Object* holder = e.createObject("TemplateProbe", nullptr, false);
  if (engine::Object* copy = e.instantiate(animals[static_cast<size_t>(index_)], holder)) {
    if (auto* record = copy->getComponent<animalScript>()) kind_ = record->nam;
  }
  e.destroy(holder);
  return kind_;
}

engine::Sequence waveManager::SpawnAnimalOnScreen(float spwanDelay) {
  co_await engine::waitSeconds(spwanDelay);
  for (;;) {
    GameManager* game = GameManager::Instance();
    if (!game || game->isGameOver || game->isMissionComplete) co_return;
    LevelManager* level = game->levelManager.get();
    if (!level) co_return;
    if (spawnType == typeOfSpawn::levelAnimals) {
      if (level->totalSpawnedOnScreenForLevels < level->maximumSpawnOnScreenForLevels) {
        if (CanSpawnAnimal()) {
          ++level->totalSpawnedOnScreenForLevels;
          Spawn();
        }
        co_return;
      }
    } else {
      if (level->totalSpawnedOnScreenOthers < level->maximumSpawnedOnScreenOthers) {
        if (!otherAnimalsDontHaveLevelEnemy()) {
          ++level->totalSpawnedOnScreenOthers;
          Spawn();
        }
        co_return;
      }
    }
    // Reached only at the limit: with 5 spawned of at most 5, the run looks again after 0.1 to 0.5
    // s. A refused kind ends the run instead.
    co_await engine::waitSeconds(engine().random().range(0.1f, 0.5f));
  }
}

// A true result also books the place, so call it once per spawn. At 2 of 3 it returns true and
// leaves 3; the next call is refused, as is a kind not on the hunt list.
bool waveManager::CanSpawnAnimal() {
  std::optional<AnimalType> kind = templateKind();
  LevelManager* level = tally();
  if (!kind || !level) return false;
  for (LevelManager::TotalHunt& entry : level->totalHunt) {
    if (entry.type != *kind) continue;
    if (entry.onScreenSpawnCount >= entry.totalHuntCount) return false;
    ++entry.onScreenSpawnCount;
    return true;
  }
  return false;
}

// True means the template's kind is on the hunt list, and the caller then skips the spawn. An
// unknown kind gives false, so the spawn goes ahead.
bool waveManager::otherAnimalsDontHaveLevelEnemy() {
  std::optional<AnimalType> kind = templateKind();
  LevelManager* level = tally();
  if (!kind || !level) return false;
  for (const LevelManager::TotalHunt& entry : level->totalHunt) {
    if (entry.type == *kind) return true;
  }
  return false;
}

void waveManager::Spawn() {
  if (static_cast<size_t>(index_) >= animals.size()) return;
  if (spawnType == typeOfSpawn::levelAnimals) {
    std::optional<AnimalType> kind = templateKind();
    if (LevelManager* level = tally(); level && kind) {
      for (const LevelManager::TotalHunt& entry : level->totalHunt) {
        // CanSpawnAnimal has already counted this animal, so equality passes: the third of 3
        // arrives here with a count of 3.
        if (entry.type == *kind && entry.onScreenSpawnCount > entry.totalHuntCount) return;
      }
    }
  }
  engine::Object* copy = engine::ObjectPool::of(engine()).spawn(
      animals[static_cast<size_t>(index_)], transform().position(), engine::Quat::identity());
  if (!copy) return;
  if (auto* record = copy->getComponent<animalScript>()) record->waveManager = this;
  // A reused copy may carry its indicator already; enabling it restarted it.
  if (spawnType == typeOfSpawn::levelAnimals && !copy->getComponent<OffScreenObject>()) {
    copy->addComponent<OffScreenObject>();
  }
}

}  // namespace savanna
