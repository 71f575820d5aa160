/*
 * Fills a mission panel from the catalogue and types out its objective. Selecting a mission or
 * stepping a level changes the catalogue first and then calls UpdateCurrentMissionUI, which
 * rewrites the labels, restarts the typing and checks the rate-us schedule. The typing runs as a
 * sequence whose id is held in typing_, so that a refresh can stop the previous one. Levels are
 * 0-based indexes throughout; only the counter label adds one.
 */
#include "menus/MissionManagerUI.h"

#include <charconv>
#include <cmath>

#include "ads/UltimatePluginManager.h"
#include "menus/GenericPopUp.h"
#include "menus/MainUIController.h"
#include "menus/MenuButtons.h"
#include "menus/MissionPanel.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "progress/MissionManager.h"

namespace savanna {

namespace {

// Without a precision, to_chars writes the fewest digits that read back as the same float, so 5
// gives "5". A failed conversion gives an empty string.
std::string shortestFloat(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// The length of the UTF-8 character that starts with `lead`, so that typing
// never shows half a character.
size_t characterLength(unsigned char lead) {
  // The ranges are tested from the top down, so each test needs only a lower bound: 0xC3 falls
  // through to the third and gives 2. ASCII and stray continuation bytes count as 1, so typing
  // always moves on.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string MissionManagerUI::survivalPrefix(int seconds) {
  // For 125 seconds, minutes is 2 and rest is 5; as 5 is below 10 a zero is put in, giving
  // "SURVIVE 2:05 MIN ". For 90 the result is "SURVIVE 1:30 MIN ".
  const float t = static_cast<float>(seconds);
  const float minutes = std::floor(t / 60.0f);
  const float rest = std::fmod(t, 60.0f);
  return "SURVIVE " + shortestFloat(minutes) + (rest < 10.0f ? ":0" : ":") + shortestFloat(rest) +
         " MIN ";
}

void MissionManagerUI::onFirstFrame() {
  missionpanel::startPanel(*this);
}

void MissionManagerUI::UpdateCurrentMissionUI(const std::string& MissionName) {
  MissionManager* missions = missionpanel::noteShownMission(*this, MissionName);
  if (!missions) return;
  const int level = missions->SelectedLevel;
  if (engine::Text* name = MissionNameText.get()) name->setText(MissionName);
  engine::Text* counter = LevelNoText.get();
  // Level index 2 of 10 levels reads "3/10".
  if (counter) counter->setText(std::to_string(level + 1) + "/" + std::to_string(TotalLevels));
  if (engine::Text* xp = XPText.get())
    xp->setText(std::to_string(missions->GetXP(MissionName, level)));
  if (engine::Text* cash = CashText.get()) {
    cash->setText(std::to_string(missions->GetReward(MissionName, level)));
  }
  std::string objective;
  if (Mission == kSurvivalMission) {
    objective = survivalPrefix(missions->ObjectiveTimerOrTotalKill(MissionName, level)) +
                missions->GetCurrentObjective(MissionName, level);
  } else {
    if (Mission == kBonusMission && counter) counter->setText("1/1");
    objective = missions->GetCurrentObjective(MissionName, level);
  }
  ObjectiveString = objective;
  if (engine::Text* msg = MSG.get()) msg->setText("");
  // Both sequences would append to the same label if the old one kept running, mixing two
  // objectives. The label is emptied above for the same reason.
  stopSequence(typing_);
  typing_ = 0;
  // On an inactive panel nothing is typed, and the message stays empty until a later refresh.
  if (isActiveAndEnabled()) typing_ = startSequence(TypeMsg());
  ShowPopUpAfterLevelUp(level);
}

engine::Sequence MissionManagerUI::TypeMsg() {
  co_await engine::waitSeconds(kTypingDelay);
  // A copy, so the index and length stay valid if ObjectiveString changes between two letters.
  const std::string text = ObjectiveString;
  for (size_t i = 0; i < text.size();) {
    // The length is capped at the bytes left, in case the text ends inside a character.
    const size_t n =
        std::min(characterLength(static_cast<unsigned char>(text[i])), text.size() - i);
    if (engine::Text* msg = MSG.get()) msg->setText(msg->text() + text.substr(i, n));
    i += n;
    if (engine::AudioSource* source = TypeSource.get()) source->playOneShot(Typesound);
    co_await engine::waitSeconds(letterPause);
  }
}

void MissionManagerUI::SelectedMission(const std::string& MissionName) {
  missionpanel::selectMission(*this, MissionName);
}

void MissionManagerUI::SelectNextLevel() {
  MissionManager* missions = MissionManager::Instance();
  if (!missions || missions->GetSelectedMission() == kBonusMission) return;
  // UnLockedLevels is the highest open index, not a count: with 3, the step from 2 to 3 is allowed
  // and the next is refused. A refused step makes no click.
  if (missions->SelectedLevel >= UnLockedLevels) return;
  playButtonClick();
  ++missions->SelectedLevel;
  UpdateCurrentMissionUI(missions->GetSelectedMission());
}

void MissionManagerUI::SelectPreLevel() {
  MissionManager* missions = MissionManager::Instance();
  if (!missions || missions->GetSelectedMission() == kBonusMission) return;
  if (missions->SelectedLevel < 1) return;
  playButtonClick();
  --missions->SelectedLevel;
  UpdateCurrentMissionUI(missions->GetSelectedMission());
}

void MissionManagerUI::ShowPopUpAfterLevelUp(int level) {
  engine::PrefStore& prefs = engine().prefs();
  std::string_view key;
  switch (level) {
    case 2:
      key = kLevel2RateUsKey;
      break;
    case 5:
      key = kLevel5RateUsKey;
      break;
    case 8:
      key = kLevel8RateUsKey;
      break;
    default:
      return;
  }
  // The key's presence is what counts, as the value stored under it is just 0.
  if (prefs.hasKey(key)) return;
  // Stored first, so the request is made at most once per installation.
  prefs.setInt(key, 0);
  // Level 2 asks only players with the no-ads flag. The key is already stored by now, so showing
  // the level without the flag uses up its request.
  if (level == 2 && prefs.getString(UltimatePluginManager::kRemoveAdsKey) !=
                        UltimatePluginManager::kRemoveAdsOn) {
    return;
  }
  RateUsPop();
}

void MissionManagerUI::RateUsPop() {
  MainUIController* menu = ref_MainUIController.get();
  // A navigator's template and object take precedence; the panel's own template is the fallback,
  // and with neither there is no popup.
  if (!menu && PopUp.empty()) return;
  engine::Object* root = menu ? engine().instantiate(menu->PopUp, &menu->object())
                              : engine().instantiate(PopUp, PopUpParent.get());
  if (!root) return;
  if (auto* popUp = root->getComponent<GenericPopUp>()) {
    popUp->SetPopUp("RATE US", "IF YOU LIKE OUR GAME PLEASE RATE US 5 STAR THANKS...", "RATE US",
                    "RATEUS", true);
  }
}

}  // namespace savanna
