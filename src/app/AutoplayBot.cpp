#include "app/AutoplayBot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/GameSession.h"
#include "app/Hierarchy.h"
#include "level/CharacterLocomotion.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/PlayerHealth.h"
#include "level/PlayerWeapon3rdPerson.h"
#include "level/animalScript.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/creature/CreatureSystem.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/AnimalsStoreController.h"
#include "progress/StoreManager.h"

namespace savanna::app {

namespace {

constexpr int kTapPause = 20;  // frames between two taps, as a person would
// Health at which the bot breaks off to get it back, and at which it returns.
constexpr float kRecoverBelow = 30.0f;
constexpr float kRecoveredAt = 70.0f;

// "TRY THE TIGER FROM THE STORE (250): ..." on a failure dialog: "TIGER".
std::string suggestedAnimal(engine::Object& dialog) {
  static const std::string kLead = "TRY THE ";
  static const std::string kTail = " FROM THE STORE";
  for (auto* t : dialog.getComponentsInChildren<engine::Text>()) {
    const std::string& s = t->text();
    if (s.rfind(kLead, 0) != 0) continue;
    size_t end = s.find(kTail);
    if (end != std::string::npos) return s.substr(kLead.size(), end - kLead.size());
  }
  return {};
}

bool sameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool isLevelScene(const std::string& s) {
  return s == "GamePlay-Light" || s == "ArabicScene";
}

engine::Vec3 flat(engine::Vec3 v) {
  return {v.x, 0, v.z};
}

}  // namespace

AutoplayBot::AutoplayBot(GameSession& session, Reporter report)
    : AutoplayBot(session, Options{}, std::move(report)) {}

AutoplayBot::AutoplayBot(GameSession& session, Options options, Reporter report)
    : session_(session), options_(options), report_(std::move(report)) {}

void AutoplayBot::say(const std::string& line) {
  if (!report_) return;
  // Stamped with the simulated time since launch.
  int t = static_cast<int>(session_.engine().realTime());
  char stamp[24];
  std::snprintf(stamp, sizeof stamp, "[%d:%02d] ", t / 60, t % 60);
  report_(stamp + line);
}

bool AutoplayBot::tap(const std::string& operation) {
  if (sinceLastTap_ < kTapPause) return false;
  engine::Button* b = clickableBoundTo(session_.engine(), operation);
  if (!b) return false;
  sinceLastTap_ = 0;
  b->click();
  return true;
}

void AutoplayBot::release() {
  engine::Input& input = engine::Input::of(session_.engine());
  input.setAxis("Horizontal", 0.0f);
  input.setAxis("Vertical", 0.0f);
  input.setButton("Attack", false);
  input.setButton("Sprint", false);
  input.setButton("Jump", false);
  attackHeld_ = 0;
}

void AutoplayBot::beforeFrame() {
  engine::Engine& eng = session_.engine();
  ++frame_;
  ++sinceLastTap_;
  // A level reloading itself keeps the scene's name: its level controller is new.
  engine::Object* controller = nullptr;
  if (GameManager* gm = GameManager::Instance()) controller = &gm->object();
  if (eng.activeScene() != lastScene_ || controller != levelController_.get()) {
    lastScene_ = eng.activeScene();
    levelController_ = controller;
    say("scene loaded: " + lastScene_);
    release();
    inLevel_ = isLevelScene(lastScene_);
    levelEnded_ = false;
    resultTapped_ = false;
    characterSaid_ = false;
    panels_.clear();
    target_ = {};
    hurtBy_.clear();
    lastHealth_ = -1.0f;
    recovering_ = false;
    cooldown_ = 30;
  }
  if (finished_) {
    release();
    return;
  }
  // A popup (a rate-us offer, a not-available message) is closed first.
  if (tap("GenericPopUp.ClosePopUp()")) return;
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  if (inLevel_) {
    level();
  } else {
    menus();
  }
}

void AutoplayBot::menus() {
  const std::string& scene = lastScene_;
  if (scene == "Starter") {
    tap("StarterScriptConsent.AcceptBtnClicked()");
    return;
  }
  if (scene == "MainMenuUI" && !shopping_.empty()) {
    shop();
    return;
  }
  if (scene == "MainMenuUI") {
    // On the level grid: play the selected (highest unlocked) level.
    if (tap("MainUIController.OpenMenu(\"StartGame\")")) return;
    tap(options_.mission == 0 ? "MainUIController.SelectAndLoadBasicMission()"
                              : "MainUIController.SelectAndLoadAdvancedMission()");
  }
}

void AutoplayBot::watchLevel() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // Objective panels: said once when the level starts, then on every change (a kill).
  for (const auto& panel : gm->animalToKillPanels) {
    engine::Object* p = panel.get();
    if (!p) continue;
    std::string path = pathOf(*p);
    auto it = panels_.find(path);
    // A panel counts once shown; the last kill's update may land as the panels hide.
    if (!p->activeInHierarchy() && it == panels_.end()) continue;
    auto* t = p->getComponentInChildren<engine::Text>(true);
    if (!t) continue;
    if (it == panels_.end()) {
      panels_[path] = t->text();
      say("objective: " + t->text());
    } else if (it->second != t->text()) {
      it->second = t->text();
      say("kill: " + t->text());
    }
  }
}

void AutoplayBot::level() {
  engine::Engine& eng = session_.engine();
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  watchLevel();
  if (!levelEnded_ && (gm->isMissionComplete || gm->isGameOver)) {
    levelEnded_ = true;
    release();
  }
  engine::Object* done = gm->completeDialog.get();
  engine::Object* fail = gm->failDialog.get();
  if (resultTapped_) return;
  if (done && done->activeInHierarchy()) {
    if (!finished_ && sinceLastTap_ >= kTapPause) {
      std::string reward = gm->rewardtxt ? gm->rewardtxt->text() : std::string();
      ++completed_;
      say("level complete: reward " + reward);
      if (completed_ + failures_ >= options_.levelsToPlay) {
        finished_ = true;
        return;
      }
    }
    resultTapped_ = tap("GameManager.NextButtonClicked()");
    return;
  }
  if (fail && fail->activeInHierarchy()) {
    if (!finished_ && sinceLastTap_ >= kTapPause) {
      bool died = false;
      if (engine::Object* p = gm->PlayerObject.get())
        if (auto* h = p->getComponent<PlayerHealth>()) died = h->isDead;
      ++failures_;
      failed_ = true;
      std::string hurt;
      for (const auto& [what, amount] : hurtBy_) {
        hurt += (hurt.empty() ? " (health lost to " : ", ") + what + " " +
                std::to_string(static_cast<int>(amount));
      }
      if (!hurt.empty()) hurt += ")";
      say(std::string("level failed: ") + (died ? "the player was killed" : "the time ran out") +
          hurt);
      if (completed_ + failures_ >= options_.levelsToPlay) {
        finished_ = true;
        return;
      }
    }
    // Stuck: the dialog names a stronger animal; go and get it once.
    std::string animal = suggestedAnimal(*fail);
    if (!animal.empty() && std::find(shopped_.begin(), shopped_.end(), animal) == shopped_.end()) {
      if ((resultTapped_ = tap("GameManager.HomeButtonClicked()"))) {
        shopping_ = animal;
        shopStep_ = 0;
        shopped_.push_back(animal);
        say("going to the store for the " + animal);
      }
      return;
    }
    resultTapped_ = tap("GameManager.restartButtonClicked()");
    return;
  }
  if (levelEnded_) return;
  engine::Object* player = gm->PlayerObject.get();
  if (!player || !player->activeInHierarchy()) return;
  if (!characterSaid_) {
    characterSaid_ = true;
    say("playing as the " + player->name());
  }
  (void)eng;
  steer(*player);
}

void AutoplayBot::shop() {
  engine::Engine& eng = session_.engine();
  auto operationFor = [&](const char* what) -> std::string {
    // WeaponSelectionUI.PurchaseWeapon("White Tiger") for "WHITE TIGER".
    std::string lead = std::string("WeaponSelectionUI.") + what + "(\"";
    for (engine::Button* b : activeButtons(eng)) {
      for (const auto& op : b->handlerNames()) {
        if (!b->isClickable()) continue;
        if (op.rfind(lead, 0) != 0 || op.size() < lead.size() + 2) continue;
        std::string name(op.substr(lead.size(), op.size() - lead.size() - 2));
        if (sameLetters(name, shopping_)) return std::string(op);
      }
    }
    return {};
  };
  if (sinceLastTap_ < kTapPause) return;
  // A "not enough cash" answer is closed, and the bot plays on with what it has.
  if (tap("StoreController.notEnoughCoinsExit()")) {
    say("not enough cash for the " + shopping_);
    shopStep_ = 2;
    return;
  }
  const std::string equipped =
      eng.prefs().getString(std::string(AnimalsStoreController::kEquipedKey));
  switch (shopStep_) {
    case 0:
      // The cash store lists every animal with its price and buy and equip buttons.
      if (tap("MainUIController.OpenMenu(\"CashStore\")")) shopStep_ = 1;
      return;
    case 1: {
      std::string buy = operationFor("PurchaseWeapon");
      if (!buy.empty() && tap(buy)) {
        shopStep_ = 3;
        return;
      }
      if (!operationFor("EquipWeapon").empty() || sameLetters(equipped, shopping_))
        shopStep_ = 3;  // owned already
      else if (sinceLastTap_ > 120)
        shopStep_ = 2;  // not in the store: give up
      return;
    }
    case 3: {
      // A purchase equips what it bought; one owned before is equipped by hand.
      if (sameLetters(equipped, shopping_)) {
        say("bought and equipped the " + shopping_);
        shopStep_ = 2;
        return;
      }
      std::string equip = operationFor("EquipWeapon");
      if (!equip.empty()) {
        tap(equip);
      } else if (sinceLastTap_ > 120) {
        // The buy was refused (its not-enough-cash popup is closed like any other).
        const int cash = StoreManager::Instance() ? StoreManager::Instance()->GetTotalCoins() : 0;
        say("could not buy the " + shopping_ + " with " + std::to_string(cash) + " cash");
        shopStep_ = 2;
      }
      return;
    }
    default:
      if (tap("MainUIController.BackButtonPressed()") || sinceLastTap_ > 120) shopping_.clear();
      return;
  }
}

void AutoplayBot::drive(engine::Vec3 dir, float scale, bool sprint) {
  engine::Engine& eng = session_.engine();
  engine::Input& input = engine::Input::of(eng);
  engine::Vec3 camFwd = engine::Vec3::forward(), camRight = engine::Vec3::right();
  if (engine::Camera* cam = engine::Camera::main(eng)) {
    camFwd = flat(cam->object().transform().forward()).normalized();
    camRight = flat(cam->object().transform().right()).normalized();
  }
  dir = flat(dir);
  if (dir.sqrLength() > 1e-6f) dir = dir.normalized();
  input.setAxis("Vertical", scale * engine::dot(dir, camFwd));
  input.setAxis("Horizontal", scale * engine::dot(dir, camRight));
  input.setButton("Sprint", sprint && scale > 0.0f);
}

bool AutoplayBot::recover(engine::Object& player) {
  engine::Engine& eng = session_.engine();
  auto* health = player.getComponent<PlayerHealth>();
  if (!health) return false;
  if (lastHealth_ >= 0.0f && health->currentHealth < lastHealth_) {
    // A biter at hand dealt it, or else a shot did.
    std::string what = "shots";
    const engine::Vec3 at = player.transform().position();
    for (engine::Creature* c : engine::CreatureSystem::of(eng).creatures()) {
      if (!c->isDead() && c->isAttacking() &&
          c->kind().temperament != engine::Temperament::Hunter &&
          engine::distance(flat(c->transform().position()), flat(at)) < 6.0f)
        what = c->kind().name;
    }
    hurtBy_[what] += lastHealth_ - health->currentHealth;
  }
  lastHealth_ = health->currentHealth;
  if (!recovering_ && health->currentHealth < kRecoverBelow) {
    recovering_ = true;
    std::string hurt;
    for (const auto& [what, amount] : hurtBy_)
      hurt += " " + what + " " + std::to_string(static_cast<int>(amount));
    say("breaking off to heal at " + std::to_string(static_cast<int>(health->currentHealth)) +
        " (lost so far to" + hurt + ")");
  } else if (recovering_ && health->currentHealth >= kRecoveredAt) {
    recovering_ = false;
    say("back to the hunt");
  }
  if (!recovering_) return false;
  const engine::Vec3 me = flat(player.transform().position());
  float sprintSpeed = 8.0f;
  if (auto* legs = player.getComponent<CharacterLocomotion>())
    sprintSpeed = legs->sprintMetresPerSecond;
  // Who is after the player: hunters with it in view, animals charging it.
  engine::Vec3 shooters{}, chargers{};
  int nShooters = 0, nChargers = 0;
  float nearestCharger = 1e9f;
  // A foe at hand that the next blow most likely kills is struck rather than
  // turned from.
  int surest = 1000;
  if (auto* gun = player.getComponent<PlayerWeapon3rdPerson>())
    surest = (gun->MinDamage + gun->MaxDamage) / 2;
  for (engine::Creature* c : engine::CreatureSystem::of(eng).creatures()) {
    if (c->isDead() || !c->object().activeInHierarchy()) continue;
    const engine::Vec3 at = flat(c->transform().position());
    const float d = engine::distance(at, me);
    const engine::CreatureState st = c->state();
    if (d < 3.0f && c->health() <= surest && c->kind().temperament != engine::Temperament::Prey)
      return false;
    if (c->kind().temperament == engine::Temperament::Hunter) {
      if (d < 45.0f && c->seesTarget()) {
        shooters = shooters + at;
        ++nShooters;
      }
    } else if ((st == engine::CreatureState::Chase || st == engine::CreatureState::Attack) &&
               d < 25.0f) {
      // One nearly beaten and at hand is finished off rather than run from,
      // and so is one that no sprint outruns: fleeing it only takes its bites
      // in the back.
      if (d < 4.0f && ((c->health() < c->kind().health / 4 && nShooters == 0) ||
                       c->kind().runSpeed > sprintSpeed))
        return false;
      chargers = chargers + at;
      ++nChargers;
      nearestCharger = std::min(nearestCharger, d);
    }
  }
  if (attackHeld_ > 0 && --attackHeld_ == 0) engine::Input::of(eng).setButton("Attack", false);
  if (nChargers > 0) {
    // Kite: run from the charge until it tires and drops back, then heal.
    engine::Vec3 away = me - chargers / static_cast<float>(nChargers);
    if (nShooters > 0)
      away =
          away.normalized() + (me - shooters / static_cast<float>(nShooters)).normalized() * 0.5f;
    if (unstick_ > 0) {
      --unstick_;
      away = engine::Vec3{away.z, 0, -away.x};
    }
    if (eng.time() - lastMoveCheck_ > 2.0) {
      if (engine::distance(player.transform().position(), lastPos_) < 0.5f) unstick_ = 45;
      lastPos_ = player.transform().position();
      lastMoveCheck_ = eng.time();
    }
    drive(away, 1.0f, nearestCharger < 15.0f);
    return true;
  }
  if (nShooters == 0) {
    drive({}, 0.0f, false);  // nobody about: stand and heal
    return true;
  }
  // Behind the nearest prop from the hunters' side.
  const engine::Vec3 from = shooters / static_cast<float>(nShooters);
  engine::Vec3 best{};
  float bestD = 1e9f;
  for (const auto& cover : engine::CreatureSystem::of(eng).covers(eng.time())) {
    engine::Vec3 centre = flat(cover.centre);
    engine::Vec3 away = centre - from;
    if (away.sqrLength() < 1e-4f) continue;
    engine::Vec3 spot = centre + away.normalized() * (cover.radius + 0.9f);
    float d = engine::distance(spot, me);
    if (d < bestD && d < 30.0f) {
      bestD = d;
      best = spot;
    }
  }
  if (bestD < 1e9f) {
    if (bestD < 0.7f) {
      drive({}, 0.0f, false);
    } else {
      drive(best - me, bestD < 2.0f ? 0.4f : 1.0f, bestD > 4.0f);
    }
  } else {
    drive(me - from, 1.0f, true);
  }
  return true;
}

void AutoplayBot::steer(engine::Object& player) {
  engine::Engine& eng = session_.engine();
  engine::Input& input = engine::Input::of(eng);
  GameManager* gm = GameManager::Instance();
  LevelManager* tally = gm ? gm->levelManager.get() : nullptr;
  const engine::Vec3 me = player.transform().position();
  if (recover(player)) {
    input.setButton("Jump", false);
    return;
  }

  // The target: the nearest living animal of a kind the level still asks for.
  auto alive = [](engine::Object* o) -> engine::Creature* {
    if (!o || !o->activeInHierarchy() || o->isDoomed()) return nullptr;
    auto* c = o->getComponent<engine::Creature>();
    return c && !c->isDead() ? c : nullptr;
  };
  auto required = [&](engine::Object* o) {
    auto* a = o->getComponent<animalScript>();
    return a && (!tally || tally->remainingOf(a->nam) > 0);
  };
  // A threat close by comes first (a hunter with the player in sight, a
  // predator on the attack), required or not; then the nearest animal the
  // level still asks for.
  auto threat = [&](engine::Object* o, engine::Creature& c) {
    float d = engine::distance(o->transform().position(), me);
    bool shooter =
        c.kind().temperament == engine::Temperament::Hunter && c.seesTarget() && d < 30.0f;
    // Anything charging or biting the player, a predator or a provoked big one.
    bool biter =
        c.kind().temperament != engine::Temperament::Prey &&
        c.kind().temperament != engine::Temperament::Hunter &&
        (c.state() == engine::CreatureState::Chase || c.state() == engine::CreatureState::Attack) &&
        d < 15.0f;
    // The one at hand comes before a shooter farther off.
    if (biter && d < 5.0f) return true;
    return shooter || biter;
  };
  engine::Object* current = target_.get();
  engine::Creature* currentCreature = alive(current);
  bool keep = currentCreature && (required(current) || threat(current, *currentCreature));
  if (!keep || frame_ % 30 == 0) {
    engine::Object* pick = keep ? current : nullptr;
    float best = std::numeric_limits<float>::max();
    for (animalScript* a : eng.findObjectsOfType<animalScript>()) {
      engine::Object* o = &a->object();
      engine::Creature* c = alive(o);
      if (!c) continue;
      bool isThreat = threat(o, *c);
      if (!isThreat && !required(o)) continue;
      const float away = engine::distance(o->transform().position(), me);
      float d = away - (isThreat ? 20.0f : 0.0f);
      // Of several biting at once, the one that falls soonest goes first:
      // its bites are the first to stop.
      if (isThreat && away < 5.0f && c->kind().temperament != engine::Temperament::Hunter)
        d = -100.0f + static_cast<float>(c->health()) / 10.0f;
      if (o == current) d -= 3.0f;  // no dithering between two close ones
      if (d < best) {
        best = d;
        pick = o;
      }
    }
    if (pick != current) targetSince_ = eng.time();
    target_ = pick;
  }
  if (attackHeld_ > 0 && --attackHeld_ == 0) input.setButton("Attack", false);
  engine::Object* target = target_.get();
  if (!target) {
    input.setAxis("Horizontal", 0.0f);
    input.setAxis("Vertical", 0.0f);
    input.setButton("Sprint", false);
    return;
  }

  engine::Vec3 to = flat(target->transform().position() - me);
  float dist = to.length();
  // Run to where a fleeing animal will be, not where it is.
  engine::Vec3 heading = to;
  if (auto* c = target->getComponent<engine::Creature>(); c && c->agent() && dist > 3.0f)
    heading = heading + flat(c->agent()->velocity()) * std::min(1.0f, dist / 8.0f);
  engine::Vec3 dir = heading.length() > 1e-3f ? heading.normalized() : engine::Vec3::forward();
  engine::Vec3 facing = flat(player.transform().forward()).normalized();
  float facingDot = engine::dot(facing, dir);
  float reach = 2.5f;
  if (auto* gun = player.getComponent<PlayerWeapon3rdPerson>()) reach = gun->attackDistance;

  // Stuck against something: sidestep for a moment.
  if (eng.time() - lastMoveCheck_ > 2.0) {
    if (engine::distance(me, lastPos_) < 0.5f && dist > reach) unstick_ = 45;
    lastPos_ = me;
    lastMoveCheck_ = eng.time();
  }
  if (unstick_ > 0) {
    --unstick_;
    dir = engine::Vec3{dir.z, 0, -dir.x};  // 90° to the side
    input.setButton("Jump", unstick_ == 40);
  } else {
    input.setButton("Jump", false);
  }

  // Joystick axes are relative to the camera's heading.
  engine::Vec3 camFwd = engine::Vec3::forward(), camRight = engine::Vec3::right();
  if (engine::Camera* cam = engine::Camera::main(eng)) {
    camFwd = flat(cam->object().transform().forward()).normalized();
    camRight = flat(cam->object().transform().right()).normalized();
  }
  float moveScale = 1.0f;
  bool close = dist < reach * 0.75f && unstick_ == 0;
  if (close) moveScale = facingDot > 0.95f ? 0.0f : 0.35f;  // stop, or turn on the spot
  input.setAxis("Vertical", moveScale * engine::dot(dir, camFwd));
  input.setAxis("Horizontal", moveScale * engine::dot(dir, camRight));
  input.setButton("Sprint", dist > reach * 0.9f && unstick_ == 0);

  // Attack when the animal is in reach and in front.
  if (dist < reach * 0.95f && facingDot > 0.85f && attackHeld_ == 0 && frame_ % 12 == 0) {
    input.setButton("Attack", true);
    attackHeld_ = 2;
  }
  // A long chase at middle distance: a grenade settles it, when there are any.
  auto* arsenal = AnimalsStoreController::Instance();
  auto* tc = target->getComponent<engine::Creature>();
  const bool shooter = tc && tc->kind().temperament == engine::Temperament::Hunter;
  if ((eng.time() - targetSince_ > 15.0 || shooter) && dist > 5.0f && dist < 12.0f &&
      facingDot > 0.9f && arsenal && arsenal->GetGrenadeCount() > 0) {
    if (tap("GrenadeThrower.ThrowGrenade()")) targetSince_ = eng.time();
  }
}

}  // namespace savanna::app
