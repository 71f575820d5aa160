// A mission panel with stepping: the mission's name, the level counter "n/N",
// the selected level's XP and cash, previous and next buttons within the
// unlocked levels, the objective typed out letter by letter with a typing
// sound, and a once-per-installation rate-us request when levels 2, 5 and 8
// (0-based) are shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Text.h"

namespace savanna {

class MainUIController;

class MissionManagerUI : public engine::Script {
 public:
  // The timed mission, whose objective begins with its clock.
  static constexpr std::string_view kSurvivalMission = "Survival Mission";
  // The single-level mission: counter 1/1 and no stepping.
  static constexpr std::string_view kBonusMission = "Bonus Mission";
  // Preference keys of the rate-us requests, present once the level was shown.
  static constexpr std::string_view kLevel2RateUsKey = "Level2_RateUs";
  static constexpr std::string_view kLevel5RateUsKey = "Level5_RateUs";
  static constexpr std::string_view kLevel8RateUsKey = "Level8_RateUs";
  // Seconds of game time before the first letter is typed.
  static constexpr double kTypingDelay = 0.1;

  int TotalLevels = 1;                          // level count of the shown mission
  int UnLockedLevels = 1;                       // highest unlocked level index shown
  std::string ObjectiveString;                  // the text being typed
  std::string Mission;                          // the shown mission's name
  engine::Ref<engine::Text> MissionNameText;    // the mission's name
  engine::Ref<engine::Text> MSG;                // the typed objective
  engine::Ref<engine::Text> LevelNoText;        // the level counter
  engine::Ref<engine::Text> CashText;           // the selected level's cash
  engine::Ref<engine::Text> XPText;             // the selected level's XP
  engine::AudioClipRef Typesound;               // typing sound
  engine::Ref<engine::AudioSource> TypeSource;  // added on the first frame
  float letterPause = 0.02f;                    // seconds of game time after each character
  std::vector<engine::Ref<engine::Object>> MissionButtonsAnim;  // not used
  engine::Ref<MainUIController> ref_MainUIController;           // the navigator
  // Where the rate-us popup comes from in a scene without a navigator: its
  // template and its parent.
  std::string PopUp;
  engine::Ref<engine::Object> PopUpParent;

  // Refreshes the panel for `MissionName` and the selected level, types its objective anew.
  void UpdateCurrentMissionUI(const std::string& MissionName);
  // Selects a mission (and its highest unlocked level) and refreshes.
  void SelectedMission(const std::string& MissionName);
  // Steps the selected level within 0 ... UnLockedLevels (not for the bonus mission).
  void SelectNextLevel();
  void SelectPreLevel();
  // The rate-us schedule for the level index just shown.
  void ShowPopUpAfterLevelUp(int level);
  // The rate-us popup (compact message, "EXIT"), under the navigator or else PopUpParent.
  void RateUsPop();
  // Nothing.
  void CurrentMissionButtonAnim(const std::string& /*MissionName*/) {}

  // "SURVIVE m:ss MIN " for a clock of `seconds`, minutes and seconds written as
  // the shortest float text (5, not 5.0).
  [[nodiscard]] static std::string survivalPrefix(int seconds);

 protected:
  // Navigator lookup, the typing source, the first refresh.
  void onFirstFrame() override;

 private:
  engine::Sequence TypeMsg();

  engine::SequenceId typing_ = 0;
};

}  // namespace savanna
