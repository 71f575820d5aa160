// The game's authored data, as read from content/*.json and validated by the
// loader: links, the mission catalogue, each mission's levels (hunt list,
// limits, clock, spawn points, hunters, terrain), the playable characters,
// the creatures, daily rewards, house-ad banners and the driving layouts.
//
// Plain values only; the scene builders turn them into objects and scripts.
// Positions on a level are (x, z) on the ground, measured from the centre of
// the level's terrain; heights come from the terrain.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/kits/creature/CreatureKind.h"

namespace savanna::content {

// ---- Creature kinds ------------------------------------------------------------
// Huntable kinds by value, cow 0 to elephant 12, as the level scripts number them.
inline constexpr int kKindCount = 13;
// The kind's name in the content files ("cow", "deerStag", ...); "" outside 0..12.
[[nodiscard]] std::string_view kindName(int kind);
// The kind named `name`, exactly as kindName() spells it.
[[nodiscard]] std::optional<int> kindFromName(std::string_view name);
inline constexpr int kHunterKind = 5;

// ---- Links and identifiers ---------------------------------------------------
// Every address and identifier the scripts need, in one place.
struct Links {
  std::string privacyPolicyUrl;  // the privacy-policy page
  std::string storeHost;         // the app store's address ("https://...")
  std::string applicationId;     // this application's identifier ("com.example.game")
};

// ---- Missions ----------------------------------------------------------------------
struct MissionLevel {
  std::string scene;    // the scene that plays it ("GamePlay-Light", "ArabicScene")
  int reward = 0;       // cash paid on completion
  int xp = 0;           // XP figure shown in the menus
  std::string message;  // the objective message
  int timeOrKill = 0;   // survival seconds (the survival mission) or the kill figure
};

struct Mission {
  std::string name;  // identity; also the preference key of its progress
  std::vector<MissionLevel> levels;
};

inline constexpr std::string_view kSurvivalMission = "Survival Mission";
inline constexpr std::string_view kBonusMission = "Bonus Mission";

// ---- Levels -------------------------------------------------------------------------
struct HuntEntry {
  int kind = 0;   // 0..12
  int count = 1;  // how many must be killed
};

enum class SpawnType { LevelAnimals = 0, Others = 1 };

struct SpawnPoint {
  SpawnType type = SpawnType::LevelAnimals;
  int kind = 0;                 // the kind of its template
  engine::Vec2 position;        // (x, z)
  float delayOnStart = 0.0f;    // seconds before the first spawn
  float delayAfterDead = 0.0f;  // seconds between a death and the next spawn
  bool singleInstance = false;  // spawns once and never replaces
};

// A hunter placed in the level from the start (not from a spawn point).
struct HunterPlacement {
  engine::Vec2 position;
  float yaw = 0.0f;         // degrees
  float damage = 4.0f;      // per bullet
  float inaccuracy = 1.0f;  // degrees
  float aimHeight = 0.5f;   // added to the target's position
};

struct WaterArea {
  engine::Vec2 center;
  float radius = 5.0f;
  float depth = 1.0f;  // how far the basin sinks below its rim
};

struct RockArea {
  engine::Vec2 center;
  float radius = 5.0f;
  float height = 3.0f;  // how far the outcrop rises
};

struct Terrain {
  uint32_t seed = 1;
  engine::Vec2 size{128.0f, 128.0f};  // metres along x and z
  float spacing = 2.0f;               // metres between height samples
  float minHeight = 0.0f;
  float maxHeight = 4.0f;
  float noiseScale = 0.02f;  // noise cycles per metre of the first octave
  int octaves = 3;
  std::vector<WaterArea> water;
  std::vector<RockArea> rocks;
  int trees = 0;  // props scattered from the seed
  int boulders = 0;
  int bushes = 0;
};

struct Level {
  std::vector<HuntEntry> hunt;
  int maxRequiredOnScreen = 2;
  int maxOthersOnScreen = 2;
  bool timed = false;
  float timeLimit = 60.0f;  // seconds, when timed
  engine::Vec2 start;       // the player's start point
  float startYaw = 0.0f;    // degrees
  std::vector<SpawnPoint> spawns;
  std::vector<HunterPlacement> hunters;
  Terrain terrain;
  // Hash of what shapes the level's ground (the terrain, and the start, spawn
  // and hunter points that props keep clear of): keys the baked navigation.
  uint64_t terrainHash = 0;
};

struct MissionLevels {
  std::string mission;  // names a catalogue mission
  std::vector<Level> levels;
};

// ---- Creatures and characters --------------------------------------------------
enum class Pattern { Plain, Stripes, Spots, Patches, Rosettes };
// The skeleton a creature is built on.
enum class BodyPlan { BigCat, HoofedRunner, HeavyGrazer, Pachyderm, PigLike, Primate, Bear, Human };
// Shape details a body plan may carry, as bits of Look::features; the
// content names them as kLookFeatureNames spells them.
enum LookFeature : uint32_t {
  kHump = 1u << 0,
  kBeard = 1u << 1,
  kFleece = 1u << 2,
  kSnout = 1u << 3,
  kCurledTail = 1u << 4,
  kTuftedTail = 1u << 5,
  kWideEars = 1u << 6,
  kHornBoss = 1u << 7,
  kLyreHorns = 1u << 8,
  kTwoHorns = 1u << 9,
  kShortHorns = 1u << 10,
  kTearLines = 1u << 11,
  kWhiteBelly = 1u << 12,
  kUprightMane = 1u << 13,
  kDarkFace = 1u << 14,
  kGreyBack = 1u << 15,
  kHat = 1u << 16,
  kRifle = 1u << 17,
};
inline constexpr std::array<std::string_view, 18> kLookFeatureNames = {
    "hump",       "beard",       "fleece",    "snout",    "curledTail", "tuftedTail",
    "wideEars",   "hornBoss",    "lyreHorns", "twoHorns", "shortHorns", "tearLines",
    "whiteBelly", "uprightMane", "darkFace",  "greyBack", "hat",        "rifle"};

// What a renderer needs to build the creature: its body plan, sizes, colours
// and features.
struct Look {
  BodyPlan plan = BodyPlan::HoofedRunner;
  uint32_t features = 0;  // LookFeature bits
  float length = 1.5f;    // body, metres
  float height = 1.0f;    // at the shoulder
  float width = 0.5f;
  float headSize = 0.35f;
  float legLength = 0.5f;
  float tailLength = 0.4f;
  engine::Color body;
  engine::Color accent;
  Pattern pattern = Pattern::Plain;
  bool upright = false;  // walks on two legs (hunters)
  bool horns = false;
  bool antlers = false;
  bool tusks = false;
  bool trunk = false;
  bool mane = false;
};

struct Creature {
  int kind = 0;
  std::string objectiveWord;  // how objective messages name the kind ("zebra", "deer")
  engine::CreatureKind ai;    // what the creature AI needs: body, senses, temperament, attacks
  Look look;
};

// A playable character: a catalogue gun with its store data, attack and look.
struct Gun {
  std::string name;  // identity; preference key of its ownership; its objects' name
  int price = 0;
  float damageBar = 0.0f;
  float accuracyBar = 0.0f;
  float clipBar = 0.0f;
  float fireRateBar = 0.0f;
  std::string avatar;  // the avatar animation: lion, tiger, whiteTiger, gorilla, rhinoceros, bear
  int attackMin = 10;  // damage range of one attack
  int attackMax = 20;
  float attackRange = 2.5f;
  Look look;
};

struct Characters {
  std::vector<Gun> guns;  // element 0 is "Lion", the free one
  int grenadePrice = 0;
  int grenadeCount = 0;
};

// ---- Daily rewards, banners, driving ---------------------------------------------
struct DailyReward {
  std::string unit;  // "CASH" or "GRENADE"
  int reward = 0;
};

struct Banner {
  std::string image;  // sprite id
  std::string url;
  int priority = 100;
};

struct Obstacle {
  engine::Vec2 position;
  engine::Vec3 size{1.0f, 1.0f, 1.0f};
};

// One driving-mode layout, the template "Level<n>".
struct DrivingLayout {
  std::string name;  // "Level1".."Level16"
  float roadWidth = 8.0f;
  std::vector<engine::Vec2> road;  // centre line from start to finish
  std::vector<Obstacle> obstacles;
};

// ---- Everything ----------------------------------------------------------------------
struct Content {
  Links links;
  std::vector<Mission> missions;      // the catalogue, in display order
  std::vector<MissionLevels> levels;  // parallel to `missions`
  std::vector<Creature> creatures;    // one per kind that appears
  Characters characters;
  std::vector<DailyReward> dailyRewards;  // day 1 first
  std::vector<Banner> banners;
  std::vector<DrivingLayout> driving;  // Level1..Level16

  // The creature of `kind`, or null.
  [[nodiscard]] const Creature* creature(int kind) const;
  // The levels of the mission named `name`, or null.
  [[nodiscard]] const MissionLevels* levelsOf(std::string_view name) const;
  // The gun named `name`, or null.
  [[nodiscard]] const Gun* gun(std::string_view name) const;
};

}  // namespace savanna::content
