// Monkey play: random actions as a careless player would make them (taps on
// whatever button is active, sticks pushed anywhere, presses, drags, waits,
// the network coming and going), with the game's invariants checked after
// every action. The first broken invariant ends the run and is reported.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/core/Random.h"

namespace savanna::app {

class Driver;
class GameSession;

class Monkey {
 public:
  Monkey(GameSession& session, Driver& driver, uint64_t seed);

  // Performs up to `actions` actions; the answer tells how many were done,
  // the scenes seen and, when one broke, the invariant and the action.
  [[nodiscard]] nlohmann::json run(long long actions);

 private:
  // The invariants; "" when they hold, else what broke.
  std::string check();
  // A balance step is a price paid or a reward received, nothing else.
  std::string checkBalance();
  void learnAmounts();
  // One random action, run as a driver command line (a run of frames is
  // stepped here, the balance checked after each); returns the line, and
  // sets `broken` when the action itself went wrong.
  std::string act(std::string& broken);

  GameSession& session_;
  Driver& driver_;
  engine::Random rng_;
  long long balance_ = 0;
  std::set<long long> amounts_;        // every legitimate step of the balance
  std::map<std::string, int> levels_;  // mission → number of levels
  std::set<std::string> guns_;
  std::map<std::string, long long> scenes_;  // scene → actions taken there
};

}  // namespace savanna::app
