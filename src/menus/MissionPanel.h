// What the two mission screens share, the stepping panel (MissionManagerUI)
// and the level grid (MissionSelectionUI): both show the selected mission of
// the catalogue, find the navigator and a typing source on their first frame,
// and select a mission the same way. `Panel` is either script.
#pragma once

#include <string>

#include "menus/MainUIController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "progress/ClickSound.h"
#include "progress/MissionManager.h"

namespace savanna::missionpanel {

// The first frame: the navigator unless one was given, the typing source, and
// the first refresh for the catalogue's selected mission.
template <class Panel>
void startPanel(Panel& panel) {
  if (!panel.ref_MainUIController) {
    panel.ref_MainUIController = panel.engine().template findObjectOfType<MainUIController>();
  }
  panel.TypeSource = panel.object().template addComponent<engine::AudioSource>();
  if (MissionManager* missions = MissionManager::Instance()) {
    panel.UpdateCurrentMissionUI(missions->GetSelectedMission());
  }
}

// A mission button: the click, then `name` and its highest unlocked level
// selected and the panel refreshed; without the catalogue only the click.
template <class Panel>
void selectMission(Panel& panel, const std::string& name) {
  playButtonClick();
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  missions->SetSelectedMission(name);
  panel.UpdateCurrentMissionUI(name);
}

// Notes `name` as the shown mission with its level count and highest unlocked
// level; the catalogue, or null (and nothing noted) without one.
template <class Panel>
MissionManager* noteShownMission(Panel& panel, const std::string& name) {
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return nullptr;
  panel.Mission = name;
  panel.TotalLevels = missions->GetTotalLevel(name);
  panel.UnLockedLevels = missions->GetunLockedLevels(name);
  return missions;
}

}  // namespace savanna::missionpanel
