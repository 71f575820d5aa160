/*
 * Turns the content into the hunting and survival scenes. Registration stores builders for the
 * creatures, the bullet and the blood, then one scene builder under two names, told apart by a
 * flag. When a scene loads, the prepare steps pick the level and make its ground and navigation
 * mesh; the builder picks the level through the same function, so the two agree. Inside the
 * builder order matters: the HUD's texts and bars must exist before the levels and characters that
 * point at them, and GameManager follows because it takes references to all of these.
 */
#include "scenes/HuntScenes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "level/AnimalType.h"
#include "level/BasicBehaviour.h"
#include "level/CharacterLocomotion.h"
#include "level/CombatFeedback.h"
#include "level/ControlsFit.h"
#include "level/ControlsTutorial.h"
#include "level/Footsteps.h"
#include "level/GameManager.h"
#include "level/GrenadeThrower.h"
#include "level/HunterBulletFire.h"
#include "level/InGameController.h"
#include "level/InGameUIController.h"
#include "level/LevelBriefing.h"
#include "level/LevelManager.h"
#include "level/MoveBehaviour.h"
#include "level/OffScreenController.h"
#include "level/PauseMenuScript.h"
#include "level/PlayerHealth.h"
#include "level/PlayerWeapon3rdPerson.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "level/animalScript.h"
#include "level/waveManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/ViewOccluder.h"
#include "platform/kits/Minimap.h"
#include "platform/kits/OffScreenIndicator.h"
#include "platform/kits/Projectile.h"
#include "platform/kits/Stats.h"
#include "platform/kits/TouchField.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/ButtonWiring.h"
#include "platform/ui/Canvas.h"
#include "progress/MissionManager.h"
#include "scenes/Appearance.h"
#include "scenes/CommonTemplates.h"
#include "scenes/LevelGroundBuilder.h"
#include "scenes/LevelTerrain.h"
#include "scenes/ResultPanels.h"
#include "scenes/SelectMissionOnCreate.h"
#include "scenes/UiBuilder.h"
#include "scenes/VirtualButtonTap.h"

namespace savanna::scenes {

namespace {

using ui::Place;
namespace color = ui::color;

// Template keys. HunterBulletFire and PlayerWeapon3rdPerson are given these strings, and
// registerSpawnTemplates registers the builders under the same constants, so a renamed key changes
// on both sides at once.
constexpr const char* kBulletTemplate = "Projectiles/Bullet";
constexpr const char* kBloodTemplate = "FX/Blood";

// Makes the key for a kind's template; a kind named "bear" gives "Animals/bear". Registration,
// spawn points and placed hunters all come through here, so their keys cannot drift apart.
std::string animalTemplate(int kind) {
  return "Animals/" + std::string(content::kindName(kind));
}

// ---- combat feedback -------------------------------------------------------------------------

//   HUD/Feedback      drawn under the HUD's panels and controls
//     EdgeLeft, EdgeRight, EdgeTop, EdgeBottom   red edges (health, the side of a hit)
//     HurtBar1..4     bars over hurt animals
//     HitMarker       at the crosshair
//     KillBanner      under the clock
//     DeathBanner     centred
void buildCombatFeedback(engine::Engine& e, engine::Object* canvas) {
  engine::Object* root = ui::layer(canvas, "Feedback");
  // Alpha is 0 and the edges are also switched off below, so activating an edge shows nothing
  // until its colour is changed as well.
  const engine::Color red{0.78f, 0.1f, 0.08f, 0.0f};
  const float w = ui::kReference.x, h = ui::kReference.y;
  std::array<engine::Ref<engine::Image>, 4> edges = {
      ui::image(root, "EdgeLeft", Place{{0, 0.5f}, {0, 0}, {64, h}, {0, 0.5f}}, "edge/left", red),
      ui::image(root, "EdgeRight", Place{{1, 0.5f}, {0, 0}, {64, h}, {1, 0.5f}}, "edge/right",
                red),
      ui::image(root, "EdgeTop", Place{{0.5f, 1}, {0, 0}, {w, 52}, {0.5f, 1}}, "edge/top", red),
      ui::image(root, "EdgeBottom", Place{{0.5f, 0}, {0, 0}, {w, 52}, {0.5f, 0}}, "edge/bottom",
                red)};
  std::vector<engine::Ref<engine::Image>> bars;
  for (int i = 0; i < 4; ++i) {
    engine::Image* bar = ui::bar(root, "HurtBar" + std::to_string(i + 1),
                                 Place::center(0, 0, 70, 9), color::kHealth, 1.0f);
    // ui::bar returns the inner fill image, so its parent is switched off to hide the bar as a
    // whole. The references kept in `bars` still point at the fills, not at the objects hidden
    // here.
    bar->object().parent()->setActive(false);
    bars.emplace_back(bar);
  }
  engine::Text* marker = ui::label(root, "HitMarker", "X", Place::center(0, 0, 40, 40), 30, true);
  engine::Text* banner =
      ui::label(root, "KillBanner", "", Place::topCenter(120, 480, 48), 34, true);
  engine::Text* death = ui::label(root, "DeathBanner", "", Place::center(0, 60, 900, 80), 56, true);
  for (engine::Object* o : {&marker->object(), &banner->object(), &death->object()})
    o->setActive(false);
  for (auto& edge : edges) edge->object().setActive(false);
  root->addComponentWith<CombatFeedback>([&](CombatFeedback& f) {
    f.canvas = canvas->getComponent<engine::Canvas>();
    f.hitMarker = &marker->object();
    f.killBanner = banner;
    f.deathBanner = death;
    f.edges = edges;
    f.hurtBars = bars;
  });
  (void)e;
}

// ---- creatures -------------------------------------------------------------------------------

//   <kind>            tag Animal (hunters: Enemy), on the animal layer
//     Muzzle          hunters only: where the bullets start
engine::Object* buildCreature(engine::Engine& e, engine::Object* parent,
                              const content::Creature& c) {
  engine::Object* o = e.createObject(std::string(content::kindName(c.kind)), parent);
  bool hunter = c.kind == content::kHunterKind;
  // Hunters share the animals' layer and differ by tag. The player's attack mask names that one
  // layer and the weapon's hit tags name both, so a creature on another layer would drop out of
  // the mask.
  o->setTag(hunter ? kEnemyTag : kAnimalTag);
  o->setLayer(kAnimalLayer);
  auto* look = o->addComponent<Appearance>();
  look->kind = Appearance::Kind::Creature;
  look->model = std::string(content::kindName(c.kind));
  look->look = c.look;
  // A capsule needs at least twice its radius in height for its two round ends. The factor 2.2
  // keeps a little more than that for low, wide animals: height 1.0 with radius 0.6 gives 1.32,
  // while height 1.8 with the same radius stays 1.8.
  float height = std::max(c.look.height, 2.2f * c.ai.radius);
  auto* body = o->addComponent<engine::CapsuleCollider>();
  body->setRadius(c.ai.radius);
  body->setHeight(height);
  // Centring at half the height puts the capsule's lowest point at the object's origin, so the
  // origin can be placed directly on the ground.
  body->setCenter({0, height * 0.5f, 0});
  // The body as drawn, nose to tail, reaches well past the upright capsule.
  auto* drawn = o->addComponent<engine::ViewOccluder>();
  drawn->center = {0, height * 0.5f, 0};
  // Half extents, never narrower than the capsule. The length factor 0.55 instead of 0.5 adds a
  // tenth: a body 3.0 long gets 1.65 each way, 3.3 in all.
  drawn->halfSize = {std::max(c.look.width * 0.5f, c.ai.radius), height * 0.5f,
                     std::max(c.look.length * 0.55f, c.ai.radius)};
  auto* agent = o->addComponent<engine::NavMeshAgent>();
  // The agent takes the capsule's own radius and height, so path finding and physics work with the
  // same body. Change them together.
  agent->setRadius(c.ai.radius);
  agent->setHeight(height);
  o->addComponent<engine::Animator>();
  // Heard from where it stands: a big animal carries further than a goat.
  auto* voice = o->addComponent<engine::AudioSource>();
  voice->setSpatial(true);
  // Both distances grow with the body's height: at height 1.0 they are 3 and 100, at height 3.0
  // they are 5 and 180.
  voice->setDistances(2.0f + height, 60.0f + 40.0f * height);
  // A copy, because the sounds are filled in here and the content is shared by all later
  // instances. One call serves for death, hit and alert; only a hunter's attack differs, with the
  // gunshot in its place.
  engine::CreatureKind kind = c.ai;
  engine::AudioClipRef call = creatureCall(c.kind);
  kind.deathSound = call;
  kind.hitSound = call;
  kind.attackSound = hunter ? sound("gunshot") : call;
  kind.alertSound = call;
  kind.friendlyTag = kEnemyTag;
  auto* creature = o->addComponent<engine::Creature>();
  creature->setKind(kind);
  // The cast carries the number over unchanged, so AnimalType and the content's kinds must number
  // the animals alike. The hunt list and the icon table further down rely on the same match.
  o->addComponentWith<animalScript>(
      [&](animalScript& a) { a.nam = static_cast<AnimalType>(c.kind); });
  if (hunter) {
    engine::Object* muzzle = e.createObject("Muzzle", o);
    // The muzzle is a child, so it moves and turns with the hunter: 1.45 up, 0.6 ahead and
    // slightly to the side.
    muzzle->transform().setLocalPosition({0.15f, 1.45f, 0.6f});
    creature->setRangedAttackPoint(muzzle);
    o->addComponentWith<HunterBulletFire>([](HunterBulletFire& h) {
      h.bulletObject = kBulletTemplate;
      h.FireSound = sound("gunshot");
    });
  }
  return o;
}

void registerSpawnTemplates(engine::Engine& e, const content::Content& c) {
  for (const content::Creature& cr : c.creatures) {
    // The template keeps this pointer and reads the creature each time an instance is made. The
    // content's creature list must therefore stay where it is for as long as the template can be
    // used.
    const content::Creature* creature = &cr;
    e.registerTemplate(animalTemplate(cr.kind),
                       [creature](engine::Engine& en, engine::Object* parent) {
                         return buildCreature(en, parent, *creature);
                       });
  }
  e.registerTemplate(kBulletTemplate, [](engine::Engine& en, engine::Object* parent) {
    engine::Object* o = en.createObject("Bullet", parent);
    // On this layer bullets are left out of ordinary ray casts, so a shot in flight does not get
    // in the way of them.
    o->setLayer(engine::kIgnoreRaycastLayer);
    auto* p = o->addComponent<engine::Projectile>();
    p->setFriendlyTag(kEnemyTag);
    // With a lifetime of 2 seconds, a speed of 70 lets a bullet travel about 140 units before it
    // expires.
    p->setSpeed(70.0f);
    p->setRadius(0.05f);
    p->setLifetime(2.0f);
    p->setDamage(4.0f);
    return o;
  });
  e.registerTemplate(kBloodTemplate, [](engine::Engine& en, engine::Object* parent) {
    engine::Object* o = en.createObject("Blood", parent);
    o->addComponent<Appearance>()->kind = Appearance::Kind::Block;
    // The delay of 1.0 lets the object be returned alive and removed later. Whoever spawns blood
    // need not clean it up, but must not hold on to the raw pointer.
    en.destroy(o, 1.0);
    return o;
  });
}

// ---- the level objects -----------------------------------------------------------------------

//   Level<n>          inactive until the controller shows it
//     PlayerPos
//     SpawnPoints/Spawn<i>
//     Hunters/Hunter<i>
//     Ground          built when the level is shown
engine::Object* buildLevel(engine::Engine& e, engine::Object* parent, const content::Level& lv,
                           size_t index, engine::Text* clock) {
  engine::Object* o = e.createObject("Level" + std::to_string(index + 1), parent, false);
  auto* ground =
      o->addComponentWith<LevelGroundBuilder>([&](LevelGroundBuilder& g) { g.level = &lv; });
  engine::Object* start = e.createObject("PlayerPos", o);
  // Content positions are flat, so their second coordinate becomes the world's z. The height is
  // left at 0 and the object is added to the ground builder's `grounded` list; spawn points and
  // hunters are handled the same way, and so must be whatever else is to stand on this terrain.
  start->transform().setPosition({lv.start.x, 0, lv.start.y});
  start->transform().setRotation(engine::Quat::fromEuler(0, lv.startYaw, 0));
  ground->grounded.emplace_back(start);

  engine::Object* spawns = e.createObject("SpawnPoints", o);
  for (size_t i = 0; i < lv.spawns.size(); ++i) {
    const content::SpawnPoint& s = lv.spawns[i];
    engine::Object* p = e.createObject("Spawn" + std::to_string(i + 1), spawns);
    p->transform().setPosition({s.position.x, 0, s.position.y});
    p->addComponentWith<waveManager>([&](waveManager& w) {
      w.isSingleInstance = s.singleInstance;
      w.delayTimeOnStart = s.delayOnStart;
      w.delayTimeAfterDead = s.delayAfterDead;
      // The list holds a single template key, so a spawn point made from the content brings forth
      // one kind only.
      w.animals = {animalTemplate(s.kind)};
      // Spawn types other than LevelAnimals all end up as Others. The level has a separate
      // on-screen maximum for each of the two groups, set on LevelManager below.
      w.spawnType = s.type == content::SpawnType::LevelAnimals
                        ? waveManager::typeOfSpawn::levelAnimals
                        : waveManager::typeOfSpawn::Others;
    });
    ground->grounded.emplace_back(p);
  }
  if (!lv.hunters.empty()) {
    engine::Object* hunters = e.createObject("Hunters", o);
    for (size_t i = 0; i < lv.hunters.size(); ++i) {
      const content::HunterPlacement& h = lv.hunters[i];
      // Placed hunters come from the same template as spawned creatures, so that template has to
      // be registered before the scene is built. If instantiation fails the placement is skipped
      // and the numbering keeps its gap: with the second of three missing, Hunter1 and Hunter3
      // remain.
      engine::Object* hunter = e.instantiate(animalTemplate(content::kHunterKind), hunters);
      if (!hunter) continue;
      hunter->setName("Hunter" + std::to_string(i + 1));
      hunter->transform().setPosition({h.position.x, 0, h.position.y});
      hunter->transform().setRotation(engine::Quat::fromEuler(0, h.yaw, 0));
      // The template sets only what all hunters share; damage, inaccuracy and aim height belong to
      // the single placement and are written onto this instance.
      if (auto* gun = hunter->getComponent<HunterBulletFire>()) {
        gun->Damage = h.damage;
        gun->inaccuracy = h.inaccuracy;
        gun->hunterBulletPosOffset = h.aimHeight;
      }
      ground->grounded.emplace_back(hunter);
    }
  }

  o->addComponentWith<LevelManager>([&](LevelManager& m) {
    m.maximumSpawnOnScreenForLevels = lv.maxRequiredOnScreen;
    m.maximumSpawnedOnScreenOthers = lv.maxOthersOnScreen;
    m.PlayerPos = start;
    m.isTimeRequired = lv.timed;
    // An untimed level still gets a total of 60, so the number alone does not tell whether the
    // clock counts; isTimeRequired does.
    m.TotalMissionTime = lv.timed ? lv.timeLimit : 60.0f;
    m.timeTxt = clock;
    for (const content::HuntEntry& h : lv.hunt) {
      LevelManager::TotalHunt t;
      t.Name = std::string(content::kindName(h.kind));
      t.type = static_cast<AnimalType>(h.kind);
      t.totalHuntCount = h.count;
      m.totalHunt.push_back(t);
    }
  });
  return o;
}

// ---- the player characters -----------------------------------------------------------------

struct Hud {
  // Filled in stages by buildHuntScene: the canvas first, the health widgets once their row
  // exists. buildCharacter copies both health pointers into PlayerHealth, so they must be set
  // before the first character is built. All characters share the one bar, which works because
  // they start inactive and one is chosen.
  engine::Object* canvas = nullptr;
  engine::Image* healthFill = nullptr;
  engine::Text* healthText = nullptr;
};

//   <gun name>        tag Player, inactive until the controller chooses it
//     ParticlesPos
engine::Object* buildCharacter(engine::Engine& e, engine::Object* parent, const content::Gun& g,
                               engine::Object* camera, const Hud& hud, InGameUIController* ui) {
  engine::Object* o = e.createObject(g.name, parent, false);
  o->setTag("Player");
  o->setLayer(kPlayerLayer);
  auto* look = o->addComponent<Appearance>();
  look->kind = Appearance::Kind::Character;
  look->model = g.avatar;
  look->look = g.look;
  auto* capsule = o->addComponent<engine::CapsuleCollider>();
  // The size is the same for each avatar, however large the animal is drawn. The centre at 0.75 is
  // half the height of 1.5, which puts the feet at the origin.
  capsule->setRadius(0.45f);
  capsule->setHeight(1.5f);
  capsule->setCenter({0, 0.75f, 0});
  // Without frozen rotation, contacts would tip the upright capsule over. Turning the character is
  // left to the scripts.
  o->addComponent<engine::Rigidbody>()->setConstraints(engine::kFreezeRotation);
  o->addComponent<engine::Animator>();
  o->addComponent<engine::AudioSource>();
  o->addComponent<engine::Stats>()->add(engine::Stats::kHealth, 100.0f, 100.0f);
  o->addComponentWith<BasicBehaviour>([&](BasicBehaviour& b) { b.playerCamera = camera; });
  o->addComponent<MoveBehaviour>();
  o->addComponent<CharacterLocomotion>();
  engine::Object* particles = e.createObject("ParticlesPos", o);
  particles->transform().setLocalPosition({0, 0.5f, 0});
  o->addComponentWith<PlayerWeapon3rdPerson>([&](PlayerWeapon3rdPerson& w) {
    w.bloodEffect = kBloodTemplate;
    w.useBloodEffect = true;
    w.attackDistance = g.attackRange;
    w.MinDamage = g.attackMin;
    w.MaxDamage = g.attackMax + 1;
    w.damage = g.attackMin;
    w.attackTime = 0.6f;
    // The delay of 0.15 lies well inside the attack's 0.6 seconds; keep it shorter than attackTime
    // when tuning either.
    w.attackDelay = 0.15f;
    w.HitTags = {kAnimalTag, kEnemyTag};
    w.attackSounds = {sound("growl")};
    w.impactSounds = {sound("hit")};
    w.useAttackSound = true;
  });
  o->addComponentWith<Footsteps>([&](Footsteps& f) {
    // The heavy step is chosen by the avatar's exact name. A new large animal gets the light step
    // until its name is added here.
    const bool heavy = g.avatar == "rhinoceros" || g.avatar == "bear" || g.avatar == "gorilla";
    f.step = sound(heavy ? "footstep_heavy" : "footstep");
  });
  o->addComponentWith<PlayerHealth>([&](PlayerHealth& h) {
    h.healthBar = hud.healthFill;
    h.healthText = hud.healthText;
    h.particlesPos = particles;
    h.useHitSounds = true;
    h.hitSounds = {sound("hit")};
  });
  // The callback outlives this function, so it holds a Ref and looks the controller up at each
  // call. Once the controller is gone the call does nothing.
  engine::Ref<InGameUIController> uiRef(ui);
  o->addComponentWith<GrenadeThrower>([&](GrenadeThrower& t) {
    t.burstSound = sound("explosion");
    t.openGrenadeOffer = [uiRef] {
      if (InGameUIController* u = uiRef.get()) u->OpenGrenadeVideoPanel();
    };
  });
  return o;
}

// ---- the HUD and the dialogs
// ---------------------------------------------------------------------

// A dialog whose second child holds the kill count and the clock, as the level
// controller fills it.
engine::Object* dialog(engine::Object* hud, const std::string& name, const std::string& title) {
  engine::Object* d = &ui::dialogPanel(hud, name, Place::center(0, 0, 720, 460), false)->object();
  ui::label(d, "Title", title, Place::topCenter(24, 660, 70), 52, true);
  // Stats must stay the second child, right after the title, because it is found by position. Rows
  // and buttons that a caller adds to the dialog come after it and leave that order alone.
  engine::Object* stats = ui::rect(d, "Stats", Place::center(0, 40, 600, 120));
  // Two columns, each centred on its quarter of the row: the value in the middle,
  // its caption along the bottom.
  auto value = [](float x) { return Place{{x, 0.5f}, {0, 0}, {260, 60}, {0.5f, 0.5f}}; };
  auto under = [](float x) { return Place{{x, 0.0f}, {0, 10}, {260, 30}, {0.5f, 0.0f}}; };
  // The values are created before their captions, so they are the first two children of the row.
  // The row is 600 wide, which puts the centres at 150 and 450; boxes 260 wide then span 20 to 280
  // and 320 to 580 and do not overlap.
  ui::label(stats, "Kills", "0", value(0.25f), 34, true);
  ui::label(stats, "Time", "", value(0.75f), 34, true);
  ui::label(stats, "KillsCaption", "KILLS", under(0.25f), 22);
  ui::label(stats, "TimeCaption", "TIME", under(0.75f), 22);
  return d;
}

// The levels a hunting scene builds: the survival mission's, or the selected mission's.
const content::MissionLevels* levelsToPlay(const content::Content& c, bool survival) {
  const content::MissionLevels* levels = nullptr;
  // The survival scene ignores the selected mission here, so the result is right even before the
  // selection has been changed.
  if (survival) {
    levels = c.levelsOf(content::kSurvivalMission);
  } else if (MissionManager* missions = MissionManager::Instance()) {
    levels = c.levelsOf(missions->GetSelectedMission());
  }
  // With no MissionManager, or a selected mission the content does not have, the first mission's
  // levels are used. The content must hold at least one mission, since front() on an empty list is
  // undefined.
  return levels ? levels : &c.levels.front();
}

// The level the controller will show: the selected level (the survival scene
// selects its mission's highest unlocked level first), clamped to the levels.
const content::Level* levelToPlay(const content::Content& c, bool survival) {
  MissionManager* missions = MissionManager::Instance();
  const content::MissionLevels* levels = levelsToPlay(c, survival);
  // Null means there is no level to prepare or to describe. The prepare steps then do nothing, and
  // the scene builder falls back to index 0 and a briefing without animals.
  if (!missions || levels->levels.empty()) return nullptr;
  int index = missions->SelectedLevel;
  std::string survivalName(content::kSurvivalMission);
  // While the prepare steps run, SelectMissionOnCreate has not been created yet, so another
  // mission may still be selected and SelectedLevel would be an index into that one. The highest
  // unlocked survival level is taken instead, which is the level the script is going to select.
  if (survival && missions->GetSelectedMission() != survivalName) {
    index = missions->GetunLockedLevels(survivalName);
  }
  // With five levels an index of 7 becomes 4 and -1 becomes 0. The empty list has to be turned
  // away above, as it would make the upper bound -1, below the lower one.
  index = std::clamp(index, 0, static_cast<int>(levels->levels.size()) - 1);
  return &levels->levels[static_cast<size_t>(index)];
}

// ---- the briefing, the first level's teaching and the key hints -------------------------------

// A kind as the briefing names it: "ZEBRA".
std::string kindLabel(const content::Content& c, int kind) {
  const content::Creature* cr = c.creature(kind);
  std::string word =
      cr && !cr->objectiveWord.empty() ? cr->objectiveWord : std::string(content::kindName(kind));
  // The parameter is unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold. The conversion goes byte by byte, so it suits single-byte letters only.
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return word;
}

//   HUD/Briefing      Title ("LEVEL 3"), Objective, Kind1..4 (Icon, Label "3 ZEBRA"), Time
LevelBriefing* buildBriefing(engine::Engine& e, const content::Content& c, engine::Object* canvas,
                             const content::Level* level, int levelNumber) {
  engine::Object* panel =
      &ui::panel(canvas, "Briefing", Place::center(0, 120, 600, 210), color::kPanel, false)
           ->object();
  ui::label(panel, "Title", "LEVEL " + std::to_string(levelNumber), Place::topCenter(10, 560, 46),
            36, true);
  ui::label(panel, "Objective", "HUNT", Place::topCenter(56, 560, 30), 24, true);
  // At most four kinds fit the panel; later entries of the hunt list are not shown in the
  // briefing. A null level gives none.
  const size_t kinds = level ? std::min<size_t>(level->hunt.size(), 4) : 0;
  for (size_t i = 0; i < kinds; ++i) {
    const content::HuntEntry& h = level->hunt[i];
    // Spreads the kinds evenly about the middle, 150 apart: two sit at -75 and 75, three at -150,
    // 0 and 150. Four reach from -225 to 225, and with boxes 140 wide they take 590 of the panel's
    // 600.
    const float x = (static_cast<float>(i) - static_cast<float>(kinds - 1) / 2.0f) * 150.0f;
    engine::Object* k =
        ui::rect(panel, "Kind" + std::to_string(i + 1), Place::center(x, -30, 140, 90));
    ui::image(k, "Icon", Place::topCenter(0, 50, 50),
              "icons/" + std::string(content::kindName(h.kind)));
    ui::label(k, "Label", std::to_string(h.count) + " " + kindLabel(c, h.kind),
              Place::bottomCenter(0, 140, 32), 22, true);
  }
  if (level && level->timed) {
    ui::label(panel, "Time",
              "IN " + std::to_string(static_cast<int>(std::lround(level->timeLimit))) + " SECONDS",
              Place::bottomCenter(8, 560, 26), 20, true);
  }
  // The script sits on an object of its own beside the panel, which starts inactive. Hiding or
  // showing the panel therefore does not switch the script off with it.
  return e.createObject("Briefing", canvas)->addComponentWith<LevelBriefing>([&](LevelBriefing& b) {
    b.panel = panel;
  });
}

//   HUD/Tutorial      Text, Progress ("1 / 4"), SkipButton
ControlsTutorial* buildTutorial(engine::Engine& e, engine::Object* canvas,
                                LevelBriefing* briefing) {
  engine::Object* panel =
      &ui::panel(canvas, "Tutorial", Place::bottomCenter(30, 540, 130), color::kPanel, false)
           ->object();
  engine::Text* text = ui::label(panel, "Text", "", Place::topCenter(10, 510, 66), 24, true);
  engine::Text* progress =
      ui::label(panel, "Progress", "", Place::bottomLeft(24, 14, 120, 40), 22, true);
  engine::Button* skip = ui::button(panel, "SkipButton", "SKIP",
                                    Place::bottomRight(20, 12, 150, 46), color::kSecondary, 24);
  // As with the briefing, the script lives outside its hidden panel. Its `look` field is not set
  // here, because the touch field is built later; buildHuntScene fills it in.
  auto* tutorial = e.createObject("Teaching", canvas)
                       ->addComponentWith<ControlsTutorial>([&](ControlsTutorial& t) {
                         t.panel = panel;
                         t.text = text;
                         t.progress = progress;
                         t.briefing = briefing;
                       });
  engine::bindClick(skip, tutorial, "ControlsTutorial.Skip()",
                    [](ControlsTutorial& t) { t.Skip(); });
  return tutorial;
}

// ---- the scene
// -----------------------------------------------------------------------------------

//   HUD                 the in-level canvas (also the parent of template-built panels)
//     Objectives/Panel1..4 (Icon, Label), TotalTarget, Clock, Health (HealthBar, Text),
//     Controls/Joystick, FireButton, JumpButton, SprintButton, GrenadeButton,
//              PauseButton, GrenadeOfferButton, MenuButton
//     MinimapFrame, CompleteDialog, FailDialog, GrenadeVideo,
//     PauseMenu (Panel: ResumeButton, HomeButton, MainMenuButton, DriveButton), LoadingPanel
//   Levels/Level<n>, Players/<gun>, Main Camera, Look, OffScreen, GameManager
//
// The level ends in the level controller's dialogs (GameManager): it pays the
// reward and advances the progress once. The coordinator (InGameController)
// is here for the music, the look sensitivity and the template-built pause
// panel, but nothing in these scenes calls its MissionComplete or LevelFailed,
// so the template-built result panels (which would pay and advance again) are
// never opened from a level; their templates exist for the coordinator alone.
void buildHuntScene(engine::Engine& e, const content::Content& c, bool survival) {
  // The survival scene plays the survival mission, whatever was selected before.
  if (survival) {
    e.createObject("MissionSelect")
        ->addComponentWith<SelectMissionOnCreate>(
            [](SelectMissionOnCreate& s) { s.mission = std::string(content::kSurvivalMission); });
  }
  // The same call with the same arguments is made inside levelToPlay, so the level it returns lies
  // within this very list.
  const content::MissionLevels* levels = levelsToPlay(c, survival);

  Hud hud;
  hud.canvas = ui::canvas(e, "HUD", 10);
  buildCombatFeedback(e, hud.canvas);
  // The level's opening briefing, and on the first level the controls taught
  // once (both under the controls and the dialogs, which cover them).
  const content::Level* played = levelToPlay(c, survival);
  // The subtraction is valid only because `played` points into the vector behind `levels`. The
  // third level gives 2 and the title "LEVEL 3"; a null level counts as the first.
  const int playedIndex = played ? static_cast<int>(played - levels->levels.data()) : 0;
  LevelBriefing* briefing = buildBriefing(e, c, hud.canvas, played, playedIndex + 1);
  // Null in the survival scene and from the second level on, so later uses have to test it.
  ControlsTutorial* tutorial =
      !survival && playedIndex == 0 ? buildTutorial(e, hud.canvas, briefing) : nullptr;

  engine::Object* objectives = ui::rect(hud.canvas, "Objectives", Place::topLeft(20, 20, 340, 300));
  std::vector<engine::Ref<engine::Object>> panels;
  // Four fixed rows, 62 apart and 56 high, leave gaps of 6; the last one ends at 242 of the list's
  // 300. GameManager receives them in this order.
  for (int i = 0; i < 4; ++i) {
    engine::Object* p = &ui::panel(objectives, "Panel" + std::to_string(i + 1),
                                   Place::topLeft(0, static_cast<float>(i) * 62.0f, 340, 56))
                             ->object();
    ui::image(p, "Icon", Place::at({0, 0.5f}, {30, 0}, {44, 44}), "icons/none");
    ui::label(p, "Label", "", Place::at({0, 0.5f}, {86, 0}, {244, 48}), 24, true,
              engine::TextAlignment::MiddleLeft);
    panels.emplace_back(p);
  }
  // The targets left, under the clock.
  engine::Text* total =
      ui::label(hud.canvas, "TotalTarget", "", Place::topCenter(78, 200, 36), 26, true);
  engine::Text* clock = ui::label(hud.canvas, "Clock", "", Place::topCenter(20, 200, 56), 44, true);
  engine::Object* health = ui::rect(hud.canvas, "Health", Place::topRight(120, 24, 300, 40));
  hud.healthFill =
      ui::bar(health, "HealthBar", Place::at({0, 0.5f}, {0, 0}, {210, 28}), color::kHealth, 1.0f);
  hud.healthText =
      ui::label(health, "Text", "100%", Place::at({1, 0.5f}, {0, 0}, {84, 36}), 24, true);

  // The rectangle covers the whole reference area from the bottom left corner, so the corner
  // placements of its children act as screen corners.
  engine::Object* controls =
      ui::rect(hud.canvas, "Controls", Place{{0, 0}, {0, 0}, ui::kReference, {0, 0}});
  engine::Object* stick =
      &ui::image(controls, "Joystick", Place::bottomLeft(60, 60, 240, 240), "ui/stick", color::kDim)
           ->object();
  // `name` is the object's name, which ControlsFit looks up again below, while `button` is the
  // virtual button the click presses. Changing a name here means changing it there too.
  struct Tap {
    const char* name;
    const char* caption;
    const char* button;
    Place place;
  };
  const Tap taps[] = {
      {"FireButton", "ATTACK", "Attack", Place::bottomRight(60, 60, 170, 170)},
      {"JumpButton", "JUMP", "Jump", Place::bottomRight(250, 40, 120, 120)},
      {"SprintButton", "RUN", "Sprint", Place::bottomRight(60, 250, 120, 120)},
  };
  // Collects the on-screen controls, the stick first and the buttons as they are made, so that
  // GameManager can treat them as one group.
  std::vector<engine::Ref<engine::Object>> gameBtns{engine::Ref<engine::Object>(stick)};
  for (const Tap& t : taps) {
    engine::Button* b = ui::button(controls, t.name, t.caption, t.place, color::kButton, 26);
    ui::makeRound(b);
    auto* tap = b->object().addComponentWith<VirtualButtonTap>(
        [&](VirtualButtonTap& v) { v.button = t.button; });
    // The click handler is stored in the button, so it holds a Ref: a click that arrives after the
    // tap script is gone finds null and is ignored.
    engine::Ref<VirtualButtonTap> ref(tap);
    b->addOnClick(std::string("Input.press(\"") + t.button + "\")", [ref] {
      if (VirtualButtonTap* v = ref.get()) v->tap();
    });
    gameBtns.emplace_back(&b->object());
  }
  engine::Button* grenade =
      ui::button(controls, "GrenadeButton", "GRENADE", Place::bottomRight(210, 215, 110, 110),
                 color::kSecondary, 18);
  ui::makeRound(grenade);
  engine::Button* pause = ui::button(controls, "PauseButton", "II", Place::topRight(20, 20, 80, 80),
                                     color::kSecondary, 32);
  engine::Button* offer = ui::button(controls, "GrenadeOfferButton", "+1 GRENADE",
                                     Place::bottomRight(195, 335, 140, 50), color::kSecondary, 18);
  // The scene's own pause menu, between the hunt list and the clock.
  engine::Button* menu = ui::button(controls, "MenuButton", "MENU",
                                    Place::topLeft(400, 20, 120, 60), color::kSecondary, 24);
  // These four are built outside the table and have to be added by hand. A new control left out of
  // gameBtns would not be among those GameManager handles.
  for (engine::Button* b : {grenade, pause, offer, menu}) gameBtns.emplace_back(&b->object());
  // The stick and the round buttons fit what the player uses; the key hints
  // come from the bindings, the pad's from its fixed layout.
  engine::Object* helpHint =
      &ui::label(hud.canvas, "HelpHint", std::string(ControlsFit::kHelpHint),
                 Place::bottomLeft(20, 12, 200, 34), 22, true, engine::TextAlignment::MiddleLeft)
           ->object();
  controls->addComponentWith<ControlsFit>([&](ControlsFit& f) {
    // Finds a button by its object name and records its caption text, so the buttons must already
    // exist under Controls. A name that is not found still adds an entry, with null for the object
    // and the caption.
    auto round = [&](const char* name, const char* label, const char* key, const char* pad) {
      engine::Object* o = controls->find(name);
      engine::Button* b = o ? o->getComponent<engine::Button>() : nullptr;
      f.controls.push_back({o, b ? ui::caption(b) : nullptr, label, key, pad});
    };
    // The stick is registered without a caption, since it is a plain image with no text to change.
    f.controls.push_back({stick, nullptr, "", "", ""});
    round("FireButton", "ATTACK", "key.Attack", "X");
    round("JumpButton", "JUMP", "key.Jump", "A");
    round("SprintButton", "RUN", "key.Sprint", "LB");
    round("GrenadeButton", "GRENADE", "key.Grenade", "");
    f.helpHint = helpHint;
  });
  engine::Object* minimapFrame =
      ui::rect(hud.canvas, "MinimapFrame", Place::topRight(20, 120, 170, 170));
  auto* minimap = minimapFrame->addComponent<engine::Minimap>();
  minimap->setRadius(70.0f);

  engine::Object* complete = dialog(hud.canvas, "CompleteDialog", "LEVEL COMPLETE");
  engine::Object* rewardRow = ui::rect(complete, "Reward", Place::center(0, -60, 400, 50));
  ui::label(rewardRow, "Caption", "REWARD", Place::center(-100, 0, 190, 44), 28, true,
            engine::TextAlignment::MiddleRight);
  // Only the amount is handed to GameManager, as rewardtxt; the caption beside it stays fixed.
  engine::Text* reward = ui::label(rewardRow, "Amount", "0", Place::center(100, 0, 190, 44), 34,
                                   true, engine::TextAlignment::MiddleLeft);
  engine::Button* next =
      ui::button(complete, "NextButton", "NEXT", Place::bottomRight(50, 30, 240, 84));
  engine::Button* home1 = ui::button(complete, "HomeButton", "HOME",
                                     Place::bottomLeft(50, 30, 240, 84), color::kSecondary);
  engine::Object* fail = dialog(hud.canvas, "FailDialog", "LEVEL FAILED");
  addResultAdvice(fail, c, false, Place::topCenter(94, 660, 34), Place::topCenter(262, 680, 30));
  addResultAdvice(complete, c, true, Place::topCenter(94, 660, 34), Place::topCenter(262, 680, 30));
  engine::Button* restart =
      ui::button(fail, "RestartButton", "RESTART", Place::bottomRight(50, 30, 240, 84));
  engine::Button* home2 =
      ui::button(fail, "HomeButton", "HOME", Place::bottomLeft(50, 30, 240, 84), color::kSecondary);

  // The grenade-for-video panels. The root holds the offer; the "not
  // available" and "success" panels lie beside it, since the offer's root is
  // hidden when no video can be shown. Each panel dims the level itself, so a
  // root left shown after the offer closes blocks nothing.
  engine::Object* videoGroup = ui::layer(hud.canvas, "GrenadeVideo");
  engine::Object* videoRoot = ui::layer(videoGroup, "OfferRoot", false);
  // Builds a hidden full-screen layer with a dimmed backdrop and a message box. It returns both
  // objects: the layer is what gets shown or hidden, the box is where the caller puts its buttons.
  auto videoPanel = [&](engine::Object* parent, const char* name, const char* text) {
    engine::Object* layer = ui::layer(parent, name, false);
    ui::backdrop(layer, "Dim", color::kDim);
    engine::Object* p = &ui::panel(layer, "Panel", Place::center(0, 0, 640, 320))->object();
    ui::label(p, "Message", text, Place::center(0, 50, 580, 120), 32, true);
    return std::pair{layer, p};
  };
  auto [offerPanel, offerBody] = videoPanel(videoRoot, "Offer", "WATCH A VIDEO TO GET A GRENADE");
  engine::Button* watch =
      ui::button(offerBody, "WatchButton", "WATCH", Place::bottomLeft(50, 30, 240, 80));
  engine::Button* noThanks = ui::button(offerBody, "CloseButton", "CLOSE",
                                        Place::bottomRight(50, 30, 240, 80), color::kSecondary);
  auto [notAvailable, notAvailableBody] =
      videoPanel(videoGroup, "NotAvailable", "VIDEO NOT AVAILABLE");
  engine::Button* notAvailableOk =
      ui::button(notAvailableBody, "OkButton", "OK", Place::bottomCenter(30, 240, 80));
  auto [success, successBody] = videoPanel(videoGroup, "Success", "YOU GOT A GRENADE!");
  engine::Button* successOk =
      ui::button(successBody, "OkButton", "OK", Place::bottomCenter(30, 240, 80));

  // The pause menu placed in the scene: resume, home at once, the main menu
  // behind the loading bar, and the safari drive (its restart plays the drive).
  engine::Object* pauseMenu = ui::layer(hud.canvas, "PauseMenu", false);
  ui::backdrop(pauseMenu, "Dim", color::kDim);
  engine::Object* pauseBody =
      &ui::dialogPanel(pauseMenu, "Panel", Place::center(0, 0, 640, 470))->object();
  ui::label(pauseBody, "Title", "PAUSED", Place::topCenter(20, 560, 64), 48, true);
  // The four buttons are 72 high with centres 85 apart (100, 15, -70, -155), which leaves 13
  // between them. A fifth would need a taller panel.
  engine::Button* pauseResume =
      ui::button(pauseBody, "ResumeButton", "RESUME", Place::center(0, 100, 320, 72));
  engine::Button* pauseHome =
      ui::button(pauseBody, "HomeButton", "HOME", Place::center(0, 15, 320, 72), color::kSecondary);
  engine::Button* pauseMainMenu = ui::button(pauseBody, "MainMenuButton", "MAIN MENU",
                                             Place::center(0, -70, 320, 72), color::kSecondary);
  engine::Button* pauseDrive = ui::button(pauseBody, "DriveButton", "SAFARI DRIVE",
                                          Place::center(0, -155, 320, 72), color::kSecondary);

  // Created as the canvas's last layer, so it covers the controls, the dialogs and the pause menu,
  // and its backdrop is fully opaque. GameManager and PauseMenuScript share this one panel and its
  // bar.
  engine::Object* loading = ui::layer(hud.canvas, "LoadingPanel", false);
  ui::backdrop(loading, "Background", {0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f});
  ui::label(loading, "Title", "LOADING...", Place::center(0, 60, 800, 80), 48, true);
  engine::Image* bar =
      ui::bar(loading, "LoadingBar", Place::center(0, -40, 800, 28), color::kGold, 0);

  // The world.
  engine::Object* levelRoot = e.createObject("Levels");
  std::vector<engine::Ref<engine::Object>> levelObjects;
  for (size_t i = 0; i < levels->levels.size(); ++i) {
    // All levels of the mission are built, each inactive. Their order must stay that of the
    // content, because a level is chosen by its index in this list.
    levelObjects.emplace_back(buildLevel(e, levelRoot, levels->levels[i], i, clock));
  }
  // Wind, far birds and insects under everything, as long as the level lasts.
  e.createObject("Ambience")->addComponentWith<engine::AudioSource>([](engine::AudioSource& a) {
    a.setClip(sound("ambience"));
    a.setLoop(true);
    a.setVolume(0.45f);
    a.setPlayOnAwake(true);
  });
  engine::Object* camObject = e.createObject("Main Camera");
  camObject->setTag(engine::Camera::kMainCameraTag);
  camObject->addComponent<engine::Camera>();
  // One touch field serves both the orbit camera, which turns by it, and the tutorial, which needs
  // it for its teaching.
  auto* look = e.createObject("Look")->addComponent<engine::TouchField>();
  if (tutorial) tutorial->look = look;
  auto* orbit =
      camObject->addComponentWith<ThirdPersonOrbitCamBasic>([&](ThirdPersonOrbitCamBasic& o) {
        o.fieldTouch = look;
        // Far enough back and up to see a two-metre animal whole and the ground ahead of it.
        o.pivotOffset = {0.0f, 1.3f, 0.0f};
        // Together with the pivot this puts the camera 2.4 above the character's origin and 5.5
        // behind it, before any orbiting.
        o.camOffset = {0.0f, 1.1f, -5.5f};
      });
  engine::Object* offScreen = e.createObject("OffScreen");
  auto* indicator =
      offScreen->addComponentWith<engine::OffScreenIndicator>([](engine::OffScreenIndicator& i) {
        engine::IndicatorStyle style;
        style.onScreenColor = color::kGold;
        style.offScreenColor = color::kButton;
        style.markerSprite = "ui/marker";
        style.arrowSprite = "ui/arrow";
        i.styles = {style};
        i.labelFont = ui::kFont;
      });
  offScreen->addComponentWith<OffScreenController>(
      [&](OffScreenController& o) { o.offScreenIndicator = indicator; });

  // The level's controlling scripts share this object. The UI controller is added first because
  // the characters' grenade throwers and InGameController need a pointer to it, and GameManager
  // after the characters because it takes their list.
  engine::Object* controller = e.createObject("GameManager");
  // Bindings are copied in by name: not every compiler lets a lambda capture them.
  auto* inGameUi = controller->addComponentWith<InGameUIController>(
      [&, offerPanel = offerPanel, notAvailable = notAvailable,
       success = success](InGameUIController& u) {
        u.Canvas_Ref = hud.canvas;
        u.VideoPanelRoot = videoRoot;
        u.GrenadeVideoPanel = offerPanel;
        u.VideoNotAvaiblePanel = notAvailable;
        u.VideoSuccessfulPanle = success;
      });
  engine::Object* playerRoot = e.createObject("Players");
  std::vector<engine::Ref<engine::Object>> players;
  // One character per gun entry, in the content's order, which is also the order of GameManager's
  // Player list. The camera, the health widgets and the UI controller must all exist by now.
  for (const content::Gun& g : c.characters.guns) {
    players.emplace_back(buildCharacter(e, playerRoot, g, camObject, hud, inGameUi));
  }
  controller->addComponentWith<InGameController>(
      [&](InGameController& ig) { ig.ref_InGameUIController = inGameUi; });
  auto* game = controller->addComponentWith<GameManager>([&](GameManager& g) {
    g.fontGlobal = ui::kFont;
    // Hunters are on the animal layer too, so this mask reaches them as well as the animals; layer
    // 0 is added to it.
    g.layerMaskForPlayerAttack = engine::layerBit(kAnimalLayer) | engine::layerBit(0);
    // Adds an icon for each kind, including those absent from this level. The path is put together
    // as in the briefing, so both show the same picture.
    for (int k = 0; k < content::kKindCount; ++k) {
      g.animal_Icons.push_back(
          {static_cast<AnimalType>(k), "icons/" + std::string(content::kindName(k))});
    }
    g.totalTargetTokill = total;
    g.animalToKillPanels = panels;
    g.gameBtns = gameBtns;
    g.Player = players;
    g.timeText = clock;
    g.LoadingPanle = loading;
    // The hunt list serves as completePanel and, below, as failPanel, so both outcomes act on the
    // same object. Only the dialogs differ.
    g.completePanel = objectives;
    g.completeDialog = complete;
    g.rewardtxt = reward;
    g.failPanel = objectives;
    g.failDialog = fail;
    g.LoadingBar = bar;
    g.levels = levelObjects;
    g.obj = orbit;
    g.objMiniMap = minimap;
  });

  // The controls and the dialogs' buttons.
  game->connectButtons(next, home1, nullptr);
  // Each dialog has its own home button, hence two calls; null stands for the button that the
  // dialog does not have.
  game->connectButtons(nullptr, home2, restart);
  // The handler is picked by its name in a string, so a misspelt name is not caught when
  // compiling. The three buttons that leave the video panels all use ResumeGameAfterVideo,
  // whichever panel was showing.
  inGameUi->connectButton(*pause, "PauseMenu");
  inGameUi->connectButton(*offer, "OpenGrenadeVideoPanel");
  inGameUi->connectButton(*watch, "WatchVideoToGetGrenade");
  inGameUi->connectButton(*noThanks, "ResumeGameAfterVideo");
  inGameUi->connectButton(*notAvailableOk, "ResumeGameAfterVideo");
  inGameUi->connectButton(*successOk, "ResumeGameAfterVideo");
  inGameUi->connectButton(*pauseHome, "Home");
  // This script runs the scene's own menu, opened by the MENU button, while the "II" button goes
  // to the UI controller. The home button in this menu is also wired to that controller, just
  // above.
  auto* pauseScript = controller->addComponentWith<PauseMenuScript>([&](PauseMenuScript& p) {
    p.pausePanel = pauseMenu;
    p.LoadingPanle = loading;
    p.LoadingBar = bar;
  });
  pauseScript->connectButton(*menu, "pauseBtnClick");
  pauseScript->connectButton(*pauseResume, "closePauseBtnClick");
  pauseScript->connectButton(*pauseMainMenu, "HomeButtonClicked");
  pauseScript->connectButton(*pauseDrive, "restartButtonClicked");
  engine::Ref<GameManager> gameRef(game);
  // The player is looked up at the moment of the click, because which character is active is not
  // known while the scene is being built. Before one is chosen, or after the manager is gone, the
  // click does nothing.
  grenade->addOnClick("GrenadeThrower.ThrowGrenade()", [gameRef] {
    GameManager* g = gameRef.get();
    engine::Object* player = g ? g->PlayerObject.get() : nullptr;
    if (auto* thrower = player ? player->getComponent<GrenadeThrower>() : nullptr)
      thrower->ThrowGrenade();
  });
}

}  // namespace

// Frames a level's navigation bake is given behind the loading bar: a first
// visit's bake takes about 0.1 s here, so a third of a second at 60 Hz leaves
// room for slower machines before the load has to wait for it.
constexpr int kBakeFrames = 20;

void registerHuntScenes(engine::Engine& e, const content::Content& content) {
  const content::Content* c = &content;
  // Has to happen before a hunting scene is built, since buildLevel instantiates the hunters from
  // these templates.
  registerSpawnTemplates(e, content);
  registerResultPanels(e, content);
  // Behind the loading bar, before the scene is built: the ground and the
  // navigation mesh of the level about to be played, so the build only reads
  // them. A first visit bakes the mesh, which takes several frames' worth of
  // work: it runs off the main thread while the bar moves.
  auto prepare = [c](bool survival) {
    // A shared cell that carries the chosen level from the first step to the second. Both lambdas
    // own it, so it outlives this call, and it is filled anew when the steps run, because the
    // selection can change between registration and a load.
    auto level = std::make_shared<const content::Level*>(nullptr);
    auto ground = [c, survival, level] {
      *level = levelToPlay(*c, survival);
      // The result is dropped on purpose: the call is made so that the ground is ready when the
      // build asks for it.
      if (*level) (void)groundFor(**level);
    };
    // Works from the level stored in the cell and does not ask MissionManager, so the selection is
    // read only in the step before and not off the main thread.
    auto bake = [level] {
      if (*level) (void)navMeshFor(**level);
    };
    // The order is fixed: the ground step writes the cell that the bake reads. Swapped, the bake
    // would find null on the first load, or the level of an earlier one.
    return std::vector<engine::Engine::PrepareStep>{
        ground, engine::Engine::PrepareStep::offMainThread(bake, kBakeFrames)};
  };
  // The flag given to the builder and the one given to prepare must match. Otherwise the work
  // behind the loading bar could go to a level other than the one the scene shows.
  e.registerScene(
      std::string(kHuntScene), [c](engine::Engine& en) { buildHuntScene(en, *c, false); },
      prepare(false));
  e.registerScene(
      std::string(kSurvivalScene), [c](engine::Engine& en) { buildHuntScene(en, *c, true); },
      prepare(true));
}

}  // namespace savanna::scenes
