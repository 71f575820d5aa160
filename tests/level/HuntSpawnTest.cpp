// Spawn points against the level's limits: the on-screen limits, the per-kind
// quota, single-instance points, replacements after a death, and the end of
// the level.
#include <gtest/gtest.h>

#include "HuntScene.h"
#include "platform/kits/ObjectPool.h"

using namespace hunttest;

namespace {

struct Point {
  AnimalType kind;
  waveManager::typeOfSpawn type = waveManager::typeOfSpawn::levelAnimals;
  float startDelay = 0.0f;
  float afterDead = 1.0f;
  bool single = false;
  float yaw = 0.0f;  // the way the point faces
};

// A scene with `points` spawn points spread along x.
HuntSetup withPoints(HuntSetup s, std::vector<Point> points) {
  s.extra = [points](Engine& e) {
    float x = 10;
    for (const Point& p : points) {
      Object* o = e.createObject("SpawnPoint");
      o->transform().setPosition({x, 0, 10});
      o->transform().setRotation(Quat::fromEuler(0, p.yaw, 0));
      x += 5;
      o->addComponentWith<waveManager>([&](waveManager& w) {
        w.animals = {animalPath(p.kind)};
        w.spawnType = p.type;
        w.delayTimeOnStart = p.startDelay;
        w.delayTimeAfterDead = p.afterDead;
        w.isSingleInstance = p.single;
      });
    }
  };
  return s;
}

size_t spawnCount(HuntScene& h) {
  return ObjectPool::of(h.e).createdCount();
}

// The living creatures of `type` that spawn points made.
std::vector<Creature*> alive(HuntScene& h, AnimalType type) {
  std::vector<Creature*> out;
  for (animalScript* a : h.spawned(type)) {
    if (!a->isDead()) out.push_back(a->getComponent<Creature>());
  }
  return out;
}

constexpr auto kOthers = waveManager::typeOfSpawn::Others;

}  // namespace

TEST(HuntSpawn, ThreeDeerPointsAtAnOnScreenLimitOfTwoNeverSpawnAFourthDeer) {
  HuntSetup s;
  s.hunt = {need(AnimalType::deerStag, 3), need(AnimalType::pig, 5)};
  s.maxRequiredOnScreen = 2;
  HuntScene h(
      withPoints(s, {{AnimalType::deerStag}, {AnimalType::deerStag}, {AnimalType::deerStag}}));
  h.seconds(2);
  EXPECT_EQ(alive(h, AnimalType::deerStag).size(), 2u);
  EXPECT_EQ(h.level()->totalSpawnedOnScreenForLevels, 2);
  EXPECT_EQ(h.level()->totalHunt[0].onScreenSpawnCount, 2);

  HuntScene::kill(alive(h, AnimalType::deerStag)[0]);
  h.seconds(3);
  EXPECT_EQ(alive(h, AnimalType::deerStag).size(), 2u);
  EXPECT_EQ(spawnCount(h), 3u);

  for (int round = 0; round < 3; ++round) {
    for (Creature* c : alive(h, AnimalType::deerStag)) HuntScene::kill(c);
    h.seconds(3);
  }
  EXPECT_EQ(spawnCount(h), 3u);
  EXPECT_EQ(h.level()->totalHunt[0].onScreenSpawnCount, 3);
  EXPECT_EQ(h.panelText(0), "Deer  3/3");
}

// A copy appears where its point stands, but unturned, whichever way the point faces.
TEST(HuntSpawn, ACopyStandsAtItsPointUnturnedWhateverWayThePointFaces) {
  HuntSetup s;
  s.hunt = {need(AnimalType::zebra, 1)};
  Point p{AnimalType::zebra};
  p.yaw = 90.0f;
  HuntScene h(withPoints(s, {p}));
  h.seconds(0.5);
  std::vector<Creature*> zebras = alive(h, AnimalType::zebra);
  ASSERT_EQ(zebras.size(), 1u);
  const Transform& t = zebras[0]->transform();
  EXPECT_NEAR(t.position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(t.position().z, 10.0f, 1e-4f);
  EXPECT_LT(angleBetween(t.rotation(), Quat::identity()), 0.5f);
}

TEST(HuntSpawn, ASingleInstancePointSpawnsOnceAndIsNeverReplaced) {
  HuntSetup s;
  s.hunt = {need(AnimalType::zebra, 4)};
  HuntScene h(withPoints(
      s, {{AnimalType::zebra, waveManager::typeOfSpawn::levelAnimals, 0.5f, 1.0f, true}}));
  h.seconds(0.4);
  EXPECT_EQ(spawnCount(h), 0u);
  h.seconds(0.2);
  ASSERT_EQ(alive(h, AnimalType::zebra).size(), 1u);
  HuntScene::kill(alive(h, AnimalType::zebra)[0]);
  h.seconds(10);
  EXPECT_EQ(spawnCount(h), 1u);
}

TEST(HuntSpawn, ADeadAnimalIsReplacedAfterItsPointsDelay) {
  HuntSetup s;
  s.hunt = {need(AnimalType::deerStag, 4)};
  HuntScene h(
      withPoints(s, {{AnimalType::deerStag, waveManager::typeOfSpawn::levelAnimals, 0.0f, 5.0f}}));
  h.seconds(1);
  HuntScene::kill(alive(h, AnimalType::deerStag)[0]);
  h.seconds(4.9);
  EXPECT_EQ(spawnCount(h), 1u);
  h.seconds(0.2);
  EXPECT_EQ(spawnCount(h), 2u);
  // A spawned animal of the hunt list carries its indicator; its record knows its point.
  animalScript* record = h.spawned(AnimalType::deerStag).back();
  EXPECT_NE(record->getComponent<OffScreenObject>(), nullptr);
  EXPECT_NE(record->waveManager.get(), nullptr);
}

TEST(HuntSpawn, OthersPointsKeepToTheirOwnLimitAndOnlyToKindsOutsideTheHuntList) {
  struct Case {
    const char* name;
    int limit;
    size_t firstWave;
    size_t afterADeath;
  };
  const Case cases[] = {{"limit 0", 0, 0, 0}, {"limit 3 of five points", 3, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HuntSetup s;
    s.hunt = {need(AnimalType::deerStag, 2)};
    s.maxOthersOnScreen = c.limit;
    HuntScene h(withPoints(s, {{AnimalType::cow, kOthers},
                               {AnimalType::goat, kOthers},
                               {AnimalType::sheep, kOthers},
                               {AnimalType::pig, kOthers},
                               {AnimalType::buffalo, kOthers},
                               // A kind the hunt list requires: an Others point never spawns it.
                               {AnimalType::deerStag, kOthers}}));
    h.seconds(2);
    EXPECT_EQ(spawnCount(h), c.firstWave);
    EXPECT_EQ(h.level()->totalSpawnedOnScreenOthers, static_cast<int>(c.firstWave));
    if (c.firstWave == 0) continue;
    // One dies: its slot is freed, and a waiting point (or its own, after its delay) fills it.
    HuntScene::kill(h.spawned(AnimalType::cow)[0]->getComponent<Creature>());
    EXPECT_EQ(h.level()->totalSpawnedOnScreenOthers, static_cast<int>(c.firstWave) - 1);
    h.seconds(3);
    EXPECT_EQ(spawnCount(h), c.afterADeath);
    EXPECT_EQ(h.level()->totalSpawnedOnScreenOthers, static_cast<int>(c.firstWave));
    EXPECT_TRUE(h.spawned(AnimalType::deerStag).empty());
  }
}

TEST(HuntSpawn, NothingIsSpawnedOnceTheLevelHasEnded) {
  struct Case {
    const char* name;
    bool complete;
  };
  for (const Case& c : {Case{"completed", true}, Case{"failed", false}}) {
    SCOPED_TRACE(c.name);
    HuntSetup s;
    s.hunt = {need(AnimalType::deerStag, 5)};
    s.maxRequiredOnScreen = 1;
    // One point waits in its start delay, one at the on-screen limit.
    HuntScene h(
        withPoints(s, {{AnimalType::deerStag},
                       {AnimalType::deerStag},
                       {AnimalType::deerStag, waveManager::typeOfSpawn::levelAnimals, 3.0f}}));
    h.seconds(1);
    ASSERT_EQ(spawnCount(h), 1u);
    if (c.complete) {
      h.game->showComplete();
    } else {
      h.game->showFail(0);
    }
    h.game->cancelInvoke();  // no dialog: the level keeps running on its own
    HuntScene::kill(alive(h, AnimalType::deerStag)[0]);
    h.seconds(6);
    EXPECT_EQ(h.e.timeScale(), 1.0);
    EXPECT_EQ(spawnCount(h), 1u);
  }
}
