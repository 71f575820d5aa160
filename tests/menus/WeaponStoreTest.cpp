/*
 * Tests the three shop views: the gun carousel, the gun list and the cash store. They share one
 * wallet and one arsenal, so a purchase in a view is checked through the balance, the stored gun
 * status and the buttons on display. Button states are turned into short strings of flags so that
 * a whole view is compared at once. Balances are chosen around the catalogue prices of 0, 500 and
 * 1000 to reach both sides of each decision.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "menus/AnimalUIController.h"
#include "menus/StoreController.h"
#include "menus/WeaponSelectionUI.h"

namespace savanna {
namespace {

using test::kFrame;

class WeaponStoreTest : public test::MenuTest {
 protected:
  // The balance must be chosen here, before the menu's first frame, if the labels are to start out
  // with it.
  void start(int coins = 1000) {
    makeManagers(coins);
    makeMenu();
    engine().step(kFrame);
  }

  // Which carousel models are shown, as "100".
  std::string shownModels() const {
    std::string out;
    for (const auto& m : carousel->AllAnimals) out += m->activeSelf() ? '1' : '0';
    return out;
  }
  // The buy button, the price group and the start button, as "buy price start" flags.
  std::string carouselButtons() const {
    // "110" is a gun for sale, with its buy button and price showing; "001" is an owned gun that
    // can be taken into the game.
    std::string out;
    out += carousel->buyBtn->object().activeSelf() ? '1' : '0';
    out += carousel->buyTextObjectParent->activeSelf() ? '1' : '0';
    out += carousel->startgamebtn->object().activeSelf() ? '1' : '0';
    return out;
  }

  // The list store with a row per catalogue gun and two unlock buttons.
  WeaponSelectionUI* makeList(bool active = true) {
    // With `active` false the list is built without being activated, so a test can arrange its
    // buttons first and then watch the activation itself.
    engine::Object* o = engine().createObject("List", nullptr, active);
    std::vector<engine::Ref<engine::Object>> buy, equip, equipped, unlock;
    for (int i = 0; i < 3; ++i) {
      buy.emplace_back(engine().createObject("Buy", o));
      equip.emplace_back(engine().createObject("Equip", o));
      equipped.emplace_back(engine().createObject("Equipped", o));
    }
    for (int i = 0; i < 2; ++i) unlock.emplace_back(engine().createObject("Unlock", o));
    auto* list = o->addComponentWith<WeaponSelectionUI>([&](WeaponSelectionUI& w) {
      w.WeaponBuyBtn = buy;
      w.WeaponEquipButton = equip;
      w.WeaponEquipped = equipped;
      w.UnlockButtons = unlock;
    });
    return list;
  }
  // Each row as "buy equip equipped" flags, rows joined by spaces.
  static std::string rows(const WeaponSelectionUI* list) {
    // One flag is set per row: "100" for sale, "010" owned, "001" equipped. With the Lion equipped
    // and nothing else owned the result is "001 100 100".
    std::string out;
    for (size_t i = 0; i < list->WeaponBuyBtn.size(); ++i) {
      if (i) out += ' ';
      out += list->WeaponBuyBtn[i]->activeSelf() ? '1' : '0';
      out += list->WeaponEquipButton[i]->activeSelf() ? '1' : '0';
      out += list->WeaponEquipped[i]->activeSelf() ? '1' : '0';
    }
    return out;
  }
};

TEST_F(WeaponStoreTest, FirstGunIsGivenOnceAndShownOwnedButNotEquipped) {
  start();
  EXPECT_EQ(prefs().getString("hasUnlockAnimal"), "true");
  EXPECT_EQ(arsenal()->GetWeaponStatus("Lion"), "Purchase");
  EXPECT_EQ(arsenal()->GetEquipedWeapon(), "");
  menu->OpenMenu("WeaponStore");
  EXPECT_EQ(shownModels(), "100");
  EXPECT_EQ(carousel->VehiclePriceText->text(), "0");
  EXPECT_EQ(carouselButtons(), "001");

  arsenal()->PurchaseWeapon("Tiger");
  // Takes the gift back by hand. A second controller must not give it again, because
  // "hasUnlockAnimal" is already stored.
  prefs().setString("Lion", "NON");
  engine().createObject("Again")->addComponent<AnimalUIController>();
  EXPECT_EQ(arsenal()->GetWeaponStatus("Lion"), "NON") << "the gift is made once per installation";
}

TEST_F(WeaponStoreTest, ArrowsWrapAroundAndTheCameraGlides) {
  start();
  menu->OpenMenu("WeaponStore");
  // Going back from index 0 wraps to the last gun, index 2, and going forward from there wraps to
  // 0.
  carousel->PreWeapon();
  EXPECT_EQ(carousel->currentWeaponName(), "Bear");
  EXPECT_EQ(shownModels(), "001");
  EXPECT_EQ(carousel->VehiclePriceText->text(), "1000");
  EXPECT_EQ(carouselButtons(), "110");
  carousel->NextWeopon();
  EXPECT_EQ(carousel->currentWeaponName(), "Lion");
  EXPECT_EQ(shownModels(), "100");
  carousel->NextWeopon();
  EXPECT_EQ(carousel->currentWeaponIndex(), 1);

  engine::Transform& camera = carousel->cam->transform();
  engine().step(kFrame);
  // The camera rests at the Lion's x = 0, so one frame at factor 0.5 brings it to 0 + 0.5 * (10 -
  // 0) = 5.
  EXPECT_NEAR(camera.position().x, 5.0f, 1e-4) << "half the way per frame towards x = 10";
  // Each frame halves the distance, so after 30 more only 10 / 2^31 is left, far below the
  // tolerance.
  engine().run(30, kFrame);
  EXPECT_NEAR(camera.position().x, 10.0f, 1e-3);
}

TEST_F(WeaponStoreTest, CarouselRefusesOneLessThanThePriceAndBuysWithExactlyIt) {
  start(499);
  menu->OpenMenu("WeaponStore");
  carousel->NextWeopon();  // Tiger, 500
  // With 499 against 500 the purchase is refused: a popup offers the video, while balance, status
  // and buttons stay as they were.
  carousel->PurchaseWeapon();
  GenericPopUp* refusal = lastPopUp();
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->popUpTitleText->text(), "NOT ENOUGH CASH");
  EXPECT_EQ(refusal->MsgText->text(), "WATCH VIDEO AD TO GET 200 FREE CASH");
  EXPECT_EQ(refusal->ButtonAction, "WatchVideo");
  EXPECT_TRUE(refusal->ExitButton->activeSelf());
  EXPECT_EQ(refusal->object().parent(), carousel->Canvas.get());
  EXPECT_EQ(balance(), 499);
  EXPECT_EQ(arsenal()->GetWeaponStatus("Tiger"), "NON");
  EXPECT_EQ(carouselButtons(), "110");

  // Brings the balance to exactly 500, which shows that the price itself is enough and leaves 0.
  StoreManager::Instance()->addCoins(1);
  carousel->PurchaseWeapon();
  EXPECT_EQ(balance(), 0);
  EXPECT_EQ(coins->text(), "0");
  EXPECT_EQ(arsenal()->GetWeaponStatus("Tiger"), "Purchase");
  // Buying in the carousel also equips the gun.
  EXPECT_EQ(arsenal()->GetEquipedWeapon(), "Tiger");
  EXPECT_EQ(carouselButtons(), "001");
  GenericPopUp* congrats = lastPopUp();
  // The refusal popup was not closed by the test, so this makes sure that a new popup was opened
  // rather than the old one found again.
  ASSERT_NE(congrats, refusal);
  EXPECT_EQ(congrats->popUpTitleText->text(), "CONGRATULATIONS");
  EXPECT_EQ(congrats->MsgText->text(), "GUN SUCCESSFULLY PURCHASED!");
  EXPECT_EQ(congrats->ButtonAction, "OK");
  EXPECT_FALSE(congrats->ExitButton->activeSelf());
  // The congratulation hangs under the menu object, whereas the refusal hung under the carousel's
  // own canvas.
  EXPECT_EQ(congrats->object().parent(), &menu->object());
}

TEST_F(WeaponStoreTest, CarouselEquipHidesBothButtonsOnlyForAnOwnedGun) {
  start();
  menu->OpenMenu("WeaponStore");
  carousel->NextWeopon();  // Tiger, not owned
  // Equipping a gun that is not owned is ignored, so the sale buttons stay.
  carousel->EquipWeapon();
  EXPECT_EQ(arsenal()->GetEquipedWeapon(), "");
  EXPECT_EQ(carouselButtons(), "110");
  carousel->PreWeapon();  // Lion, owned
  carousel->EquipWeapon();
  EXPECT_EQ(arsenal()->GetEquipedWeapon(), "Lion");
  // An owned gun showed its start button until now; once equipped it shows neither that nor the
  // buy button.
  EXPECT_FALSE(carousel->buyBtn->object().activeSelf());
  EXPECT_FALSE(carousel->startgamebtn->object().activeSelf());
}

TEST_F(WeaponStoreTest, ListRowsFollowEquippedOwnedAndForSale) {
  start(600);
  // Equipped before the list exists, so its first frame already has to show the Lion as equipped.
  arsenal()->EquipWeapon("Lion");
  WeaponSelectionUI* list = makeList();
  engine().step(kFrame);
  EXPECT_EQ(rows(list), "001 100 100");

  list->PurchaseWeapon("Bear");  // 1000 > 600
  EXPECT_EQ(lastPopUp()->popUpTitleText->text(), "NOT ENOUGH CASH");
  EXPECT_EQ(balance(), 600);

  // The refusal above is already in the log, so the purchase is measured against the count at this
  // point.
  const size_t popUpsBefore = popUps().size();
  list->PurchaseWeapon("Tiger");
  EXPECT_EQ(balance(), 100);
  EXPECT_EQ(coins->text(), "100");
  EXPECT_EQ(popUps().size(), popUpsBefore) << "the list buys without a popup";
  // The list equips what it sells, so the Lion drops from equipped to merely owned.
  EXPECT_EQ(rows(list), "010 001 100") << "bought and equipped";

  list->EquipWeapon("Lion");
  EXPECT_EQ(rows(list), "001 010 100");

  // Bought behind the list's back, so the rows are out of date until the list is switched off and
  // on. The arsenal's own purchase does not equip, which is why the Lion keeps its place.
  arsenal()->PurchaseWeapon("Bear");
  list->object().setActive(false);
  list->object().setActive(true);
  EXPECT_EQ(rows(list), "001 010 010") << "every activation redraws";
}

TEST_F(WeaponStoreTest, UnlockAllHidesTheUnlockButtonsOnFirstFrameAndEveryActivation) {
  start();
  WeaponSelectionUI* plain = makeList();
  engine().step(kFrame);
  EXPECT_TRUE(plain->UnlockButtons[0]->activeSelf()) << "without the flag they stay";

  prefs().setString("unlockedAll", "true");
  WeaponSelectionUI* list = makeList(false);
  // Makes sure the button is visible before the activation, so that finding it hidden afterwards
  // means something.
  list->UnlockButtons[0]->setActive(true);
  list->object().setActive(true);
  EXPECT_FALSE(list->UnlockButtons[0]->activeSelf());
  EXPECT_FALSE(list->UnlockButtons[1]->activeSelf());
  // Shown again after the activation has hidden it, so only the list's first frame can hide it
  // now. This tells the two moments apart.
  list->UnlockButtons[1]->setActive(true);
  engine().step(kFrame);
  EXPECT_FALSE(list->UnlockButtons[1]->activeSelf()) << "the first frame hides them too";
}

TEST_F(WeaponStoreTest, GrenadesCostTheirPriceAndCongratulate) {
  start(150);
  WeaponSelectionUI* list = makeList();
  engine().step(kFrame);
  // The stock is read first, so the test does not depend on how many grenades the arsenal starts
  // with.
  const int stock = arsenal()->GetGrenadeCount();
  list->PurchaseGrenade();
  EXPECT_EQ(balance(), 50);
  EXPECT_EQ(arsenal()->GetGrenadeCount(), stock + 3);
  EXPECT_EQ(lastPopUp()->MsgText->text(),
            "GRENADES HAVE BEEN SUCCESSFULLY ADDED INTO YOUR INVENTORY.");
  // Only 50 of the original 150 is left against a price of 100, so neither balance nor stock may
  // change.
  list->PurchaseGrenade();
  EXPECT_EQ(balance(), 50);
  EXPECT_EQ(arsenal()->GetGrenadeCount(), stock + 3);
  EXPECT_EQ(lastPopUp()->popUpTitleText->text(), "NOT ENOUGH CASH");
}

TEST_F(WeaponStoreTest, CashStoreShowsTheBalanceAndClosesItsPanels) {
  start(250);
  // Created inactive, so that the labels and panels are wired up before the store's first
  // activation, which draws the balance and closes both panels.
  engine::Object* screen = engine().createObject("CashStore", nullptr, false);
  engine::Text* label = engine().createObject("Coins", screen)->addComponent<engine::Text>();
  engine::Object* notEnough = engine().createObject("NotEnough", screen);
  engine::Object* video = engine().createObject("Video", screen);
  auto* store = screen->addComponentWith<StoreController>([&](StoreController& s) {
    s.TotalCoins = label;
    s.NotEnoughCoins = notEnough;
    s.rewardedVideoPanel = video;
  });
  screen->setActive(true);
  EXPECT_EQ(label->text(), "250");
  EXPECT_FALSE(notEnough->activeSelf());
  EXPECT_FALSE(video->activeSelf());
  store->notEnoughCoins();
  EXPECT_TRUE(notEnough->activeSelf());
  const size_t before = clicks();
  store->RewardVideoPanelExit();
  EXPECT_FALSE(notEnough->activeSelf());
  store->BackPressed();
  EXPECT_FALSE(screen->activeSelf());
  // One click for leaving the video panel and one for the back button.
  EXPECT_EQ(clicks(), before + 2);
}

}  // namespace
}  // namespace savanna
