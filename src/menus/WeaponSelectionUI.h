// The list-style store: one row per catalogue gun (buy button, equip button,
// equipped marker) and the grenade offer. It redraws its rows on its first
// frame and on every activation, so it shows purchases made elsewhere.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Text.h"

namespace savanna {

class MainUIController;

class WeaponSelectionUI : public engine::Script {
 public:
  // Preference key of the unlock-all flag; only "true" counts.
  static constexpr std::string_view kUnlockedAllKey = "unlockedAll";

  // Rows parallel to the arsenal's catalogue: entry i belongs to gun i.
  std::vector<engine::Ref<engine::Text>> WeaponPriceText;  // captions; nothing writes them
  std::vector<engine::Ref<engine::Object>> WeaponBuyBtn;   // buy button per gun; sets the row count
  std::vector<engine::Ref<engine::Object>> WeaponEquipButton;  // equip button per gun
  std::vector<engine::Ref<engine::Object>> WeaponEquipped;     // "equipped" marker per gun
  std::vector<engine::Ref<engine::Object>> UnlockButtons;      // hidden once everything is unlocked
  engine::Ref<MainUIController> ref_MainUIController;          // the navigator

  // Redraws every row from the arsenal.
  void checkWeaponStatus();
  // Buys `weaponName` when the balance covers its price, and equips it.
  void PurchaseWeapon(const std::string& weaponName);
  // Equips `weaponName` (its row's equip button exists only when it is owned).
  void EquipWeapon(const std::string& weaponName);
  // Buys the grenade offer when the balance covers it.
  void PurchaseGrenade();
  // Delivers the grenades and congratulates.
  void UpdateGrenadePurchaseReference();
  // The not-enough-cash popup under the navigator.
  void NotEnoughCoinsPopUp();
  // The congratulation popup under the navigator.
  void OpenCongstPopUp(const std::string& msg);

 protected:
  // Redraw and the unlock-all step on every activation.
  void onEnable() override;
  // Navigator lookup, redraw and the unlock-all step.
  void onFirstFrame() override;

 private:
  void hideUnlockButtonsIfAllUnlocked();
  void openPopUp(const std::string& templatePath, const std::string& title, const std::string& msg,
                 const std::string& button, const std::string& action, bool hasExit);
};

}  // namespace savanna
