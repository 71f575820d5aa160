// The cash-store screen (screen 2 of the main menu): the balance, a
// not-enough-cash panel, a video panel and a back button. Its video button
// requests nothing: the free-cash video is offered by the popups.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Text.h"

namespace savanna {

class StoreController : public engine::Script {
 public:
  engine::Ref<engine::Text> TotalCoins;            // the balance
  engine::Ref<engine::Object> NotEnoughCoins;      // the not-enough-cash panel
  engine::Ref<engine::Object> rewardedVideoPanel;  // the video panel

  // The balance label shows the wallet's balance.
  void updateTotalCoinsText();
  void UpdateUI() { updateTotalCoinsText(); }
  void SetInitialReference() { updateTotalCoinsText(); }
  // Click (whatever the sound setting) and hide the screen.
  void BackPressed();
  // Shows the not-enough-cash panel.
  void notEnoughCoins();
  // Click and hide the not-enough-cash panel.
  void notEnoughCoinsExit();
  // Click and hide both panels.
  void RewardVideoPanelExit();
  // Click; no video is requested.
  void watchVideoClicked();

 protected:
  // The balance shown and both panels hidden on every activation.
  void onEnable() override;

 private:
  // The audio controller's click, without asking the sound setting.
  void click();
};

}  // namespace savanna
