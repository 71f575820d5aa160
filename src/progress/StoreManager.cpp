#include "progress/StoreManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"

namespace savanna {

namespace {

// Balances are ints in the store; a sum past the int range sticks at its end
// instead of wrapping round to a balance of the other sign.
int saturate(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

StoreManager* StoreManager::Instance() {
  return slot_.instance();
}

void StoreManager::onCreate() {
  defualtCoins();
  if (slot_.created()) {
    engine().destroy(&object());
    return;
  }
  slot_.registerIfEmpty(this);
  slot_.setCreated();
  engine().keepAcrossLoads(&object());
}

void StoreManager::defualtCoins() {
  engine::PrefStore& prefs = engine().prefs();
  if (prefs.hasKey(kSetInitialCurrencyKey)) return;
  prefs.setInt(kTotalCoinsKey, kStartingCoins);
  prefs.setInt(kTotalXPKey, 0);
  prefs.setString(kSetInitialCurrencyKey, kMarkerSet);
}

int StoreManager::GetTotalCoins() {
  return engine().prefs().getInt(kTotalCoinsKey);
}

void StoreManager::addCoins(int quantity) {
  engine().prefs().setInt(kTotalCoinsKey, saturate(int64_t{GetTotalCoins()} + quantity));
}

void StoreManager::consumeCoins(int quantity) {
  // A negative balance counts as empty, so a debt never deepens by more than the price.
  const int64_t balance = std::max(GetTotalCoins(), 0);
  engine().prefs().setInt(kTotalCoinsKey, saturate(balance - quantity));
}

}  // namespace savanna
