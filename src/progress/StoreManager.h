// The wallet: one cash balance kept in the preference store, with a starting
// amount written on the very first launch. A persistent singleton.
#pragma once

#include <string_view>

#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class StoreManager : public engine::Script {
 public:
  // Preference key of the cash balance.
  static constexpr std::string_view kTotalCoinsKey = "TotalCoins";
  // First-launch marker of the wallet; holds kMarkerSet once the balance was written.
  static constexpr std::string_view kSetInitialCurrencyKey = "SetInitialCurrency";
  // Preference key of the XP total, written 0 on the first launch.
  static constexpr std::string_view kTotalXPKey = "TotalXP";
  // The value a first-launch marker holds.
  static constexpr std::string_view kMarkerSet = "Set";
  // The balance written on the first launch.
  static constexpr int kStartingCoins = 100;

  // The registered wallet, or the first one found among the loaded objects; may be null.
  [[nodiscard]] static StoreManager* Instance();

  // On the first launch only: balance 100, XP 0, then the marker.
  void defualtCoins();
  // The stored balance (0 when missing).
  [[nodiscard]] int GetTotalCoins();
  // Adds `quantity` (of either sign) to the balance, saturating at the int range.
  void addCoins(int quantity);
  // Balance becomes max(balance, 0) - quantity; callers check affordability first.
  void consumeCoins(int quantity);

 protected:
  // Writes the first-launch balance (every copy), then registers the first copy
  // or destroys a later one.
  void onCreate() override;

 private:
  // `_instance` and the `isCreated` flag.
  static inline engine::SingletonSlot<StoreManager> slot_;
};

}  // namespace savanna
