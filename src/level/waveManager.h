// A spawn point: creates copies of its first animal template at its own
// position, one living animal of its own at a time, within the limits the
// level's tally keeps, and a replacement a while after its animal dies.
// A `levelAnimals` point spawns only required kinds, up to each kind's quota
// for the whole level, and gives its animals an off-screen indicator; an
// `Others` point spawns only kinds the hunt list does not require.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "level/AnimalType.h"
#include "platform/core/Script.h"

namespace savanna {

class LevelManager;

class waveManager : public engine::Script {
 public:
  enum class typeOfSpawn : int { levelAnimals = 0, Others = 1 };

  // ---- Editor data -----------------------------------------------------------------------
  bool isSingleInstance = false;  // spawns at most once per level, never replaces
  float delayTimeOnStart = 0.0f;  // game seconds before the first spawn
  float delayTimeAfterDead =
      0.0f;  // game seconds from this point's animal's death to the next spawn
  // Template paths of the animals; only the first is ever used.
  std::vector<std::string> animals;
  typeOfSpawn spawnType = typeOfSpawn::levelAnimals;

  // The spawn sequence: waits, then spawns at most one animal within the limits.
  engine::Sequence SpawnAnimalOnScreen(float spwanDelay);
  // Reserves one spawn of the template's kind against the hunt list.
  bool CanSpawnAnimal();
  // True when the template has a kind and the hunt list requires it (an
  // `Others` point spawns only on false).
  bool otherAnimalsDontHaveLevelEnemy();
  // Creates one copy of the template here.
  void Spawn();
  // This point's animal died: unless single-instance, spawn again after the delay.
  void spawnAfterDeathDelay();

  // The kind of the template in use (the `nam` of the animal record on it);
  // none when it has no animal record or there is no template.
  [[nodiscard]] std::optional<AnimalType> templateKind();

 protected:
  void onFirstFrame() override;

 private:
  // The running level's tally, or null.
  [[nodiscard]] static LevelManager* tally();
  // Restarts the spawn sequence (a point runs at most one at a time).
  void restart(float delay);

  int index_ = 0;
  bool kindKnown_ = false;
  std::optional<AnimalType> kind_;
};

}  // namespace savanna
