// Connects the daily-reward calendar to the game: the calendar opens only with
// internet access, a claimed reward is paid as cash ("CASH") or grenades
// ("GRENADE"), and the player is congratulated with the shared popup. The
// calendar window's clicks and its start come back here.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/kits/DailyRewardsListener.h"
#include "platform/ui/Scrollbar.h"

namespace savanna {

class DailyBonusIntegration : public engine::DailyRewardsListener {
 public:
  // Reward units paid out (compared exactly).
  static constexpr std::string_view kCash = "CASH";
  static constexpr std::string_view kGrenade = "GRENADE";
  // Seconds of game time before the scroll bar is set to its end again.
  static constexpr double kScrollbarDelay = 2.0;

  engine::Ref<engine::Object> MainCanvas;  // parent of the no-internet popup
  engine::Ref<engine::Object> canvas;      // the calendar's canvas; parent of the reward popup
  std::string custmPopUp;                  // popup template
  engine::Ref<engine::Object> DailyBonusWindow;  // the calendar window
  engine::Ref<engine::Scrollbar> scrollbarGObj;  // the calendar's scroll bar

  // The main menu's daily-bonus button: the calendar when online, else the no-internet popup.
  void OpenDailyBonusWindow();
  // Pays the reward of the claimed `day` (from 1) and congratulates.
  void OnClaimPrizeDailyRewards(int day);
  // Sets the scroll bar to 1 after 2 s of game time.
  void waitForSecondToSetScrollbar();

  void onDailyRewardsClick() override;
  void onDailyRewardsWindowStarted() override { waitForSecondToSetScrollbar(); }

 protected:
  // The calendar shown exactly when the device is online.
  void onCreate() override;
  // Subscribes to the calendar's claim event / unsubscribes.
  void onEnable() override;
  void onDisable() override;

 private:
  [[nodiscard]] bool online() const;
  engine::Sequence setScrollbarLater();

  uint64_t subscription_ = 0;
};

}  // namespace savanna
