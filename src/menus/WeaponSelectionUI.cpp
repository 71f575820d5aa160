/*
 * Draws one row per gun from the arsenal's state and sells guns and grenades against the wallet.
 * The screen keeps no ownership state: gun handlers change the arsenal and then call
 * checkWeaponStatus to redraw the rows. Purchases check the balance first, then pay, deliver and
 * update the navigator's cash label. Popups go through openPopUp and need the navigator, so
 * without it they are skipped.
 */
#include "menus/WeaponSelectionUI.h"

#include <algorithm>

#include "menus/GenericPopUp.h"
#include "menus/MainUIController.h"
#include "menus/MenuButtons.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace savanna {

namespace {

// The row lists can differ in length and hold empty references, so a missing entry is skipped.
// Only WeaponBuyBtn sets how many rows are visited.
void show(const std::vector<engine::Ref<engine::Object>>& row, size_t i, bool on) {
  if (i >= row.size()) return;
  if (engine::Object* o = row[i].get()) o->setActive(on);
}

}  // namespace

void WeaponSelectionUI::onEnable() {
  checkWeaponStatus();
  hideUnlockButtonsIfAllUnlocked();
}

// A navigator that is already wired is kept. The redraw here also covers an onEnable that ran
// before the arsenal existed, when checkWeaponStatus returns early.
void WeaponSelectionUI::onFirstFrame() {
  if (!ref_MainUIController) ref_MainUIController = engine().findObjectOfType<MainUIController>();
  checkWeaponStatus();
  hideUnlockButtonsIfAllUnlocked();
}

void WeaponSelectionUI::hideUnlockButtonsIfAllUnlocked() {
  if (engine().prefs().getString(kUnlockedAllKey) != "true") return;
  for (const auto& button : UnlockButtons) {
    if (engine::Object* o = button.get()) o->setActive(false);
  }
}

void WeaponSelectionUI::checkWeaponStatus() {
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  if (!arsenal) return;
  // Rows beyond the catalogue have no gun to show and are left as they are.
  const size_t rows = std::min(WeaponBuyBtn.size(), arsenal->AllWeapons.size());
  // Nothing changes the equipped gun during the redraw, so it is read once.
  const std::string equippedName = arsenal->GetEquipedWeapon();
  for (size_t i = 0; i < rows; ++i) {
    const std::string& name = arsenal->AllWeapons[i].WeaponName;
    const std::string status = arsenal->GetWeaponStatus(name);
    const bool equipped = equippedName == name;
    // Equipped is tested first, so exactly one of the three flags below is true. A purchased gun
    // in use shows its marker alone, a purchased gun not in use shows the equip button, and any
    // other status shows the buy button.
    const bool owned = !equipped && status == AnimalsStoreController::kPurchased;
    show(WeaponBuyBtn, i, !equipped && !owned);
    show(WeaponEquipButton, i, owned);
    show(WeaponEquipped, i, equipped);
  }
}

void WeaponSelectionUI::PurchaseWeapon(const std::string& weaponName) {
  playButtonClick();
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  StoreManager* wallet = StoreManager::Instance();
  if (!arsenal || !wallet) return;
  const int price = arsenal->GetWeaponPrice(weaponName);
  // A balance equal to the price is enough: 500 buys a gun that costs 500 and leaves 0.
  if (wallet->GetTotalCoins() < price) {
    NotEnoughCoinsPopUp();
    return;
  }
  // Lives to the end of the method, so it spans the payment, the purchase and the equipping.
  engine::PrefStore::Scope purchase(engine().prefs());
  wallet->consumeCoins(price);
  arsenal->PurchaseWeapon(weaponName);
  arsenal->EquipWeapon(weaponName);
  // The cash label belongs to the navigator, so it is updated here, once the coins are gone.
  if (MainUIController* menu = ref_MainUIController.get()) menu->updateTotalCoinsText();
  checkWeaponStatus();
}

void WeaponSelectionUI::EquipWeapon(const std::string& weaponName) {
  playButtonClick();
  if (AnimalsStoreController* arsenal = AnimalsStoreController::Instance()) {
    arsenal->EquipWeapon(weaponName);
  }
  // The redraw covers all rows because two of them change: the new gun gains the marker and the
  // previous one gets its equip button back.
  checkWeaponStatus();
}

void WeaponSelectionUI::PurchaseGrenade() {
  playButtonClick();
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  StoreManager* wallet = StoreManager::Instance();
  if (!arsenal || !wallet) return;
  if (wallet->GetTotalCoins() < arsenal->GrenadePrice) {
    NotEnoughCoinsPopUp();
    return;
  }
  // Stays open through the delivery call below, so the payment and the grenades fall within one
  // scope.
  engine::PrefStore::Scope purchase(engine().prefs());
  wallet->consumeCoins(arsenal->GrenadePrice);
  UpdateGrenadePurchaseReference();
}

// Takes no cash itself: PurchaseGrenade has already charged for the whole pack of GrenadeCount.
void WeaponSelectionUI::UpdateGrenadePurchaseReference() {
  if (AnimalsStoreController* arsenal = AnimalsStoreController::Instance()) {
    arsenal->GiveGrenade(arsenal->GrenadeCount);
  }
  if (MainUIController* menu = ref_MainUIController.get()) menu->updateTotalCoinsText();
  OpenCongstPopUp("GRENADES HAVE BEEN SUCCESSFULLY ADDED INTO YOUR INVENTORY.");
}

// Uses the navigator's PopUp template and asks for an exit, so the player can decline the video;
// the congratulation uses PopUp2 and asks for none.
void WeaponSelectionUI::NotEnoughCoinsPopUp() {
  if (MainUIController* menu = ref_MainUIController.get()) {
    openPopUp(menu->PopUp, "NOT ENOUGH CASH", "WATCH VIDEO AD TO GET 200 FREE CASH", "WATCH AD",
              "WatchVideo", true);
  }
}

void WeaponSelectionUI::OpenCongstPopUp(const std::string& msg) {
  if (MainUIController* menu = ref_MainUIController.get()) {
    openPopUp(menu->PopUp2, "CONGRATULATIONS", msg, "OK", "OK", false);
  }
}

void WeaponSelectionUI::openPopUp(const std::string& templatePath, const std::string& title,
                                  const std::string& msg, const std::string& button,
                                  const std::string& action, bool hasExit) {
  MainUIController* menu = ref_MainUIController.get();
  if (!menu) return;
  // Created under the navigator's object rather than under this screen. A template that yields no
  // object ends the call quietly.
  engine::Object* root = engine().instantiate(templatePath, &menu->object());
  if (!root) return;
  if (auto* popUp = root->getComponent<GenericPopUp>()) {
    popUp->SetPopUp(title, msg, button, action, hasExit);
  }
}

}  // namespace savanna
