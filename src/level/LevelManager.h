// The hunt tally and mission clock of one level object: asks the level
// controller for one objective panel per required kind, counts every reported
// death against the hunt list, requests completion at the last required kill,
// runs the clock of a timed level (failure when it runs out), and keeps the
// on-screen counters and limits the spawn points consult.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "level/AnimalType.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Text.h"

namespace savanna {

class LevelManager : public engine::Script {
 public:
  // One required kind of the level's hunt list.
  struct TotalHunt {
    std::string Name;                   // editor label; not read
    AnimalType type = AnimalType::All;  // the required kind
    int totalHuntCount = 0;             // how many must be killed
    int onScreenSpawnCount = 0;         // spawned so far this level; never lowered
    bool isHeadShot = false;            // not read
  };

  // ---- Editor data and run-time state, in declaration order ------------------------------
  int totalSpawnedOnScreenForLevels = 0;  // required-kind animals on screen and counted alive
  int maximumSpawnOnScreenForLevels = 0;
  int totalSpawnedOnScreenOthers = 0;  // animals of other kinds on screen and alive
  int maximumSpawnedOnScreenOthers = 0;
  std::vector<engine::Ref<engine::Object>> animals;  // not read
  engine::Ref<engine::Object> PlayerPos;             // the player's start point
  int totalTargetHunt = 0;                           // every death reported, of any kind
  bool isTimeRequired = false;                       // a timed level; cleared when time is up
  float TotalMissionTime = 60.0f;                    // seconds left on the clock
  std::vector<TotalHunt> totalHunt;                  // the hunt list
  engine::Ref<engine::Text> timeTxt;                 // the clock label
  int count = 0;                                     // not used
  std::string tempM;                                 // not used
  std::string tempS;                                 // not used
  int totalHeadShot = 0;                             // not used

  // Asks for the objective panels and writes the remaining-total label.
  void SetInitialReferences();
  // Stops the clock for good: it neither counts nor redraws again.
  void stopTimer();
  // Counts one death (called once per dead animal).
  void AnimalHunted(AnimalType type);
  // Counts one required kill against the remaining total.
  void TotalTargetCountDown();
  // Frees an on-screen slot of the other kinds when `type` is not in the hunt list.
  void IfAnimalKilledNotRequiredInLevel(AnimalType type);
  // `n` in decimal, padded with zeros to at least two characters.
  [[nodiscard]] static std::string leadingToZero(float n);

  // Read-outs for tests and tools.
  [[nodiscard]] int remainingOf(AnimalType type) const;
  [[nodiscard]] int remainingTotal() const { return totalTarget_; }
  [[nodiscard]] bool timeStopped() const { return isTimeStop_; }

 protected:
  // The level object is shown: every hunt entry's spawn tally starts at 0.
  void onCreate() override;
  void onFirstFrame() override;
  // The mission clock.
  void onFrame() override;

 private:
  std::array<int, kSpecificAnimalKinds> remaining_{};
  int totalTarget_ = 0;
  bool isTimeStop_ = false;
  float minutes_ = 0.0f;
  float seconds_ = 0.0f;
};

}  // namespace savanna
