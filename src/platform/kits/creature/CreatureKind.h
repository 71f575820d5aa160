// What one kind of creature is, as data: the content loader fills one per
// kind (deer, lion, hunter...) and the creature copies it. Distances are in
// metres, speeds in metres per second, angles in degrees, times in seconds of
// scaled game time.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

// How a creature answers a threat (the target it perceives).
enum class Temperament {
  Prey,      // runs away along the mesh; herd-mates run with it
  Predator,  // charges whatever it sees and bites
  Large,     // charges a threat that comes close or hurts it; otherwise ignores it
  Hunter,    // keeps a firing distance and shoots with a clear line of sight
};

// One way of attacking. The first entry is the creature's first attack type
// (the one a CreatureFirstAttack component replaces).
struct AttackType {
  // The attack's animator trigger.
  std::string animation = "Attack";
  // From the start of the attack to the bite or the shot.
  float delay = 0.4f;
  // The whole attack, delay included; the creature stands until it is over.
  float duration = 1.0f;
  // Reach of a bite, or the longest distance a shot is fired from.
  float range = 2.0f;
  // Damage dealt (a bite's damage, or the kit's own projectile's).
  int damage = 10;
  // Ranged attacks fire the kind's projectile (or the replacement's burst).
  bool ranged = false;
};

struct CreatureKind {
  std::string name = "creature";
  Temperament temperament = Temperament::Prey;

  // ---- Body ---------------------------------------------------------------------
  int health = 100;  // full health; integer, as the damage routine subtracts
  float walkSpeed = 1.4f;
  float runSpeed = 6.0f;
  float turnSpeed = 300.0f;  // degrees per second
  // Stamina: a creature keeps up its run this long (seconds; 0: for ever),
  // then goes at tiredSpeedFactor of it until it has recovered for
  // recoverSeconds. A flight or a charge can be outlasted.
  float sprintSeconds = 7.0f;
  float tiredSpeedFactor = 0.5f;
  float recoverSeconds = 6.0f;
  float eyeHeight = 1.0f;  // above the creature's origin, for sight rays
  float radius = 0.5f;     // for the navigation crowd's separation

  // ---- Senses ----------------------------------------------------------------------
  float sightRange = 30.0f;
  float fieldOfView = 200.0f;  // full angle around the forward direction
  // A threat this close is noticed whatever the creature faces.
  float awarenessRange = 4.0f;
  // A noise of loudness 1 is heard within this distance (gunshots, kills).
  float hearingRange = 45.0f;
  // How long the creature looks toward a noise before going back to what it did.
  float alertSeconds = 3.0f;
  // A threat out of sight this long is forgotten.
  float loseTargetSeconds = 5.0f;

  // ---- Wandering -------------------------------------------------------------------
  float wanderRadius = 15.0f;  // how far the next wander point may be
  float pauseMin = 2.0f;       // the pause at each point, drawn in [min, max]
  float pauseMax = 6.0f;
  float grazeChance = 0.5f;  // share of pauses spent grazing

  // ---- Threats ---------------------------------------------------------------------
  float herdRadius = 15.0f;       // mates of the same kind within it flee together
  float fleeDistance = 18.0f;     // how far each leg of a flight runs
  float safeDistance = 40.0f;     // prey stop fleeing once the threat is this far
  float provokeRange = 10.0f;     // a large animal charges a threat this close
  float keepDistanceMin = 12.0f;  // hunters back off when nearer than this
  float keepDistanceMax = 28.0f;  // and close in when farther than this
  float chaseGiveUp = 60.0f;      // predators give up a target this far away

  // ---- Watch (prey) ------------------------------------------------------------------
  // Share of a herd that stands watch: a lookout never grazes and sees all
  // round, and when it spots a threat it calls and the alarm runs through the
  // herd. A creature grazing with its head down sees grazingSight × its range.
  float lookoutShare = 0.0f;
  float grazingSight = 1.0f;

  // ---- Cover and spacing (hunters) -------------------------------------------------------
  // After each burst a hunter runs to a spot behind a prop (CreatureSystem's
  // covers) within coverRange that keeps it inside its firing band, waits
  // there [coverSecondsMin, coverSecondsMax], then steps out to shoot; with no
  // prop near it moves to a fresh firing spot instead. 0: it stands its ground.
  float coverRange = 0.0f;
  float coverSecondsMin = 2.0f;
  float coverSecondsMax = 4.0f;
  // Hunters keep this far from each other's spots, and close in on a target
  // from up to flankAngle degrees to either side of the straight line, so a
  // group fans out rather than walking up in a file.
  float spacing = 0.0f;
  float flankAngle = 0.0f;

  // ---- Attacks ---------------------------------------------------------------------
  std::vector<AttackType> attacks;
  float attackSpeed = 0.8f;  // attacks per second at most
  // Template path of the projectile the kit fires for a ranged attack that
  // has no replacement component; empty: ranged attacks fire nothing.
  std::string projectileTemplate;
  // Tag of the creature's own side: its projectiles ignore what carries it.
  std::string friendlyTag = "Enemy";

  // ---- Death -------------------------------------------------------------------------
  float corpseSeconds = 5.0f;  // the body stays this long, then is released

  // ---- Sounds (played on the creature's AudioSource when it has one) -------------------
  AudioClipRef deathSound;
  AudioClipRef hitSound;
  AudioClipRef attackSound;
  AudioClipRef alertSound;
};

}  // namespace engine
