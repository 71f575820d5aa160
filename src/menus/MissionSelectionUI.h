// The level grid on screen 1 of the main menu: one button per level of the
// selected mission, locked above the mission's highest unlocked level, and the
// selected level's cash reward. The navigator refreshes it whenever that
// screen opens as level selection.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace savanna {

class MainUIController;

class MissionSelectionUI : public engine::Script {
 public:
  int TotalLevels = 1;                          // level count of the shown mission
  int UnLockedLevels = 0;                       // highest unlocked level index shown
  std::string ObjectiveString;                  // the selected level's objective (kept only)
  std::string Mission;                          // the shown mission's name
  engine::Ref<engine::Text> MSG;                // not written here
  engine::Ref<engine::Text> LevelNoText;        // not written here
  engine::Ref<engine::Text> CashText;           // the selected level's cash reward
  engine::AudioClipRef Typesound;               // not played here
  engine::Ref<engine::AudioSource> TypeSource;  // added on the first frame; not played here
  float letterPause = 0.02f;                    // not used here
  std::vector<engine::Ref<engine::Button>> SelectionButtons;  // one per level, index = level
  std::vector<engine::Ref<engine::Object>> lockIMG;           // lock image per level
  std::vector<engine::Ref<engine::Object>> levelText;         // level-number text per level
  std::vector<engine::Ref<engine::Object>> levelLock;         // second lock marker per level
  engine::Ref<MainUIController> ref_MainUIController;         // the navigator

  // Refreshes the grid for `MissionName` and the selected level.
  void UpdateCurrentMissionUI(const std::string& MissionName);
  // Locks the buttons above the selected mission's highest unlocked level.
  void TotalActiveLevels();
  // A level button: selects that level.
  void LevelSelectionPressed(int level);
  // Selects a mission (and its highest unlocked level) and refreshes.
  void SelectedMission(const std::string& MissionName);
  // The rate-us popup (spaced message, "LATER"); nothing without the navigator's template.
  void RateUsPop();
  // Wires each level button to LevelSelectionPressed with its own index, named
  // "MissionSelectionUI.LevelSelectionPressed(<index>)".
  void connectLevelButtons();
  // Nothing: the grid shows no popup after a level.
  void ShowPopUpAfterLevelUp() {}

 protected:
  // Navigator lookup, the typing source, the first refresh.
  void onFirstFrame() override;
};

}  // namespace savanna
