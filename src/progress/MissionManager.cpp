#include "progress/MissionManager.h"

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"

namespace savanna {

namespace {

// Element `index` of `values`, or `fallback` when the index lies outside the
// array: the catalogue may hold shorter arrays than a caller assumes, and a
// lookup must never read past them.
template <class T>
T elementOr(const std::vector<T>& values, int index, T fallback) {
  if (index < 0 || static_cast<size_t>(index) >= values.size()) return fallback;
  return values[static_cast<size_t>(index)];
}

}  // namespace

MissionManager* MissionManager::Instance() {
  return slot_.instance();
}

void MissionManager::onCreate() {
  // A doomed copy's destruction takes effect at the end of the frame; the
  // set-up below still runs on it.
  slot_.claimOrDestroy(this, engine::SingletonOrder::KeepThenRegister);
  firstStartSetUp();
  SelectedLevel = GetunLockedLevels(GetSelectedMission());
}

void MissionManager::firstStartSetUp() {
  engine::PrefStore& prefs = engine().prefs();
  for (const Mission& mission : TotalMissions) {
    if (!prefs.hasKey(mission.MissionName)) prefs.setInt(mission.MissionName, 0);
  }
  // An empty catalogue has no default mission to select or import into.
  if (TotalMissions.empty()) return;
  if (!prefs.hasKey(kCurrentUnLockedMissionKey)) SetSelectedMission(TotalMissions[0].MissionName);
  if (prefs.getString(kUpdateReferenceSetKey) == kImportDone) return;
  prefs.setString(kUpdateReferenceSetKey, kImportDone);
  if (prefs.hasKey(kObjectiveKey)) {
    prefs.setInt(TotalMissions[0].MissionName, prefs.getInt(kObjectiveKey));
  }
}

void MissionManager::SetSelectedMission(const std::string& MissionName) {
  engine().prefs().setString(kCurrentUnLockedMissionKey, MissionName);
  SelectedLevel = GetunLockedLevels(MissionName);
}

std::string MissionManager::GetSelectedMission() {
  return engine().prefs().getString(kCurrentUnLockedMissionKey);
}

std::string MissionManager::GetMissionType() {
  const Mission* mission = findMission(GetSelectedMission());
  return mission ? mission->MissionName : std::string();
}

int MissionManager::GetunLockedLevels(const std::string& MissionName) {
  return engine().prefs().getInt(MissionName);
}

bool MissionManager::CheckToSeeIfAnyLevelOneCleared() {
  for (const Mission& mission : TotalMissions) {
    if (GetunLockedLevels(mission.MissionName) >= 1) return true;
  }
  return false;
}

const MissionManager::Mission* MissionManager::findMission(std::string_view name) const {
  // With duplicate names the later mission shadows the earlier one.
  const Mission* found = nullptr;
  for (const Mission& mission : TotalMissions) {
    if (mission.MissionName == name) found = &mission;
  }
  return found;
}

int MissionManager::GetTotalLevel(const std::string& MissionName) const {
  const Mission* mission = findMission(MissionName);
  return mission ? static_cast<int>(mission->MSG.size()) : 0;
}

std::string MissionManager::GetCurrentObjective(const std::string& MissionName, int levelNo) const {
  const Mission* mission = findMission(MissionName);
  return mission ? elementOr(mission->MSG, levelNo, std::string()) : std::string();
}

std::string MissionManager::GetSceneName() {
  return GetSceneName(GetSelectedMission(), SelectedLevel);
}

std::string MissionManager::GetSceneName(const std::string& MissionName, int levelNo) const {
  const Mission* mission = findMission(MissionName);
  return mission ? elementOr(mission->SceneName, levelNo, std::string()) : std::string();
}

int MissionManager::GetReward(const std::string& MissionName, int levelNo) const {
  const Mission* mission = findMission(MissionName);
  return mission ? elementOr(mission->reward, levelNo, 0) : 0;
}

int MissionManager::GetXP(const std::string& MissionName, int levelNo) const {
  const Mission* mission = findMission(MissionName);
  return mission ? elementOr(mission->Xp, levelNo, 0) : 0;
}

int MissionManager::ObjectiveTimerOrTotalKill(const std::string& MissionName, int levelNo) const {
  const Mission* mission = findMission(MissionName);
  return mission ? elementOr(mission->ObjectiveTimeOrKill, levelNo, 0) : 0;
}

void MissionManager::SetNextLevel() {
  const std::string name = GetSelectedMission();
  const int unlocked = GetunLockedLevels(name);
  const int levelCount = GetTotalLevel(name);
  if (unlocked == SelectedLevel && unlocked < levelCount - 1) {
    SelectedLevel = unlocked + 1;
    engine().prefs().setInt(name, unlocked + 1);
  } else if (SelectedLevel < unlocked) {
    // A replayed earlier level moves the selection on without touching the progress.
    ++SelectedLevel;
  }
}

}  // namespace savanna
