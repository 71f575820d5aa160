// A gameplay level as the game runs it, headless: the level controller and
// its tally, the off-screen indicator and minimap, 60 creatures on a
// navigation mesh over a 128 m heightfield (36 prey, 8 large animals, 8
// predators and 8 hunters firing bullet bursts from their guns), and the
// player walking a circle through them and attacking once a second. Every
// creature carries its animal record, off-screen indicator and minimap marker.
// One 60 Hz frame at a time (physics on its fixed 0.02 s step).
//
// Baseline, in the same program: the same level with every creature frozen
// (brain, navigation agent and gun disabled), so the ratio shows what the
// creatures, the crowd and the bullets add to the rest of the frame.
//
// Goal: at most 0.5 ms per simulated frame (median).
//
// Usage: bench_hunt [--repeats R] [--frames F]   (default: 3 repeats, 1200 timed frames)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "level/HunterBulletFire.h"
#include "level/LevelManager.h"
#include "level/OffScreenController.h"
#include "level/OffScreenObject.h"
#include "level/PlayerHealth.h"
#include "level/PlayerWeapon3rdPerson.h"
#include "level/animalScript.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/kits/Minimap.h"
#include "platform/kits/OffScreenIndicator.h"
#include "platform/kits/Projectile.h"
#include "platform/kits/Stats.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"

namespace {

using namespace engine;
using namespace savanna;
using Clock = std::chrono::steady_clock;

constexpr int kSamples = 129;  // 128 m, 1 m apart, centred on the origin
// Has to stay (kSamples - 1) / 2, so that sample 64 of a row or column falls on world coordinate
// 0.
constexpr float kHalf = 64.0f;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmUp = 120;
constexpr int kCreatureLayer = 8;

// Heights stay within half a metre of zero. The heightfield, the navigation mesh, the spawn points
// and the player's path all take their height from this one formula, so a change here moves them
// together.
float ground(float x, float z) {
  return 0.5f * std::sin(0.1f * x) * std::cos(0.13f * z);
}

std::vector<float> samples() {
  std::vector<float> h(static_cast<size_t>(kSamples) * kSamples);
  for (int r = 0; r < kSamples; ++r) {
    for (int c = 0; c < kSamples; ++c) {
      // Rows run along z and columns along x. Row 64, column 74 is entry 8330 and holds ground(10,
      // 0), about 0.42 m.
      h[static_cast<size_t>(r) * kSamples + c] =
          ground(static_cast<float>(c) - kHalf, static_cast<float>(r) - kHalf);
    }
  }
  return h;
}

CreatureKind kindOf(Temperament t) {
  CreatureKind k;
  k.temperament = t;
  k.health = 1000000;  // nobody dies: the level keeps its 60 creatures
  // The same radius as the creature's capsule in runLevel.
  k.radius = 0.4f;
  AttackType bite;
  bite.range = 2.0f;
  bite.damage = 5;
  switch (t) {
    case Temperament::Prey:
      k.name = "deer";
      break;
    case Temperament::Large:
      k.name = "buffalo";
      k.attacks = {bite};
      break;
    case Temperament::Predator:
      k.name = "cheetah";
      k.runSpeed = 7.0f;
      k.attacks = {bite};
      break;
    case Temperament::Hunter: {
      k.name = "hunter";
      // Hunters spawn 22 to 38 m from the origin and the player circles at 15 m, so from its spawn
      // point a hunter is between 7 and 53 m from the player. Seeing 45 m in every direction makes
      // them engage for much of the walk.
      k.sightRange = 45.0f;
      k.fieldOfView = 360.0f;
      AttackType shot;
      shot.delay = 0.5f;
      shot.duration = 1.2f;
      shot.range = 35.0f;
      shot.damage = 4;
      shot.ranged = true;
      k.attacks = {shot};
      k.attackSpeed = 0.5f;
      // Also the tag the hunters carry and the friendly tag set on their bullets; the three have
      // to change together.
      k.friendlyTag = "Enemy";
      break;
    }
  }
  return k;
}

AnimalType animalTypeOf(Temperament t) {
  switch (t) {
    case Temperament::Prey:
      return AnimalType::deerStag;
    case Temperament::Large:
      return AnimalType::buffalo;
    case Temperament::Predator:
      return AnimalType::cheetah;
    case Temperament::Hunter:
      return AnimalType::hunter;
  }
  // Reached only by a value outside the four enumerators, since each case above returns.
  return AnimalType::All;
}

struct Run {
  double medianMs = 0.0;
  size_t shots = 0;  // shots the hunters fired
  std::map<std::string, int> states;
  int offMesh = 0;
};

// Builds the whole level in a fresh Engine on each call, so live and frozen runs share nothing but
// the baked mesh and start from the same layout. The level is stepped through warm-up and timed
// frames, then the events and creatures are read for the checks.
Run runLevel(const std::vector<uint8_t>& bakedMesh, bool frozen, int timedFrames) {
  Engine e;
  Log::setDebugEnabled(false);
  auto& physics = PhysicsWorld::of(e);
  // Creatures are placed by their navigation agents, not by contacts, so their layer ignores layer
  // 0 and itself.
  physics.setLayersCollide(kCreatureLayer, 0, false);
  physics.setLayersCollide(kCreatureLayer, kCreatureLayer, false);
  auto& nav = NavigationSystem::of(e);
  nav.setMesh(NavMesh::deserialize(bakedMesh));
  // The hunters' guns ask for this template by name, so the string must match bulletObject below.
  // At 120 m/s for one second a bullet can cover 120 m, well past the hunters' 35 m range.
  e.registerTemplate("Ammo/Bullet", [](Engine& en, Object* parent) {
    Object* o = en.createObject("Bullet", parent);
    auto* p = o->addComponent<Projectile>();
    p->setSpeed(120.0f);
    p->setFriendlyTag("Enemy");
    p->setLifetime(1.0f);
    return o;
  });

  Object* terrain = e.createObject("Terrain");
  terrain->setTag("Terrain");
  // Moves the grid's first corner to (-64, -64), which lines the collider up with ground() and
  // with the centred navigation terrain built in main.
  terrain->transform().setPosition({-kHalf, 0, -kHalf});
  terrain->addComponent<HeightfieldCollider>()->setHeights(kSamples, kSamples, samples());

  // The scene is built in one creation batch, as a scene load builds it.
  auto batch = std::make_unique<Engine::CreationBatch>(e);
  e.createObject("Missions")->addComponentWith<MissionManager>([](MissionManager& m) {
    MissionManager::Mission mission;
    mission.MissionName = "Savanna";
    mission.SceneName = {"GamePlay-Light"};
    mission.reward = {100};
    mission.Xp = {10};
    mission.MSG = {"hunt"};
    mission.ObjectiveTimeOrKill = {0};
    m.TotalMissions = {mission};
  });
  e.createObject("Wallet")->addComponent<StoreManager>();
  e.createObject("Arsenal")->addComponentWith<AnimalsStoreController>(
      [](AnimalsStoreController& a) {
        // The same name as the player object created below.
        a.AllWeapons = {{"Lion", 0}};
      });

  Object* cam = e.createObject("Main Camera");
  cam->setTag(Camera::kMainCameraTag);
  cam->addComponent<Camera>();
  Object* hud = e.createObject("Hud");
  auto* indicator = hud->addComponent<OffScreenIndicator>();
  indicator->styles = {IndicatorStyle{}};
  hud->addComponent<OffScreenController>();
  auto* minimap = hud->addComponent<Minimap>();

  Object* canvas = e.createObject("Canvas");
  std::vector<Ref<Object>> panels;
  // Each panel gets its Icon child before its Label child. There are three panels although the
  // level sets a single hunt target.
  for (int i = 0; i < 3; ++i) {
    Object* panel = e.createObject("Panel", canvas);
    e.createObject("Icon", panel)->addComponent<Image>();
    e.createObject("Label", panel)->addComponent<Text>();
    panels.emplace_back(panel);
  }
  auto* total = e.createObject("Total", canvas)->addComponent<Text>();
  auto* clock = e.createObject("Clock", canvas)->addComponent<Text>();

  // The level and the player are created inactive and, unlike the creatures, are not activated in
  // this function; they are handed to the GameManager.
  Object* level = e.createObject("Level", nullptr, false);
  Object* start = e.createObject("PlayerPos", level);
  // Angle 0 of the 15 m circle the player walks later, so the first frame does not make it jump.
  start->transform().setPosition({15, ground(15, 0), 0});
  level->addComponentWith<LevelManager>([&](LevelManager& m) {
    LevelManager::TotalHunt deer;
    deer.type = AnimalType::deerStag;
    // Neither limit can be reached in a default run: only 36 deer stand in the level against 100
    // wanted, and 1320 frames last 22 s against the 100000 s allowed.
    deer.totalHuntCount = 100;
    m.totalHunt = {deer};
    m.isTimeRequired = true;
    m.TotalMissionTime = 100000.0f;
    m.timeTxt = clock;
    m.PlayerPos = start;
  });

  Object* player = e.createObject("Lion", nullptr, false);
  player->setTag("Player");
  auto* cap = player->addComponent<CapsuleCollider>();
  cap->setRadius(0.4f);
  cap->setHeight(1.8f);
  cap->setCenter({0, 0.9f, 0});
  player->addComponent<Animator>();
  player->addComponent<AudioSource>();
  // Hits take 4 or 5 points, so the player outlasts any run and the load stays the same
  // throughout. PlayerHealth starts from the same figure.
  player->addComponent<Stats>()->add(Stats::kHealth, 1e9f, 1e9f);
  player->addComponentWith<PlayerWeapon3rdPerson>(
      [](PlayerWeapon3rdPerson& w) { w.HitTags = {"Animal"}; });
  Object* particles = e.createObject("Particles", player);
  player->addComponentWith<PlayerHealth>([&](PlayerHealth& h) {
    h.startingHealth = 1e9f;
    h.particlesPos = particles;
  });

  // Comes after the panels, texts, minimap, level and player because it takes references to all of
  // them.
  e.createObject("GameManager")->addComponentWith<GameManager>([&](GameManager& g) {
    g.layerMaskForPlayerAttack = kAllLayers;
    g.animalToKillPanels = panels;
    g.totalTargetTokill = total;
    g.timeText = clock;
    g.Player = {Ref<Object>(player)};
    g.levels = {Ref<Object>(level)};
    g.objMiniMap = minimap;
  });

  // The shot count at the end looks for this clip name in the sound events, so renaming it means
  // changing that comparison too.
  const AudioClipRef shot = AudioClip::make("shot", 0.4);
  // 60 creatures on a jittered ring round the player's circle.
  Random placement(4242);
  std::vector<Creature*> creatures;
  // Fifteen entries used four times over give 36 prey, 8 large animals, 8 predators and 8 hunters.
  // The creature count has to stay a multiple of 15 to keep that mix.
  const Temperament order[] = {Temperament::Prey,     Temperament::Prey,   Temperament::Prey,
                               Temperament::Prey,     Temperament::Prey,   Temperament::Prey,
                               Temperament::Prey,     Temperament::Prey,   Temperament::Prey,
                               Temperament::Large,    Temperament::Large,  Temperament::Predator,
                               Temperament::Predator, Temperament::Hunter, Temperament::Hunter};
  for (int i = 0; i < 60; ++i) {
    Temperament t = order[i % 15];
    // Six degrees between neighbours: creature 15 stands at 90 degrees, on the z axis.
    float angle = static_cast<float>(i) * (2.0f * kPi / 60.0f);
    // Animals land 10 to 26 m out, on both sides of the player's circle, and hunters 22 to 38 m
    // out. The fixed seed repeats the same jitter in each run, which keeps live and frozen levels
    // comparable.
    float radius = (t == Temperament::Hunter ? 30.0f : 18.0f) + placement.range(-8.0f, 8.0f);
    float x = std::cos(angle) * radius, z = std::sin(angle) * radius;
    // Inactive until its layer, tag, kind and components are all set; setActive at the end of the
    // loop body brings it up complete.
    Object* o = e.createObject("Creature", nullptr, false);
    o->setLayer(kCreatureLayer);
    o->setTag(t == Temperament::Hunter ? "Enemy" : "Animal");
    o->transform().setPosition({x, ground(x, z), z});
    auto* c = o->addComponent<CapsuleCollider>();
    c->setRadius(0.4f);
    c->setHeight(1.4f);
    // Half the height, so the capsule's bottom sits at the object's position, which is on the
    // ground.
    c->setCenter({0, 0.7f, 0});
    o->addComponent<Animator>();
    o->addComponent<AudioSource>();
    o->addComponent<NavMeshAgent>();
    creatures.push_back(
        o->addComponentWith<Creature>([&](Creature& cr) { cr.setKind(kindOf(t)); }));
    o->addComponentWith<animalScript>([&](animalScript& a) { a.nam = animalTypeOf(t); });
    o->addComponent<OffScreenObject>();
    if (t == Temperament::Hunter) {
      o->addComponentWith<HunterBulletFire>([&](HunterBulletFire& g) {
        g.bulletObject = "Ammo/Bullet";
        g.FireSound = shot;
      });
    }
    o->setActive(true);
  }
  // Ends the creation batch here rather than at the end of the function, before anything is
  // disabled and before the first step.
  batch.reset();

  // Frozen creatures stay in the scene with their colliders, indicators and markers, so the
  // baseline still pays for those. Only hunters have a gun, hence the null check.
  if (frozen) {
    for (Creature* c : creatures) {
      c->setEnabled(false);
      if (NavMeshAgent* a = c->agent()) a->setEnabled(false);
      if (auto* gun = c->getComponent<HunterBulletFire>()) gun->setEnabled(false);
    }
  }

  Input& input = Input::of(e);
  std::vector<double> times;
  times.reserve(static_cast<size_t>(timedFrames));
  double angle = 0.0;
  for (int frame = 0; frame < kWarmUp + timedFrames; ++frame) {
    // The player walks a 15 m circle at 3 m/s and attacks once a second.
    angle += 3.0 / 15.0 * kFrame;
    // The angle grows by 1/300 rad a frame, which is 5 cm of path. A default run covers 4.4 rad,
    // about 66 m of the 94 m circle.
    float px = static_cast<float>(15.0 * std::cos(angle)),
          pz = static_cast<float>(15.0 * std::sin(angle));
    // The facing is the tangent of the circle, the derivative (-sin, cos) of the position (cos,
    // sin). The player is placed directly, before the step, so the frame sees the new position.
    player->transform().setPositionAndRotation(
        {px, ground(px, pz), pz}, Quat::lookRotation({static_cast<float>(-std::sin(angle)), 0,
                                                      static_cast<float>(std::cos(angle))}));
    // Down on frames 0, 60, 120 and so on, and up on the 59 between, so each attack is a separate
    // press.
    input.setButton(PlayerWeapon3rdPerson::kAttackButton, frame % 60 == 0);
    // Only the step is inside the clock readings; moving the player and setting input are not
    // measured.
    auto t0 = Clock::now();
    e.step(kFrame);
    auto t1 = Clock::now();
    if (frame >= kWarmUp)
      times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  Run r;
  std::sort(times.begin(), times.end());
  // Needs at least one timed frame, which main ensures by raising --frames to 10 or more.
  r.medianMs = times[times.size() / 2];
  // Each comparison adds 0 or 1. Unlike the times, this does not leave out the warm-up frames.
  for (const Event& ev : e.events().ofKind("sound.oneshot")) r.shots += ev.subject == "shot";
  for (Creature* c : creatures) {
    ++r.states[toString(c->state())];
    // Checked once, where each creature stands after the last frame.
    if (!nav.mesh()->isOnMesh(c->transform().position(), 0.3f, 0.6f)) ++r.offMesh;
  }
  return r;
}

// Takes a copy, so the caller's order is kept. With an even count it returns the upper middle
// value, 3 for {1, 2, 3, 4}; an empty vector is not allowed.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 3;
  int frames = 1200;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--repeats" && i + 1 < argc) {
      // atoi yields 0 for text that is not a number, which becomes 1 here, so the medians always
      // have a value. An option given last without its number falls through to the usage message
      // and exit code 2.
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--frames" && i + 1 < argc) {
      frames = std::max(10, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--repeats R] [--frames F]\n", argv[0]);
      return 2;
    }
  }
  NavGeometry geometry;
  geometry.terrain = NavTerrain::centred(kSamples, kSamples, 1.0f, samples());
  std::string error;
  auto mesh = NavMesh::build(geometry, {}, &error);
  if (!mesh) {
    std::fprintf(stderr, "bench_hunt: the navigation mesh could not be built: %s\n", error.c_str());
    return 1;
  }
  // Building happens once, outside any timing; each run then loads its own mesh from these bytes.
  const std::vector<uint8_t> baked = mesh->serialize();

  std::printf(
      "hunt level: 60 creatures (8 hunters), the player; %d warm-up + %d timed frames "
      "at 60 Hz, median of %d runs\n\n",
      kWarmUp, frames, repeats);
  std::vector<double> live, still;
  Run lastLive;
  // Live and frozen runs alternate, so load that comes and goes on the machine tends to fall on
  // both sides of the ratio. Only the last live run is kept whole, and the checks and states
  // printed below describe that one.
  for (int k = 0; k < repeats; ++k) {
    lastLive = runLevel(baked, false, frames);
    live.push_back(lastLive.medianMs);
    still.push_back(runLevel(baked, true, frames).medianMs);
  }
  const double ours = median(live), base = median(still);
  std::printf("%-40s %10s %10s %8s\n", "", "ms/frame", "baseline", "ratio");
  std::printf("%-40s %10.3f %10.3f %7.2fx\n", "level frame (creatures live / frozen)", ours, base,
              base > 0 ? ours / base : 0.0);
  std::printf("\nchecks: %zu shots fired, %d creatures off the mesh; states at the end:",
              lastLive.shots, lastLive.offMesh);
  for (const auto& [state, n] : lastLive.states) std::printf(" %s %d", state.c_str(), n);
  // Without a shot fired the level would lack the bullet work it is meant to measure, and a
  // creature off the mesh would not be moving as intended.
  const bool checks = lastLive.shots > 0 && lastLive.offMesh == 0;
  std::printf(" %s\n", checks ? "ok" : "FAILED");
  std::printf("goal: <= 0.500 ms per simulated frame (median): %s\n",
              ours <= 0.5 ? "met" : "NOT met");
  // The exit code reflects the checks alone; a missed time goal is only printed.
  return checks ? 0 : 1;
}
