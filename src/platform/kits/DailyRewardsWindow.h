// The daily-reward calendar's window: one claim button per day of the table
// (button i is day i + 1), an optional label per day, a close button and a
// scroll bar.
//
// When the window starts (its first frame) it sets the scroll bar to 1, tells
// the game's listener (if one is loaded) and shows each day's state. A day's
// button is interactable only while that day is the one that can be claimed
// now. Pressing it claims the prize (which raises the calendar's claim event),
// refreshes the window, plays the game's click and makes that button
// non-interactable. The close button plays the click and hides `canvas`.
//
// Handlers are named "DailyRewardsWindow.ClaimPrize(<day>)" and
// "DailyRewardsWindow.Close()".
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"

namespace engine {

class DailyRewardsWindow : public Script {
 public:
  // Label of a claimed day.
  static constexpr const char* kClaimedLabel = "CLAIMED";

  std::vector<Ref<Button>> dayButtons;  // claim button per day, day 1 first
  std::vector<Ref<Text>> dayLabels;     // optional: "<reward> <unit>" or kClaimedLabel per day
  Ref<Button> closeButton;              // hides `canvas`
  Ref<Object> canvas;                   // the calendar's canvas
  Ref<Scrollbar> scrollbar;             // set to 1 when the window starts

  // Shows each day's state: which day can be claimed now, which are claimed.
  void refresh();
  // A day's claim button was pressed (day from 1).
  void claimPressed(int day);
  // The close button was pressed.
  void closePressed();

 protected:
  // Wires the day buttons and the close button.
  void onCreate() override;
  // Scroll bar to 1, the listener told, the days shown.
  void onFirstFrame() override;

 private:
  void click();
  // Claimed days (from 1) of the current cycle: every day before the next one,
  // and the next one too while today's claim is done.
  [[nodiscard]] bool claimed(int day) const;
};

}  // namespace engine
