/*
 * Connects the calendar's buttons and labels to the engine's DailyRewards and keeps no claim state
 * of its own. Presses go to claimPressed or closePressed, and refresh reads the calendar again to
 * redraw the days, so a change made elsewhere shows only after the next refresh.
 */
#include "platform/kits/DailyRewardsWindow.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/kits/DailyRewards.h"
#include "platform/kits/DailyRewardsListener.h"

namespace engine {

void DailyRewardsWindow::onCreate() {
  // The handlers capture a Ref instead of a bare this and test it on each press, so a press does
  // nothing once the Ref no longer yields the window.
  Ref<DailyRewardsWindow> self(this);
  for (size_t i = 0; i < dayButtons.size(); ++i) {
    Button* button = dayButtons[i].get();
    if (!button) continue;
    const int day = static_cast<int>(i) + 1;
    button->addOnClick("DailyRewardsWindow.ClaimPrize(" + std::to_string(day) + ")", [self, day] {
      if (DailyRewardsWindow* w = self.get()) w->claimPressed(day);
    });
  }
  if (Button* close = closeButton.get()) {
    close->addOnClick("DailyRewardsWindow.Close()", [self] {
      if (DailyRewardsWindow* w = self.get()) w->closePressed();
    });
  }
}

void DailyRewardsWindow::onFirstFrame() {
  if (Scrollbar* bar = scrollbar.get()) bar->setValue(1.0f);
  // The listener is told before refresh, so calendar changes it makes in this call are already
  // shown.
  if (auto* listener = engine().findObjectOfType<DailyRewardsListener>()) {
    listener->onDailyRewardsWindowStarted();
  }
  refresh();
}

bool DailyRewardsWindow::claimed(int day) const {
  const DailyRewards& calendar = DailyRewards::of(engine());
  const int last = calendar.lastClaimedDay();
  if (last <= 0) return false;
  // Once the cycle's last day is claimed and a new day has come, a new cycle begins.
  if (calendar.canClaim() && calendar.nextDay() == 1) return false;
  // With day 3 claimed last, days 1 to 3 count as claimed and day 4 still shows its reward.
  return day <= last;
}

void DailyRewardsWindow::refresh() {
  const DailyRewards& calendar = DailyRewards::of(engine());
  const bool open = calendar.canClaim();
  const int next = calendar.nextDay();
  for (size_t i = 0; i < dayButtons.size(); ++i) {
    const int day = static_cast<int>(i) + 1;
    if (Button* button = dayButtons[i].get()) button->setInteractable(open && day == next);
    // Labels may be fewer than buttons; the button above is updated either way.
    if (i >= dayLabels.size()) continue;
    Text* label = dayLabels[i].get();
    if (!label) continue;
    if (claimed(day)) {
      label->setText(kClaimedLabel);
    } else if (auto reward = calendar.GetReward(day)) {
      label->setText(std::to_string(reward->reward) + " " + reward->unit);
    } else {
      label->setText("");
    }
  }
}

void DailyRewardsWindow::claimPressed(int day) {
  // The calendar itself decides which day is paid; `day` only selects the button disabled below.
  DailyRewards::of(engine()).ClaimPrize();
  refresh();
  click();
  const size_t i = static_cast<size_t>(day) - 1;
  if (day >= 1 && i < dayButtons.size()) {
    if (Button* button = dayButtons[i].get()) button->setInteractable(false);
  }
}

void DailyRewardsWindow::closePressed() {
  click();
  if (Object* c = canvas.get()) c->setActive(false);
}

void DailyRewardsWindow::click() {
  if (auto* listener = engine().findObjectOfType<DailyRewardsListener>()) {
    listener->onDailyRewardsClick();
  }
}

}  // namespace engine
