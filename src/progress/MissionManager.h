// The mission catalogue and the player's progress through it: which missions
// and levels exist, which mission and level are selected, how far each mission
// is unlocked, and which main-menu screen opens next. A persistent singleton.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class MissionManager : public engine::Script {
 public:
  // One mission: parallel per-level arrays; the level count is the length of `MSG`.
  struct Mission {
    std::string MissionName;               // identity, shown name and progress key
    std::vector<std::string> SceneName;    // per level: the scene that plays it
    std::vector<int> reward;               // per level: cash paid on completion
    std::vector<int> Xp;                   // per level: XP figure shown
    std::vector<std::string> MSG;          // per level: the objective message
    std::vector<int> ObjectiveTimeOrKill;  // per level: survival seconds or kill figure
  };

  // Preference key of the selected mission's name.
  static constexpr std::string_view kCurrentUnLockedMissionKey = "CurrentUnLockedMission";
  // Preference key that holds "True" once the older progress key was imported.
  static constexpr std::string_view kUpdateReferenceSetKey = "UpdateReferenceSet";
  // The older layout's progress key of the first mission; read once, never written.
  static constexpr std::string_view kObjectiveKey = "Objective";
  // The value of kUpdateReferenceSetKey once the import has run.
  static constexpr std::string_view kImportDone = "True";

  // 0-based selected level of the selected mission (memory only).
  int SelectedLevel = 0;
  // Id of the main-menu screen to open when the main menu next starts.
  std::string CurrentMenu = "MainMenu";
  // The catalogue, in display order (editor data).
  std::vector<Mission> TotalMissions;

  // The registered catalogue, or the first one found among the loaded objects; may be null.
  [[nodiscard]] static MissionManager* Instance();

  // Stores the selected mission's name and selects its highest unlocked level.
  void SetSelectedMission(const std::string& MissionName);
  // The stored name of the selected mission ("" when none).
  [[nodiscard]] std::string GetSelectedMission();
  // The selected mission's name when a catalogue mission bears it, otherwise "".
  [[nodiscard]] std::string GetMissionType();
  // The unlocked index stored under `MissionName` (0 when missing).
  [[nodiscard]] int GetunLockedLevels(const std::string& MissionName);
  // True when some catalogue mission has its first level completed.
  [[nodiscard]] bool CheckToSeeIfAnyLevelOneCleared();

  // The level count of the last mission named `MissionName` (0 with no match).
  [[nodiscard]] int GetTotalLevel(const std::string& MissionName) const;
  // Level `levelNo`'s objective message ("" with no match or no such level).
  [[nodiscard]] std::string GetCurrentObjective(const std::string& MissionName, int levelNo) const;
  // The scene of the selected level of the selected mission.
  [[nodiscard]] std::string GetSceneName();
  // Level `levelNo`'s scene name ("" with no match or no such level).
  [[nodiscard]] std::string GetSceneName(const std::string& MissionName, int levelNo) const;
  // Level `levelNo`'s cash reward (0 with no match or no such level).
  [[nodiscard]] int GetReward(const std::string& MissionName, int levelNo) const;
  // Level `levelNo`'s XP figure (0 with no match or no such level).
  [[nodiscard]] int GetXP(const std::string& MissionName, int levelNo) const;
  // Level `levelNo`'s time-or-kill figure (0 with no match or no such level).
  [[nodiscard]] int ObjectiveTimerOrTotalKill(const std::string& MissionName, int levelNo) const;

  // After a completion: advances the selection and, when the highest unlocked
  // level (not the last) was completed, the unlocked index.
  void SetNextLevel();

 protected:
  // Registers the first copy (a later copy destroys its object but still runs
  // the set-up), fills what is missing in the store and derives SelectedLevel.
  void onCreate() override;

 private:
  // The last catalogue mission named `name`, or null.
  [[nodiscard]] const Mission* findMission(std::string_view name) const;
  // Writes the defaults that a fresh install lacks and imports the older key once.
  void firstStartSetUp();

  // `_instance` and the `ObjCreated` flag.
  static inline engine::SingletonSlot<MissionManager> slot_;
};

}  // namespace savanna
