/*
 * Drives the game with seeded random actions and stops at the first sign that its state breaks a
 * rule. The main loop alternates an action with a full check; an action is one driver command, or
 * a run of frames stepped here. A broken rule travels as text in one string, where empty means
 * that all holds. The balance last seen is shared by the checks: each one measures the step since
 * the one before and then moves it forward.
 */
#include "app/Monkey.h"

#include <cmath>
#include <sstream>

#include "ads/UltimatePluginManager.h"
#include "app/Driver.h"
#include "app/GameSession.h"
#include "app/Hierarchy.h"
#include "level/BaseUI.h"
#include "level/CombatFeedback.h"
#include "menus/MainMenuTutorial.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/DailyRewards.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"

namespace savanna::app {

using nlohmann::json;

namespace {

constexpr std::string_view kQuitOperation = "MainUIController.YesBtnPressed()";

// How the level's result panel rounds a reward.
long long truncatedReward(float value) {
  return static_cast<long long>(std::trunc(value));
}

std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

Monkey::Monkey(GameSession& session, Driver& driver, uint64_t seed)
    : session_(session), driver_(driver), rng_(seed) {
  // Starting from the saved balance keeps coins owned before the run from counting as a step.
  balance_ = session_.engine().prefs().getInt(StoreManager::kTotalCoinsKey);
  amounts_.insert(UltimatePluginManager::kFreeCashAmount);
  amounts_.insert(MainMenuTutorial::kGrantCoins);
}

// Called again on every check because the store and the mission list can be read only while their
// instances exist; what was learned stays in the sets. Prices go in as negative steps, so a gun at
// 500 allows -500.
void Monkey::learnAmounts() {
  engine::Engine& eng = session_.engine();
  if (auto* arsenal = AnimalsStoreController::Instance()) {
    for (const auto& w : arsenal->AllWeapons) {
      guns_.insert(w.WeaponName);
      if (w.Price > 0) amounts_.insert(-w.Price);
    }
    if (arsenal->GrenadePrice > 0) amounts_.insert(-arsenal->GrenadePrice);
  }
  if (auto* missions = MissionManager::Instance()) {
    for (const auto& m : missions->TotalMissions) {
      levels_[m.MissionName] = static_cast<int>(m.SceneName.size());
      for (int reward : m.reward) {
        // Paid whole on completion; a failed level pays its share, which a
        // watched video pays once more.
        amounts_.insert(reward);
        amounts_.insert(truncatedReward(static_cast<float>(reward) * BaseUI::kFailureShare));
      }
    }
  }
  for (const auto& day : engine::DailyRewards::of(eng).rewards()) {
    if (day.unit == "CASH") amounts_.insert(day.reward);
  }
  // A zero step is dismissed before the lookup, so free items and empty rewards need no entry.
  amounts_.erase(0);
}

std::string Monkey::checkBalance() {
  const long long now = session_.engine().prefs().getInt(StoreManager::kTotalCoinsKey);
  const long long step = now - balance_;
  // Moved forward before the verdict, so the next call measures from the new balance whatever this
  // one finds.
  balance_ = now;
  if (step == 0 || amounts_.count(step)) return {};
  // An unknown step gets a second look after learning anew, since a store or mission list may have
  // appeared while frames were being stepped.
  learnAmounts();
  if (amounts_.count(step)) return {};
  return "the balance moved by " + std::to_string(step) + " to " + std::to_string(now) +
         ", which no purchase or reward explains";
}

std::string Monkey::check() {
  engine::Engine& eng = session_.engine();
  learnAmounts();
  if (std::string b = checkBalance(); !b.empty()) return b;
  engine::PrefStore& prefs = eng.prefs();
  for (const std::string& gun : guns_) {
    if (!prefs.hasKey(gun)) continue;
    std::string status = prefs.getString(gun);
    if (status != AnimalsStoreController::kPurchased &&
        status != AnimalsStoreController::kNotPurchased)
      return "gun \"" + gun + "\" has the status \"" + status + "\"";
  }
  for (const auto& [mission, count] : levels_) {
    if (!prefs.hasKey(mission)) continue;
    const int unlocked = prefs.getInt(mission);
    // The saved value is an index, so a mission of 5 levels allows 0 to 4; a mission without a key
    // is not judged.
    if (unlocked < 0 || unlocked >= count)
      return "mission \"" + mission + "\" has level index " + std::to_string(unlocked) +
             " unlocked, outside 0.." + std::to_string(count - 1);
  }
  const float scale = eng.timeScale();
  // Besides frozen and running, only a kill's or a death's beat of slow motion.
  const auto* beat = eng.findObjectOfType<CombatFeedback>();
  // The match with the slow motion scale is exact, so another value in between is reported even
  // during a beat.
  const bool slowMotion = beat && beat->slowing() && scale == beat->slowMotionScale;
  if (scale != 0.0f && scale != 1.0f && !slowMotion) return "the time scale is " + number(scale);
  json state = driver_.execute("state");
  if (!state.value("ok", false)) return "the driver did not answer \"state\": " + state.dump();
  return {};
}

std::string Monkey::act(std::string& broken) {
  engine::Engine& eng = session_.engine();
  // One roll of 0 to 99 picks the action: 45 in 100 tap, 15 step frames, 12 each push an axis,
  // press or drag, and 4 switch the network. The array picks below rely on integer ranges leaving
  // out their upper end.
  const int roll = rng_.range(0, 100);
  if (roll < 45) {
    std::vector<engine::Button*> buttons;
    // Everything but the quit confirmation, which would end the session.
    for (engine::Button* b : activeButtons(eng))
      if (b->isClickable() && !boundTo(*b, kQuitOperation)) buttons.push_back(b);
    if (!buttons.empty()) {
      engine::Button* b =
          buttons[static_cast<size_t>(rng_.range(0, static_cast<int>(buttons.size())))];
      std::string line = "tap " + pathOf(b->object());
      json a = driver_.execute(line);
      if (!a.value("ok", false)) broken = "an active button could not be tapped: " + a.dump();
      return line;
    }
  }
  // A roll under 45 that found no button to tap falls through and passes this test too, so it
  // steps frames instead.
  if (roll < 60) {
    // Frames one at a time, the balance checked after each.
    const int frames = rng_.range(1, 40);
    for (int i = 0; i < frames && broken.empty() && !session_.quitRequested(); ++i) {
      driver_.frame();
      broken = checkBalance();
    }
    return "frames " + std::to_string(frames);
  }
  std::string line;
  if (roll < 72) {
    line = std::string("axis ") + (rng_.range(0, 2) ? "Horizontal" : "Vertical") + " " +
           number(rng_.range(-1.0f, 1.0f));
  } else if (roll < 84) {
    static const char* const kButtons[] = {"Attack", "Jump", "Sprint", "Grenade", "Fire1"};
    line = std::string("press ") + kButtons[rng_.range(0, 5)];
  } else if (roll < 96) {
    line =
        "drag " + number(rng_.range(-400.0f, 400.0f)) + " " + number(rng_.range(-300.0f, 300.0f));
  } else {
    line = std::string("online ") + (rng_.range(0, 2) ? "on" : "off");
  }
  json a = driver_.execute(line);
  if (!a.value("ok", false)) broken = "the driver refused \"" + line + "\": " + a.dump();
  return line;
}

json Monkey::run(long long actions) {
  learnAmounts();
  long long done = 0;
  // A rule already broken at the start is reported with 0 actions done.
  std::string broken = check();
  std::string last;
  while (broken.empty() && done < actions && !session_.quitRequested()) {
    // Counted before the action, which may itself change the scene.
    scenes_[session_.engine().activeScene()]++;
    last = act(broken);
    ++done;
    if (broken.empty()) broken = check();
  }
  json seen = json::object();
  for (const auto& [scene, count] : scenes_) seen[scene] = count;
  json answer{{"ok", broken.empty()},
              {"actions", done},
              {"scenes", std::move(seen)},
              {"coins", balance_},
              {"frame", session_.engine().frameCount()},
              {"quit", session_.quitRequested()}};
  if (!broken.empty()) {
    answer["error"] = "monkey: after " + std::to_string(done) + " actions (the last \"" + last +
                      "\" in scene \"" + session_.engine().activeScene() + "\"): " + broken;
  }
  return answer;
}

}  // namespace savanna::app
