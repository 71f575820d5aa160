/*
 * Presents a mission's levels as a grid of buttons, locked or open according to the catalogue. A
 * level press writes SelectedLevel and refreshes through UpdateCurrentMissionUI, which redraws the
 * locks, the cash label and the objective text. connectLevelButtons ties each button to its own
 * position in SelectionButtons, so the order of that list defines the level indexes.
 */
#include "menus/MissionSelectionUI.h"

#include "menus/GenericPopUp.h"
#include "menus/MainUIController.h"
#include "menus/MenuButtons.h"
#include "menus/MissionPanel.h"
#include "platform/core/Engine.h"
#include "platform/ui/Shown.h"
#include "progress/MissionManager.h"

namespace savanna {

void MissionSelectionUI::onFirstFrame() {
  missionpanel::startPanel(*this);
}

void MissionSelectionUI::UpdateCurrentMissionUI(const std::string& MissionName) {
  MissionManager* missions = missionpanel::noteShownMission(*this, MissionName);
  if (!missions) return;
  const int level = missions->SelectedLevel;
  TotalActiveLevels();
  if (engine::Text* cash = CashText.get()) {
    cash->setText(std::to_string(missions->GetReward(MissionName, level)));
  }
  ObjectiveString = missions->GetCurrentObjective(MissionName, level);
}

void MissionSelectionUI::TotalActiveLevels() {
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  // The selected mission decides, whatever `Mission` holds.
  const int unlocked = missions->GetunLockedLevels(missions->GetSelectedMission());
  for (size_t i = 0; i < SelectionButtons.size(); ++i) {
    // The unlocked value is an index and is included: 2 opens buttons 0, 1 and 2. The cast keeps
    // the comparison signed; a negative value would otherwise turn into a huge unsigned one and
    // open everything.
    const bool open = static_cast<int64_t>(i) <= unlocked;
    if (engine::Button* button = SelectionButtons[i].get()) button->setInteractable(open);
    // The decoration lists may be shorter than the button list, so each is checked on its own.
    if (i < lockIMG.size()) setShown(lockIMG[i], !open);
    if (i < levelText.size()) setShown(levelText[i], open);
    if (i < levelLock.size()) setShown(levelLock[i], !open);
  }
}

void MissionSelectionUI::LevelSelectionPressed(int level) {
  playButtonClick();
  MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  // The level is taken as given; locked levels are kept out by their buttons not being
  // interactable.
  missions->SelectedLevel = level;
  UpdateCurrentMissionUI(missions->GetSelectedMission());
}

void MissionSelectionUI::SelectedMission(const std::string& MissionName) {
  missionpanel::selectMission(*this, MissionName);
}

void MissionSelectionUI::connectLevelButtons() {
  for (size_t i = 0; i < SelectionButtons.size(); ++i) {
    // Captured by value, so each handler keeps its own level after the loop has moved on.
    const int level = static_cast<int>(i);
    bindClick(SelectionButtons[i].get(), this,
              "MissionSelectionUI.LevelSelectionPressed(" + std::to_string(level) + ")",
              [level](MissionSelectionUI& grid) { grid.LevelSelectionPressed(level); });
  }
}

void MissionSelectionUI::RateUsPop() {
  // Looked up again here, so the popup also works when no navigator was found on the first frame.
  if (!ref_MainUIController) ref_MainUIController = engine().findObjectOfType<MainUIController>();
  MainUIController* menu = ref_MainUIController.get();
  if (!menu || menu->PopUp.empty()) return;
  engine::Object* root = engine().instantiate(menu->PopUp, &menu->object());
  if (!root) return;
  if (auto* popUp = root->getComponent<GenericPopUp>()) {
    popUp->SetPopUpWithExit("RATE US",
                            "IF  YOU  LIKE  OUR  GAME  PLEASE  RATE  US  FIVE  STARS  THANKS.",
                            "RATE US", "RATEUS", true);
  }
}

}  // namespace savanna
