/*
 * Keeps the wallet in the preference store alone, with no copy in memory, so each query and change
 * reads the stored balance afresh.
 */
#include "progress/StoreManager.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/store/PrefStore.h"

namespace savanna {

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
  // Written last, so the marker follows both amounts; once it is set, a balance spent down to 0 is
  // not refilled to 100.
  prefs.setString(kSetInitialCurrencyKey, kMarkerSet);
}

int StoreManager::GetTotalCoins() {
  return engine().prefs().getInt(kTotalCoinsKey);
}

void StoreManager::addCoins(int quantity) {
  // Adding in 64 bits avoids int overflow before the clamp: 2147483647 plus 100 stays 2147483647.
  engine().prefs().setInt(kTotalCoinsKey,
                          engine::saturateToInt(int64_t{GetTotalCoins()} + quantity));
}

void StoreManager::consumeCoins(int quantity) {
  // A negative balance counts as empty, so a debt never deepens by more than the price.
  const int64_t balance = std::max(GetTotalCoins(), 0);
  // From -30, a price of 50 stores -50, not -80.
  engine().prefs().setInt(kTotalCoinsKey, engine::saturateToInt(balance - quantity));
}

}  // namespace savanna
