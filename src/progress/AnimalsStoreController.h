// The arsenal: the catalogue of playable characters ("guns"), their ownership,
// the equipped one and the grenade stock, all kept in the preference store.
// A persistent singleton.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class AnimalsStoreController : public engine::Script {
 public:
  // One catalogue entry: a playable character with its price and display ratings.
  struct Weapons {
    std::string WeaponName;    // identity; also the preference key of its ownership
    int Price = 0;             // cash price
    float DamageBar = 0.0f;    // display rating
    float AccuracyBar = 0.0f;  // display rating
    float clipBar = 0.0f;      // display rating
    float FireRateBar = 0.0f;  // display rating
  };

  // Preference key of the equipped gun's name.
  static constexpr std::string_view kEquipedKey = "_Equiped";
  // Preference key of the grenade stock.
  static constexpr std::string_view kTotalGrenadesKey = "totalGrenades";
  // First-launch marker of the arsenal; holds kMarkerSet once the stock was written.
  static constexpr std::string_view kSetWeaponsRefKey = "SetWeaponsRef";
  // The value a first-launch marker holds.
  static constexpr std::string_view kMarkerSet = "Set";
  // Ownership status of an owned gun (compared exactly).
  static constexpr std::string_view kPurchased = "Purchase";
  // Ownership status written for a gun not owned yet.
  static constexpr std::string_view kNotPurchased = "NON";
  // The grenade stock written on the first launch.
  static constexpr int kStartingGrenades = 2;

  // The gun catalogue, in display order (editor data).
  std::vector<Weapons> AllWeapons;
  // Cash price of one grenade purchase (editor data).
  int GrenadePrice = 0;
  // Grenades granted by one purchase (editor data).
  int GrenadeCount = 0;

  // The registered arsenal, or the first one found among the loaded objects; may be null.
  [[nodiscard]] static AnimalsStoreController* Instance();

  // Writes "NON" for every catalogue gun without a status, and the first-launch stock.
  void SetInitialReference();
  // Marks `WeaponName` owned; charges nothing.
  void PurchaseWeapon(const std::string& WeaponName);
  // The stored status of `WeaponName` ("" when missing).
  [[nodiscard]] std::string GetWeaponStatus(const std::string& WeaponName);
  // The price of the last catalogue entry named `WeaponName` (0 with no match).
  [[nodiscard]] int GetWeaponPrice(const std::string& WeaponName) const;
  // Stores `WeaponName` as the equipped gun; ownership is not checked.
  void EquipWeapon(const std::string& WeaponName);
  // The equipped gun's name ("" when none was ever equipped).
  [[nodiscard]] std::string GetEquipedWeapon();
  // Marks every catalogue gun owned; the equipped gun stays.
  void UnlockAllWeapons();
  // Adds `quantity` grenades, saturating at the int range.
  void GiveGrenade(int quantity);
  // The stored grenade stock (0 when missing).
  [[nodiscard]] int GetGrenadeCount();
  // An empty or negative stock becomes 0; otherwise subtracts `quantity` with no lower bound.
  void consumeGrenade(int quantity);

 protected:
  // Registers the first copy or destroys a later one; both then run SetInitialReference.
  void onCreate() override;

 private:
  // `_instance` and the `ObjCreated` flag.
  static inline engine::SingletonSlot<AnimalsStoreController> slot_;
};

}  // namespace savanna
