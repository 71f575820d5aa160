#include "scenes/MenuBackdrop.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "menus/AnimalUIController.h"
#include "platform/core/Engine.h"
#include "platform/core/Hash.h"
#include "platform/kits/creature/Creature.h"
#include "platform/physics/HeightfieldCollider.h"
#include "scenes/Appearance.h"
#include "scenes/LevelTerrain.h"

namespace savanna::scenes {

namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

float distance(Vec2 a, Vec2 b) {
  return (a - b).length();
}

// Compass heading of a direction on the ground, degrees (0 along +z, 90 along +x).
float heading(Vec2 d) {
  return std::atan2(d.x, d.y) * engine::kRad2Deg;
}

Vec2 along(float degrees) {
  return {std::sin(degrees * engine::kDeg2Rad), std::cos(degrees * engine::kDeg2Rad)};
}

Vec2 flat(Vec3 v) {
  return {v.x, v.z};
}

// The animals of the herd, placed in the frame of the sweep's middle view:
// `u` metres to its right, `v` metres ahead of the savanna's centre.
struct HerdMember {
  const char* kind;
  float u, v, radius;
};
// How far the drifting camera stands back from the savanna's centre.
constexpr float kCameraDistance = 12.0f;

// Two small groups either side of the menu's buttons, an elephant beyond.
constexpr HerdMember kHerd[] = {
    {"zebra", -8.5f, -1.0f, 2.5f}, {"zebra", -6.0f, 2.0f, 2.5f},     {"gazelle", 7.0f, -1.5f, 2.5f},
    {"gazelle", 9.5f, 1.5f, 2.5f}, {"elephant", 16.0f, 15.0f, 4.0f},
};

}  // namespace

float BackdropGround::heightAt(Vec2 xz) const {
  return ground->heightAt(xz - centre);
}

bool BackdropGround::clearAt(Vec2 xz, float radius) const {
  for (const Obstacle& o : obstacles) {
    if (distance(xz, o.at) < o.radius + radius) return false;
  }
  return true;
}

// ---- Grazer --------------------------------------------------------------------------------

void Grazer::onCreate() {
  rng_.setSeed(seed);
  anim_ = object().getComponent<engine::Animator>();
  stand(home);
  object().transform().setRotation(Quat::fromEuler(0, rng_.range(0.0f, 360.0f), 0));
  state_ = State::Graze;
  left_ = rng_.range(1.0f, 6.0f);
  setFlags();
}

void Grazer::stand(Vec2 xz) {
  float y = ground ? ground->heightAt(xz) : 0.0f;
  object().transform().setPosition({xz.x, y, xz.y});
}

void Grazer::choose() {
  const Vec2 at = flat(object().transform().position());
  const float roll = rng_.value();
  const State was = state_;
  state_ = was == State::Walk
               ? (roll < 0.6f ? State::Graze : State::Idle)
               : (roll < 0.55f ? State::Walk : (was == State::Graze ? State::Idle : State::Graze));
  if (state_ == State::Walk) {
    // A spot within reach of home that the way there keeps clear of props and pools.
    bool found = false;
    for (int attempt = 0; attempt < 12 && !found; ++attempt) {
      Vec2 p = home + rng_.insideUnitCircle() * radius;
      if (distance(p, at) < 1.5f) continue;
      found = !ground || (ground->clearAt(p, 1.2f) && ground->clearAt((p + at) * 0.5f, 1.2f));
      if (found) target_ = p;
    }
    if (!found) state_ = State::Graze;
    left_ = 20.0f;  // a walk that cannot arrive gives up
  }
  if (state_ == State::Graze) left_ = rng_.range(4.0f, 9.0f);
  if (state_ == State::Idle) {
    left_ = rng_.range(2.0f, 4.5f);
    // Looks about: turns a little toward somewhere new while it stands.
    Vec3 f = object().transform().forward();
    target_ = at + along(heading({f.x, f.z}) + rng_.range(-50.0f, 50.0f)) * 3.0f;
  }
  setFlags();
}

void Grazer::setFlags() {
  engine::Animator* a = anim_.get();
  if (!a) return;
  a->setBool(engine::Creature::kWalkParam, state_ == State::Walk);
  a->setBool(engine::Creature::kIdleParam, state_ == State::Idle);
  a->setBool(engine::Creature::kGrazeParam, state_ == State::Graze);
  a->setBool(engine::Creature::kRunParam, false);
}

void Grazer::onFrame() {
  // Real time: the herd keeps grazing behind a popup that stops the clock.
  const float dt = std::min(static_cast<float>(engine().unscaledDeltaTime()), 0.1f);
  left_ -= dt;
  engine::Transform& t = object().transform();
  const Vec2 at = flat(t.position());
  const Vec3 f = t.forward();
  float yaw = heading({f.x, f.z});
  if (state_ != State::Graze) {
    const Vec2 to = target_ - at;
    if (state_ == State::Walk && to.length() < 0.3f) {
      choose();
      return;
    }
    const float turn = state_ == State::Walk ? turnSpeed : turnSpeed * 0.3f;
    const float off = engine::deltaAngle(yaw, heading(to));
    yaw += std::clamp(off, -turn * dt, turn * dt);
    t.setRotation(Quat::fromEuler(0, yaw, 0));
    if (state_ == State::Walk) {
      // Turns on the spot first, then walks on as it comes round.
      const float c = std::max(0.0f, std::cos(off * engine::kDeg2Rad));
      stand(at + along(yaw) * (walkSpeed * c * c * dt));
    }
  }
  if (left_ <= 0.0f) choose();
}

// ---- BackdropCamera ------------------------------------------------------------------------

bool BackdropCamera::held() const {
  engine::Object* h = holder.get();
  return h && h->activeInHierarchy();
}

void BackdropCamera::poseAt(double seconds, Vec3& position, Quat& rotation) const {
  const double phase = std::sin(2.0 * engine::kPi * seconds / std::max(1.0f, period));
  const Vec2 dir = along(heading(facing) + sweep * static_cast<float>(phase));
  const Vec2 xz = Vec2{lookAt.x, lookAt.z} - dir * distance;
  const float ground = this->ground ? this->ground->heightAt(xz) : 0.0f;
  position = {xz.x, ground + height, xz.y};
  rotation = Quat::fromEuler(pitch, heading(dir), 0);
}

void BackdropCamera::onFirstFrame() {
  engine::Camera* cam = camera.get();
  if (!cam || held()) return;
  Vec3 p;
  Quat r;
  poseAt(0.0, p, r);
  cam->transform().setPositionAndRotation(p, r);
}

void BackdropCamera::onLateFrame() {
  const double dt = std::min(engine().unscaledDeltaTime(), 0.1);
  clock_ += dt;
  engine::Camera* cam = camera.get();
  if (!cam || held()) return;
  Vec3 p;
  Quat r;
  poseAt(clock_, p, r);
  engine::Transform& t = cam->transform();
  // Back from the carousel, the camera eases onto the sweep rather than jumping.
  const float k = 1.0f - static_cast<float>(std::exp(-dt * 3.0));
  if ((t.position() - p).length() > 0.01f) {
    p = engine::lerp(t.position(), p, k);
    r = engine::slerp(t.rotation(), r, k);
  }
  t.setPositionAndRotation(p, r);
}

// ---- the builder ---------------------------------------------------------------------------

void buildMenuBackdrop(engine::Engine& e, const content::Content& c, AnimalUIController* carousel) {
  // The stage's line of sight: where its viewpoints stand on average, and
  // which way they look. The savanna's centre lies ahead of it.
  Vec3 eye{0, 0, 0};
  Vec2 facing{0, 1};
  std::vector<engine::Object*> models, views;
  if (carousel) {
    for (const auto& m : carousel->AllAnimals) models.push_back(m.get());
    for (const auto& v : carousel->pos) views.push_back(v.get());
  }
  std::erase(models, nullptr);
  std::erase(views, nullptr);
  if (!views.empty()) {
    Vec2 look;
    for (engine::Object* v : views) {
      eye = eye + v->transform().position() / static_cast<float>(views.size());
      look += flat(v->transform().forward());
    }
    if (look.length() > 1e-3f) facing = look.normalized();
  }
  const Vec2 right{facing.y, -facing.x};
  const Vec2 centre = flat(eye) + facing * 24.0f;
  auto place = [&](float u, float v) { return centre + right * u + facing * v; };

  // The ground is shaped like a level's, in its own frame around the centre.
  // Props keep clear of the stage, the herd and what the cameras look across.
  content::Level level;
  content::Terrain& t = level.terrain;
  t.seed = 4207;
  t.size = {200, 200};
  t.spacing = 3.0f;
  t.minHeight = 0.0f;
  t.maxHeight = 3.0f;
  t.noiseScale = 0.012f;
  t.octaves = 3;
  auto local = [&](Vec2 world) { return world - centre; };
  t.water.push_back({local(place(-14, 11)), 5.0f, 1.2f});
  t.rocks.push_back({local(place(16, 34)), 9.0f, 5.0f});
  t.rocks.push_back({local(place(-34, 52)), 12.0f, 7.0f});
  t.trees = 30;
  t.boulders = 12;
  t.bushes = 40;
  level.start = {0, 0};
  auto keepClear = [&](Vec2 world) {
    content::SpawnPoint s;
    s.position = local(world);
    level.spawns.push_back(s);
  };
  for (engine::Object* m : models) keepClear(flat(m->transform().position()));
  for (engine::Object* v : views) {
    const Vec2 at = flat(v->transform().position());
    const Vec2 ahead = flat(v->transform().forward()).normalized();
    for (float d = 0; d <= 20.0f; d += 4.0f) keepClear(at + ahead * d);
  }
  // Each animal's spot, and the view to it from the middle of the camera's sweep.
  const Vec2 sweepEye = place(0, -kCameraDistance);
  for (const HerdMember& h : kHerd) {
    const Vec2 home = place(h.u, h.v);
    const float d = distance(sweepEye, home);
    for (float k = 0; k < d; k += 4.0f) keepClear(sweepEye + (home - sweepEye) * (k / d));
    keepClear(home);
  }
  // The ground is kept by this hash beside the levels' own.
  uint64_t hash = engine::fnv1a("menu backdrop");
  for (const content::SpawnPoint& s : level.spawns)
    hash = engine::fnv1a(&s.position, sizeof s.position, hash);
  const float shape[] = {t.size.x,
                         t.size.y,
                         t.spacing,
                         t.minHeight,
                         t.maxHeight,
                         t.noiseScale,
                         static_cast<float>(t.seed),
                         static_cast<float>(t.octaves),
                         static_cast<float>(t.trees),
                         static_cast<float>(t.boulders),
                         static_cast<float>(t.bushes)};
  hash = engine::fnv1a(shape, sizeof shape, hash);
  hash = engine::fnv1a(t.water.data(), t.water.size() * sizeof(content::WaterArea), hash);
  hash = engine::fnv1a(t.rocks.data(), t.rocks.size() * sizeof(content::RockArea), hash);
  level.terrainHash = hash;

  auto backdrop = std::make_shared<BackdropGround>();
  backdrop->ground = groundFor(level);
  backdrop->centre = centre;
  const LevelGround& g = *backdrop->ground;
  const Vec3 shift{centre.x, 0, centre.y};

  engine::Object* root = e.createObject("MenuBackdrop");
  engine::Object* terrain = e.createObject("Terrain", root);
  terrain->transform().setPosition(g.origin + shift);
  terrain->addComponent<engine::HeightfieldCollider>()->setHeights(g.columns, g.rows, g.heights,
                                                                   g.spacing, g.spacing);
  terrain->addComponent<Appearance>()->kind = Appearance::Kind::Terrain;
  for (size_t i = 0; i < g.water.size(); ++i) {
    engine::Object* water = e.createObject("Water" + std::to_string(i + 1), root);
    const Vec2 at = g.water[i].center + centre;
    water->transform().setPosition({at.x, g.waterSurface[i], at.y});
    auto* a = water->addComponent<Appearance>();
    a->kind = Appearance::Kind::Water;
    a->scale = g.water[i].radius;
    backdrop->obstacles.push_back({at, g.water[i].radius * 1.25f});
  }
  // Props are drawn at the size a level's colliders give them; the backdrop
  // gives them no colliders.
  engine::Object* props = e.createObject("Props", root);
  int counts[3] = {0, 0, 0};
  for (const PropInstance& p : g.props) {
    static constexpr const char* kNames[] = {"Tree", "Boulder", "Bush"};
    const int k = static_cast<int>(p.kind);
    engine::Object* o = e.createObject(kNames[k] + std::to_string(++counts[k]), props);
    o->transform().setPosition(p.position + shift);
    o->transform().setRotation(Quat::fromEuler(0, p.yaw, 0));
    auto* a = o->addComponent<Appearance>();
    a->kind = p.kind == PropKind::Tree      ? Appearance::Kind::Tree
              : p.kind == PropKind::Boulder ? Appearance::Kind::Boulder
                                            : Appearance::Kind::Bush;
    a->scale = p.kind == PropKind::Tree ? p.height : 2.0f * p.radius;
    backdrop->obstacles.push_back({flat(p.position + shift), p.radius});
  }

  engine::Object* herd = e.createObject("Herd", root);
  std::shared_ptr<const BackdropGround> ground = backdrop;
  int n = 0;
  for (const HerdMember& h : kHerd) {
    const content::Creature* kind = nullptr;
    for (const content::Creature& cr : c.creatures) {
      if (content::kindName(cr.kind) == h.kind) kind = &cr;
    }
    if (!kind) continue;
    engine::Object* o = e.createObject(std::string(h.kind) + std::to_string(++n), herd);
    auto* a = o->addComponent<Appearance>();
    a->kind = Appearance::Kind::Creature;
    a->model = h.kind;
    a->look = kind->look;
    o->addComponent<engine::Animator>();
    o->addComponentWith<Grazer>([&](Grazer& z) {
      z.ground = ground;
      z.home = place(h.u, h.v);
      z.radius = h.radius;
      z.walkSpeed = kind->look.height > 2.0f ? 0.7f : 0.9f;
      z.seed = 101 + static_cast<uint64_t>(n) * 7919;
    });
  }

  // The stage's models stand on the ground, and their viewpoints keep their height over them.
  for (size_t i = 0; i < models.size(); ++i) {
    engine::Transform& m = models[i]->transform();
    const Vec3 at = m.position();
    const float lift = backdrop->heightAt(flat(at)) - at.y;
    m.setPosition(at + Vec3{0, lift, 0});
    if (i < views.size())
      views[i]->transform().setPosition(views[i]->transform().position() + Vec3{0, lift, 0});
    if (i == 0 && carousel && carousel->cam) {
      engine::Transform& cam = carousel->cam->transform();
      cam.setPosition(cam.position() + Vec3{0, lift, 0});
    }
  }

  root->addComponentWith<BackdropCamera>([&](BackdropCamera& b) {
    if (carousel) {
      b.camera = carousel->cam;
      b.holder = &carousel->object();
    }
    b.ground = ground;
    b.lookAt = {centre.x, backdrop->heightAt(centre) + 0.6f, centre.y};
    b.facing = facing;
    b.distance = kCameraDistance;
  });
}

}  // namespace savanna::scenes
