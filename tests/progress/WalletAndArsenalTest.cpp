/*
 * Checks how StoreManager and AnimalsStoreController keep coins, grenades and gun statuses in the
 * preference store. Creating either one runs its first-launch work, which writes starting values
 * unless that component's marker key is present. The tests therefore edit keys first and create
 * components afterwards, with a relaunch between to reset the process statics while the stored
 * values carry over. Pointers to components do not survive a relaunch and have to be fetched
 * again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ProgressTestSupport.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace savanna {
namespace {

using Weapons = AnimalsStoreController::Weapons;

// Sets only the two fields these tests depend on; the others keep their defaults.
Weapons gun(std::string name, int price) {
  Weapons w;
  w.WeaponName = std::move(name);
  w.Price = price;
  return w;
}

class WalletAndArsenalTest : public test::ProgressTest {
 protected:
  StoreManager* makeWallet() { return make<StoreManager>("Wallet"); }
  AnimalsStoreController* makeArsenal(std::vector<Weapons> guns = {gun("Lion", 0),
                                                                   gun("Tiger", 500)}) {
    // The list is in place before the component is set up, because creation already records a
    // status for each gun in it.
    return make<AnimalsStoreController>(
        [&](AnimalsStoreController& a) { a.AllWeapons = std::move(guns); }, "Arsenal");
  }
};

TEST_F(WalletAndArsenalTest, FreshInstallStartsWithDefaults) {
  StoreManager* wallet = makeWallet();
  AnimalsStoreController* arsenal = makeArsenal();
  EXPECT_EQ(wallet->GetTotalCoins(), 100);
  // The -1 fallback tells a stored 0 from a key that was never written.
  EXPECT_EQ(prefs().getInt("TotalXP", -1), 0);
  EXPECT_EQ(prefs().getString("SetInitialCurrency"), "Set");
  EXPECT_EQ(arsenal->GetGrenadeCount(), 2);
  EXPECT_EQ(prefs().getString("SetWeaponsRef"), "Set");
  // A price of 0 does not make a gun owned: Lion starts as "NON" just like Tiger, until it is
  // purchased.
  EXPECT_EQ(arsenal->GetWeaponStatus("Lion"), "NON");
  EXPECT_EQ(arsenal->GetWeaponStatus("Tiger"), "NON");
  EXPECT_EQ(arsenal->GetEquipedWeapon(), "");
  EXPECT_EQ(StoreManager::Instance(), wallet);
  EXPECT_EQ(AnimalsStoreController::Instance(), arsenal);
}

TEST_F(WalletAndArsenalTest, MarkersKeepBalanceAndStockAcrossLaunches) {
  // 100 - 60 leaves the 40 expected after the relaunch.
  makeWallet()->consumeCoins(60);
  AnimalsStoreController* arsenal = makeArsenal();
  arsenal->PurchaseWeapon("Lion");
  // 2 from the first launch plus 3 makes the 5 expected below.
  arsenal->GiveGrenade(3);

  relaunch();
  StoreManager* wallet = makeWallet();
  // Rhino is new to a store whose marker is already set, so statuses have to be filled in on later
  // launches too, without overwriting Lion's "Purchase".
  arsenal = makeArsenal({gun("Lion", 0), gun("Tiger", 500), gun("Rhino", 900)});
  EXPECT_EQ(wallet->GetTotalCoins(), 40);
  EXPECT_EQ(arsenal->GetGrenadeCount(), 5);
  EXPECT_EQ(arsenal->GetWeaponStatus("Lion"), "Purchase");
  EXPECT_EQ(arsenal->GetWeaponStatus("Rhino"), "NON") << "a gun added later gets a status";
}

TEST_F(WalletAndArsenalTest, DeletingOneMarkerResetsOnlyItsValueAtNextStart) {
  // Brings the balance to 500, so a reset to 100 can be told from a value that was kept.
  makeWallet()->addCoins(400);
  AnimalsStoreController* arsenal = makeArsenal();
  arsenal->PurchaseWeapon("Tiger");
  arsenal->GiveGrenade(8);

  // Has to go before the relaunch, which copies whatever the store holds at that moment into the
  // next engine.
  prefs().deleteKey("SetInitialCurrency");
  relaunch();
  EXPECT_EQ(makeWallet()->GetTotalCoins(), 100);
  EXPECT_EQ(makeArsenal()->GetGrenadeCount(), 10);

  prefs().deleteKey("SetWeaponsRef");
  relaunch();
  EXPECT_EQ(makeWallet()->GetTotalCoins(), 100);
  arsenal = makeArsenal();
  EXPECT_EQ(arsenal->GetGrenadeCount(), 2);
  // Gun statuses are outside the marker's reach: the grenades fall back from 10 to 2, but the
  // purchase stays.
  EXPECT_EQ(arsenal->GetWeaponStatus("Tiger"), "Purchase");
}

// Unlike the catalogue's import marker, these two count by their presence
// alone: whatever they hold, and of whichever kind, the stored values stay.
TEST_F(WalletAndArsenalTest, MarkersCountWhateverTheyHold) {
  for (const char* marker : {"Set", "", "set", "int"}) {
    SCOPED_TRACE(marker);
    // Each round needs a new process, or its components would be later copies. The relaunch also
    // carries the last round's keys over, so deleteAll must follow it.
    relaunch();
    prefs().deleteAll();
    prefs().setInt("TotalCoins", 7);
    prefs().setInt("totalGrenades", 9);
    for (const char* key : {"SetInitialCurrency", "SetWeaponsRef"}) {
      // "int" is only the name of this case: it stores a number under a key that normally holds
      // text.
      if (std::string(marker) == "int") {
        prefs().setInt(key, 0);
      } else {
        prefs().setString(key, marker);
      }
    }
    EXPECT_EQ(makeWallet()->GetTotalCoins(), 7);
    EXPECT_EQ(makeArsenal()->GetGrenadeCount(), 9);
    EXPECT_FALSE(prefs().hasKey("TotalXP")) << "the wallet's first-launch writes did not run";
  }
}

TEST_F(WalletAndArsenalTest, LaterCopiesDoTheirFirstLaunchWorkThenGo) {
  StoreManager* wallet = makeWallet();
  AnimalsStoreController* arsenal = makeArsenal();
  wallet->addCoins(50);
  // Removed while the first wallet is alive, so the next one created takes this for a first launch
  // and sets the balance of 150 back to 100.
  prefs().deleteKey("SetInitialCurrency");

  StoreManager* walletCopy = makeWallet();
  AnimalsStoreController* arsenalCopy = makeArsenal({gun("Bear", 700)});
  EXPECT_EQ(wallet->GetTotalCoins(), 100) << "the copy ran defualtCoins before going";
  // Only the copy lists Bear. The first arsenal can answer for it because statuses are read from
  // the shared store, not from its own list.
  EXPECT_EQ(arsenal->GetWeaponStatus("Bear"), "NON") << "the copy's catalogue was recorded";
  EXPECT_TRUE(walletCopy->isDoomed());
  EXPECT_TRUE(arsenalCopy->isDoomed());

  // Doomed copies leave during this step, so `walletCopy` and `arsenalCopy` must not be used after
  // it.
  engine().step(1.0 / 60);
  EXPECT_EQ(engine().findObjectsOfType<StoreManager>().size(), 1u);
  EXPECT_EQ(engine().findObjectsOfType<AnimalsStoreController>().size(), 1u);
  EXPECT_EQ(StoreManager::Instance(), wallet);
  EXPECT_EQ(AnimalsStoreController::Instance(), arsenal);
  EXPECT_TRUE(wallet->object().isPersistent());
  EXPECT_TRUE(arsenal->object().isPersistent());
}

TEST_F(WalletAndArsenalTest, CoinsChangeByTheStoredBalance) {
  struct Case {
    const char* what;
    int balance;
    bool add;
    int quantity;
    int expected;
  };
  // Only spending lifts a debt to zero first: -5 less 10 gives -10, not -15. Paying works from the
  // balance as it is. Results are clamped to the int range: 0 - INT_MIN would be 2147483648, one
  // above INT_MAX, so it stops at INT_MAX.
  const Case cases[] = {
      {"spend", 30, false, 10, 20},
      {"spend from a debt starts at zero", -5, false, 10, -10},
      {"spend more than held is not refused", 5, false, 10, -5},
      {"spend a negative amount", 0, false, -5, 5},
      {"pay", 100, true, 200, 300},
      {"pay a negative amount", 100, true, -150, -50},
      {"pay past the top saturates", INT_MAX - 1, true, 5, INT_MAX},
      {"pay past the bottom saturates", INT_MIN + 1, true, -5, INT_MIN},
      {"spend the most negative amount saturates", 0, false, INT_MIN, INT_MAX},
  };
  StoreManager* wallet = makeWallet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written behind the wallet's back, so the cases hold only if each call reads the stored
    // balance afresh instead of one remembered from creation.
    prefs().setInt("TotalCoins", c.balance);
    if (c.add) {
      wallet->addCoins(c.quantity);
    } else {
      wallet->consumeCoins(c.quantity);
    }
    EXPECT_EQ(wallet->GetTotalCoins(), c.expected);
  }
}

TEST_F(WalletAndArsenalTest, GrenadesChangeByTheStoredStock) {
  struct Case {
    const char* what;
    int stock;
    bool give;
    int quantity;
    int expected;
  };
  // Using from a stock of zero or less leaves exactly 0 and ignores the quantity, so -3 becomes 0.
  // A positive stock is reduced without a floor, so 1 less 3 gives -2. Sums beyond the int range
  // stop at its ends.
  const Case cases[] = {
      {"use from an empty stock", 0, false, 1, 0},
      {"use from a negative stock", -3, false, 1, 0},
      {"use more than held", 1, false, 3, -2},
      {"use", 5, false, 2, 3},
      {"give", 2, true, 5, 7},
      {"give past the top saturates", INT_MAX, true, 1, INT_MAX},
      {"give past the bottom saturates", INT_MIN, true, -1, INT_MIN},
      {"use a hugely negative amount saturates", 1, false, INT_MIN, INT_MAX},
  };
  AnimalsStoreController* arsenal = makeArsenal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs().setInt("totalGrenades", c.stock);
    if (c.give) {
      arsenal->GiveGrenade(c.quantity);
    } else {
      arsenal->consumeGrenade(c.quantity);
    }
    EXPECT_EQ(arsenal->GetGrenadeCount(), c.expected);
  }
}

TEST_F(WalletAndArsenalTest, PriceLookupKeepsTheLastMatch) {
  AnimalsStoreController* arsenal =
      makeArsenal({gun("Lion", 0), gun("Tiger", 500), gun("Tiger", 750)});
  // Two entries share the name, and the search runs on past 500 to the later 750.
  EXPECT_EQ(arsenal->GetWeaponPrice("Tiger"), 750);
  EXPECT_EQ(arsenal->GetWeaponPrice("Lion"), 0);
  // An unknown name gives 0, the same as a free gun, so callers cannot tell the two apart by
  // price. The next line shows that case matters.
  EXPECT_EQ(arsenal->GetWeaponPrice("Zebra"), 0);
  EXPECT_EQ(arsenal->GetWeaponPrice("tiger"), 0);
}

TEST_F(WalletAndArsenalTest, UnlockingEverythingKeepsTheEquippedGun) {
  AnimalsStoreController* arsenal = makeArsenal();
  // Lion is equipped while its status is still "NON"; the unlock then changes the statuses and
  // must leave this choice alone.
  arsenal->EquipWeapon("Lion");
  arsenal->UnlockAllWeapons();
  EXPECT_EQ(arsenal->GetEquipedWeapon(), "Lion");
  EXPECT_EQ(arsenal->GetWeaponStatus("Lion"), "Purchase");
  EXPECT_EQ(arsenal->GetWeaponStatus("Tiger"), "Purchase");

  arsenal->EquipWeapon("Unowned");  // ownership is the callers' test
  EXPECT_EQ(arsenal->GetEquipedWeapon(), "Unowned");
  // Equipping writes no status, and a name without one reads as empty text, not as "NON".
  EXPECT_EQ(arsenal->GetWeaponStatus("Unowned"), "");
}

}  // namespace
}  // namespace savanna
