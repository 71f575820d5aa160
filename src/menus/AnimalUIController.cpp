/*
 * Runs the weapon carousel: a step changes CurrentWeaponIndex, the model at that index gives its
 * object name as CurrentWeaponName, and the name then looks up price and ownership in
 * AnimalsStoreController. Model names must therefore equal the catalogue's WeaponName. The index
 * alone steers the camera, while buying and equipping go by the name alone. Buttons are redrawn
 * from the stored statuses, and a purchase moves coins out of StoreManager before the gun is
 * marked owned.
 */
#include "menus/AnimalUIController.h"

#include <algorithm>

#include "menus/GenericPopUp.h"
#include "menus/MainUIController.h"
#include "menus/MenuButtons.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/store/PrefStore.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace savanna {

namespace {

void show(engine::Object* object, bool on) {
  if (object) object->setActive(on);
}
void show(const engine::Ref<engine::Button>& button, bool on) {
  if (engine::Button* b = button.get()) b->object().setActive(on);
}

// The gun in hand counts as owned whatever its status reads; any other gun needs exactly
// kPurchased.
bool owns(AnimalsStoreController& arsenal, const std::string& gun) {
  return arsenal.GetEquipedWeapon() == gun ||
         arsenal.GetWeaponStatus(gun) == AnimalsStoreController::kPurchased;
}

}  // namespace

// The key's presence decides, not its value, so later launches return at once and the gift is not
// repeated.
void AnimalUIController::GiveFirstGun(engine::Engine& engine) {
  engine::PrefStore& prefs = engine.prefs();
  if (prefs.hasKey(kHasUnlockAnimalKey)) return;
  prefs.setString(kHasUnlockAnimalKey, "true");
  if (AnimalsStoreController* arsenal = AnimalsStoreController::Instance()) {
    arsenal->PurchaseWeapon(std::string(kFirstGun));
  }
}

// The gift comes first so that later redraws find the gun owned. Index 0 and "Lion" are set
// together without asking the model for its name, so the first entry of AllAnimals has to be the
// "Lion" model.
void AnimalUIController::onCreate() {
  GiveFirstGun(engine());
  CurrentWeaponIndex = 0;
  CurrentWeaponName = std::string(kFirstGun);
  if (!ref_MainUIController) ref_MainUIController = engine().findObjectOfType<MainUIController>();
  offAllAnimals();
  if (!AllAnimals.empty()) show(AllAnimals[0].get(), true);
}

void AnimalUIController::onEnable() {
  WeaponsScreen();
}

// Each frame covers speedFactor of what remains, so the glide slows as it nears the viewpoint: at
// 0.1, a distance of 10 becomes 9, then 8.1.
void AnimalUIController::onFrame() {
  engine::Camera* camera = cam.get();
  // pos may be shorter than AllAnimals; for a gun without a viewpoint the camera stays where it
  // is.
  if (!camera || CurrentWeaponIndex < 0 || static_cast<size_t>(CurrentWeaponIndex) >= pos.size()) {
    return;
  }
  engine::Object* view = pos[static_cast<size_t>(CurrentWeaponIndex)].get();
  if (!view) return;
  engine::Transform& t = camera->transform();
  const engine::Transform& target = view->transform();
  t.setPositionAndRotation(engine::lerp(t.position(), target.position(), speedFactor),
                           engine::slerp(t.rotation(), target.rotation(), speedFactor));
}

void AnimalUIController::WeaponsScreen() {
  UpdateWeaponUI(CurrentWeaponName);
}

// The name is stored first, so that PurchaseWeapon and EquipWeapon act on the gun being shown. A
// name missing from the catalogue leaves the old price text standing, and without an arsenal the
// gun is treated as not owned.
void AnimalUIController::UpdateWeaponUI(const std::string& WeaponName) {
  CurrentWeaponName = WeaponName;
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  if (arsenal) {
    for (const auto& weapon : arsenal->AllWeapons) {
      if (weapon.WeaponName == WeaponName && VehiclePriceText) {
        VehiclePriceText->setText(std::to_string(weapon.Price));
      }
    }
  }
  EnableThisWeapon(WeaponName);
  const bool owned = arsenal && owns(*arsenal, WeaponName);
  show(buyBtn, !owned);
  show(buyTextObjectParent.get(), !owned);
  show(startgamebtn, owned);
}

void AnimalUIController::NextWeopon() {
  click();
  step(+1);
}

void AnimalUIController::PreWeapon() {
  click();
  step(-1);
}

// Wraps at both ends: with 3 models, 2 + 1 gives 3 and becomes 0, and 0 - 1 gives -1 and becomes
// 2. The empty list has to leave early, because the clamp would otherwise get an upper bound below
// its lower one.
void AnimalUIController::step(int delta) {
  const int count = static_cast<int>(AllAnimals.size());
  if (count == 0) return;
  int next = CurrentWeaponIndex + delta;
  if (next >= count) next = 0;
  if (next < 0) next = count - 1;
  CurrentWeaponIndex = std::clamp(next, 0, count - 1);
  engine::Object* model = AllAnimals[static_cast<size_t>(CurrentWeaponIndex)].get();
  if (model) UpdateWeaponUI(model->name());
  // UpdateWeaponUI only switches models on, so the previous gun is still visible here. Hiding all
  // and then showing the chosen one leaves a single model, even if two share a name.
  offAllAnimals();
  show(model, true);
}

void AnimalUIController::PurchaseWeapon() {
  click();
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  StoreManager* wallet = StoreManager::Instance();
  if (!arsenal || !wallet) return;
  // Guards against a second charge, for example when the buy button is tapped again before the
  // screen has changed.
  if (owns(*arsenal, CurrentWeaponName)) {
    UpdateWeaponUI(CurrentWeaponName);
    return;
  }
  const int price = arsenal->GetWeaponPrice(CurrentWeaponName);
  // A balance equal to the price is enough: 500 coins buy a gun that costs 500.
  if (wallet->GetTotalCoins() < price) {
    NotEnoughCoinsPopUp();
    return;
  }
  // Stays open until the method returns, so the charge, the ownership and the equipping all happen
  // within one scope on the preferences.
  engine::PrefStore::Scope purchase(engine().prefs());
  wallet->consumeCoins(price);
  arsenal->PurchaseWeapon(CurrentWeaponName);
  arsenal->EquipWeapon(CurrentWeaponName);
  // Must follow consumeCoins, or the menu would redraw the balance from before the purchase.
  if (MainUIController* menu = ref_MainUIController.get()) menu->updateTotalCoinsText();
  show(buyBtn, false);
  show(startgamebtn, true);
  show(buyTextObjectParent.get(), false);
  OpenCongstPopUp("GUN SUCCESSFULLY PURCHASED!");
}

void AnimalUIController::EquipWeapon() {
  click();
  AnimalsStoreController* arsenal = AnimalsStoreController::Instance();
  // Stricter than owns(): only the status kPurchased passes, so being in hand is not enough.
  if (!arsenal ||
      arsenal->GetWeaponStatus(CurrentWeaponName) != AnimalsStoreController::kPurchased) {
    return;
  }
  arsenal->EquipWeapon(CurrentWeaponName);
  show(buyBtn, false);
  show(startgamebtn, false);
}

void AnimalUIController::NotEnoughCoinsPopUp() {
  engine::Object* root = engine().instantiate(GenericPopUp, Canvas.get());
  if (!root) return;
  // The leading :: is needed because the string member GenericPopUp hides the class of the same
  // name inside this class.
  if (auto* popUp = root->getComponent<::savanna::GenericPopUp>()) {
    // "WatchVideo" has to match GenericPopUp::kWatchVideo exactly, since the popup ignores an id
    // it does not know.
    popUp->SetPopUp("NOT ENOUGH CASH", "WATCH VIDEO AD TO GET 200 FREE CASH", "WATCH AD",
                    "WatchVideo", true);
  }
}

// Both the template and the parent come from the navigator; without one no popup opens, and a
// purchase already made still stands.
void AnimalUIController::OpenCongstPopUp(const std::string& msg) {
  MainUIController* menu = ref_MainUIController.get();
  if (!menu) return;
  engine::Object* root = engine().instantiate(menu->PopUp2, &menu->object());
  if (!root) return;
  if (auto* popUp = root->getComponent<::savanna::GenericPopUp>()) {
    popUp->SetPopUp("CONGRATULATIONS", msg, "OK", "OK", false);
  }
}

void AnimalUIController::offAllAnimals() {
  for (const auto& model : AllAnimals) show(model.get(), false);
}

void AnimalUIController::EnableThisWeapon(const std::string& WeaponName) {
  for (const auto& model : AllAnimals) {
    if (model && model->name() == WeaponName) model->setActive(true);
  }
}

void AnimalUIController::click() {
  playButtonClick();
}

}  // namespace savanna
