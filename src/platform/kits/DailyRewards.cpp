#include "platform/kits/DailyRewards.h"

#include <ctime>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"

namespace engine {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

DailyRewards& DailyRewards::of(Engine& engine) {
  DailyRewards& calendar = engine.system<DailyRewards>();
  calendar.engine_ = &engine;
  return calendar;
}

void DailyRewards::setClock(Clock clock) {
  clock_ = std::move(clock);
}

int64_t DailyRewards::localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday));
}

std::optional<DailyRewardItem> DailyRewards::GetReward(int day) const {
  if (day < 1 || static_cast<size_t>(day) > rewards_.size()) return std::nullopt;
  return rewards_[static_cast<size_t>(day) - 1];
}

int DailyRewards::lastClaimedDay() const {
  return engine_->prefs().getInt(kLastClaimedDayKey, 0);
}

int DailyRewards::nextDay() const {
  if (rewards_.empty()) return 0;
  const int last = lastClaimedDay();
  // A table shortened since the last claim starts again at day 1.
  if (last < 0 || static_cast<size_t>(last) >= rewards_.size()) return 1;
  return last + 1;
}

bool DailyRewards::canClaim() const {
  if (rewards_.empty()) return false;
  PrefStore& prefs = engine_->prefs();
  if (!prefs.hasKey(kLastClaimDateKey)) return true;
  const int64_t today = clock_ ? clock_() : localToday();
  return today > prefs.getInt(kLastClaimDateKey);
}

bool DailyRewards::ClaimPrize() {
  if (!canClaim()) return false;
  const int day = nextDay();
  const int64_t today = clock_ ? clock_() : localToday();
  // The prize the handlers pay and the claim record are saved together, so a
  // claim interrupted half-way is either paid and recorded or neither.
  PrefStore::Scope claim(engine_->prefs());
  // Handlers may subscribe or unsubscribe while the event runs: walk a copy.
  const std::vector<Subscriber> handlers = subscribers()->list;
  for (const Subscriber& s : handlers) s.handler(day);
  engine_->prefs().setInt(kLastClaimDateKey, static_cast<int>(today));
  engine_->prefs().setInt(kLastClaimedDayKey, day);
  return true;
}

uint64_t DailyRewards::subscribeClaim(ClaimHandler handler) {
  Subscribers& s = subscribers().get();
  const uint64_t id = s.nextId++;
  s.list.push_back({id, std::move(handler)});
  return id;
}

void DailyRewards::unsubscribeClaim(uint64_t id) {
  auto& list = subscribers()->list;
  std::erase_if(list, [id](const Subscriber& s) { return s.id == id; });
}

ProcessStatic<DailyRewards::Subscribers>& DailyRewards::subscribers() {
  // Made on first use and never destroyed: an engine torn down at exit (a
  // static game, as the fuzzers keep) still unsubscribes its scripts here,
  // after a function-local static made later would already be gone.
  static auto* all = new ProcessStatic<Subscribers>{Subscribers{}};
  return *all;
}

}  // namespace engine
