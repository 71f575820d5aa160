#include "platform/kits/creature/Creature.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/kits/Damageable.h"
#include "platform/kits/ObjectPool.h"
#include "platform/kits/Projectile.h"
#include "platform/kits/creature/CreatureHooks.h"
#include "platform/kits/creature/CreatureSystem.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Decisions are taken ten times a second (each creature at its own phase);
// movement, turning and the flags follow every physics step.
constexpr double kThinkInterval = 0.1;
// Below this speed (m/s) a creature counts as standing.
constexpr float kStandingSpeed = 0.15f;
// A destination that moved less than this is not set again.
constexpr float kReplanDistance = 0.75f;
// Where a shot or a look aims on the target: above its origin.
constexpr float kTargetAimHeight = 0.5f;
// Extra reach a bite has beyond the attack's range when it lands (the target
// moved a little during the attack's delay).
constexpr float kBiteSlack = 0.5f;
// How much farther than its sight range a creature busy with its threat
// (fleeing, chasing, attacking, holding its distance) keeps track of it.
constexpr float kEngagedSight = 1.5f;
// A hunter whose view of its target stays blocked this long walks toward it.
constexpr double kStalkAfter = 2.0;

Vec3 flat(Vec3 v) {
  return {v.x, 0.0f, v.z};
}

// A component found on the object, if it is a script, only while enabled.
template <class T>
bool usable(T* hook) {
  auto* script = dynamic_cast<Script*>(hook);
  return !script || script->enabled();
}

}  // namespace

const char* toString(CreatureState state) {
  switch (state) {
    case CreatureState::Wander:
      return "wander";
    case CreatureState::Pause:
      return "pause";
    case CreatureState::Alert:
      return "alert";
    case CreatureState::Flee:
      return "flee";
    case CreatureState::Chase:
      return "chase";
    case CreatureState::Attack:
      return "attack";
    case CreatureState::KeepDistance:
      return "keep distance";
    case CreatureState::Dead:
      return "dead";
  }
  return "?";
}

Creature::~Creature() = default;

void Creature::onCreate() {}

void Creature::onEnable() {
  health_ = kind_.health;
  state_ = CreatureState::Pause;
  runStart_ = tiredUntil_ = lastRunPace_ = -1.0;
  flags_ = CreatureAnimFlags{};
  flagsPushed_ = false;
  rng_.setSeed(engine().random().next());
  attackCount_ = 0;
  currentAttack_ = -1;
  currentDamage_ = kind_.attacks.empty() ? 0 : kind_.attacks.front().damage;
  attackSeq_ = 0;
  deathSeq_ = 0;
  provoked_ = false;
  sees_ = false;
  hasFacePoint_ = false;
  losBlockedSince_ = -1.0;
  lastSeen_ = -1e9;
  lookout_ = kind_.temperament == Temperament::Prey && rng_.value() < kind_.lookoutShare;
  cover_ = CoverPhase::None;
  burstsSeen_ = 0;
  flank_ = rng_.range(-kind_.flankAngle, kind_.flankAngle);
  home_ = transform().position();
  const double now = engine().time();
  nextAttack_ = now;
  nextFleeLeg_ = now;
  // Spread the decisions of creatures spawned together over the interval.
  thinkTimer_ = rng_.range(0.0f, static_cast<float>(kThinkInterval));
  stateUntil_ = now + rng_.range(0.0f, kind_.pauseMax);
  for (Collider* c : object().getComponentsInChildren<Collider>(true)) c->setEnabled(true);
  agent_ = getComponent<NavMeshAgent>();
  if (NavMeshAgent* a = agent_.get()) {
    a->setRadius(kind_.radius);
    a->setAngularSpeed(kind_.turnSpeed);
    speedSet_ = -1.0f;
    setGait(*a, kind_.walkSpeed);
    if (!a->enabled()) a->setEnabled(true);
    // A pooled body starts its new life free and going nowhere: a hold the
    // game put on it, or the walk of its last life, does not carry over.
    a->setStopped(false);
    a->resetPath();
  }
  animator_ = getComponent<Animator>();
  CreatureSystem::of(engine()).add(*this);
}

void Creature::onDisable() {
  CreatureSystem::of(engine()).remove(*this);
}

// ---- Queries ---------------------------------------------------------------------------------

Object* Creature::target() const {
  if (Object* t = explicitTarget_.get()) return t;
  if (targetTag_.empty()) return nullptr;
  return CreatureSystem::of(engine()).tagged(targetTag_, engine().time());
}

bool Creature::seesTarget() const {
  Object* t = target();
  if (!t) return false;
  const Vec3 to = flat(t->transform().position() - transform().position());
  const float d2 = to.sqrLength();
  if (d2 <= kind_.awarenessRange * kind_.awarenessRange) return true;
  // Busy with its threat, a creature keeps looking back at it, farther out.
  const bool engaged = state_ == CreatureState::Flee || state_ == CreatureState::Chase ||
                       state_ == CreatureState::Attack || state_ == CreatureState::KeepDistance;
  float range = engaged ? kEngagedSight * kind_.sightRange : kind_.sightRange;
  // Head down in the grass, a grazer sees less; the lookout keeps its head up.
  if (grazing_ && state_ == CreatureState::Pause) range *= kind_.grazingSight;
  if (d2 > range * range) return false;
  if (engaged || lookout_ || kind_.fieldOfView >= 360.0f) return true;
  return angleBetween(flat(transform().forward()), to) <= 0.5f * kind_.fieldOfView;
}

bool Creature::hasLineOfSight() const {
  Object* t = target();
  if (!t) return false;
  const Vec3 eye = rangedPoint_ ? rangedAttackPoint().position()
                                : transform().position() + Vec3::up() * kind_.eyeHeight;
  const Vec3 aim = t->transform().position() + Vec3::up() * kTargetAimHeight;
  const Vec3 to = aim - eye;
  const float d = to.length();
  if (d < kEpsilon) return true;
  auto hit = PhysicsWorld::of(engine()).raycast(eye, to / d, d, kDefaultRaycastLayers,
                                                TriggerQuery::Ignore, &object());
  if (!hit) return true;
  Collider* c = hit->collider.get();
  if (!c) return true;
  Object& o = c->object();
  return &o == t || o.isChildOf(*t) || t->isChildOf(o);
}

Transform& Creature::rangedAttackPoint() const {
  if (Object* p = rangedPoint_.get()) return p->transform();
  return transform();
}

NavMeshAgent* Creature::agent() const {
  return agent_.get();
}

float Creature::meleeReach() const {
  float reach = 0.0f;
  for (const AttackType& a : kind_.attacks) {
    if (!a.ranged) reach = std::max(reach, a.range);
  }
  return reach;
}

bool Creature::threatKnown(double now) const {
  return target() && now - lastSeen_ <= kind_.loseTargetSeconds;
}

// ---- Damage and death ------------------------------------------------------------------------

void Creature::damage(int amount, TargetType source) {
  health_ -= amount;
  if (health_ < 1) {
    dieNow(source);
    return;
  }
  if (isDead()) return;
  if (!flags_.walk) {
    if (auto* anim = static_cast<Animator*>(animator_.get())) anim->setTrigger(kHitTrigger);
    if (auto* src = getComponent<AudioSource>(); src && kind_.hitSound) {
      src->playOneShot(kind_.hitSound);
    }
    for (auto* hook : object().getComponents<CreatureHitListener>()) {
      if (usable(hook)) hook->onCreatureHitReaction(*this);
    }
  }
  // Whoever hurt it is now its threat, seen where it stands.
  if (source == TargetType::Player && target()) {
    provoked_ = true;
    threatPos_ = target()->transform().position();
    lastSeen_ = engine().time();
    thinkTimer_ = 0.0;
  }
}

void Creature::dieNow(TargetType source) {
  const bool first = state_ != CreatureState::Dead;
  state_ = CreatureState::Dead;
  for (Collider* c : object().getComponentsInChildren<Collider>(true)) c->setEnabled(false);
  if (NavMeshAgent* a = agent_.get()) {
    a->setStopped(false);
    a->resetPath();
    if (a->enabled()) a->setEnabled(false);
  }
  if (attackSeq_ != 0) stopSequence(attackSeq_);
  attackSeq_ = 0;
  currentAttack_ = -1;
  flags_ = CreatureAnimFlags{};
  flags_.idle = false;
  if (auto* src = getComponent<AudioSource>(); src && kind_.deathSound) {
    src->playOneShot(kind_.deathSound);
  }
  if (auto* anim = static_cast<Animator*>(animator_.get())) {
    anim->setTrigger(kDeathTrigger);
    anim->setBool(kDeadParam, true);
  }
  for (auto* hook : object().getComponents<CreatureDeathListener>()) {
    if (usable(hook)) hook->onCreatureDeath(*this);
  }
  if (!first || isDoomed() || !object().activeInHierarchy()) return;
  if (deathSeq_ == 0) deathSeq_ = startSequence(deathSequence());
  // A kill nearby alerts: the others hear it as a noise made by the killer.
  CreatureSystem& sys = CreatureSystem::of(engine());
  if (sys.killNoiseLoudness() > 0.0f) {
    sys.noise(transform().position(), sys.killNoiseLoudness(),
              source == TargetType::Player ? target() : nullptr);
  }
}

Sequence Creature::deathSequence() {
  co_await waitSeconds(kind_.corpseSeconds);
  ObjectPool::of(engine()).release(&object());
}

// ---- Noise -------------------------------------------------------------------------------------

void Creature::hearNoise(Vec3 position, float loudness, Object* source) {
  if (isDead()) return;
  const double now = engine().time();
  const bool calm = state_ == CreatureState::Wander || state_ == CreatureState::Pause ||
                    state_ == CreatureState::Alert;
  const float close = 0.5f * kind_.hearingRange * loudness;
  // A bang close by (a shot, a kill): prey bolt away from where it was.
  if (calm && kind_.temperament == Temperament::Prey &&
      (position - transform().position()).sqrLength() <= close * close) {
    startFlee(position, now, true);
    return;
  }
  Object* t = target();
  if (source && source == t) {
    // The target gave itself away: as good as seeing it where it is.
    threatPos_ = t->transform().position();
    lastSeen_ = now;
    if (kind_.temperament == Temperament::Large &&
        distance(threatPos_, transform().position()) > kind_.provokeRange) {
      if (calm) startAlert(position, now);
      return;
    }
    provoked_ = true;
    thinkTimer_ = 0.0;
    return;
  }
  if (calm) startAlert(position, now);
}

// ---- The brain ---------------------------------------------------------------------------------

void Creature::onPhysicsStep() {
  if (isDead()) return;
  const float dt = static_cast<float>(engine().deltaTime());
  thinkTimer_ -= dt;
  if (thinkTimer_ <= 0.0) {
    thinkTimer_ += kThinkInterval;
    if (thinkTimer_ <= 0.0) thinkTimer_ = kThinkInterval;
    think(engine().time());
  }
  if (isDead()) return;
  if (hasFacePoint_) faceToward(facePoint_, dt);
  updateFlags(dt);
}

void Creature::perceive(double now) {
  Object* t = target();
  sees_ = false;
  if (!t) return;
  const Vec3 tp = t->transform().position();
  targetDistance_ = distance(flat(tp), flat(transform().position()));
  if (seesTarget()) {
    sees_ = true;
    threatPos_ = tp;
    lastSeen_ = now;
  } else if (provoked_ && now - lastSeen_ <= kind_.loseTargetSeconds) {
    // An attacker keeps being tracked for a while without being seen.
    threatPos_ = tp;
  }
}

void Creature::think(double now) {
  perceive(now);
  switch (state_) {
    case CreatureState::Dead:
      return;
    case CreatureState::Attack:
      // The attack sequence hands back; meanwhile it keeps facing its target.
      if (sees_) facePoint_ = threatPos_;
      return;
    case CreatureState::Flee: {
      const float d = distance(flat(threatPos_), flat(transform().position()));
      if (!threatKnown(now) || d >= kind_.safeDistance) {
        // Safe: turn round and watch where the threat was.
        provoked_ = false;
        startAlert(threatPos_, now);
        return;
      }
      NavMeshAgent* a = agent_.get();
      const bool arrived = !a || !a->hasPath() || a->remainingDistance() < 2.0f;
      if (arrived || now >= nextFleeLeg_) {
        planFleeLeg(threatPos_);
      } else if (NavMeshAgent* agent = agent_.get(); agent && agent->enabled()) {
        setGait(*agent, runPace(now));  // tiring shows at once, not at the next leg
      }
      return;
    }
    case CreatureState::Chase:
      chase(now);
      return;
    case CreatureState::KeepDistance:
      keepDistance(now);
      return;
    case CreatureState::Alert:
      respondToThreat(now);
      if (state_ == CreatureState::Alert && now >= stateUntil_) startPause(now);
      return;
    case CreatureState::Wander: {
      respondToThreat(now);
      if (state_ != CreatureState::Wander) return;
      NavMeshAgent* a = agent_.get();
      if (!a || !a->hasPath()) startPause(now);
      return;
    }
    case CreatureState::Pause:
      respondToThreat(now);
      if (state_ == CreatureState::Pause && now >= stateUntil_) startWander(now);
      return;
  }
}

void Creature::respondToThreat(double now) {
  if (!target()) return;
  const bool fresh = sees_ || (provoked_ && threatKnown(now));
  if (!fresh) return;
  switch (kind_.temperament) {
    case Temperament::Prey:
      // A threat beyond the safe distance is watched, not fled from.
      if (provoked_ || targetDistance_ < kind_.safeDistance) {
        if (lookout_ && sees_) raiseAlarm();
        startFlee(threatPos_, now, true);
      }
      return;
    case Temperament::Predator:
      startChase(now);
      return;
    case Temperament::Large:
      if (provoked_ || targetDistance_ <= kind_.provokeRange) {
        startChase(now);
      } else if (state_ != CreatureState::Alert) {
        startAlert(threatPos_, now);
      } else {
        facePoint_ = threatPos_;
      }
      return;
    case Temperament::Hunter:
      state_ = CreatureState::KeepDistance;
      keepDistance(now);
      return;
  }
}

void Creature::startPause(double now) {
  state_ = CreatureState::Pause;
  standStill();
  hasFacePoint_ = false;
  grazing_ = !lookout_ && rng_.value() < kind_.grazeChance;
  stateUntil_ = now + rng_.range(kind_.pauseMin, kind_.pauseMax);
}

void Creature::startWander(double now) {
  const NavigationSystem* nav = engine().findSystem<NavigationSystem>();
  const NavMesh* mesh = nav ? nav->mesh() : nullptr;
  NavMeshAgent* a = agent_.get();
  hasFacePoint_ = false;
  grazing_ = false;
  if (!mesh || !a) {
    stateUntil_ = now + kind_.pauseMax;
    return;
  }
  // Lean back toward home so a long level does not scatter the herds.
  const Vec3 pos = transform().position();
  const Vec3 centre = lerp(pos, home_, 0.3f);
  auto p = mesh->randomPointAround(centre, kind_.wanderRadius, rng_);
  if (!p || !a->setDestination(*p)) {
    stateUntil_ = now + kind_.pauseMin;
    return;
  }
  lastDestination_ = *p;
  state_ = CreatureState::Wander;
  setGait(*a, kind_.walkSpeed);
}

void Creature::startAlert(Vec3 toward, double now) {
  if (state_ != CreatureState::Alert && kind_.alertSound) {
    if (auto* src = getComponent<AudioSource>()) src->playOneShot(kind_.alertSound);
  }
  state_ = CreatureState::Alert;
  standStill();
  grazing_ = false;
  facePoint_ = toward;
  hasFacePoint_ = true;
  stateUntil_ = now + kind_.alertSeconds;
}

void Creature::startFlee(Vec3 from, double now, bool alertHerd) {
  if (isDead()) return;
  const bool already = state_ == CreatureState::Flee;
  threatPos_ = from;
  if (lastSeen_ < now) lastSeen_ = now;
  state_ = CreatureState::Flee;
  hasFacePoint_ = false;
  grazing_ = false;
  if (!already) planFleeLeg(from);
  if (!alertHerd || kind_.herdRadius <= 0.0f) return;
  // The alarm runs through the herd: each mate that bolts startles the mates
  // within the herd radius of it in turn (a strung-out herd goes as one).
  const float r2 = kind_.herdRadius * kind_.herdRadius;
  const std::vector<Creature*>& all = CreatureSystem::of(engine()).creatures();
  std::vector<Creature*> frontier{this};
  while (!frontier.empty()) {
    Creature* from_ = frontier.back();
    frontier.pop_back();
    const Vec3 at = from_->transform().position();
    for (Creature* mate : all) {
      if (mate == this || mate->isDead() || mate->kind_.name != kind_.name) continue;
      if (mate->state_ == CreatureState::Flee) continue;
      if ((mate->transform().position() - at).sqrLength() > r2) continue;
      mate->startFlee(from, now, false);
      frontier.push_back(mate);
    }
  }
}

void Creature::raiseAlarm() {
  if (state_ == CreatureState::Flee) return;
  if (auto* src = getComponent<AudioSource>(); src && kind_.alertSound) {
    src->playOneShot(kind_.alertSound);
  }
}

void Creature::planFleeLeg(Vec3 from) {
  NavMeshAgent* a = agent_.get();
  const NavigationSystem* nav = engine().findSystem<NavigationSystem>();
  const NavMesh* mesh = nav ? nav->mesh() : nullptr;
  nextFleeLeg_ = engine().time() + 1.5;
  if (!a || !mesh) return;
  const Vec3 pos = transform().position();
  Vec3 away = flat(pos - from).normalized();
  if (away.sqrLength() < 0.5f) away = flat(transform().forward()).normalized();
  // Straight away first, then fanning out: the first walk along the surface
  // that gets far enough wins, otherwise the longest one.
  static constexpr float kFan[] = {0.0f, 35.0f, -35.0f, 70.0f, -70.0f, 110.0f, -110.0f};
  const float jitter = rng_.range(-15.0f, 15.0f);
  Vec3 best = pos;
  float bestScore = -1.0f;
  for (float angle : kFan) {
    const Vec3 dir = Quat::angleAxis(angle + jitter, Vec3::up()) * away;
    const Vec3 goal = pos + dir * kind_.fleeDistance;
    auto walk = mesh->raycast(pos, goal);
    if (!walk) break;
    const Vec3 end = walk->position;
    // Gain in distance from the threat, not just distance covered.
    const float score = distance(flat(end), flat(from)) - distance(flat(pos), flat(from));
    if (score > bestScore) {
      bestScore = score;
      best = end;
    }
    if (walk->fraction > 0.8f) break;
  }
  if (bestScore <= 0.5f) {
    // Cornered: any reachable point that is farther from the threat.
    for (int i = 0; i < 4; ++i) {
      auto p = mesh->randomPointAround(pos, kind_.fleeDistance, rng_);
      if (!p) break;
      const float score = distance(flat(*p), flat(from)) - distance(flat(pos), flat(from));
      if (score > bestScore) {
        bestScore = score;
        best = *p;
      }
    }
  }
  if (bestScore > 0.0f) moveTo(best, runPace(engine().time()));
}

float Creature::runPace(double now) {
  if (kind_.sprintSeconds <= 0.0f) return kind_.runSpeed;
  const float tired = std::max(kind_.walkSpeed, kind_.runSpeed * kind_.tiredSpeedFactor);
  if (now < tiredUntil_) {
    lastRunPace_ = now;
    return tired;
  }
  // A break of a second or more, or the end of a rest, starts a fresh run.
  if (runStart_ < 0.0 || now - lastRunPace_ > 1.0 || runStart_ < tiredUntil_) runStart_ = now;
  lastRunPace_ = now;
  if (now - runStart_ >= kind_.sprintSeconds) {
    tiredUntil_ = now + kind_.recoverSeconds;
    return tired;
  }
  return kind_.runSpeed;
}

void Creature::startChase(double now) {
  state_ = CreatureState::Chase;
  grazing_ = false;
  chase(now);
}

void Creature::chase(double now) {
  if (!threatKnown(now) || targetDistance_ > kind_.chaseGiveUp) {
    provoked_ = false;
    startPause(now);
    return;
  }
  Object* t = target();
  const Vec3 tp = t->transform().position();
  const float reach = meleeReach();
  if (reach > 0.0f && targetDistance_ <= reach) {
    standStill();
    facePoint_ = tp;
    hasFacePoint_ = true;
    tryAttack(now, targetDistance_);
    return;
  }
  hasFacePoint_ = false;
  moveTo(sees_ ? tp : threatPos_, runPace(now));
}

void Creature::keepDistance(double now) {
  if (!threatKnown(now)) {
    provoked_ = false;
    cover_ = CoverPhase::None;
    startPause(now);
    return;
  }
  const Vec3 pos = transform().position();
  const Vec3 tp = threatPos_;
  if (targetDistance_ < kind_.keepDistanceMin && retreat(tp, now)) {
    cover_ = CoverPhase::None;
    return;
  }
  if (targetDistance_ > kind_.keepDistanceMax) {
    cover_ = CoverPhase::None;
    hasFacePoint_ = false;
    moveTo(approachPoint(tp), runPace(now));
    return;
  }
  // A burst just ended: off to cover before the next one.
  if (attackCount_ > burstsSeen_ && !isAttacking()) {
    burstsSeen_ = attackCount_;
    if (kind_.coverRange > 0.0f) takeCover(tp, now);
  }
  if (cover_ == CoverPhase::Going) {
    NavMeshAgent* a = agent_.get();
    const bool arrived = !a || !a->hasPath() || distance(flat(pos), flat(coverSpot_)) < 0.8f;
    if (!arrived) {
      hasFacePoint_ = false;
      moveTo(coverSpot_, runPace(now));
      return;
    }
    cover_ = CoverPhase::Hiding;
    coverUntil_ =
        behindProp_ ? now + rng_.range(kind_.coverSecondsMin, kind_.coverSecondsMax) : now;
  }
  if (cover_ == CoverPhase::Hiding) {
    standStill();
    facePoint_ = tp;
    hasFacePoint_ = true;
    if (now < coverUntil_) return;
    cover_ = CoverPhase::None;  // step out and shoot
    losBlockedSince_ = -1.0;
  }
  // In the band (or cornered): stand, face the target and fire when it is in
  // view; a target hidden for a while is stalked to get a clear shot.
  facePoint_ = tp;
  hasFacePoint_ = true;
  if (sees_ && !hasLineOfSight()) {
    if (losBlockedSince_ < 0.0) losBlockedSince_ = now;
  } else {
    losBlockedSince_ = -1.0;
  }
  if (losBlockedSince_ >= 0.0 && now - losBlockedSince_ > kStalkAfter) {
    hasFacePoint_ = false;
    moveTo(tp, kind_.walkSpeed);
    return;
  }
  standStill();
  if (sees_) tryAttack(now, targetDistance_);
}

bool Creature::retreat(Vec3 from, double now) {
  const NavigationSystem* nav = engine().findSystem<NavigationSystem>();
  const NavMesh* mesh = nav ? nav->mesh() : nullptr;
  if (!mesh) return false;
  const Vec3 pos = transform().position();
  Vec3 away = flat(pos - from).normalized();
  if (away.sqrLength() < 0.5f) away = flat(transform().forward()).normalized();
  // Straight away if the ground allows, else fanning out to the sides; a leg
  // long enough to open the gap back up to the firing band.
  const float leg = kind_.keepDistanceMin * 0.5f + 4.0f;
  static constexpr float kFan[] = {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f, -90.0f};
  for (float angle : kFan) {
    const Vec3 dir = Quat::angleAxis(angle, Vec3::up()) * away;
    auto walk = mesh->raycast(pos, pos + dir * leg);
    if (!walk || walk->fraction < 0.4f) continue;
    hasFacePoint_ = false;
    moveTo(walk->position, runPace(now));
    return true;
  }
  return false;
}

Vec3 Creature::approachPoint(Vec3 target) const {
  const Vec3 pos = transform().position();
  Vec3 from = flat(pos - target).normalized();
  if (from.sqrLength() < 0.5f) from = flat(transform().forward()).normalized();
  const float band = 0.5f * (kind_.keepDistanceMin + kind_.keepDistanceMax);
  // Each hunter swings round to its own side of the target.
  Vec3 goal = target + Quat::angleAxis(flank_, Vec3::up()) * from * band;
  if (kind_.spacing <= 0.0f) return goal;
  for (const Creature* other : CreatureSystem::of(engine()).creatures()) {
    if (other == this || other->isDead() || other->kind_.name != kind_.name) continue;
    // Kept apart from where the other is going, or standing.
    const NavMeshAgent* oa = other->agent_.get();
    const Vec3 theirs =
        oa && oa->hasPath() ? other->lastDestination_ : other->transform().position();
    const Vec3 off = flat(goal - theirs);
    const float d = off.length();
    if (d < kind_.spacing && d > kEpsilon) goal += off * ((kind_.spacing - d) / d);
  }
  return goal;
}

bool Creature::spotTaken(Vec3 spot) const {
  if (kind_.spacing <= 0.0f) return false;
  for (const Creature* other : CreatureSystem::of(engine()).creatures()) {
    if (other == this || other->isDead() || other->kind_.name != kind_.name) continue;
    const Vec3 theirs =
        other->cover_ != CoverPhase::None ? other->coverSpot_ : other->transform().position();
    if (distance(flat(theirs), flat(spot)) < kind_.spacing) return true;
  }
  return false;
}

void Creature::takeCover(Vec3 target, double now) {
  const NavigationSystem* nav = engine().findSystem<NavigationSystem>();
  const NavMesh* mesh = nav ? nav->mesh() : nullptr;
  if (!mesh) return;
  const Vec3 pos = transform().position();
  Vec3 best{};
  float bestCost = std::numeric_limits<float>::max();
  for (const CreatureSystem::Cover& c : CreatureSystem::of(engine()).covers(now)) {
    if (distance(flat(c.centre), flat(pos)) > kind_.coverRange) continue;
    // The spot on the far side of the prop from the target.
    const Vec3 away = flat(c.centre - target).normalized();
    if (away.sqrLength() < 0.5f) continue;
    const Vec3 spot = c.centre + away * (c.radius + kind_.radius + 0.4f);
    const float fromTarget = distance(flat(spot), flat(target));
    if (fromTarget < kind_.keepDistanceMin || fromTarget > kind_.keepDistanceMax) continue;
    if (spotTaken(spot)) continue;
    // Near and not toward the target; the cover just used is a last resort.
    float cost = distance(flat(spot), flat(pos));
    if (distance(flat(spot), flat(coverSpot_)) < 1.0f) cost += 20.0f;
    if (cost >= bestCost) continue;
    auto onMesh = mesh->nearestPoint(spot, {1.0f, 2.0f, 1.0f});
    if (!onMesh || distance(flat(*onMesh), flat(spot)) > 0.6f) continue;
    best = *onMesh;
    bestCost = cost;
  }
  if (bestCost == std::numeric_limits<float>::max()) {
    // Nothing to hide behind: a fresh firing spot a few strides to one side.
    const Vec3 side = Quat::angleAxis(rng_.value() < 0.5f ? 90.0f : -90.0f, Vec3::up()) *
                      flat(pos - target).normalized();
    auto walk = mesh->raycast(pos, pos + side * rng_.range(4.0f, 8.0f));
    if (!walk || walk->fraction < 0.3f || spotTaken(walk->position)) return;
    best = walk->position;
    behindProp_ = false;
  } else {
    behindProp_ = true;
  }
  coverSpot_ = best;
  cover_ = CoverPhase::Going;
  hasFacePoint_ = false;
  moveTo(coverSpot_, runPace(now));
}

void Creature::tryAttack(double now, float dist) {
  if (now < nextAttack_ || kind_.attacks.empty() || isAttacking()) return;
  // Facing the target within a cone first.
  const Vec3 to = flat(facePoint_ - transform().position());
  if (to.sqrLength() > 0.01f && angleBetween(flat(transform().forward()), to) > 30.0f) return;
  int chosen = -1;
  if (kind_.temperament == Temperament::Hunter) {
    for (size_t i = 0; i < kind_.attacks.size(); ++i) {
      if (kind_.attacks[i].ranged && dist <= kind_.attacks[i].range) {
        chosen = static_cast<int>(i);
        break;
      }
    }
    if (chosen < 0 || !hasLineOfSight()) return;
  } else {
    int eligible[16];
    int n = 0;
    for (size_t i = 0; i < kind_.attacks.size() && n < 16; ++i) {
      const AttackType& a = kind_.attacks[i];
      if (!a.ranged && dist <= a.range) eligible[n++] = static_cast<int>(i);
    }
    if (n == 0) return;
    chosen = eligible[rng_.range(0, n)];
  }
  const float rate = std::max(kind_.attackSpeed, 0.01f);
  nextAttack_ = now + 1.0 / rate;
  attackSeq_ = startSequence(attackSequence(chosen));
}

Sequence Creature::attackSequence(int type) {
  const AttackType attack = kind_.attacks[static_cast<size_t>(type)];
  const CreatureState resume = state_;
  const double start = engine().time();
  state_ = CreatureState::Attack;
  currentAttack_ = type;
  currentDamage_ = attack.damage;
  if (auto* anim = static_cast<Animator*>(animator_.get())) anim->setTrigger(attack.animation);
  if (auto* src = getComponent<AudioSource>(); src && kind_.attackSound) {
    src->playOneShot(kind_.attackSound);
  }
  if (Object* t = target()) rememberedTarget_ = t->transform().position();
  co_await waitSeconds(attack.delay);
  ++attackCount_;
  CreatureFirstAttack* replacement = nullptr;
  if (type == 0) {
    for (auto* hook : object().getComponents<CreatureFirstAttack>()) {
      if (usable(hook)) {
        replacement = hook;
        break;
      }
    }
  }
  if (replacement) {
    co_await replacement->performFirstAttack(*this);
  } else if (attack.ranged) {
    fireProjectile(attack);
  } else {
    meleeHit(attack);
  }
  const double rest = start + attack.duration - engine().time();
  if (rest > 0.0) co_await waitSeconds(rest);
  currentAttack_ = -1;
  if (state_ == CreatureState::Attack) state_ = resume;
  attackSeq_ = 0;
}

void Creature::meleeHit(const AttackType& attack) {
  Object* t = target();
  if (!t) return;
  const float d = distance(flat(t->transform().position()), flat(transform().position()));
  if (d > attack.range + kBiteSlack) return;
  if (auto* victim = t->getComponentInParent<Damageable>()) {
    victim->receiveDamage(static_cast<float>(currentDamage_));
  }
}

void Creature::fireProjectile(const AttackType& attack) {
  if (kind_.projectileTemplate.empty()) return;
  Object* t = target();
  Transform& muzzle = rangedAttackPoint();
  const Vec3 from =
      rangedPoint_ ? muzzle.position() : muzzle.position() + Vec3::up() * kind_.eyeHeight;
  const Vec3 aim =
      t ? t->transform().position() + Vec3::up() * kTargetAimHeight : from + transform().forward();
  Vec3 dir = (aim - from).normalized();
  if (dir.sqrLength() < 0.5f) dir = transform().forward();
  Object* bullet =
      ObjectPool::of(engine()).spawn(kind_.projectileTemplate, from, Quat::lookRotation(dir));
  if (!bullet) return;
  if (auto* p = bullet->getComponent<Projectile>()) {
    p->setDamage(static_cast<float>(attack.damage));
    if (!kind_.friendlyTag.empty()) p->setFriendlyTag(kind_.friendlyTag);
  }
}

// ---- Movement and animation ------------------------------------------------------------------

void Creature::moveTo(Vec3 point, float speed) {
  NavMeshAgent* a = agent_.get();
  if (!a || !a->enabled()) return;
  setGait(*a, speed);
  if (a->hasPath() && (point - lastDestination_).sqrLength() < kReplanDistance * kReplanDistance) {
    return;
  }
  if (a->setDestination(point)) lastDestination_ = point;
}

void Creature::setGait(NavMeshAgent& a, float speed) {
  if (speedSet_ == speed) return;
  a.setSpeed(speed);
  speedSet_ = speed;
  // Steering round the others is sampled finely only when it matters: at a
  // run. A stroll gets the cheap kind, which is most of a level's crowd.
  a.setAvoidance(speed > kind_.walkSpeed ? NavAvoidance::Medium : NavAvoidance::Low);
}

void Creature::standStill() {
  NavMeshAgent* a = agent_.get();
  if (a && a->enabled() && a->hasPath()) a->resetPath();
}

void Creature::faceToward(Vec3 point, float dt) {
  NavMeshAgent* a = agent_.get();
  if (a && flat(a->velocity()).sqrLength() > kStandingSpeed * kStandingSpeed) return;
  const Vec3 to = flat(point - transform().position());
  if (to.sqrLength() < 0.01f) return;
  const Quat want = Quat::lookRotation(to.normalized());
  const Quat now = transform().rotation();
  if (angleBetween(now, want) < 0.5f) return;
  transform().setRotation(rotateTowards(now, want, kind_.turnSpeed * dt));
}

void Creature::updateFlags(float) {
  NavMeshAgent* a = agent_.get();
  // While the game holds the agent (a hit stop), the flags are the game's.
  if (a && a->isStopped()) return;
  CreatureAnimFlags f;
  f.idle = false;
  const float speed = a ? flat(a->velocity()).length() : 0.0f;
  if (speed > kStandingSpeed) {
    const float runFrom = 0.5f * (kind_.walkSpeed + kind_.runSpeed);
    f.run = speed >= runFrom;
    f.walk = !f.run;
  } else {
    bool turning = false;
    if (hasFacePoint_) {
      const Vec3 to = flat(facePoint_ - transform().position());
      if (to.sqrLength() > 0.01f) {
        const Vec3 fwd = flat(transform().forward());
        const float side = cross(fwd, to).y;  // y up: positive means the point is to the left
        if (angleBetween(fwd, to) > 10.0f) {
          turning = true;
          f.turnRight = side < 0.0f;
          f.turnLeft = side > 0.0f;
        }
      }
    }
    if (!turning) {
      switch (state_) {
        case CreatureState::Alert:
          f.alertIdle = true;
          break;
        case CreatureState::Chase:
        case CreatureState::Attack:
        case CreatureState::KeepDistance:
        case CreatureState::Flee:
          f.idleCombat = true;
          break;
        default:
          f.idle = true;
          f.grazing = grazing_ && state_ == CreatureState::Pause;
          break;
      }
    }
  }
  flags_ = f;
}

void Creature::onLateFrame() {
  if (flagsPushed_ && pushedFlags_ == flags_) return;
  auto* anim = static_cast<Animator*>(animator_.get());
  if (!anim) return;
  anim->setBool(kWalkParam, flags_.walk);
  anim->setBool(kTurnLeftParam, flags_.turnLeft);
  anim->setBool(kTurnRightParam, flags_.turnRight);
  anim->setBool(kIdleParam, flags_.idle);
  anim->setBool(kIdleCombatParam, flags_.idleCombat);
  anim->setBool(kAlertIdleParam, flags_.alertIdle);
  anim->setBool(kRunParam, flags_.run);
  anim->setBool(kGrazeParam, flags_.grazing);
  pushedFlags_ = flags_;
  flagsPushed_ = true;
}

}  // namespace engine
