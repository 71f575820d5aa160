// The navigation system: a DetourCrowd over the current mesh, and its side of the agents.
#include "platform/kits/nav/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

namespace navkit {
// In NavMesh.cpp.
dtNavMesh* detourMesh(const NavMesh& mesh);
dtNavMeshQuery* detourQuery(const NavMesh& mesh);
const dtQueryFilter* detourFilter(const NavMesh& mesh);
Vec3 groundPoint(const NavMesh& mesh, Vec3 p);
}  // namespace navkit

namespace {

// The shortest neighbour search of an agent (m). The crowd files its agents in
// a grid of cells three times the radius it is made for; cells twice that
// range across keep each search to four cells, where small ones spread it
// over nine or more.
constexpr float kMinQueryRange = 2.5f;
// The search of an agent at a walk, and how many seconds of its speed a
// faster agent searches ahead.
constexpr float kWalkQueryRange = 1.2f;
constexpr float kQuerySeconds = 0.6f;
constexpr float kGridRadius = 2.0f * kMinQueryRange / 3.0f;

// Points searched for agents and destinations.
constexpr float kSnapExtents[3] = {2.0f, 4.0f, 2.0f};
constexpr float kMinArrival = 0.05f;
constexpr float kStuckSpeed = 0.05f;

Vec3 vec(const float* f) {
  return {f[0], f[1], f[2]};
}

// The avoidance's look-ahead (seconds), and how near, in the two radii, a
// neighbour counts as in the way.
constexpr float kAvoidHorizon = 2.5f;
constexpr float kAvoidReach = 1.5f;

void setAvoidanceParams(dtCrowd& crowd) {
  // None, low, medium, high: more sampling costs more and steers more smoothly.
  const unsigned char divs[4] = {5, 5, 5, 7};
  const unsigned char rings[4] = {2, 2, 2, 2};
  const unsigned char depth[4] = {1, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p;
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = kAvoidHorizon;
    p.gridSize = 33;
    p.adaptiveDivs = divs[i];
    p.adaptiveRings = rings[i];
    p.adaptiveDepth = depth[i];
    crowd.setObstacleAvoidanceParams(i, &p);
  }
}

}  // namespace

struct NavigationSystem::Crowd {
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  float maxRadius = 0.0f;
  int count = 0;
  Crowd() = default;
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;
  ~Crowd() { dtFreeCrowd(crowd); }
};

namespace {

// Whether `ag`, going on as it goes (or as it wants to), would come within
// reach of one of its neighbours before the avoidance's time horizon. One that
// is near but moving away, or standing beside a standing agent, needs no
// steering round (the crowd's separation keeps them apart).
bool onCollisionCourse(dtCrowd& crowd, const dtCrowdAgent& ag) {
  for (int i = 0; i < ag.nneis; ++i) {
    const dtCrowdAgent* other = crowd.getAgent(ag.neis[i].idx);
    if (!other) continue;
    const float dx = other->npos[0] - ag.npos[0], dz = other->npos[2] - ag.npos[2];
    const float reach = kAvoidReach * (ag.params.radius + other->params.radius);
    const float reach2 = reach * reach;
    if (dx * dx + dz * dz <= reach2) return true;
    for (const float* v : {ag.vel, ag.dvel}) {
      // The closest approach of the two, seen from the other.
      const float wx = v[0] - other->vel[0], wz = v[2] - other->vel[2];
      const float w2 = wx * wx + wz * wz;
      if (w2 < 1e-6f) continue;
      const float t = std::clamp((dx * wx + dz * wz) / w2, 0.0f, kAvoidHorizon);
      const float cx = dx - wx * t, cz = dz - wz * t;
      if (cx * cx + cz * cz <= reach2) return true;
    }
  }
  return false;
}

dtCrowdAgentParams paramsOf(const NavMeshAgent& a, void* user) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof(p));
  p.radius = a.radius();
  p.height = a.height();
  p.maxAcceleration = a.acceleration();
  p.maxSpeed = a.speed();
  // Neighbours within this range are avoided and, closer still, kept apart.
  // It grows with the agent's speed: a walker looks a stride or two ahead, a
  // runner as far as it goes in the avoidance's look-ahead, so a dense herd
  // grazing costs little and a stampede still steers round itself.
  p.collisionQueryRange =
      std::clamp(a.speed() * kQuerySeconds, std::max(a.radius() * 3.0f, kWalkQueryRange),
                 std::max(a.radius() * 6.0f, kMinQueryRange) * 3.0f);
  p.pathOptimizationRange = std::max(a.radius() * 15.0f, 6.0f);
  p.separationWeight = 1.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_SEPARATION;
  if (a.avoidance() != NavAvoidance::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = static_cast<unsigned char>(a.avoidance());
  p.queryFilterType = 0;
  p.userData = user;
  return p;
}

// The nearest mesh polygon and the point on it (on the voxelised surface the
// crowd works on), or 0.
dtPolyRef snap(const NavMesh& mesh, Vec3 p, float* out) {
  const float pos[3] = {p.x, p.y, p.z};
  dtPolyRef ref = 0;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return 0;
  if (dtStatusFailed(navkit::detourQuery(mesh)->findNearestPoly(
          pos, kSnapExtents, navkit::detourFilter(mesh), &ref, out)))
    return 0;
  return ref;
}

}  // namespace

// ---- NavigationSystem -------------------------------------------------------------------------

NavigationSystem::NavigationSystem() = default;

NavigationSystem::~NavigationSystem() {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->slot_ = -1;
    a->attached_ = false;
  }
}

NavigationSystem& NavigationSystem::of(Engine& engine) {
  return engine.system<NavigationSystem>();
}

void NavigationSystem::setMesh(std::unique_ptr<NavMesh> mesh) {
  for (NavMeshAgent* a : agents_) {
    a->slot_ = -1;
    a->hasDestination_ = false;
    a->arrived_ = false;
    a->velocity_ = {};
  }
  crowd_.reset();
  byCrowdSlot_.clear();
  mesh_ = std::move(mesh);
  if (!mesh_) return;
  noMeshReported_ = false;
  float radius = settings_.maxAgentRadius;
  for (NavMeshAgent* a : agents_) radius = std::max(radius, a->radius());
  rebuildCrowd(std::max(settings_.maxAgents, static_cast<int>(agents_.size())), radius);
}

void NavigationSystem::setCrowdSettings(NavCrowdSettings settings) {
  settings.maxAgents = std::max(settings.maxAgents, 1);
  settings.maxAgentRadius = std::max(settings.maxAgentRadius, 0.05f);
  settings_ = settings;
  if (!crowd_) return;
  // Remade at the new size, never below what it holds now.
  float radius = settings.maxAgentRadius;
  for (NavMeshAgent* a : agents_) radius = std::max(radius, a->radius());
  rebuildCrowd(std::max(settings.maxAgents, crowd_->count), radius);
}

int NavigationSystem::crowdAgentCount() const {
  return crowd_ ? crowd_->count : 0;
}

int NavigationSystem::crowdCapacity() const {
  return crowd_ ? crowd_->capacity : 0;
}

void NavigationSystem::rebuildCrowd(int capacity, float maxRadius) {
  // The agents in the crowd now, in slot order, rejoin the new one.
  std::vector<NavMeshAgent*> members;
  for (NavMeshAgent* a : byCrowdSlot_) {
    if (a) members.push_back(a);
  }
  for (NavMeshAgent* a : agents_) {
    if (a->slot_ < 0 && std::find(members.begin(), members.end(), a) == members.end())
      members.push_back(a);
  }
  for (NavMeshAgent* a : members) a->slot_ = -1;
  capacity = std::max(capacity, static_cast<int>(members.size()));
  crowd_ = std::make_unique<Crowd>();
  byCrowdSlot_.assign(static_cast<size_t>(capacity), nullptr);
  crowd_->crowd = dtAllocCrowd();
  crowd_->capacity = capacity;
  crowd_->maxRadius = maxRadius;
  if (!crowd_->crowd || !crowd_->crowd->init(capacity, std::max(maxRadius, kGridRadius),
                                             navkit::detourMesh(*mesh_))) {
    Log::error("navigation: could not make a crowd of " + std::to_string(capacity) + " agents");
    crowd_.reset();
    byCrowdSlot_.clear();
    return;
  }
  setAvoidanceParams(*crowd_->crowd);
  for (NavMeshAgent* a : members) join(*a);
}

void NavigationSystem::attach(NavMeshAgent& agent) {
  if (agent.attached_) return;
  agent.attached_ = true;
  agent.system_ = this;
  agents_.push_back(&agent);
  if (mesh_) join(agent);
}

void NavigationSystem::detach(NavMeshAgent& agent) {
  if (!agent.attached_) return;
  leave(agent);
  agent.attached_ = false;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavigationSystem::join(NavMeshAgent& agent) {
  if (!mesh_ || agent.slot_ >= 0) return;
  if (!crowd_) {
    rebuildCrowd(std::max(settings_.maxAgents, 1),
                 std::max(settings_.maxAgentRadius, agent.radius()));
    if (agent.slot_ >= 0 || !crowd_) return;
  }
  if (crowd_->count >= crowd_->capacity || agent.radius() > crowd_->maxRadius) {
    // Grows: every agent (this one too) joins the bigger crowd.
    rebuildCrowd(crowd_->count >= crowd_->capacity ? crowd_->capacity * 2 : crowd_->capacity,
                 std::max(crowd_->maxRadius, agent.radius()));
    return;
  }
  const Vec3 at = agent.transform().position() - Vec3{0, agent.baseOffset(), 0};
  float pos[3];
  if (!snap(*mesh_, at, pos)) {
    agent.lastWritten_ = agent.transform().position();
    return;
  }
  dtCrowdAgentParams params = paramsOf(agent, &agent);
  const int slot = crowd_->crowd->addAgent(pos, &params);
  if (slot < 0) return;
  agent.slot_ = slot;
  agent.paramsDirty_ = false;
  agent.groundKnown_ = false;
  agent.velocity_ = {};
  byCrowdSlot_[static_cast<size_t>(slot)] = &agent;
  ++crowd_->count;
  // Stand on the ground where it joined.
  const Vec3 ground = navkit::groundPoint(*mesh_, vec(pos));
  agent.transform().setPosition(ground + Vec3{0, agent.baseOffset(), 0});
  agent.lastWritten_ = agent.transform().position();
  if (agent.hasDestination_ && !agent.arrived_ && !agent.stopped_) {
    float target[3];
    if (const dtPolyRef ref = snap(*mesh_, agent.destination_, target))
      crowd_->crowd->requestMoveTarget(slot, ref, target);
  }
}

void NavigationSystem::leave(NavMeshAgent& agent) {
  agent.velocity_ = {};
  if (agent.slot_ < 0 || !crowd_) {
    agent.slot_ = -1;
    return;
  }
  crowd_->crowd->removeAgent(agent.slot_);
  byCrowdSlot_[static_cast<size_t>(agent.slot_)] = nullptr;
  --crowd_->count;
  agent.slot_ = -1;
}

void NavigationSystem::reportNoMesh(const NavMeshAgent& agent) {
  if (noMeshReported_) return;
  noMeshReported_ = true;
  Log::warning("navigation: no navigation mesh is loaded; agent '" + agent.object().name() +
               "' (and any other) stays where it is");
}

void NavigationSystem::physicsStep(Engine& engine, double dt) {
  stepCrowd(dt);
  // The agents' colliders go where the agents went now, not a step later, so
  // rays cast before the next step see them where they are drawn.
  if (crowd_ && crowd_->count > 0) {
    if (PhysicsWorld* physics = engine.findSystem<PhysicsWorld>()) physics->syncTransforms();
  }
}

void NavigationSystem::sceneUnloaded(Engine&) {
  setMesh(nullptr);
}

void NavigationSystem::stepCrowd(double dt) {
  ++steps_;
  if (!crowd_ || !mesh_) return;
  const float step = static_cast<float>(dt);
  // Outside moves (a respawn) become warps; new settings go in.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent& a = *agents_[i];
    const Vec3 now = a.transform().position();
    if ((now - a.lastWritten_).sqrLength() > 1e-6f) {
      leave(a);
      join(a);  // replans to its destination from there
      if (!crowd_) return;
      continue;
    }
    if (a.slot_ < 0) continue;
    if (a.paramsDirty_) {
      if (a.radius() > crowd_->maxRadius) {
        rebuildCrowd(crowd_->capacity, a.radius());
        if (!crowd_) return;
        continue;
      }
      const dtCrowdAgentParams params = paramsOf(a, &a);
      crowd_->crowd->updateAgentParameters(a.slot_, &params);
      a.paramsDirty_ = false;
    }
    // Avoidance samples velocities whether or not anyone is near; it runs only
    // for agents that, on the last step, had a neighbour they were closing on
    // (walls are kept off by the path itself).
    if (a.avoidance() != NavAvoidance::None) {
      dtCrowdAgent* ag = crowd_->crowd->getEditableAgent(a.slot_);
      if (onCollisionCourse(*crowd_->crowd, *ag)) {
        ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      } else {
        ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
      }
    }
  }
  // A rejoin or a larger radius above may have rebuilt the crowd.
  dtCrowd& crowd = *crowd_->crowd;
  crowd.update(step, nullptr);
  for (NavMeshAgent* ap : agents_) {
    NavMeshAgent& a = *ap;
    if (a.slot_ < 0) continue;
    const dtCrowdAgent* ag = crowd.getAgent(a.slot_);
    a.velocity_ = vec(ag->vel);
    // Arrived: close enough, or held just short of it by the agents around.
    // Neither way of arriving can hold farther off than `near`, and the
    // distance left is never shorter than the flat one to the destination or
    // to the end of the planned path (short of it when partial), so an agent
    // farther than that from both skips measuring along its path. (Before a
    // path is planned, and after, the distance left is measured from where
    // its object stood, on the step before.)
    const float near =
        std::max({a.stoppingDistance(), kMinArrival, a.stoppingDistance() + 2.0f * a.radius()}) +
        0.01f;
    auto apart = [near](float x0, float z0, float x1, float z1) {
      const float dx = x1 - x0, dz = z1 - z0;
      return dx * dx + dz * dz > near * near;
    };
    const float* end = ag->corridor.getTarget();
    const Vec3 stood = a.transform().position();
    const float* np = ag->npos;
    const bool far = apart(np[0], np[2], a.destination_.x, a.destination_.z) &&
                     apart(np[0], np[2], end[0], end[2]) &&
                     apart(stood.x, stood.z, a.destination_.x, a.destination_.z);
    const float left = a.hasDestination_ && !a.arrived_ && !a.stopped_ && !far && !a.pathPending()
                           ? a.remainingDistance()
                           : -1.0f;
    if (left >= 0.0f && (left <= std::max(a.stoppingDistance(), kMinArrival) ||
                         (left <= a.stoppingDistance() + 2.0f * a.radius() &&
                          a.velocity_.sqrLength() < kStuckSpeed * kStuckSpeed))) {
      a.arrived_ = true;
      crowd.resetMoveTarget(a.slot_);
    }
    const Vec3 at = vec(ag->npos);
    if (!a.groundKnown_ || !(at == a.groundFor_)) {
      a.ground_ = navkit::groundPoint(*mesh_, at);
      a.groundFor_ = at;
      a.groundKnown_ = true;
    }
    const Vec3 pos = a.ground_ + Vec3{0, a.baseOffset(), 0};
    Transform& t = a.transform();
    const float vx = a.velocity_.x, vz = a.velocity_.z;
    if (a.updateRotation() && vx * vx + vz * vz > 1e-4f) {
      // Agents stay upright: the heading alone turns, toward the velocity.
      const Quat current = t.rotation();
      if (!a.yawKnown_ || !(current == a.lastRotation_)) {
        const Vec3 f = current * Vec3::forward();
        a.yaw_ = std::atan2(f.x, f.z) * kRad2Deg;
        a.yawKnown_ = true;
      }
      const float want = std::atan2(vx, vz) * kRad2Deg;
      const float turn = deltaAngle(a.yaw_, want);
      const float most = a.angularSpeed() * step;
      a.yaw_ += std::clamp(turn, -most, most);
      a.lastRotation_ = Quat::angleAxis(a.yaw_, Vec3::up());
      t.setPositionAndRotation(pos, a.lastRotation_);
      a.lastRotation_ = t.rotation();
    } else if (!(pos == a.lastWritten_)) {
      // A standing agent leaves its transform alone, so its colliders are not
      // placed again.
      t.setPosition(pos);
    }
    a.lastWritten_ = t.position();
  }
}

// ---- The crowd's side of an agent ----------------------------------------------------------

bool NavigationSystem::requestMove(NavMeshAgent& agent, Vec3 target, Vec3& snapped) {
  if (!mesh_ || !crowd_ || agent.slot_ < 0) return false;
  float pos[3];
  const dtPolyRef ref = snap(*mesh_, target, pos);
  if (!ref) return false;
  snapped = navkit::groundPoint(*mesh_, vec(pos));
  if (!agent.stopped_) crowd_->crowd->requestMoveTarget(agent.slot_, ref, pos);
  return true;
}

void NavigationSystem::resetMove(NavMeshAgent& agent) {
  if (crowd_ && agent.slot_ >= 0) crowd_->crowd->resetMoveTarget(agent.slot_);
}

bool NavigationSystem::movePending(const NavMeshAgent& agent) const {
  if (!crowd_ || agent.slot_ < 0) return false;
  const dtCrowdAgent* ag = crowd_->crowd->getAgent(agent.slot_);
  return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavigationSystem::movePartial(const NavMeshAgent& agent) const {
  if (!crowd_ || agent.slot_ < 0) return false;
  const dtCrowdAgent* ag = crowd_->crowd->getAgent(agent.slot_);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID && ag->targetState != DT_CROWDAGENT_TARGET_NONE)
    return false;
  const float* end = ag->corridor.getTarget();
  return std::hypot(end[0] - agent.destination_.x, end[2] - agent.destination_.z) > 0.1f;
}

float NavigationSystem::pathDistance(const NavMeshAgent& agent, float straight) const {
  if (!crowd_ || agent.slot_ < 0) return straight;
  const dtCrowdAgent* ag = crowd_->crowd->getAgent(agent.slot_);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) return straight;
  // Along the corners the crowd steers by; past the last one it knows, straight on.
  float len = 0.0f;
  float px = ag->npos[0], pz = ag->npos[2];
  for (int i = 0; i < ag->ncorners; ++i) {
    const float* c = &ag->cornerVerts[3 * i];
    len += std::hypot(c[0] - px, c[2] - pz);
    px = c[0];
    pz = c[2];
  }
  if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
    len += std::hypot(agent.destination_.x - px, agent.destination_.z - pz);
  return len;
}

}  // namespace engine
