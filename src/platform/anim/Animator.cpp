/*
 * Keeps typed parameters keyed by a hash of their name and runs the controller over them in each
 * animation phase. Setters go through writable(), which creates an entry and fixes its kind; the
 * value getters go through readable(), which never creates one. advance() moves the state clock
 * and then calls the controller, which may read parameters, consume triggers and publish a state
 * through setCurrentState(). Root motion builds up separately until takeRootMotion() empties it.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// Takes an int because Kind is private to Animator and a free function cannot name it. The cases
// follow the order of that enum, so reordering it would put the wrong words in the warnings.
const char* kindName(int kind) {
  switch (kind) {
    case 0:
      return "float";
    case 1:
      return "bool";
    case 2:
      return "integer";
    default:
      return "trigger";
  }
}

}  // namespace

Animator::~Animator() = default;

void Animator::onAttached() {
  engine().system<AnimationSystem>().add(this);
}

void Animator::onDetached() {
  // findSystem, not system: a detaching component must not create a system.
  if (auto* sys = engine().findSystem<AnimationSystem>()) sys->remove(this);
}

Animator::Parameter* Animator::writable(int id, std::string_view name, Kind kind) {
  // Inserts only when the id is absent, so one lookup both finds and creates. The pointer returned
  // below survives later inserts, since unordered_map does not move its elements when it rehashes.
  auto [it, created] = parameters_.try_emplace(id);
  Parameter& p = it->second;
  if (created) {
    p.kind = kind;
  } else if (p.kind != kind) {
    // Writing a parameter as another kind is nearly always a typo'd name or a stale
    // script; changing its kind would silently break whoever reads it.
    Log::warning(
        "Animator on \"" + object().path() + "\": parameter \"" +
        (name.empty() ? (p.name.empty() ? std::to_string(id) : p.name) : std::string(name)) +
        "\" is a " + kindName(static_cast<int>(p.kind)) + ", not a " +
        kindName(static_cast<int>(kind)));
    return nullptr;
  }
  // A parameter first set by id gains its name at the first set that supplies one; from then on
  // warnings can show it instead of the number.
  if (p.name.empty() && !name.empty()) p.name = std::string(name);
  return &p;
}

// A missing parameter and one of another kind look the same to the caller, which is how the
// getters fall back to 0 or false. find() inserts nothing, so reading never makes hasParameter()
// true.
const Animator::Parameter* Animator::readable(int id, Kind kind) const {
  auto it = parameters_.find(id);
  if (it == parameters_.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

void Animator::writeFloat(int id, std::string_view name, float value, float dampTime,
                          float deltaTime, bool damped) {
  Parameter* p = writable(id, name, Kind::Float);
  if (!p) return;
  if (!damped || dampTime <= 0.0f) {
    p->number = value;
    // Drops the leftover damping velocity, so the next damped write starts from rest.
    p->velocity = 0.0f;
    return;
  }
  // velocity is kept in the parameter because damping continues from call to call. A negative or
  // NaN deltaTime counts as 0.
  p->number = smoothDamp(p->number, value, p->velocity, dampTime, std::max(0.0f, deltaTime));
}

void Animator::setFloat(std::string_view name, float value) {
  writeFloat(stringToHash(name), name, value, 0.0f, 0.0f, false);
}
void Animator::setFloat(int id, float value) {
  // The empty name leaves a stored one untouched.
  writeFloat(id, {}, value, 0.0f, 0.0f, false);
}
void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  writeFloat(stringToHash(name), name, value, dampTime, deltaTime, true);
}
void Animator::setFloat(int id, float value, float dampTime, float deltaTime) {
  writeFloat(id, {}, value, dampTime, deltaTime, true);
}
float Animator::getFloat(std::string_view name) const {
  return getFloat(stringToHash(name));
}
float Animator::getFloat(int id) const {
  const Parameter* p = readable(id, Kind::Float);
  return p ? p->number : 0.0f;
}

void Animator::setBool(std::string_view name, bool value) {
  if (Parameter* p = writable(stringToHash(name), name, Kind::Bool)) p->flag = value;
}
void Animator::setBool(int id, bool value) {
  if (Parameter* p = writable(id, {}, Kind::Bool)) p->flag = value;
}
bool Animator::getBool(std::string_view name) const {
  return getBool(stringToHash(name));
}
bool Animator::getBool(int id) const {
  const Parameter* p = readable(id, Kind::Bool);
  return p && p->flag;
}

void Animator::setInteger(std::string_view name, int value) {
  if (Parameter* p = writable(stringToHash(name), name, Kind::Integer)) p->integer = value;
}
void Animator::setInteger(int id, int value) {
  if (Parameter* p = writable(id, {}, Kind::Integer)) p->integer = value;
}
int Animator::getInteger(std::string_view name) const {
  return getInteger(stringToHash(name));
}
int Animator::getInteger(int id) const {
  const Parameter* p = readable(id, Kind::Integer);
  return p ? p->integer : 0;
}

void Animator::setTrigger(std::string_view name) {
  // Triggers are a flag, not a count: two sets before the controller consumes one still fire it
  // once.
  if (Parameter* p = writable(stringToHash(name), name, Kind::Trigger)) p->flag = true;
}
void Animator::setTrigger(int id) {
  if (Parameter* p = writable(id, {}, Kind::Trigger)) p->flag = true;
}
void Animator::resetTrigger(std::string_view name) {
  resetTrigger(stringToHash(name));
}
void Animator::resetTrigger(int id) {
  // Resetting is not a first set: an unknown trigger stays unknown.
  auto it = parameters_.find(id);
  // Bool and Trigger share the flag field, so the kind check keeps a reset from clearing a
  // boolean. Unlike a set, a mismatch passes without a warning.
  if (it != parameters_.end() && it->second.kind == Kind::Trigger) it->second.flag = false;
}
bool Animator::getTrigger(std::string_view name) const {
  return getTrigger(stringToHash(name));
}
bool Animator::getTrigger(int id) const {
  const Parameter* p = readable(id, Kind::Trigger);
  return p && p->flag;
}
bool Animator::consumeTrigger(std::string_view name) {
  return consumeTrigger(stringToHash(name));
}
// Reads and clears in one step: after one setTrigger(), the first call returns true and a second
// returns false, so one set cannot drive two transitions.
bool Animator::consumeTrigger(int id) {
  auto it = parameters_.find(id);
  if (it == parameters_.end() || it->second.kind != Kind::Trigger) return false;
  bool was = it->second.flag;
  it->second.flag = false;
  return was;
}

bool Animator::hasParameter(std::string_view name) const {
  return hasParameter(stringToHash(name));
}
bool Animator::hasParameter(int id) const {
  return parameters_.contains(id);
}

void Animator::setSpeed(float speed) {
  // With 0 as the first argument, std::max also turns NaN into 0.
  speed_ = std::max(0.0f, speed);
}

void Animator::setController(std::shared_ptr<AnimatorController> controller) {
  // Parameters, current state and its time are left alone, so a new controller carries on from
  // where the old one stopped.
  controller_ = std::move(controller);
}

void Animator::setCurrentState(std::string_view name, double length, bool loop, bool restart) {
  // A controller can publish the same state every phase without holding its clock at 0; only a new
  // name or restart resets it.
  if (restart || name != state_) {
    state_ = std::string(name);
    stateId_ = stringToHash(name);
    stateTime_ = 0.0;
  }
  // Refreshed even when the state is unchanged, so normalized time can jump: 0.5 s into a 1 s
  // state is 0.5, and republishing it with length 2 makes that 0.25.
  stateLength_ = std::max(0.0, length);
  stateLoop_ = loop;
}

double Animator::currentStateNormalizedTime() const {
  // Not wrapped for looping states: 2.5 s into a 1 s loop gives 2.5.
  return stateLength_ > 0.0 ? stateTime_ / stateLength_ : 0.0;
}

Vec3 Animator::takeRootMotion() {
  Vec3 out = rootMotion_;
  // Clearing hands each displacement out once; if a take is skipped, the next one returns the sum.
  rootMotion_ = Vec3{};
  return out;
}

void Animator::advance(double dt) {
  // The state clock and the controller share this step: 0.02 s at speed 0.5 gives both 0.01. At
  // speed 0 the controller still runs, with a step of 0.
  const double step = dt * speed_;
  // Time first, so the controller sees how long the state has run including this
  // frame, and a state it enters now starts at 0.
  if (!state_.empty()) stateTime_ += step;
  // Hold a reference: the controller may replace itself through setController.
  if (std::shared_ptr<AnimatorController> c = controller_) c->update(*this, step);
}

}  // namespace engine
