#include "platform/physics/BulletScene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Script.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/Rigidbody.h"

namespace engine {
namespace {

// Rays and sweeps longer than this are cut to it: "unlimited" in any scene, and
// short enough that a hit fraction still places the hit to the millimetre.
constexpr float kMaxQueryDistance = 10000.0f;
// Bullet keeps contact points until they are this far apart (its breaking
// threshold is 0.02 m); closer than this counts as touching.
constexpr float kTouchDistance = 0.005f;
// How far ahead of a moving box the broadphase leaves room, in the box's half sizes.
constexpr float kBroadphasePrediction = 1.0f;
// The room a moving static body (a creature's capsule placed by the crowd) is
// filed with in the broadphase on every side: a walker crosses it in thirty
// steps or more. Shapes wider than kFiledLargest (a moved terrain) keep a tight box.
constexpr float kFiledRoom = 1.0f;
constexpr float kFiledLargest = 4.0f;

enum EventKind { kBegin, kStay, kEnd };

BulletBody* bodyOf(const btCollisionObject* co) {
  return co ? static_cast<BulletBody*>(co->getUserPointer()) : nullptr;
}

btVector3 worldNormal(const btCollisionObject* co, const btVector3& n, bool inWorld) {
  return inWorld ? n : co->getWorldTransform().getBasis() * n;
}

// Clamps a query's length and normalises its direction; false when there is
// nothing to cast.
bool prepareCast(Vec3& direction, float& maxDistance) {
  float len = direction.length();
  if (len < kEpsilon || !(maxDistance > 0.0f)) return false;
  direction = direction / len;
  maxDistance = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

// The collider of a hit on child `part` of `co` (compounds report the child).
Collider* hitCollider(const btCollisionObject* co, int part) {
  BulletBody* b = bodyOf(co);
  return b ? b->partAt(part) : nullptr;
}

struct RayFirst : btCollisionWorld::RayResultCallback {
  explicit RayFirst(const BulletScene::Filter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BulletScene::accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = worldNormal(r.m_collisionObject, r.m_hitNormalLocal, inWorld);
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
  const BulletScene::Filter& filter;
  btVector3 normal{0, 0, 0};
  int part = -1;
};

// Collects the nearest hit per collider.
struct HitCollector {
  void add(Collider* c, float distance, Vec3 point, Vec3 normal) {
    if (!c) return;
    auto [it, fresh] = index.try_emplace(c, hits.size());
    if (fresh) {
      hits.push_back({Ref<Collider>(c), point, normal, distance});
    } else if (distance < hits[it->second].distance) {
      hits[it->second] = {Ref<Collider>(c), point, normal, distance};
    }
  }
  std::vector<RaycastHit>& hits;
  std::unordered_map<Collider*, size_t> index;
};

struct RayAll : btCollisionWorld::RayResultCallback {
  RayAll(const BulletScene::Filter& f, Vec3 o, Vec3 d, float len, HitCollector& c)
      : filter(f), origin(o), dir(d), length(len), collector(c) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BulletScene::accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    m_collisionObject = r.m_collisionObject;
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    float d = r.m_hitFraction * length;
    collector.add(hitCollider(r.m_collisionObject, part), d, origin + dir * d,
                  fromBt(worldNormal(r.m_collisionObject, r.m_hitNormalLocal, inWorld)));
    return m_closestHitFraction;  // keep looking
  }
  const BulletScene::Filter& filter;
  Vec3 origin, dir;
  float length;
  HitCollector& collector;
};

struct SweepFirst : btCollisionWorld::ConvexResultCallback {
  explicit SweepFirst(const BulletScene::Filter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BulletScene::accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
    // What the sphere overlaps where it starts is not in its way.
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    normal = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, inWorld);
    point = r.m_hitPointLocal;
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
  const BulletScene::Filter& filter;
  const btCollisionObject* object = nullptr;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  int part = -1;
};

struct SweepAll : btCollisionWorld::ConvexResultCallback {
  SweepAll(const BulletScene::Filter& f, float len, HitCollector& c)
      : filter(f), length(len), collector(c) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BulletScene::accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), filter);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    collector.add(hitCollider(r.m_hitCollisionObject, part), r.m_hitFraction * length,
                  fromBt(r.m_hitPointLocal),
                  fromBt(worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, inWorld)));
    return m_closestHitFraction;
  }
  const BulletScene::Filter& filter;
  float length;
  HitCollector& collector;
};

// Solid things in the way of a character. Activeness and layer are read from
// the object, so a change made this frame counts at once.
bool blocksCharacter(const btCollisionObject* co, const BulletBody& self, uint32_t mask) {
  const BulletBody* b = bodyOf(co);
  return b && b != &self && !b->isTrigger() && b->object->activeInHierarchy() &&
         (layerBit(b->object->layer()) & mask) != 0;
}

struct CharacterSweep : btCollisionWorld::ClosestConvexResultCallback {
  CharacterSweep(const btVector3& from, const btVector3& to, const BulletBody& s, uint32_t m)
      : ClosestConvexResultCallback(from, to), self(s), mask(m), motion(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocksCharacter(static_cast<btCollisionObject*>(proxy->m_clientObject), self, mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
    btVector3 n = worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, inWorld);
    // A surface the character moves away from or along does not stop it.
    if (n.dot(motion) >= 0.0f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
  const BulletBody& self;
  uint32_t mask;
  btVector3 motion;
};

struct CharacterRay : btCollisionWorld::ClosestRayResultCallback {
  CharacterRay(const btVector3& from, const btVector3& to, const BulletBody& s, uint32_t m)
      : ClosestRayResultCallback(from, to), self(s), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocksCharacter(static_cast<btCollisionObject*>(proxy->m_clientObject), self, mask);
  }
  const BulletBody& self;
  uint32_t mask;
};

struct Overlap : btCollisionWorld::ContactResultCallback {
  Overlap(const BulletBody& s, uint32_t m) : self(s), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocksCharacter(static_cast<btCollisionObject*>(proxy->m_clientObject), self, mask);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= 0.0f) return 0;
    // The normal points from the second object to the first.
    btVector3 n =
        a->getCollisionObject() == self.co.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push += n * -d;
    return 0;
  }
  const BulletBody& self;
  uint32_t mask;
  btVector3 push{0, 0, 0};
};

}  // namespace

// One pair of colliders touching in this step.
struct BulletScene::PairNow {
  uint64_t key;
  Collider* first;
  Collider* second;
  Vec3 point;
  Vec3 normal;  // from second towards first
  bool trigger;
};

// A pair that touched in the last step.
struct BulletScene::PairRecord {
  uint64_t key;
  Ref<Collider> first;
  Ref<Collider> second;
  bool trigger;
};

// A notification to deliver once the bookkeeping is done.
struct BulletScene::PairEvent {
  int kind;
  Ref<Collider> first;
  Ref<Collider> second;
  Vec3 point;
  Vec3 normal;
  bool trigger;
};

BulletScene::BulletScene() {
  layerMasks_.fill(kAllLayers);
  makeWorld();
}

BulletScene::~BulletScene() {
  tearDownWorld();
  bodies_.clear();
}

// ---- The world ---------------------------------------------------------------------------

void BulletScene::makeWorld() {
  if (world_) return;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  // A box that moved is re-filed in the broadphase with room ahead of it (its
  // own half size in the direction it went), so a walker is re-filed every
  // dozen steps instead of every other one. Pairs are found a little early;
  // what touches is still decided by the shapes.
  broadphase->setVelocityPrediction(kBroadphasePrediction);
  // Pairs of the boxes re-filed in a step are looked for once, tree against
  // tree, when the step collides, rather than box by box as each is re-filed.
  broadphase->m_deferedcollide = true;
  broadphase_ = std::move(broadphase);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(toBt(gravity_));
  // Static boxes are refreshed when they move (placed()), not every step.
  world_->setForceUpdateAllAabbs(false);
  ++generation_;
  for (auto& b : bodies_) {
    if (b->object->activeInHierarchy()) addToWorld(*b);
  }
}

void BulletScene::tearDownWorld() {
  if (!world_) return;
  for (auto& b : bodies_) removeFromWorld(*b);
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
}

// ---- Settings ------------------------------------------------------------------------------

void BulletScene::setGravity(Vec3 g) {
  gravity_ = g;
  if (world_) world_->setGravity(toBt(g));
  for (auto& b : bodies_) b->applyBodySettings(toBt(g));
}

void BulletScene::setLayerMask(int layer, uint32_t mask) {
  layerMasks_[layer & 31] = mask;
  for (auto& b : bodies_) {
    if (b->inWorld && b->layer == (layer & 31)) {
      removeFromWorld(*b);
      addToWorld(*b);
    }
  }
}

// ---- Components ------------------------------------------------------------------------------

void BulletScene::invalidate(Object& object) {
  for (const auto& c : object.components()) {
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->body_) remove(col->body_);
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->body_) remove(rb->body_);
  }
  rebuild_.emplace_back(&object);
}

size_t BulletScene::bodyCount() const {
  return static_cast<size_t>(
      std::count_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return b->inWorld; }));
}

void BulletScene::rebuildQueued() {
  // build() may queue nothing, but a listener could; take the list first.
  auto queued = std::move(rebuild_);
  rebuild_.clear();
  for (auto& ref : queued) {
    Object* o = ref.get();
    if (!o || o->isDoomed()) continue;
    // Queued twice: the first build is the valid one.
    bool built = false;
    for (const auto& c : o->components()) {
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->body_) built = true;
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->body_) built = true;
    }
    if (!built) build(*o);
  }
}

void BulletScene::build(Object& object) {
  std::vector<Collider*> colliders;
  for (Collider* c : object.getComponents<Collider>()) {
    if (c->enabled()) colliders.push_back(c);
  }
  Rigidbody* rigidbody = object.getComponent<Rigidbody>();
  CharacterController* character = nullptr;
  for (Collider* c : colliders) {
    if (auto* cc = dynamic_cast<CharacterController*>(c)) {
      character = cc;
      break;
    }
  }
  if (character && rigidbody) {
    Log::warning("\"" + object.path() +
                 "\" has a character controller and a rigidbody; the rigidbody is ignored");
    rigidbody = nullptr;
  }
  std::vector<std::unique_ptr<BulletBody>> made;
  auto start = [&](BulletBody::Kind kind) {
    made.push_back(std::make_unique<BulletBody>(object, kind));
    return made.back().get();
  };
  BulletBody* main = nullptr;
  if (character) {
    main = start(BulletBody::Kind::Character);
    main->character = character;
    main->trigger = character->isTrigger();
    main->addPart(*character);
  } else if (rigidbody) {
    main =
        start(rigidbody->isKinematic() ? BulletBody::Kind::Kinematic : BulletBody::Kind::Dynamic);
    main->rigidbody = rigidbody;
  }
  for (Collider* c : colliders) {
    if (c == character) continue;
    if (main && main->isBody() && !c->isTrigger()) {
      main->addPart(*c);
      continue;
    }
    // Triggers riding on a moving object follow it; the rest is static.
    BulletBody* own = start(main ? BulletBody::Kind::Follower : BulletBody::Kind::Static);
    own->trigger = c->isTrigger();
    if (!own->addPart(*c)) made.pop_back();
  }
  for (auto& b : made) b->create(toBt(gravity_));
  // An object's own collision objects never meet each other.
  for (size_t i = 0; i < made.size(); ++i) {
    for (size_t j = i + 1; j < made.size(); ++j) {
      made[i]->co->setIgnoreCollisionCheck(made[j]->co.get(), true);
      made[j]->co->setIgnoreCollisionCheck(made[i]->co.get(), true);
    }
  }
  for (auto& b : made) {
    for (Collider* c : b->parts) c->body_ = b.get();
    if (b->rigidbody) b->rigidbody->body_ = b.get();
    b->slot = bodies_.size();
    BulletBody& ref = *b;
    bodies_.push_back(std::move(b));
    if (object.activeInHierarchy()) {
      addToWorld(ref);
    } else if (!ref.dormant) {
      ref.dormant = true;
      dormant_.push_back(&ref);
    }
  }
}

void BulletScene::wakeActivated() {
  size_t kept = 0;
  for (BulletBody* b : dormant_) {
    if (!b->inWorld && b->object->activeInHierarchy() && world_) addToWorld(*b);
    if (b->inWorld) {
      b->dormant = false;
    } else {
      dormant_[kept++] = b;
    }
  }
  dormant_.resize(kept);
}

void BulletScene::remove(BulletBody* body) {
  if (body->rb && body->rigidbody) {
    // Keep the motion for the rebuilt body.
    body->rigidbody->pendingVelocity_ = fromBt(body->rb->getLinearVelocity());
    body->rigidbody->pendingAngularVelocity_ = fromBt(body->rb->getAngularVelocity());
  }
  removeFromWorld(*body);
  if (body->dormant) std::erase(dormant_, body);
  for (Collider* c : body->parts) c->body_ = nullptr;
  if (body->rigidbody) body->rigidbody->body_ = nullptr;
  size_t slot = body->slot;
  if (slot + 1 != bodies_.size()) {
    std::swap(bodies_[slot], bodies_.back());
    bodies_[slot]->slot = slot;
  }
  bodies_.pop_back();
}

void BulletScene::addToWorld(BulletBody& b) {
  if (b.inWorld || !world_) return;
  b.layer = b.object->layer();
  // Our layers map one to one onto Bullet's filter bits: the group is the
  // object's layer bit, the mask its row of the layer matrix. Queries do not use
  // these (see accepts()).
  int group = static_cast<int>(layerBit(b.layer));
  int mask = static_cast<int>(layerMasks_[b.layer]);
  if (b.rb) {
    world_->addRigidBody(b.rb, group, mask);
  } else {
    world_->addCollisionObject(b.co.get(), group, mask);
  }
  if (transformStamp(*b.object) != b.stamp) b.pushPlacement();
  world_->updateSingleAabb(b.co.get());
  b.filed = false;
  b.inWorld = true;
}

void BulletScene::removeFromWorld(BulletBody& b) {
  if (!b.inWorld) return;
  if (world_) {
    if (b.rb) {
      world_->removeRigidBody(b.rb);
    } else {
      world_->removeCollisionObject(b.co.get());
    }
  }
  b.inWorld = false;
  if (!b.dormant && !b.object->activeInHierarchy()) {
    b.dormant = true;
    dormant_.push_back(&b);
  }
}

// ---- Stepping ----------------------------------------------------------------------------------

void BulletScene::step(float dt) {
  if (!world_) return;
  flush();
  syncToWorld();
  world_->stepSimulation(dt, 0);
  ++steps_;
  syncFromWorld();
  reportContacts();
}

void BulletScene::syncTransforms() {
  flush();
  syncToWorld();
}

void BulletScene::placed(BulletBody& body) {
  if (body.inWorld && world_) {
    world_->updateSingleAabb(body.co.get());
    body.filed = false;
  }
}

void BulletScene::refile(BulletBody& b) {
  // Queries and the narrow phase read the shape at its true place; the
  // broadphase only has to hold a box that contains it. A box with room to
  // spare is kept until the body's centre has moved by that room, so a crowd
  // of walkers costs the broadphase an update each every few dozen steps
  // instead of one every step. The box is the shape's bounding sphere's, so
  // turning never leaves it and the check needs no look at the shape.
  const btTransform& t = b.co->getWorldTransform();
  if (!b.filed) {
    b.co->getCollisionShape()->getBoundingSphere(b.filedCentre, b.filedReach);
    if (b.filedReach > kFiledLargest) {
      world_->updateSingleAabb(b.co.get());  // a large shape keeps a tight box
      return;
    }
    b.filedReach += gContactBreakingThreshold + kFiledRoom;
  } else {
    const btVector3 moved = (t * b.filedCentre - b.filedAt).absolute();
    if (moved.x() <= kFiledRoom && moved.y() <= kFiledRoom && moved.z() <= kFiledRoom) return;
  }
  b.filedAt = t * b.filedCentre;
  b.filed = true;
  const btVector3 reach(b.filedReach, b.filedReach, b.filedReach);
  broadphase_->setAabb(b.co->getBroadphaseHandle(), b.filedAt - reach, b.filedAt + reach,
                       dispatcher_.get());
}

void BulletScene::syncToWorld() {
  for (size_t i = 0; i < bodies_.size(); ++i) {
    BulletBody& b = *bodies_[i];
    const Object& o = *b.object;
    if (o.activeInHierarchy() != b.inWorld) {
      if (b.inWorld) {
        removeFromWorld(b);
      } else {
        addToWorld(b);
      }
    }
    if (!b.inWorld) continue;
    if (o.layer() != b.layer) {
      removeFromWorld(b);
      addToWorld(b);
    }
    if (transformStamp(o) != b.stamp) {
      b.pushPlacement();
      if (b.kind == BulletBody::Kind::Static) {
        refile(b);
      } else if (b.kind != BulletBody::Kind::Dynamic && b.kind != BulletBody::Kind::Kinematic) {
        world_->updateSingleAabb(b.co.get());
      }
    }
    if (b.kind == BulletBody::Kind::Dynamic) b.stepFrom = b.co->getWorldTransform();
  }
}

void BulletScene::syncFromWorld() {
  bool followers = false;
  for (const auto& b : bodies_) {
    if (b->kind == BulletBody::Kind::Dynamic && b->inWorld && b->rb->isActive()) {
      b->pullPlacement();
      b->stepTo = b->co->getWorldTransform();
      b->movedInStep = steps_;
    }
    followers = followers || b->kind == BulletBody::Kind::Follower;
  }
  if (!followers) return;
  // Triggers riding on a body go where the body went, not a step behind it.
  for (const auto& b : bodies_) {
    if (b->kind == BulletBody::Kind::Follower && b->inWorld &&
        transformStamp(*b->object) != b->stamp) {
      b->pushPlacement();
      world_->updateSingleAabb(b->co.get());
    }
  }
}

void BulletScene::reportContacts() {
  now_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    BulletBody* a = bodyOf(m->getBody0());
    BulletBody* b = bodyOf(m->getBody1());
    if (!a || !b || (!a->wantsContacts() && !b->wantsContacts())) continue;
    int deepest = -1;
    float depth = kTouchDistance;
    for (int k = 0; k < points; ++k) {
      float d = m->getContactPoint(k).getDistance();
      if (d <= depth) {
        depth = d;
        deepest = k;
      }
    }
    if (deepest < 0) continue;
    const btManifoldPoint& p = m->getContactPoint(deepest);
    Collider* ca = a->partAt(p.m_index0);
    Collider* cb = b->partAt(p.m_index1);
    if (!ca || !cb || ca == cb) continue;
    Vec3 normal = fromBt(p.m_normalWorldOnB);  // from b towards a
    if (ca->serial_ > cb->serial_) {
      std::swap(ca, cb);
      normal = -normal;
    }
    uint64_t key = (static_cast<uint64_t>(ca->serial_) << 32) | cb->serial_;
    now_.push_back(
        {key, ca, cb, fromBt(p.getPositionWorldOnB()), normal, ca->isTrigger() || cb->isTrigger()});
  }
  if (now_.empty() && touching_.empty()) return;
  std::sort(now_.begin(), now_.end(),
            [](const PairNow& x, const PairNow& y) { return x.key < y.key; });
  now_.erase(std::unique(now_.begin(), now_.end(),
                         [](const PairNow& x, const PairNow& y) { return x.key == y.key; }),
             now_.end());

  // Merge with the pairs of the last step: new ones begin, common ones stay,
  // missing ones end (also when a collider went away).
  events_.clear();
  nextTouching_.clear();
  size_t i = 0, j = 0;
  while (i < now_.size() || j < touching_.size()) {
    if (j == touching_.size() || (i < now_.size() && now_[i].key < touching_[j].key)) {
      const PairNow& n = now_[i++];
      nextTouching_.push_back({n.key, Ref<Collider>(n.first), Ref<Collider>(n.second), n.trigger});
      events_.push_back({kBegin, nextTouching_.back().first, nextTouching_.back().second, n.point,
                         n.normal, n.trigger});
    } else if (i == now_.size() || touching_[j].key < now_[i].key) {
      const PairRecord& r = touching_[j++];
      events_.push_back({kEnd, r.first, r.second, {}, {}, r.trigger});
    } else {
      const PairNow& n = now_[i++];
      PairRecord& r = touching_[j++];
      // Same serials but a collider that died and whose address came back.
      if (r.first.get() != n.first || r.second.get() != n.second) {
        events_.push_back({kEnd, r.first, r.second, {}, {}, r.trigger});
        nextTouching_.push_back(
            {n.key, Ref<Collider>(n.first), Ref<Collider>(n.second), n.trigger});
        events_.push_back({kBegin, nextTouching_.back().first, nextTouching_.back().second, n.point,
                           n.normal, n.trigger});
        continue;
      }
      nextTouching_.push_back(std::move(r));
      events_.push_back({kStay, nextTouching_.back().first, nextTouching_.back().second, n.point,
                         n.normal, n.trigger});
    }
  }
  std::swap(touching_, nextTouching_);

  // Listeners may create, move or destroy colliders; the lists above are done.
  auto events = std::move(events_);
  events_.clear();
  for (const PairEvent& e : events) {
    notify(e.first, e.second, e.kind, e.trigger, e.point, e.normal);
    notify(e.second, e.first, e.kind, e.trigger, e.point, -e.normal);
  }
  if (events_.empty()) events_ = std::move(events);  // keep the capacity
}

void BulletScene::notify(const Ref<Collider>& self, const Ref<Collider>& other, int kind,
                         bool trigger, Vec3 point, Vec3 normal) {
  Collider* me = self.get();
  if (!me) return;
  Object& object = me->object();
  if (!object.activeInHierarchy()) return;
  // Hooks may add components to the object; gather the listeners first.
  std::vector<std::pair<Ref<Component>, ContactListener*>> listeners;
  for (const auto& c : object.components()) {
    auto* l = dynamic_cast<ContactListener*>(c.get());
    if (!l) continue;
    if (auto* s = dynamic_cast<Script*>(c.get()); s && !s->isActiveAndEnabled()) continue;
    listeners.emplace_back(Ref<Component>(c.get()), l);
  }
  Contact contact{self, other, point, normal};
  for (auto& [ref, l] : listeners) {
    if (!ref) continue;
    switch (kind) {
      case kBegin:
        trigger ? l->onTriggerBegin(contact) : l->onContactBegin(contact);
        break;
      case kStay:
        trigger ? l->onTriggerStay(contact) : l->onContactStay(contact);
        break;
      default:
        trigger ? l->onTriggerEnd(contact) : l->onContactEnd(contact);
        break;
    }
  }
}

// ---- Queries
// --------------------------------------------------------------------------------------

bool BulletScene::accepts(const btCollisionObject* co, const Filter& filter) {
  const BulletBody* b = bodyOf(co);
  if (!b) return false;
  // Queries test the layer alone, never the object's collision mask: Bullet's
  // default ray (group 1, every mask bit) would also demand that the object's
  // mask lets group 1 in, and so miss objects on layers that do not collide
  // with layer 0.
  // Activeness and layer come from the object itself, so that a change made
  // this frame counts at once (the world catches up at the next step).
  const Object& o = *b->object;
  if (!o.activeInHierarchy()) return false;
  if ((layerBit(o.layer()) & filter.layerMask) == 0) return false;
  if (b->trigger && !filter.triggers) return false;
  if (filter.ignore && (b->object == filter.ignore || b->object->isChildOf(*filter.ignore))) {
    return false;
  }
  return true;
}

std::optional<RaycastHit> BulletScene::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                               const Filter& filter) {
  flush();
  if (!world_ || !prepareCast(direction, maxDistance)) return std::nullopt;
  RayFirst cb(filter);
  world_->rayTest(toBt(origin), toBt(origin + direction * maxDistance), cb);
  if (!cb.hasHit()) return std::nullopt;
  Collider* c = hitCollider(cb.m_collisionObject, cb.part);
  if (!c) return std::nullopt;
  float d = cb.m_closestHitFraction * maxDistance;
  return RaycastHit{Ref<Collider>(c), origin + direction * d, fromBt(cb.normal), d};
}

void BulletScene::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, const Filter& filter,
                             std::vector<RaycastHit>& out) {
  out.clear();
  flush();
  if (!world_ || !prepareCast(direction, maxDistance)) return;
  HitCollector collector{out, {}};
  RayAll cb(filter, origin, direction, maxDistance, collector);
  world_->rayTest(toBt(origin), toBt(origin + direction * maxDistance), cb);
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

std::optional<RaycastHit> BulletScene::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                  float maxDistance, const Filter& filter) {
  flush();
  if (!world_ || !prepareCast(direction, maxDistance) || !(radius > 0.0f)) return std::nullopt;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), toBt(origin));
  btTransform to(btQuaternion::getIdentity(), toBt(origin + direction * maxDistance));
  SweepFirst cb(filter);
  world_->convexSweepTest(&sphere, from, to, cb);
  if (!cb.object) return std::nullopt;
  Collider* c = hitCollider(cb.object, cb.part);
  if (!c) return std::nullopt;
  return RaycastHit{Ref<Collider>(c), fromBt(cb.point), fromBt(cb.normal),
                    cb.m_closestHitFraction * maxDistance};
}

void BulletScene::sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                const Filter& filter, std::vector<RaycastHit>& out) {
  out.clear();
  flush();
  if (!world_ || !prepareCast(direction, maxDistance) || !(radius > 0.0f)) return;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), toBt(origin));
  btTransform to(btQuaternion::getIdentity(), toBt(origin + direction * maxDistance));
  HitCollector collector{out, {}};
  SweepAll cb(filter, maxDistance, collector);
  world_->convexSweepTest(&sphere, from, to, cb);
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

BulletScene::SweepHit BulletScene::sweep(const btConvexShape& shape, const btVector3& from,
                                         const btVector3& to, const BulletBody& self) {
  SweepHit out;
  if (!world_ || (to - from).length2() < 1e-12f) return out;
  CharacterSweep cb(from, to, self, layerMasks_[self.object->layer()]);
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  world_->convexSweepTest(&shape, a, b, cb);
  if (cb.hasHit()) {
    out.hit = true;
    out.fraction = cb.m_closestHitFraction;
    out.normal = cb.m_hitNormalWorld;
    out.point = cb.m_hitPointWorld;
  }
  return out;
}

btVector3 BulletScene::surfaceBelow(const btVector3& from, float length, const BulletBody& self) {
  if (!world_) return {0, 0, 0};
  const btVector3 to = from - btVector3(0, length, 0);
  CharacterRay cb(from, to, self, layerMasks_[self.object->layer()]);
  world_->rayTest(from, to, cb);
  return cb.hasHit() ? cb.m_hitNormalWorld.normalized() : btVector3(0, 0, 0);
}

btVector3 BulletScene::penetration(BulletBody& self) {
  if (!world_) return {0, 0, 0};
  Overlap cb(self, layerMasks_[self.object->layer()]);
  world_->contactTest(self.co.get(), cb);
  return cb.push;
}

}  // namespace engine
