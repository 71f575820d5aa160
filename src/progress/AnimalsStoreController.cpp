/*
 * Reads and writes ownership, the equipped gun and the grenade stock directly in the preference
 * store, so no copy here can go stale; prices come from the catalogue. onCreate claims the
 * singleton slot and then fills in missing entries, which the other methods later read or
 * overwrite. Buying and equipping compare neither price nor status, so those checks are left to
 * the caller.
 */
#include "progress/AnimalsStoreController.h"

#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/store/PrefStore.h"

namespace savanna {

AnimalsStoreController* AnimalsStoreController::Instance() {
  return slot_.instance();
}

void AnimalsStoreController::onCreate() {
  slot_.claimOrDestroy(this, engine::SingletonOrder::KeepThenRegister);
  // A doomed copy still records its own catalogue: a gun added to a later
  // scene's catalogue gets its status all the same.
  SetInitialReference();
}

void AnimalsStoreController::SetInitialReference() {
  engine::PrefStore& prefs = engine().prefs();
  for (const Weapons& weapon : AllWeapons) {
    // Only a missing key is written, so a gun already bought keeps its status on later launches.
    if (!prefs.hasKey(weapon.WeaponName)) prefs.setString(weapon.WeaponName, kNotPurchased);
  }
  // The marker guards the stock alone: grenades spent down to 0 are not refilled to 2 at the next
  // launch.
  if (prefs.hasKey(kSetWeaponsRefKey)) return;
  prefs.setInt(kTotalGrenadesKey, kStartingGrenades);
  prefs.setString(kSetWeaponsRefKey, kMarkerSet);
}

void AnimalsStoreController::PurchaseWeapon(const std::string& WeaponName) {
  engine().prefs().setString(WeaponName, kPurchased);
}

std::string AnimalsStoreController::GetWeaponStatus(const std::string& WeaponName) {
  return engine().prefs().getString(WeaponName);
}

int AnimalsStoreController::GetWeaponPrice(const std::string& WeaponName) const {
  // With duplicate names the later entry's price wins.
  int price = 0;
  for (const Weapons& weapon : AllWeapons) {
    if (weapon.WeaponName == WeaponName) price = weapon.Price;
  }
  return price;
}

void AnimalsStoreController::EquipWeapon(const std::string& WeaponName) {
  engine().prefs().setString(kEquipedKey, WeaponName);
}

std::string AnimalsStoreController::GetEquipedWeapon() {
  return engine().prefs().getString(kEquipedKey);
}

void AnimalsStoreController::UnlockAllWeapons() {
  for (const Weapons& weapon : AllWeapons) PurchaseWeapon(weapon.WeaponName);
}

void AnimalsStoreController::GiveGrenade(int quantity) {
  // Widened to 64 bits before adding, because an int sum could overflow before saturateToInt sees
  // it.
  engine().prefs().setInt(kTotalGrenadesKey,
                          engine::saturateToInt(int64_t{GetGrenadeCount()} + quantity));
}

int AnimalsStoreController::GetGrenadeCount() {
  return engine().prefs().getInt(kTotalGrenadesKey);
}

void AnimalsStoreController::consumeGrenade(int quantity) {
  const int stock = GetGrenadeCount();
  if (stock <= 0) {
    engine().prefs().setInt(kTotalGrenadesKey, 0);
    return;
  }
  // With a stock of 1, consuming 3 stores -2, which the next call resets to 0.
  engine().prefs().setInt(kTotalGrenadesKey, engine::saturateToInt(int64_t{stock} - quantity));
}

}  // namespace savanna
