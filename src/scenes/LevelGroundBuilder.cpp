/*
 * Turns the computed ground of one level into scene objects. onCreate takes the shared
 * LevelGround, hangs terrain, water, props and edge walls under one "Ground" object, then lifts
 * the listed objects to terrain height and installs the navigation mesh. The mesh is made from the
 * same LevelGround data, not from the colliders created here, so a change to a collider's shape
 * does not reach path finding. The mesh comes last, so its failure leaves a complete ground
 * behind.
 */
#include "scenes/LevelGroundBuilder.h"

#include <algorithm>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ViewOccluder.h"
#include "platform/kits/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/SphereCollider.h"
#include "scenes/Appearance.h"
#include "scenes/LevelTerrain.h"

namespace savanna::scenes {

void LevelGroundBuilder::onCreate() {
  if (!level) return;
  engine::Engine& e = engine();
  auto ground = groundFor(*level);

  //   Ground
  //     Terrain          the heightfield
  //     Water<n>         water surfaces
  //     Props/<kind><n>  trees, boulders, bushes
  //     Edges/Edge<n>    the walls around the ground, which ends there
  engine::Object* root = e.createObject("Ground", &object());
  engine::Object* terrain = e.createObject("Terrain", root);
  terrain->setTag("Terrain");
  terrain->setLayer(groundLayer);
  terrain->transform().setPosition(ground->origin);
  terrain->addComponent<engine::HeightfieldCollider>()->setHeights(
      ground->columns, ground->rows, ground->heights, ground->spacing, ground->spacing);
  terrain->addComponent<Appearance>()->kind = Appearance::Kind::Terrain;

  // water and waterSurface run in parallel, one surface height per area. The area's centre is a 2D
  // point, so its y is the world z.
  for (size_t i = 0; i < ground->water.size(); ++i) {
    const content::WaterArea& w = ground->water[i];
    engine::Object* water = e.createObject("Water" + std::to_string(i + 1), root);
    water->transform().setPosition({w.center.x, ground->waterSurface[i], w.center.y});
    auto* a = water->addComponent<Appearance>();
    a->kind = Appearance::Kind::Water;
    a->scale = w.radius;
  }

  engine::Object* props = e.createObject("Props", root);
  int counts[3] = {0, 0, 0};
  for (const PropInstance& p : ground->props) {
    static constexpr const char* kNames[] = {"Tree", "Boulder", "Bush"};
    // The enum value indexes both kNames and counts, so the order of PropKind must match the names
    // here, and a new kind needs a larger counts array.
    int k = static_cast<int>(p.kind);
    engine::Object* o = e.createObject(kNames[k] + std::to_string(++counts[k]), props);
    o->setLayer(groundLayer);
    o->transform().setPosition(p.position);
    o->transform().setRotation(engine::Quat::fromEuler(0, p.yaw, 0));
    auto* a = o->addComponent<Appearance>();
    a->kind = p.kind == PropKind::Tree      ? Appearance::Kind::Tree
              : p.kind == PropKind::Boulder ? Appearance::Kind::Boulder
                                            : Appearance::Kind::Bush;
    a->scale = p.scale;
    if (p.kind == PropKind::Tree) {
      auto* trunk = o->addComponent<engine::CapsuleCollider>();
      trunk->setRadius(p.radius);
      trunk->setHeight(p.height);
      // The object's position is the base of the trunk, so the capsule is raised by half its
      // height to stand on the ground.
      trunk->setCenter({0, p.height * 0.5f, 0});
      // The crown is drawn from about 0.55 to 1.05 of the height (a little
      // more or less per tree) and about 0.65 of it out from the trunk.
      auto* crown = o->addComponent<engine::ViewOccluder>();
      const float h = std::max(p.height, 3.0f);
      // With h = 5 the box is centred at 4 with a half height of 1.25, so it spans 2.75 to 5.25,
      // which is 0.55 to 1.05 of the height.
      crown->center = {0, h * 0.8f, 0};
      crown->halfSize = {h * 0.65f, h * 0.25f, h * 0.65f};
      crown->seeThrough = true;
    } else {
      auto* body = o->addComponent<engine::SphereCollider>();
      body->setRadius(p.radius);
      // Raising the centre by less than the radius sinks the sphere: a radius of 0.9 puts the
      // centre at 0.54 and the lowest point 0.36 below the base.
      body->setCenter({0, p.radius * 0.6f, 0});
    }
  }

  // Nothing lies beyond the ground: a body that ran past its last sample
  // would fall for ever, out of every animal's reach and the level's end.
  engine::Object* edges = e.createObject("Edges", root);
  const float width = ground->spacing * static_cast<float>(ground->columns - 1);
  const float depth = ground->spacing * static_cast<float>(ground->rows - 1);
  // For an empty height list both iterators equal end(), hence the checks before they are read.
  const auto [low, high] = std::minmax_element(ground->heights.begin(), ground->heights.end());
  const float bottom = (low != ground->heights.end() ? *low : 0.0f) - 20.0f;
  const float top = (high != ground->heights.end() ? *high : 0.0f) + 40.0f;
  constexpr float kThickness = 4.0f;
  const engine::Vec3 centre = ground->origin + engine::Vec3{width * 0.5f, 0, depth * 0.5f};
  // Each wall is pushed out by half its thickness so its inner face meets the last sample: a width
  // of 100 gives an offset of 52 and a face at 50. The extra 2 * kThickness closes the corners.
  // The y entries are not used; the height comes from bottom and top.
  const struct {
    engine::Vec3 offset, size;
  } walls[] = {
      {{-(width + kThickness) * 0.5f, 0, 0}, {kThickness, 1, depth + 2 * kThickness}},
      {{(width + kThickness) * 0.5f, 0, 0}, {kThickness, 1, depth + 2 * kThickness}},
      {{0, 0, -(depth + kThickness) * 0.5f}, {width + 2 * kThickness, 1, kThickness}},
      {{0, 0, (depth + kThickness) * 0.5f}, {width + 2 * kThickness, 1, kThickness}},
  };
  int n = 0;
  for (const auto& w : walls) {
    engine::Object* edge = e.createObject("Edge" + std::to_string(++n), edges);
    edge->setLayer(groundLayer);
    edge->transform().setPosition(
        {centre.x + w.offset.x, (bottom + top) * 0.5f, centre.z + w.offset.z});
    edge->addComponent<engine::BoxCollider>()->setSize({w.size.x, top - bottom, w.size.z});
    edge->addComponent<Appearance>()->kind = Appearance::Kind::Unseen;
  }

  // Only the height changes; x and z stay as they were set. References that no longer resolve are
  // skipped.
  for (const auto& g : grounded) {
    if (engine::Object* o = g.get()) {
      engine::Vec3 at = o->transform().position();
      o->transform().setPosition(ground->groundPoint({at.x, at.z}));
    }
  }

  std::string error;
  auto mesh = navMeshFor(*level, &error);
  if (!mesh) {
    engine::Log::error("level ground: no navigation mesh (" + error + ")");
    return;
  }
  engine::NavigationSystem::of(e).setMesh(std::move(mesh));
}

}  // namespace savanna::scenes
