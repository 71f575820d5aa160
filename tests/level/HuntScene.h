// A small deterministic gameplay level, built as the gameplay scene builds one:
// the persistent managers (catalogue with one four-level mission, wallet,
// arsenal), the level controller with its objective panels, controls, clock
// label and two dialogs, level objects with their tallies and start points,
// two player characters (named after two guns), the off-screen indicator, and
// animal templates. Seeded random, one physics step per frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/OffScreenController.h"
#include "level/OffScreenObject.h"
#include "level/PlayerHealth.h"
#include "level/PlayerWeapon3rdPerson.h"
#include "level/animalScript.h"
#include "level/waveManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/kits/Minimap.h"
#include "platform/kits/OffScreenIndicator.h"
#include "platform/kits/Stats.h"
#include "platform/kits/creature/Creature.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/StoreManager.h"

namespace hunttest {

using namespace engine;
using namespace savanna;

inline constexpr double kStep = 0.02;  // one physics step per frame
// The same string names the mission, is stored under the current-mission key, and is itself the
// key that holds the unlocked level, so these three uses must stay equal for the catalogue to find
// its mission and level.
inline constexpr const char* kMission = "Savanna";

// Fills only the kind and the quota of a hunt entry; its other fields, such as the on-screen spawn
// count, keep the defaults of the type.
inline LevelManager::TotalHunt need(AnimalType type, int count) {
  LevelManager::TotalHunt h;
  h.type = type;
  h.totalHuntCount = count;
  return h;
}

// A creature kind that stands still (nothing to see, nobody to chase).
inline CreatureKind standingKind(int health = 20) {
  CreatureKind k;
  k.name = "animal";
  k.health = health;
  k.sightRange = 0.0f;
  k.awarenessRange = 0.0f;
  k.hearingRange = 0.0f;
  k.corpseSeconds = 100.0f;  // bodies stay, so every spawn is a fresh copy
  return k;
}

// The template path of an animal kind: "Animals/8" for the deer.
inline std::string animalPath(AnimalType type) {
  // Template registration and the spawn points of the tests both build their path here, so the two
  // match even if the number of an enumerator changes.
  return "Animals/" + std::to_string(static_cast<int>(type));
}

// What a test may vary before the scene is built. The constructor applies the same hunt list,
// limits and time to every level object, so a test sees the same rules whichever level gets
// selected.
struct HuntSetup {
  std::vector<LevelManager::TotalHunt> hunt;
  int maxRequiredOnScreen = 10;
  int maxOthersOnScreen = 10;
  bool timed = false;
  float missionTime = 60.0f;
  int unlockedLevel = 0;  // the catalogue selects it when it starts
  int levelObjects = 3;   // level objects in the scene
  int panels = 3;         // objective panels in the scene
  std::string equipped;   // "" leaves no gun equipped
  uint64_t seed = 7;
  // Runs inside the scene's creation batch, after everything else is made.
  std::function<void(Engine&)> extra;
};

// The engine comes first and creates every object; the raw pointers after it own nothing and hold
// only while the engine keeps those objects. Once another scene has been loaded, do not follow
// them.
struct HuntScene {
  Engine e;
  MissionManager* missions = nullptr;
  StoreManager* wallet = nullptr;
  AnimalsStoreController* arsenal = nullptr;
  GameManager* game = nullptr;
  std::vector<Object*> levelObjects;
  std::vector<Object*> panels;
  Object* controls = nullptr;
  Text* totalLabel = nullptr;
  Text* clockLabel = nullptr;
  Object* completeDialog = nullptr;
  Object* failDialog = nullptr;
  Object* completePanel = nullptr;
  Object* failPanel = nullptr;
  std::vector<Object*> characters;
  Object* cameraObject = nullptr;
  OffScreenIndicator* indicator = nullptr;
  OffScreenController* offScreen = nullptr;
  Minimap* minimap = nullptr;

  // Works in a fixed order: saved values, animal templates, managers, scenery and interface, level
  // objects, characters, and last the controller, which needs pointers to most of the rest. The
  // level is already selected when the constructor returns, so tests may read `levelNo` before any
  // frame.
  explicit HuntScene(const HuntSetup& s = {}) : e(EngineConfig{kStep, 1.0 / 3.0, s.seed, 8192}) {
    // Saved values must be in place before the managers exist, because the catalogue and the
    // arsenal take the unlocked level and the equipped gun from them.
    e.prefs().setInt(kMission, s.unlockedLevel);
    e.prefs().setString(MissionManager::kCurrentUnLockedMissionKey, kMission);
    if (!s.equipped.empty()) e.prefs().setString(AnimalsStoreController::kEquipedKey, s.equipped);
    for (AnimalType t : {AnimalType::cow, AnimalType::zebra, AnimalType::goat, AnimalType::sheep,
                         AnimalType::buffalo, AnimalType::hunter, AnimalType::pig,
                         AnimalType::gazelle, AnimalType::deerStag, AnimalType::bear}) {
      registerAnimal(t);
    }

    // The batch is a local, so it stays open until the constructor returns. That keeps the call to
    // `extra` at the end inside it, and spawn points added there belong to the same batch as the
    // controller.
    Engine::CreationBatch batch(e);
    missions = e.createObject("Missions")->addComponentWith<MissionManager>([](MissionManager& m) {
      MissionManager::Mission mission;
      mission.MissionName = kMission;
      mission.SceneName = {"GamePlay-Light", "GamePlay-Light", "GamePlay-Light", "GamePlay-Light"};
      // The lists of the mission run in parallel, one entry per level. Level index 2 pays 300, for
      // example. There are four entries but three level objects by default, so finishing index 2
      // can still advance to 3.
      mission.reward = {100, 200, 300, 400};
      mission.Xp = {10, 20, 30, 40};
      mission.MSG = {"one", "two", "three", "four"};
      mission.ObjectiveTimeOrKill = {0, 0, 0, 0};
      m.TotalMissions = {mission};
    });
    wallet = e.createObject("Wallet")->addComponent<StoreManager>();
    arsenal = e.createObject("Arsenal")->addComponentWith<AnimalsStoreController>(
        [](AnimalsStoreController& a) {
          // These names must equal those of the character objects made below, since the equipped
          // gun picks its character by name.
          a.AllWeapons = {{"Lion", 0}, {"Tiger", 500}};
        });

    Object* floor = e.createObject("Floor");
    floor->setTag("Terrain");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height at which
    // animals and start points are placed.
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->setSize({400, 1, 400});

    cameraObject = e.createObject("Main Camera");
    cameraObject->setTag(Camera::kMainCameraTag);
    cameraObject->addComponent<Camera>();
    cameraObject->transform().setPosition({0, 2, -10});

    Object* hud = e.createObject("Hud");
    indicator = hud->addComponent<OffScreenIndicator>();
    indicator->styles = {IndicatorStyle{}, IndicatorStyle{}};
    indicator->styles[1].onScreenColor = {1, 0, 0, 1};
    offScreen = hud->addComponent<OffScreenController>();
    minimap = hud->addComponent<Minimap>();

    Object* canvas = e.createObject("Canvas");
    controls = e.createObject("Controls", canvas);
    totalLabel = e.createObject("Total", canvas)->addComponent<Text>();
    clockLabel = e.createObject("Clock", canvas)->addComponent<Text>();
    // A marker text no clock would produce: if it is still there later, nothing has written to the
    // label.
    clockLabel->setText("scene");
    for (int i = 0; i < s.panels; ++i) {
      Object* panel = e.createObject("Panel" + std::to_string(i), canvas);
      // The icon must be created before the label, because the tests read the image from child 0
      // of a panel.
      e.createObject("Icon", panel)->addComponent<Image>();
      e.createObject("Label", panel)->addComponent<Text>();
      panels.push_back(panel);
    }
    completePanel = e.createObject("CompletePanel", canvas);
    failPanel = e.createObject("FailPanel", canvas);
    completeDialog = dialog(canvas, "CompleteDialog");
    failDialog = dialog(canvas, "FailDialog");
    // Added after the dialog's own children, so it becomes child 2 and leaves the statistics at
    // child 1, where `dialogKills` and `dialogTime` look.
    auto* reward = e.createObject("Reward", completeDialog)->addComponent<Text>();

    for (int i = 0; i < s.levelObjects; ++i) {
      // Created inactive, so that only the level the controller activates comes to life.
      Object* level = e.createObject("Level" + std::to_string(i), nullptr, false);
      Object* start = e.createObject("PlayerPos", level);
      start->transform().setPosition({static_cast<float>(i), 0, 0});
      // Each start point differs in place and heading: level 2 starts at x = 2, turned 180
      // degrees. A player put at the start of the wrong level is therefore noticed.
      start->transform().setRotation(Quat::fromEuler(0, 90.0f * static_cast<float>(i), 0));
      level->addComponentWith<LevelManager>([&](LevelManager& m) {
        m.totalHunt = s.hunt;
        m.maximumSpawnOnScreenForLevels = s.maxRequiredOnScreen;
        m.maximumSpawnedOnScreenOthers = s.maxOthersOnScreen;
        m.isTimeRequired = s.timed;
        m.TotalMissionTime = s.missionTime;
        m.PlayerPos = start;
        m.timeTxt = clockLabel;
      });
      levelObjects.push_back(level);
    }

    // The order counts: the first character is the one used when no gun is equipped or no
    // character bears its name.
    for (const char* name : {"Lion", "Tiger"}) characters.push_back(character(name));

    game = e.createObject("GameManager")->addComponentWith<GameManager>([&](GameManager& g) {
      g.fontGlobal = "Hunt-Bold";
      g.layerMaskForPlayerAttack = kDefaultRaycastLayers;
      // The deer is listed twice on purpose, so that a test can tell which of two entries for one
      // kind is used.
      g.animal_Icons = {{AnimalType::deerStag, "icon-deer-old"},
                        {AnimalType::deerStag, "icon-deer"},
                        {AnimalType::pig, "icon-pig"}};
      for (Object* p : panels) g.animalToKillPanels.emplace_back(p);
      g.gameBtns = {controls};
      g.totalTargetTokill = totalLabel;
      g.timeText = clockLabel;
      for (Object* c : characters) g.Player.emplace_back(c);
      g.completePanel = completePanel;
      g.completeDialog = completeDialog;
      g.rewardtxt = reward;
      g.failPanel = failPanel;
      g.failDialog = failDialog;
      for (Object* l : levelObjects) g.levels.emplace_back(l);
      g.objMiniMap = minimap;
    });
    // Both dialogs start closed, so `activeSelf()` on one of them later means that the controller
    // has opened it.
    completeDialog->setActive(false);
    failDialog->setActive(false);
    if (s.extra) s.extra(e);
  }

  // The level object the controller activated, and its tally.
  [[nodiscard]] LevelManager* level() const { return game->levelManager.get(); }
  [[nodiscard]] Object* player() const { return game->PlayerObject.get(); }
  // Reads through the chosen player without a check, so the controller must have picked a
  // character first.
  [[nodiscard]] PlayerHealth* health() const { return player()->getComponent<PlayerHealth>(); }

  void frames(int n) { e.run(n, kStep); }
  // Adding 0.5 rounds to the nearest frame. A plain cast could lose one when the division lands
  // just under a whole number: 2.9 / 0.02 must give 145 frames, not 144. Frames also run while the
  // time scale is 0.
  void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }

  // A creature of `type` placed directly in the level (no spawn point).
  Creature* animal(AnimalType type, Vec3 at, int health = 20) {
    // Stays inactive until tag, position and parts are set, so the creature never runs half built
    // or at the origin.
    Object* o = e.createObject("Animal", nullptr, false);
    o->setTag("Animal");
    o->transform().setPosition(at);
    addAnimalParts(*o, type, health);
    o->setActive(true);
    return o->getComponent<Creature>();
  }
  // Kills `c` through its damage routine.
  static void kill(Creature* c) { c->damage(c->health() + 1000); }

  // Text of panel `i`'s label.
  [[nodiscard]] std::string panelText(size_t i) const {
    // The `true` includes inactive objects. Completion hides the panels, and their final text must
    // still be readable.
    return panels[i]->getComponentInChildren<Text>(true)->text();
  }
  // The two labels of a dialog's second child.
  [[nodiscard]] static std::string dialogKills(Object* d) {
    // Relies on the child order set in `dialog`: child 1 holds the statistics, with kills first
    // and time second.
    return d->child(1)->child(0)->getComponent<Text>()->text();
  }
  [[nodiscard]] static std::string dialogTime(Object* d) {
    return d->child(1)->child(1)->getComponent<Text>()->text();
  }

  // Creatures spawned from the templates so far, alive or dead.
  [[nodiscard]] std::vector<animalScript*> spawned(AnimalType type) const {
    std::vector<animalScript*> out;
    for (animalScript* a : e.findObjectsOfType<animalScript>()) {
      // The link to a spawn point tells template copies from creatures made by `animal`, which
      // have none and are left out.
      if (a->nam == type && a->waveManager) out.push_back(a);
    }
    return out;
  }

 private:
  static void addAnimalParts(Object& o, AnimalType type, int health) {
    auto* cap = o.addComponent<CapsuleCollider>();
    cap->setRadius(0.4f);
    // The centre sits at half the height, 0.7 of 1.4, so the capsule's lower end is at the
    // object's origin and the animal stands on the ground.
    cap->setHeight(1.4f);
    cap->setCenter({0, 0.7f, 0});
    o.addComponentWith<Creature>([&](Creature& c) { c.setKind(standingKind(health)); });
    o.addComponentWith<animalScript>([&](animalScript& a) { a.nam = type; });
  }

  void registerAnimal(AnimalType type) {
    // The kind is captured by value because the factory is called long after this method has
    // returned. Every copy starts with 20 health.
    e.registerTemplate(animalPath(type), [type](Engine& en, Object* parent) {
      Object* o = en.createObject("Animal" + std::to_string(static_cast<int>(type)), parent);
      o->setTag("Animal");
      addAnimalParts(*o, type, 20);
      return o;
    });
  }

  Object* dialog(Object* canvas, const char* name) {
    Object* d = e.createObject(name, canvas);
    // The title is made only to take child 0, which puts the statistics at child 1.
    e.createObject("Title", d);
    Object* stats = e.createObject("Stats", d);
    e.createObject("Kills", stats)->addComponent<Text>();
    e.createObject("Time", stats)->addComponent<Text>();
    return d;
  }

  Object* character(const char* name) {
    // Inactive until the controller selects it, so the character that is not chosen takes no part
    // in the level.
    Object* c = e.createObject(name, nullptr, false);
    c->setTag("Player");
    auto* cap = c->addComponent<CapsuleCollider>();
    cap->setRadius(0.4f);
    cap->setHeight(1.8f);
    cap->setCenter({0, 0.9f, 0});
    c->addComponent<Animator>();
    c->addComponent<AudioSource>();
    // Full health is 100, so the tests' single hit of 200 is fatal.
    c->addComponent<Stats>()->add(Stats::kHealth, 100.0f, 100.0f);
    c->addComponent<PlayerWeapon3rdPerson>();
    Object* particles = e.createObject("Particles", c);
    c->addComponentWith<PlayerHealth>([&](PlayerHealth& h) { h.particlesPos = particles; });
    return c;
  }
};

}  // namespace hunttest
