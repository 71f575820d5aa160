/*
 * Points the shared MissionManager at this scene's mission on creation, and does nothing if there
 * is no manager or the mission is already selected.
 */
#include "scenes/SelectMissionOnCreate.h"

#include "progress/MissionManager.h"

namespace savanna::scenes {

void SelectMissionOnCreate::onCreate() {
  MissionManager* missions = MissionManager::Instance();
  if (missions && missions->GetSelectedMission() != mission) missions->SetSelectedMission(mission);
}

}  // namespace savanna::scenes
