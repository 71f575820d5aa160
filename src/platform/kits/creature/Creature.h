// A creature: one animal or hunter, driven by its kind's data (CreatureKind).
//
// It wanders between random reachable points of the navigation mesh, pausing
// and grazing; turns toward a noise it hears; and answers a threat (its
// target, the player) by its temperament: prey flee along the mesh with their
// herd-mates, predators and large animals charge and bite, hunters keep a
// firing distance and shoot when they have a clear line of sight. A threat it
// has lost for a while is forgotten and the creature wanders again; prey
// that got away turn to watch where it was first.
//
// It moves kinematically through the object's NavMeshAgent (the agent places
// the object on the ground) and keeps its colliders, so the player's rays and
// body meet it. Every random draw comes from the creature's own stream,
// seeded from the engine's random source when it is enabled, so a level
// replays identically from a seed.
//
// Ticks: the brain runs in onPhysicsStep (before the navigation crowd moves
// the agents); attacks and the death sequence are sequences; the animation
// flags are pushed to the object's Animator (the one on it when the creature
// is enabled), when there is one, in onLateFrame, so changes made by game
// sequences in the same frame show.
//
// Game hooks (CreatureHooks.h): CreatureDeathListener, CreatureFirstAttack,
// CreatureHitListener on the creature's object; Damageable on the target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/kits/creature/CreatureKind.h"

namespace engine {

class NavMeshAgent;
class Object;
class Transform;

// Who dealt a blow (the damage routine's second argument).
enum class TargetType { Player, Creature, Other };

// What the creature is doing.
enum class CreatureState {
  Wander,        // walking to a wander point
  Pause,         // standing (or grazing) between wander points
  Alert,         // turned toward a noise
  Flee,          // running away from its threat
  Chase,         // running at its threat
  Attack,        // standing through an attack
  KeepDistance,  // a hunter holding its firing distance
  Dead,
};

[[nodiscard]] const char* toString(CreatureState state);

// The animation flags, set every physics step from what the creature does
// (moving at a walk or a run, turning in place toward what it faces, or
// standing: idle, grazing, alert-idle, idle-combat). While the creature's
// agent is stopped (the game holding it, as a hit stop does) the kit leaves
// the flags as the game sets them.
struct CreatureAnimFlags {
  bool walk = false;
  bool turnLeft = false;
  bool turnRight = false;
  bool idle = true;
  bool idleCombat = false;
  bool alertIdle = false;
  bool run = false;
  bool grazing = false;  // an idle variant: the head down
  bool operator==(const CreatureAnimFlags&) const = default;
};

class Creature : public Script {
 public:
  // The Animator booleans the flags are pushed to, and the triggers set on a
  // hit and on death.
  static constexpr const char* kWalkParam = "Walk";
  static constexpr const char* kTurnLeftParam = "TurnLeft";
  static constexpr const char* kTurnRightParam = "TurnRight";
  static constexpr const char* kIdleParam = "Idle";
  static constexpr const char* kIdleCombatParam = "IdleCombat";
  static constexpr const char* kAlertIdleParam = "AlertIdle";
  static constexpr const char* kRunParam = "Run";
  static constexpr const char* kGrazeParam = "Graze";
  static constexpr const char* kHitTrigger = "Hit";
  static constexpr const char* kDeathTrigger = "Death";
  static constexpr const char* kDeadParam = "Dead";

  Creature() = default;
  ~Creature() override;

  // ---- Kind ---------------------------------------------------------------------------
  // Set before the creature is created (in the template) or between lives;
  // the health is set to the kind's on every enable, and the agent is let go
  // and given no destination.
  void setKind(CreatureKind kind) { kind_ = std::move(kind); }
  [[nodiscard]] const CreatureKind& kind() const { return kind_; }

  // ---- Health and damage ----------------------------------------------------------------
  [[nodiscard]] int health() const { return health_; }
  [[nodiscard]] bool isDead() const { return state_ == CreatureState::Dead; }
  // The damage routine: subtracts `amount` from the health. While the health
  // stays at 1 or more, the creature reacts (a hit reaction unless its walk
  // flag is on, then the CreatureHitListener hooks) and, when the player
  // dealt it, turns on the player. Once the health is below 1 the death handling runs: colliders
  // and navigation off (the agent let go of any hold and its path dropped, so a
  // later life starts free), movement sequences stopped, death sound and animation, the
  // CreatureDeathListener hooks, then the death sequence (started once). There is no guard against
  // damage after death: each later call subtracts again and runs the death handling again.
  void damage(int amount, TargetType source = TargetType::Player);

  // ---- Target ----------------------------------------------------------------------------
  // The creature's threat. When none is set, the object tagged with
  // targetTag() is looked up (and looked up again while there is none).
  void setTarget(Object* target) { explicitTarget_ = target; }
  [[nodiscard]] Object* target() const;
  [[nodiscard]] const std::string& targetTag() const { return targetTag_; }
  void setTargetTag(std::string tag) { targetTag_ = std::move(tag); }
  // The target's position when the current attack started.
  [[nodiscard]] Vec3 rememberedTargetPosition() const { return rememberedTarget_; }
  // Whether the target is within sight (range and field of view, or the
  // awareness range) now, and whether a physics ray from the eyes reaches it.
  // A creature busy with its threat (fleeing, chasing, attacking, holding its
  // distance) keeps track of it all round, to 1.5 × its sight range.
  [[nodiscard]] bool seesTarget() const;
  [[nodiscard]] bool hasLineOfSight() const;
  // A prey creature standing watch for its herd (drawn on every enable from
  // the kind's lookout share).
  [[nodiscard]] bool isLookout() const { return lookout_; }
  // A hunter going to or waiting behind cover, and the spot it chose.
  [[nodiscard]] bool takingCover() const { return cover_ != CoverPhase::None; }
  [[nodiscard]] Vec3 coverSpot() const { return coverSpot_; }

  // ---- Noise ---------------------------------------------------------------------------------
  // Hears a noise at `position` (within the hearing range × loudness): the
  // creature turns toward it; prey that hear it close flee from it. A noise
  // made by the target counts as seeing the target there. CreatureSystem's
  // noise() calls this on every creature in range.
  void hearNoise(Vec3 position, float loudness = 1.0f, Object* source = nullptr);

  // ---- Attacks ---------------------------------------------------------------------------------
  // The transform ranged attacks start from (the gun's muzzle); the
  // creature's own when none is set.
  [[nodiscard]] Transform& rangedAttackPoint() const;
  void setRangedAttackPoint(Object* point) { rangedPoint_ = point; }
  // The damage of the attack in progress (or of the first attack type).
  [[nodiscard]] int currentDamage() const { return currentDamage_; }
  // Attacks performed since the creature was enabled.
  [[nodiscard]] int attackCount() const { return attackCount_; }
  // The attack type in progress, -1 when none.
  [[nodiscard]] int currentAttack() const { return currentAttack_; }
  [[nodiscard]] bool isAttacking() const {
    return attackSeq_ != 0 && isSequenceRunning(attackSeq_);
  }

  // ---- State, movement and animation --------------------------------------------------------
  [[nodiscard]] CreatureState state() const { return state_; }
  // The navigation agent on the creature's object (nullptr before creation or without one).
  [[nodiscard]] NavMeshAgent* agent() const;
  [[nodiscard]] const CreatureAnimFlags& animFlags() const { return flags_; }
  // The point a standing creature is turning to face (a noise it heard), when it has one.
  [[nodiscard]] std::optional<Vec3> facePoint() const {
    return hasFacePoint_ ? std::optional<Vec3>(facePoint_) : std::nullopt;
  }
  [[nodiscard]] CreatureAnimFlags& animFlags() { return flags_; }
  // The creature's own random stream.
  [[nodiscard]] Random& random() { return rng_; }

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onPhysicsStep() override;
  void onLateFrame() override;

 private:
  friend class CreatureSystem;

  // ---- The brain (Creature.cpp) ----
  void think(double now);
  void perceive(double now);
  void respondToThreat(double now);
  void startPause(double now);
  void startWander(double now);
  void startAlert(Vec3 toward, double now);
  void startFlee(Vec3 from, double now, bool alertHerd);
  void planFleeLeg(Vec3 from);
  // The speed of a run now: the run speed, or less while the creature is tired.
  [[nodiscard]] float runPace(double now);
  void startChase(double now);
  void keepDistance(double now);
  // A hunter's moves: away from a target that came too close (at a run),
  // round to its flank when too far, and between covers after each burst.
  bool retreat(Vec3 from, double now);
  [[nodiscard]] Vec3 approachPoint(Vec3 target) const;
  void takeCover(Vec3 target, double now);
  // A lookout's call as it bolts.
  [[nodiscard]] bool spotTaken(Vec3 spot) const;
  void raiseAlarm();
  void chase(double now);
  void tryAttack(double now, float distance);
  [[nodiscard]] bool threatKnown(double now) const;
  [[nodiscard]] float meleeReach() const;
  void moveTo(Vec3 point, float speed);
  void setGait(NavMeshAgent& agent, float speed);
  void standStill();
  void faceToward(Vec3 point, float dt);
  void updateFlags(float dt);
  Sequence attackSequence(int type);
  Sequence deathSequence();
  void meleeHit(const AttackType& attack);
  void fireProjectile(const AttackType& attack);
  void dieNow(TargetType source);

  CreatureKind kind_;
  int health_ = 0;
  CreatureState state_ = CreatureState::Pause;
  CreatureAnimFlags flags_;
  CreatureAnimFlags pushedFlags_;
  bool flagsPushed_ = false;
  Random rng_;
  Ref<Object> explicitTarget_;
  std::string targetTag_ = "Player";
  Ref<Object> rangedPoint_;
  Ref<NavMeshAgent> agent_;
  Ref<Component> animator_;
  Vec3 rememberedTarget_{};
  int currentDamage_ = 0;
  int attackCount_ = 0;
  int currentAttack_ = -1;
  SequenceId attackSeq_ = 0;
  SequenceId deathSeq_ = 0;
  int registrySlot_ = -1;  // index in the CreatureSystem's list

  // What the brain knows and intends.
  Vec3 home_{};       // where the creature was enabled; wandering leans back to it
  Vec3 threatPos_{};  // where the threat was last perceived
  Vec3 facePoint_{};  // what a standing creature turns toward
  bool hasFacePoint_ = false;
  bool sees_ = false;  // sees its target at the last decision
  float targetDistance_ = 0.0f;
  bool provoked_ = false;    // hurt by its target, or heard it
  double lastSeen_ = -1e9;   // when the threat was last perceived
  double stateUntil_ = 0.0;  // end of a pause or an alert
  double nextAttack_ = 0.0;  // attack cool-down
  double nextFleeLeg_ = 0.0;
  double runStart_ = -1.0;  // when the current run began (-1: not running)
  double tiredUntil_ = -1.0;
  double lastRunPace_ = -1.0;
  double losBlockedSince_ = -1.0;  // a hunter's view of its target blocked since
  double thinkTimer_ = 0.0;        // seconds to the next decision
  float speedSet_ = -1.0f;         // the speed last given to the agent
  Vec3 lastDestination_{};
  bool grazing_ = false;
  bool lookout_ = false;

  // A hunter's cover: none, running to the spot, or waiting behind it.
  enum class CoverPhase { None, Going, Hiding };
  CoverPhase cover_ = CoverPhase::None;
  Vec3 coverSpot_{};
  bool behindProp_ = false;  // the spot is behind a prop, not just a fresh one
  double coverUntil_ = 0.0;
  int burstsSeen_ = 0;  // attacks answered with a move to cover
  float flank_ = 0.0f;  // degrees off the straight line this hunter closes in by
};

}  // namespace engine
