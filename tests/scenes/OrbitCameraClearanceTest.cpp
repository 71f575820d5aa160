// The orbit camera in a shipped hunt level: turned all the way round the
// character beside trees and animals, its eye is never inside a tree's or an
// animal's collider, nor in an animal's drawn body, and a canopy that covers
// the view of the character is drawn see-through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "level/GameManager.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/core/ViewOccluder.h"
#include "platform/input/Input.h"
#include "platform/kits/creature/Creature.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "progress/MissionManager.h"

namespace scenestest {
namespace {

using engine::Vec3;

// How far `p` is inside the collider (> 0 inside, metres), for the round
// shapes trees and animals carry.
float depthInside(const engine::Collider& c, Vec3 p) {
  const engine::Transform& t = c.object().transform();
  if (auto* cap = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
    Vec3 mid = t.transformPoint(cap->center());
    float half = std::max(0.0f, cap->height() * 0.5f - cap->radius());
    Vec3 a = mid - t.up() * half, b = mid + t.up() * half;
    Vec3 ab = b - a;
    float k = ab.length() > 0 ? std::clamp(engine::dot(p - a, ab) / engine::dot(ab, ab), 0.0f, 1.0f)
                              : 0.0f;
    return cap->radius() - (p - (a + ab * k)).length();
  }
  if (auto* s = dynamic_cast<const engine::SphereCollider*>(&c))
    return s->radius() - (p - t.transformPoint(s->center())).length();
  return -1.0f;
}

struct Level {
  Game g;
  engine::Object* player = nullptr;
  engine::Object* cam = nullptr;

  // The shipped mission's level `index` (0-based), three seconds in.
  explicit Level(int index) {
    EXPECT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
    EXPECT_TRUE(g.runUntilScene("MainMenuUI"));
    const auto& mission = shippedContent().missions[0];
    g.e.prefs().setInt(mission.name, index);
    savanna::MissionManager::Instance()->SetSelectedMission(mission.name);
    g.e.loadScene(mission.levels[static_cast<size_t>(index)].scene);
    g.frames(3 * 60);
    player = savanna::GameManager::Instance()->PlayerObject.get();
    cam = g.find("Main Camera");
  }
  void standAt(Vec3 at) {
    if (auto* body = player->getComponent<engine::Rigidbody>()) body->setPosition(at);
    player->transform().setPosition(at);
  }
  // Turns the view once round the character over `seconds`, calling `check` every frame.
  template <class Check>
  void turnRound(float seconds, Check check) {
    auto* orbit = cam->getComponent<savanna::ThirdPersonOrbitCamBasic>();
    engine::Input& input = engine::Input::of(g.e);
    const float speed = 360.0f / (60.0f * orbit->horizontalAimingSpeed * seconds);
    input.setAxis(orbit->XAxis, speed);
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      g.frames(1);
      check();
    }
    input.setAxis(orbit->XAxis, 0.0f);
  }
};

TEST(OrbitCameraClearance, NeverInsideATreeOrAnAnimalWhileTurningRoundTheCharacter) {
  Level l(11);  // elephants and rhinos among the trees
  ASSERT_TRUE(l.player && l.cam);
  std::vector<engine::Collider*> solid;
  std::vector<engine::Object*> trees;
  for (auto* c : l.g.e.findObjectsOfType<engine::Collider>()) {
    engine::Object& o = c->object();
    bool tree = o.name().rfind("Tree", 0) == 0;
    if (tree || o.getComponent<engine::Creature>()) solid.push_back(c);
    if (tree) trees.push_back(&o);
  }
  ASSERT_FALSE(trees.empty());
  // The lowest crowns come down to the camera's height.
  auto height = [](const engine::Object* t) {
    return t->getComponent<engine::CapsuleCollider>()->height();
  };
  std::sort(trees.begin(), trees.end(), [&](auto* a, auto* b) { return height(a) < height(b); });
  trees.resize(std::min<size_t>(trees.size(), 12));
  const Vec3 raise{0, 0.75f * l.player->getComponent<engine::CapsuleCollider>()->height(), 0};
  int frames = 0, inside = 0, inBody = 0, canopyFrames = 0, shownWhole = 0;
  std::vector<int> covered(engine::ViewOccluder::all(l.g.e).size(), 0);
  std::string worst;
  auto check = [&] {
    ++frames;
    Vec3 eye = l.cam->transform().position();
    Vec3 head = l.player->transform().position() + raise;
    for (engine::Collider* c : solid) {
      if (!c->enabled() || !c->object().activeInHierarchy()) continue;
      if (float d = depthInside(*c, eye); d > 0.0f) {
        ++inside;
        worst = c->object().path() + " by " + std::to_string(d) + " m";
      }
    }
    const auto& occluders = engine::ViewOccluder::all(l.g.e);
    for (size_t i = 0; i < occluders.size() && i < covered.size(); ++i) {
      const engine::ViewOccluder* o = occluders[i];
      if (!o->object().activeInHierarchy()) continue;
      if (!o->seeThrough) {
        if (o->contains(eye) && !o->contains(head)) {
          ++inBody;
          worst = o->object().path() + " (drawn body)";
        }
        continue;
      }
      // A canopy that has covered the view for a fifth of a second is see-through.
      bool covering = o->contains(eye) || o->entry(eye, head).has_value();
      covered[i] = covering ? covered[i] + 1 : 0;
      if (covered[i] >= 12) {
        ++canopyFrames;
        if (o->opacity > 0.5f) ++shownWhole;
      }
    }
  };
  // Beside each tree, its trunk a step away, and under its crown.
  for (engine::Object* tree : trees) {
    for (Vec3 off : {Vec3{1.6f, 0.2f, 0.0f}, Vec3{0.0f, 0.2f, 2.4f}}) {
      l.standAt(tree->transform().position() + off);
      l.turnRound(2.0f, check);
    }
  }
  // Behind each animal about, a step from its tail: its body is drawn longer
  // than the capsule it moves with.
  for (auto* creature : l.g.e.findObjectsOfType<engine::Creature>()) {
    if (creature->isDead()) continue;
    auto* drawn = creature->getComponent<engine::ViewOccluder>();
    ASSERT_TRUE(drawn) << creature->object().path();
    const engine::Transform& t = creature->transform();
    l.standAt(t.position() - t.forward() * (drawn->halfSize.z + 0.9f) + Vec3{0, 0.2f, 0});
    l.turnRound(2.0f, check);
  }
  EXPECT_EQ(inside, 0) << "of " << frames << " frames; last " << worst;
  EXPECT_EQ(inBody, 0) << "of " << frames << " frames; last " << worst;
  EXPECT_EQ(shownWhole, 0) << "of " << canopyFrames << " frames under a covering crown";
  // Out from under the trees, every crown is drawn whole again.
  l.standAt(trees.front()->transform().position() + Vec3{40.0f, 0.2f, 0.0f});
  l.g.frames(60);
  const Vec3 eye = l.cam->transform().position(), head = l.player->transform().position() + raise;
  for (const engine::ViewOccluder* o : engine::ViewOccluder::all(l.g.e)) {
    if (o->seeThrough && !o->entry(eye, head)) {
      EXPECT_GT(o->opacity, 0.95f) << o->object().path();
    }
  }
}

}  // namespace
}  // namespace scenestest
