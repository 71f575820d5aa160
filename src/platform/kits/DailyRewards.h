// The daily-reward calendar: a table of rewards by day (day 1 first), the rule
// for when the next day can be claimed, and its own state in the preference
// store. One calendar per engine (DailyRewards::of).
//
// The rule: one claim per calendar day of the player's local time. Each claim
// pays the next day of the table, so a missed day loses nothing: after a gap
// the player continues where they stopped. After the last day of the table
// the calendar starts again at day 1. A claim is possible only on a local
// day later than the day of the last claim, so a clock set back (or forward
// and back again) never grants a second claim for a day already claimed.
//
// Its state lives under keys that all begin with "DailyReward.".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/ProcessStatic.h"

namespace engine {

class Engine;

// One day's reward as the calendar hands it over.
struct DailyRewardItem {
  std::string unit;  // what is paid ("CASH", "GRENADE"...), as written in the data
  int reward = 0;    // how much
};

class DailyRewards : public EngineSystem {
 public:
  // Local calendar day (days since 1970-01-01) of the last claim; absent before the first.
  static constexpr std::string_view kLastClaimDateKey = "DailyReward.lastClaimDate";
  // Table day (from 1) paid by the last claim; absent before the first.
  static constexpr std::string_view kLastClaimedDayKey = "DailyReward.lastClaimedDay";

  // Today's local calendar day as a count of days since 1970-01-01.
  using Clock = std::function<int64_t()>;
  // A claim handler, given the claimed day number (from 1).
  using ClaimHandler = std::function<void(int day)>;

  // The engine's calendar (made on first use).
  [[nodiscard]] static DailyRewards& of(Engine& engine);

  // The reward table, day 1 first (data).
  void setRewards(std::vector<DailyRewardItem> rewards) { rewards_ = std::move(rewards); }
  [[nodiscard]] const std::vector<DailyRewardItem>& rewards() const { return rewards_; }
  // The clock read for "today"; the system's local date by default.
  void setClock(Clock clock);
  // The system's local date, as the default clock reads it.
  [[nodiscard]] static int64_t localToday();

  // The reward of day `day` (from 1), or nothing outside the table.
  [[nodiscard]] std::optional<DailyRewardItem> GetReward(int day) const;
  // The day number the next claim pays (from 1; 0 with an empty table).
  [[nodiscard]] int nextDay() const;
  // The day number the last claim paid (0 before the first claim).
  [[nodiscard]] int lastClaimedDay() const;
  // True when today is a later local day than the last claim and the table is not empty.
  [[nodiscard]] bool canClaim() const;
  // Claims today's reward: raises the claim event with the day number, then
  // records the claim, all in one store transaction (what the handlers pay is
  // saved with the record or not at all). Does nothing and returns false when
  // no claim is possible.
  bool ClaimPrize();

  // ---- The static claim event ------------------------------------------------------------
  // Adds a handler; the id removes it again. Handlers run in the order added.
  static uint64_t subscribeClaim(ClaimHandler handler);
  static void unsubscribeClaim(uint64_t id);

 private:
  struct Subscriber {
    uint64_t id;
    ClaimHandler handler;
  };
  struct Subscribers {
    std::vector<Subscriber> list;
    uint64_t nextId = 1;
  };
  static ProcessStatic<Subscribers>& subscribers();

  Engine* engine_ = nullptr;
  std::vector<DailyRewardItem> rewards_;
  Clock clock_;
};

}  // namespace engine
