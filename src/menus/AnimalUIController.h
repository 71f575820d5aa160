// The weapon carousel on screen 1 of the main menu: one gun model shown at a
// time, the camera gliding to a viewpoint per gun, arrows stepping through
// the guns, a buy button paying the shown gun's price, and the start button
// for owned guns. It gives the first gun, "Lion", once per installation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace savanna {

class MainUIController;

class AnimalUIController : public engine::Script {
 public:
  // Marker that the first gun was given; holds "true".
  static constexpr std::string_view kHasUnlockAnimalKey = "hasUnlockAnimal";
  // The first gun, given free.
  static constexpr std::string_view kFirstGun = "Lion";

  std::string GenericPopUp;                         // popup template for not enough cash
  engine::Ref<engine::Object> Canvas;               // parent of that popup
  engine::Ref<engine::Object> buyTextObjectParent;  // the price and buy caption group
  engine::Ref<engine::Text> VehiclePriceText;       // price of the shown gun
  engine::Ref<engine::Button> buyBtn;               // buy button
  engine::Ref<engine::Object> leftBtn;              // arrow buttons; nothing changes them
  engine::Ref<engine::Object> rightBtn;
  engine::Ref<engine::Button> startgamebtn;             // start button, shown for an owned gun
  std::vector<engine::Ref<engine::Object>> AllAnimals;  // gun models, named by WeaponName
  engine::Ref<engine::Camera> cam;                      // the store camera
  std::vector<engine::Ref<engine::Object>> pos;         // camera viewpoint per carousel index
  float speedFactor = 0.1f;                             // share of the remaining way per frame
  engine::Ref<MainUIController> ref_MainUIController;   // the navigator
  float speed = 20.0f;                                  // not used

  // Redraws for the shown gun; called by the navigator when the weapon store opens.
  void WeaponsScreen();
  // Shows `WeaponName`: its price, its model and the buttons for its ownership.
  void UpdateWeaponUI(const std::string& WeaponName);
  // Steps the carousel forward / back, wrapping around.
  void NextWeopon();
  void PreWeapon();
  // Buys the shown gun when the balance covers its price, and equips it; a gun
  // already owned is only redrawn, never charged again.
  void PurchaseWeapon();
  // Equips the shown gun when it is owned.
  void EquipWeapon();
  // The not-enough-cash popup under Canvas.
  void NotEnoughCoinsPopUp();
  // The congratulation popup under the navigator.
  void OpenCongstPopUp(const std::string& msg);
  // Hides every model.
  void offAllAnimals();
  // Shows every model named `WeaponName`; leaves the others.
  void EnableThisWeapon(const std::string& WeaponName);

  // Once per installation: marks the first gun owned (not equipped).
  static void GiveFirstGun(engine::Engine& engine);

  [[nodiscard]] const std::string& currentWeaponName() const { return CurrentWeaponName; }
  [[nodiscard]] int currentWeaponIndex() const { return CurrentWeaponIndex; }

 protected:
  // The first-gun gift, then model 0 shown.
  void onCreate() override;
  // Each time its screen shows, the carousel redraws from the stored statuses,
  // so a purchase made on another screen is seen here.
  void onEnable() override;
  // The camera glides towards the shown gun's viewpoint.
  void onFrame() override;

 private:
  void step(int delta);
  void click();

  std::string CurrentWeaponName = std::string(kFirstGun);
  int CurrentWeaponIndex = 0;
};

}  // namespace savanna
